/*
 * Builds and drives one plug-in instance from a Module's factory. create() picks the class, makes
 * and initializes the component and takes its audio processor. It then either reuses the component
 * as edit controller or builds a second controller class, wires the two halves through connection
 * points and hands the controller the component's state. Any failure goes through fail(), which
 * records the message and runs terminate(), so an instance is either fully set up or holds only
 * null pointers and an error text. The other methods forward to whichever interface they need,
 * returning kNotInitialized, an empty optional or zero when it is absent.
 */
#include "host/PluginInstance.h"

#include "host/Strings.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace zelvar::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Wraps a byte vector in a fresh stream positioned at offset 0, ready for setState or
// setComponentState to read from the start; an empty vector yields an empty stream without any
// write.
IPtr<MemoryStream> streamWith(const std::vector<std::uint8_t>& bytes)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    if (!bytes.empty())
    {
        int32 written = 0;
        // IBStream::write takes a non-const buffer but only reads it.
        stream->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    }
    // Rewinds after the write, because writing leaves the position at the end and a reader would
    // otherwise find nothing left to read.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

// Replaces out with the stream's whole buffer, whatever its current seek position; a null data
// pointer yields an empty vector even if a size is reported.
void copyOut(const MemoryStream& stream, std::vector<std::uint8_t>& out)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    const auto size = static_cast<std::size_t>(stream.getSize());
    out.assign(data, data + (data != nullptr ? size : 0));
}

// Formats a class id for error messages; the zeroed 33-byte buffer holds 32 characters plus the
// terminator.
std::string cidText(const FUID& cid)
{
    char8 text[33] = {};
    cid.toString(text);
    return text;
}

} // namespace

PluginInstance::PluginInstance(const Module& module, FUnknown* hostContext)
{
    create(module, std::nullopt, hostContext);
}

PluginInstance::PluginInstance(const Module& module, const FUID& classId, FUnknown* hostContext)
{
    create(module, classId, hostContext);
}

PluginInstance::~PluginInstance()
{
    terminate();
}

// Runs the set-up steps in order; each early return goes through fail(), which tears down whatever
// was already made, so every later step may assume the earlier ones succeeded.
void PluginInstance::create(const Module& module, const std::optional<FUID>& classId, FUnknown* hostContext)
{
    if (!module.ok())
        return fail("module not loaded: " + module.error());

    if (classId)
    {
        classId_ = *classId;
    }
    else
    {
        // Without an explicit class id, the first class the factory lists under the audio module
        // category is used.
        const std::optional<ClassInfo> info = module.firstClassOfCategory(Module::kAudioModuleClass);
        if (!info)
            return fail(std::string("the factory has no class of category \"") + Module::kAudioModuleClass + "\"");
        classId_ = info->cid;
    }

    // An explicit context wins; otherwise the module's own context is passed to both the
    // component's and a separate controller's initialize.
    FUnknown* context = hostContext != nullptr ? hostContext : module.hostContext();

    IComponent* rawComponent = nullptr;
    const tresult created = module.factory()->createInstance(
        classId_.toTUID(), IComponent::iid.toTUID(), reinterpret_cast<void**>(&rawComponent));
    if (created != kResultOk || rawComponent == nullptr)
        return fail("cannot create class " + cidText(classId_) + " as IComponent: " + resultName(created));
    // owned() adopts the reference createInstance returned instead of adding one, so the IPtr's
    // release balances it.
    component_ = owned(rawComponent);

    const tresult init = component_->initialize(context);
    if (init != kResultOk)
        return fail("IComponent::initialize failed: " + resultName(init));
    // Set only after a successful initialize, so terminate() calls IComponent::terminate exactly
    // when initialize succeeded.
    componentInitialized_ = true;

    // A component that does not answer IAudioProcessor is rejected even though it was created and
    // initialized; fail() then terminates it.
    processor_ = FUnknownPtr<IAudioProcessor>(component_);
    if (!processor_)
        return fail("the component does not implement IAudioProcessor");

    // createController has already called fail() when it returns false, so there is nothing left
    // to clean up here.
    if (!createController(module, context))
        return;

    if (controller_)
    {
        controller_->setComponentHandler(&handler_);
        // MIDI mapping and unit info are optional extras of the controller; a null result only
        // makes midiControllerAssignment and the program helpers return their empty values.
        midiMapping_ = FUnknownPtr<IMidiMapping>(controller_);
        unitInfo_ = FUnknownPtr<IUnitInfo>(controller_);
    }

    if (separateController_)
    {
        componentConnection_ = FUnknownPtr<IConnectionPoint>(component_);
        controllerConnection_ = FUnknownPtr<IConnectionPoint>(controller_);
        // Links both directions only when both halves are connection points; a one-sided pair is
        // dropped so terminate() has no half link to undo.
        if (componentConnection_ && controllerConnection_)
        {
            componentConnection_->connect(controllerConnection_);
            controllerConnection_->connect(componentConnection_);
        }
        else
        {
            componentConnection_ = nullptr;
            controllerConnection_ = nullptr;
        }

        // The controller learns the processor's initial values from its state.
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        // A getState failure is ignored: the controller keeps its own defaults and creation still
        // succeeds. The rewind below is needed because getState leaves the position at the end of
        // what it wrote.
        if (component_->getState(stream) == kResultOk)
        {
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            controller_->setComponentState(stream);
        }
    }
}

// Returns false only after a failure it has already reported. True covers three outcomes: the
// component is its own controller, there is no controller at all, or a separate controller was
// created and initialized.
bool PluginInstance::createController(const Module& module, FUnknown* context)
{
    // Single-component form: no second initialize happens, so controllerInitialized_ stays false.
    controller_ = FUnknownPtr<IEditController>(component_);
    if (controller_)
        return true;

    TUID controllerCid = {};
    // A failed query or an id that FUID reports as invalid both mean no controller; controller_
    // stays null and the instance is still usable for processing.
    if (component_->getControllerClassId(controllerCid) != kResultOk || !FUID::fromTUID(controllerCid).isValid())
        return true; // a processor without an edit controller

    IEditController* rawController = nullptr;
    const tresult created = module.factory()->createInstance(
        controllerCid, IEditController::iid.toTUID(), reinterpret_cast<void**>(&rawController));
    if (created != kResultOk || rawController == nullptr)
    {
        fail("cannot create edit controller class " + cidText(FUID::fromTUID(controllerCid)) + ": "
             + resultName(created));
        return false;
    }
    controller_ = owned(rawController);
    separateController_ = true;

    const tresult init = controller_->initialize(context);
    if (init != kResultOk)
    {
        fail("IEditController::initialize failed: " + resultName(init));
        return false;
    }
    controllerInitialized_ = true;
    return true;
}

// Because terminate() nulls component_, ok() turns false after any failure, and error() keeps the
// message.
void PluginInstance::fail(const std::string& message)
{
    error_ = message;
    terminate();
}

// An unsupported sample size is answered with the plug-in's own code and setupProcessing is never
// called; the ProcessSetup fields are given in declaration order: mode, sample size, block length,
// rate.
tresult PluginInstance::setupProcessing(double sampleRate, int32 maxBlock, int32 symbolicSampleSize, int32 processMode)
{
    if (!processor_)
        return kNotInitialized;
    const tresult canProcess = processor_->canProcessSampleSize(symbolicSampleSize);
    if (canProcess != kResultOk)
        return canProcess;
    ProcessSetup setup{processMode, symbolicSampleSize, maxBlock, sampleRate};
    return processor_->setupProcessing(setup);
}

tresult PluginInstance::setBusArrangements(SpeakerArrangement mainIn, SpeakerArrangement mainOut)
{
    if (!processor_)
        return kNotInitialized;
    // Builds one direction's arrangement array: bus 0 gets the requested value and every other bus
    // keeps what the plug-in reports. With three input buses and mainIn stereo, the result is
    // {stereo, current bus 1, current bus 2}. A zero or negative count gives an empty array.
    auto arrangementsFor = [this](BusDirection dir, SpeakerArrangement main) {
        const int32 count = component_->getBusCount(kAudio, dir);
        std::vector<SpeakerArrangement> arr(static_cast<std::size_t>(count > 0 ? count : 0), 0);
        for (int32 i = 0; i < count; ++i)
        {
            // If getBusArrangement fails, that slot keeps the 0 it was initialized with.
            if (i == 0)
                arr[0] = main;
            else
                processor_->getBusArrangement(dir, i, arr[static_cast<std::size_t>(i)]);
        }
        return arr;
    };
    std::vector<SpeakerArrangement> ins = arrangementsFor(kInput, mainIn);
    std::vector<SpeakerArrangement> outs = arrangementsFor(kOutput, mainOut);
    return processor_->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                          static_cast<int32>(outs.size()));
}

tresult PluginInstance::activateBus(MediaType type, BusDirection dir, int32 index, bool state)
{
    if (!component_)
        return kNotInitialized;
    return component_->activateBus(type, dir, index, state);
}

// Each step runs only while its flag is off, so repeating a successful call does nothing. If
// setActive succeeds but setProcessing fails, active_ stays true and the error is returned;
// deactivate() or terminate() undoes it.
tresult PluginInstance::activate()
{
    if (!component_)
        return kNotInitialized;
    if (!active_)
    {
        const tresult r = component_->setActive(true);
        if (r != kResultOk)
            return r;
        active_ = true;
    }
    if (!processing_)
    {
        // kNotImplemented leaves processing_ false, so deactivate() will not call
        // setProcessing(false) later.
        const tresult r = processor_->setProcessing(true);
        if (r == kResultOk)
            processing_ = true;
        else if (r != kNotImplemented)
            return r;
    }
    return kResultOk;
}

// Each flag is cleared before its call, so a plug-in that fails is still treated as stopped and a
// retry does not repeat the call. The first error is returned, and kNotImplemented from
// setProcessing is ignored.
tresult PluginInstance::deactivate()
{
    tresult result = kResultOk;
    if (processing_)
    {
        processing_ = false;
        const tresult r = processor_->setProcessing(false);
        if (r != kResultOk && r != kNotImplemented)
            result = r;
    }
    if (active_)
    {
        active_ = false;
        const tresult r = component_->setActive(false);
        if (r != kResultOk && result == kResultOk)
            result = r;
    }
    return result;
}

// Order matters: processing stops and the component is deactivated before the halves are
// disconnected, the controller terminates before the component, and pointers are released only
// after both terminate calls. Each step is guarded by a flag or pointer check, which lets fail()
// call it on a partly built instance.
void PluginInstance::terminate()
{
    deactivate();
    if (componentConnection_ && controllerConnection_)
    {
        componentConnection_->disconnect(controllerConnection_);
        controllerConnection_->disconnect(componentConnection_);
    }
    componentConnection_ = nullptr;
    controllerConnection_ = nullptr;
    // In the single-component form this flag is false, so the shared object gets one terminate
    // call, through component_.
    if (controllerInitialized_)
        controller_->terminate();
    controllerInitialized_ = false;
    if (componentInitialized_)
        component_->terminate();
    componentInitialized_ = false;

    unitInfo_ = nullptr;
    midiMapping_ = nullptr;
    controller_ = nullptr;
    processor_ = nullptr;
    component_ = nullptr;
    separateController_ = false;
}

// Entries whose getParameterInfo fails are skipped, so the result may be shorter than
// getParameterCount and positions do not map to indices. Text fields are converted from their
// 128-unit UTF-16 buffers.
std::vector<ParameterDescription> PluginInstance::parameters() const
{
    std::vector<ParameterDescription> out;
    if (!controller_)
        return out;
    const int32 count = controller_->getParameterCount();
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controller_->getParameterInfo(i, info) != kResultOk)
            continue;
        ParameterDescription d;
        d.id = info.id;
        d.title = toUtf8(info.title, 128);
        d.shortTitle = toUtf8(info.shortTitle, 128);
        d.units = toUtf8(info.units, 128);
        d.stepCount = info.stepCount;
        d.defaultNormalized = info.defaultNormalizedValue;
        d.unitId = info.unitId;
        d.flags = info.flags;
        out.push_back(std::move(d));
    }
    return out;
}

// Rebuilds the whole list on each call and returns the first exact, case-sensitive title match;
// with duplicate titles the lowest index wins.
std::optional<ParameterDescription> PluginInstance::findParameter(const std::string& title) const
{
    for (ParameterDescription& d : parameters())
        if (d.title == title)
            return std::move(d);
    return std::nullopt;
}

std::optional<std::string> PluginInstance::valueToString(ParamID id, ParamValue normalized) const
{
    if (!controller_)
        return std::nullopt;
    String128 text = {};
    if (controller_->getParamStringByValue(id, normalized, text) != kResultOk)
        return std::nullopt;
    return toUtf8(text, 128);
}

std::optional<ParamValue> PluginInstance::stringToValue(ParamID id, const std::string& text) const
{
    if (!controller_)
        return std::nullopt;
    String128 wide = {};
    toUtf16(text, wide, 128);
    ParamValue value = 0.0;
    if (controller_->getParamValueByString(id, wide, value) != kResultOk)
        return std::nullopt;
    return value;
}

// Without a controller, this and the next two return 0.0, which cannot be told apart from a real
// zero value.
ParamValue PluginInstance::normalizedToPlain(ParamID id, ParamValue normalized) const
{
    return controller_ ? controller_->normalizedParamToPlain(id, normalized) : 0.0;
}

ParamValue PluginInstance::plainToNormalized(ParamID id, ParamValue plain) const
{
    return controller_ ? controller_->plainParamToNormalized(id, plain) : 0.0;
}

ParamValue PluginInstance::normalized(ParamID id) const
{
    return controller_ ? controller_->getParamNormalized(id) : 0.0;
}

tresult PluginInstance::setNormalized(ParamID id, ParamValue value)
{
    return controller_ ? controller_->setParamNormalized(id, value) : kNotInitialized;
}

// Prefers the component's connection point and falls back to the controller's. Each input pair
// becomes a binary attribute keyed by its first string, so values may contain zero bytes. After
// notify, the same attribute list is read for answerKeys, and keys the plug-in did not set are
// left out of answers.
tresult PluginInstance::notify(const char* id, const std::vector<std::pair<std::string, std::string>>& in,
                              const std::vector<std::string>& answerKeys,
                              std::vector<std::pair<std::string, std::string>>& answers) const
{
    answers.clear();
    FUnknownPtr<IConnectionPoint> point(component_);
    if (!point && controller_)
        point = FUnknownPtr<IConnectionPoint>(controller_);
    if (!point || !id)
        return kNoInterface;
    // owned() takes the message's initial reference, released on return after the answers have
    // been copied.
    IPtr<IMessage> message = owned(new HostMessage);
    message->setMessageID(id);
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return kInternalError;
    for (const auto& [key, value] : in)
        attributes->setBinary(key.c_str(), value.data(), static_cast<uint32>(value.size()));
    const tresult result = point->notify(message);
    for (const std::string& key : answerKeys)
    {
        const void* data = nullptr;
        uint32 size = 0;
        // An attribute that is present but has null data becomes an empty-string answer.
        if (attributes->getBinary(key.c_str(), data, size) == kResultOk)
            answers.emplace_back(key, data ? std::string(static_cast<const char*>(data), size) : std::string());
    }
    return result;
}

std::optional<ParamID> PluginInstance::midiControllerAssignment(int32 busIndex, int16 channel,
                                                                CtrlNumber controllerNumber) const
{
    // An empty result covers both a controller without IMidiMapping and an unassigned controller
    // number.
    if (!midiMapping_)
        return std::nullopt;
    ParamID id = 0;
    if (midiMapping_->getMidiControllerAssignment(busIndex, channel, controllerNumber, id) != kResultOk)
        return std::nullopt;
    return id;
}

tresult PluginInstance::getState(std::vector<std::uint8_t>& out) const
{
    if (!component_)
        return kNotInitialized;
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    const tresult r = component_->getState(stream);
    // out is left untouched when getState fails.
    if (r == kResultOk)
        copyOut(*stream, out);
    return r;
}

tresult PluginInstance::setState(const std::vector<std::uint8_t>& state)
{
    if (!component_)
        return kNotInitialized;
    // The same stream is replayed into a separate controller after a rewind, since the component
    // read it to the end. A component failure skips the controller, and in the single-component
    // form the one object reads the state once.
    IPtr<MemoryStream> stream = streamWith(state);
    const tresult r = component_->setState(stream);
    if (r != kResultOk || !separateController_)
        return r;
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return controller_->setComponentState(stream);
}

tresult PluginInstance::getControllerState(std::vector<std::uint8_t>& out) const
{
    if (!controller_)
        return kNotInitialized;
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    const tresult r = controller_->getState(stream);
    if (r == kResultOk)
        copyOut(*stream, out);
    return r;
}

tresult PluginInstance::setControllerState(const std::vector<std::uint8_t>& state)
{
    if (!controller_)
        return kNotInitialized;
    // Only the controller receives this state; the component is not told.
    return controller_->setState(streamWith(state));
}

int32 PluginInstance::programListCount() const
{
    return unitInfo_ ? unitInfo_->getProgramListCount() : 0;
}

// Program names are requested by the list id from ProgramListInfo, not by listIndex. The loop
// stops at the first name that fails, so the result holds only the names before it.
std::vector<std::string> PluginInstance::programNames(int32 listIndex) const
{
    std::vector<std::string> names;
    ProgramListInfo info{};
    if (!unitInfo_ || unitInfo_->getProgramListInfo(listIndex, info) != kResultOk)
        return names;
    for (int32 i = 0; i < info.programCount; ++i)
    {
        String128 name = {};
        if (unitInfo_->getProgramName(info.id, i, name) != kResultOk)
            break;
        names.push_back(toUtf8(name, 128));
    }
    return names;
}

} // namespace zelvar::host
