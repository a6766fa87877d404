/*
 * Implements one object that is the VST 3 component, the audio processor and the edit controller
 * at once. queryInterface hands out IComponent and IAudioProcessor views of this same object and
 * leaves every other interface to EditControllerEx1. Buses live in four owning lists, one per
 * media type and direction; every index-based bus call goes through getBusList and a bounds check.
 * Derived classes declare buses with the add* methods and the lists stay filled until terminate
 * empties them. processSetup holds the constructor's defaults until setupProcessing accepts a
 * setup with a supported sample size.
 */
#include "sdk/SingleComponentEffect.h"

namespace Steinberg {
namespace Vst {

SingleComponentEffect::SingleComponentEffect()
: audioInputs(kAudio, kInput)
, audioOutputs(kAudio, kOutput)
, eventInputs(kEvent, kInput)
, eventOutputs(kEvent, kOutput)
{
    // These defaults (realtime, 32-bit, 1024 samples per block, 44100 Hz) stay in effect until
    // setupProcessing accepts a host setup.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Parameters and buses are dropped before the base terminates, so afterwards getBusCount
    // reports 0 for every list until buses are added again.
    parameters.removeAll();
    removeAllBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID interfaceId, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The static_cast matters under multiple inheritance, because the IComponent and
    // IAudioProcessor subobjects sit at different addresses from this. The addRef keeps the COM
    // rule that a returned interface carries a reference.
    if (FUnknownPrivate::iidEqual(interfaceId, IComponent::iid))
    {
        addRef();
        *obj = static_cast<IComponent*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(interfaceId, IAudioProcessor::iid))
    {
        addRef();
        *obj = static_cast<IAudioProcessor*>(this);
        return kResultOk;
    }
    // Every other interface id, including FUnknown, is resolved by the controller base.
    return EditControllerEx1::queryInterface(interfaceId, obj);
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
    // The controller is this very object; there is no class to name.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

// Maps a media type and direction to one of the four lists; for example (kEvent, kOutput) gives
// &eventOutputs. Any other type or direction gives null, which callers treat as an invalid
// request.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : (dir == kOutput ? &audioOutputs : nullptr);
    if (type == kEvent)
        return dir == kInput ? &eventInputs : (dir == kOutput ? &eventOutputs : nullptr);
    return nullptr;
}

AudioBus* SingleComponentEffect::audioBus(BusDirection dir, int32 index)
{
    BusList* list = getBusList(kAudio, dir);
    // A negative index fails before the size comparison. With two input buses, index 2 gives null.
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return nullptr;
    // FCast yields null if the stored bus is not an AudioBus, so callers get null in that case
    // too.
    return FCast<AudioBus>(list->at(static_cast<size_t>(index)).get());
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    // An unknown type or direction counts as zero buses rather than an error.
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                      BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    Bus* bus = list->at(static_cast<size_t>(index));
    // The request fills mediaType and direction, and the bus fills in the rest. A null bus or a
    // failing getInfo gives kResultFalse.
    info.mediaType = type;
    info.direction = dir;
    return bus && bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                       TBool state)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    list->at(static_cast<size_t>(index))->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                              SpeakerArrangement* outputs, int32 numOuts)
{
    // A request must name every bus it changes and nothing more; hosts that
    // pass null arrays or counts beyond our buses are refused, not trusted.
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    // More arrangements than buses is refused before anything changes. Fewer is allowed: with two
    // inputs and numIns 1, only bus 0 changes and bus 1 keeps its arrangement.
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    // A null array is accepted only when its count is 0.
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // All checks run before the first write, so the loops never stop partway through. Entries that
    // are not AudioBus objects are skipped.
    for (int32 i = 0; i < numIns; ++i)
        if (AudioBus* bus = audioBus(kInput, i))
            bus->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        if (AudioBus* bus = audioBus(kOutput, i))
            bus->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                             SpeakerArrangement& arr)
{
    // audioBus performs the direction and range checks, so any bad direction or index gives
    // kInvalidArgument.
    AudioBus* bus = audioBus(dir, index);
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Only 32-bit float samples are accepted; kSample64 gets kResultFalse.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // The check goes through the virtual canProcessSampleSize, so a derived override that accepts
    // more sizes also widens what is stored here. A refused setup leaves the previous processSetup
    // unchanged.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    return kNoTail;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags)
{
    // owned() hands the new bus's initial reference to the list. The returned pointer is borrowed
    // from the list and stays valid only until the bus lists are cleared.
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioInputs.emplace_back(owned(bus));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.emplace_back(owned(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                               int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs.emplace_back(owned(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                                int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.emplace_back(owned(bus));
    return bus;
}

tresult SingleComponentEffect::removeAudioBusses()
{
    // Clearing releases the lists' references, so pointers returned by addAudioInput and
    // addAudioOutput must not be used afterwards.
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
