/*
 * Adapts the effect returned by createEffect to a VST 3 single-component processor. initialize
 * publishes each effect control as a host parameter whose ID is its position in the control list.
 * It also adds joystick, button, bypass, quality, MIDI and user-IR parameters at fixed IDs.
 * setupProcessing and setActive prepare the effect at the host's rate. Each process call drains
 * the changes posted from the user-interface thread, applies the block's automation and sends host
 * timing. It then runs the effect frame by frame, in runs between events, or on whole buffers, and
 * reports meters; the atomics active, bypass, quality and userIrOn carry values between threads.
 */
#include "plugin/Processor.h"

#include "framework/DenormalGuard.h"
#include "framework/SampleGuard.h"
#include "plugin/EffectFactory.h"
#include "plugin/ParameterIds.h"
#include "plugin/PeakParameter.h"
#include "plugin/TaperedParameter.h"
#include "plugin/Tapers.h"
#include "plugin/UserIrMessage.h"
#include "plugin/Utf16.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Rates outside this window are host faults; refusing them keeps the
// effect's integer sample rate and every design derived from it defined.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 10000000.0;

// Refuses NaN, infinities and rates outside the window. When this fails, setupProcessing refuses
// the set-up, while setActive only skips preparing.
bool isUsableSampleRate(double rate)
{
    return std::isfinite(rate) && rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

int32_t midiByteFromUnit(float v)
{
    return static_cast<int32_t>(v * 127.0f);
}

// Framework texts are UTF-8; host strings are 16-bit.
struct HostText
{
    // The converted text lives inside this object, so each HostText stays in scope across the call
    // that reads its text.
    explicit HostText(const char* utf8) { utf8ToUtf16(utf8, text, 128); }
    String128 text;
};

} // namespace

// The class ID that the entry point registers together with createInstance.
const FUID Processor::cid(0x5A656C76, 0x61725630, 0x3033304F, 0x72766573); // "ZelvarV0030Orves"

// The cast picks the IAudioProcessor base as the one FUnknown to return. The context argument is
// not used.
FUnknown* Processor::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new Processor());
}

// Granularity 1 lets every sample hand out a value until the effect's own setting is read. The
// queue settings are read only here and in initialize, never once processing has been set up.
Processor::Processor()
{
    bypass.store(false);
    granularity = 1;
    obtainEffect(true);
}

Processor::~Processor()
{
    // Its thread may still be loading into the effect.
    userIrPanelLink.reset();
    delete effect;
}

// Does nothing once an effect exists, so every entry point may call it. When the factory returns
// null, the effect stays null and each caller checks for that. Latency and the sidechain flag are
// read from every new effect, but the sample-accurate settings only when readQueueSettings is set.
void Processor::obtainEffect(bool readQueueSettings)
{
    if (effect)
        return;
    effect = createEffect();
    if (!effect)
        return;
    effect->postCreate();
    userIrSlot.attach(effect);
    latency = static_cast<int32_t>(effect->latencySamples);
    auxInputEnabled = effect->enableSidechain != 0;
    if (readQueueSettings)
    {
        sampleAccurate = effect->enableSampleAccurate != 0;
        granularity = effect->sampleAccurateGranularity;
    }
}

// Hands out the MIDI-mapping and unit-info interfaces itself, with the addRef that COM reference
// counting requires. Every other interface is left to the base.
tresult PLUGIN_API Processor::queryInterface(const TUID interfaceId, void** obj)
{
    if (obj && FUnknownPrivate::iidEqual(interfaceId, IMidiMapping::iid))
    {
        addRef();
        *obj = static_cast<IMidiMapping*>(this);
        return kResultOk;
    }
    if (obj && FUnknownPrivate::iidEqual(interfaceId, IUnitInfo::iid))
    {
        addRef();
        *obj = static_cast<IUnitInfo*>(this);
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(interfaceId, obj);
}

tresult PLUGIN_API Processor::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;

    // The buses are one stereo output always, a stereo main input unless the effect only
    // generates, an aux input when it reads a sidechain, and one event input with 16 channels.
    addAudioOutput(STR16("Audio Output"), SpeakerArr::kStereo);
    if (!effect || !effect->outputOnly)
    {
        addAudioInput(STR16("AudioInput"), SpeakerArr::kStereo);
        if (auxInputEnabled)
            addAudioInput(STR16("AuxInput"), SpeakerArr::kStereo, kAux);
    }
    addEventInput(STR16("Event Input"), 16);

    // The constructor may have got no effect. A second try happens here, and the buses must then
    // be brought in line with the effect it returns.
    if (!effect)
    {
        obtainEffect(true);
        // The input buses depend on the effect, which has only now arrived.
        if (effect && effect->outputOnly)
            audioInputs.clear();
        else if (effect && auxInputEnabled && audioInputs.size() == 1)
            addAudioInput(STR16("AuxInput"), SpeakerArr::kStereo, kAux);
    }

    if (effect)
    {
        // The effect receives the list through a host message and pulls events from it. The list
        // holds the effect pointer, so it is rebuilt on each initialize.
        midiEvents = std::make_unique<CVSTMidiEventList>(effect);
        CHostMessage message;
        message.messageType = kHostMessageMidiEvents;
        message.midiEventList = midiEvents.get();
        effect->handleHostMessage(kHostMessageMidiEvents, &message);

        meterPositions.clear();
        // There is one mailbox per control position and, with sample-accurate updates, one
        // automation queue per position. applyParameterChange indexes updateQueues by parameter
        // ID.
        handOver.resize(effect->controls().count());
        updateQueues.clear();
        if (sampleAccurate)
            for (int32_t i = 0; i < effect->controls().count(); ++i)
                updateQueues.push_back(std::make_unique<CVSTParamUpdateQueue>(&granularity));
        // The position counts every entry, including entries that get no parameter. So control IDs
        // can have gaps, and each ID always equals the index that at() and the control setters
        // take.
        int32_t position = 0;
        for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next, ++position)
        {
            CControlDescriptor& descriptor = entry->descriptor;
            createControlParameter(descriptor, position);
            if (descriptor.isMeter())
                meterPositions.push_back(position);
        }

        // The joysticks run 0..1 with 0.5 at rest. applyParameterChange maps v to 2v-1, so 0.5
        // reaches the effect as 0.
        auto* joystickX = new RangeParameter(STR16("VectorJoystick X"), kJoystickXId, nullptr, 0.0, 1.0, 0.5, 0,
                                             ParameterInfo::kCanAutomate);
        joystickX->setPrecision(2);
        parameters.addParameter(joystickX);
        auto* joystickY = new RangeParameter(STR16("VectorJoystick Y"), kJoystickYId, nullptr, 0.0, 1.0, 0.5, 0,
                                             ParameterInfo::kCanAutomate);
        joystickY->setPrecision(2);
        parameters.addParameter(joystickY);

        // A button is added only when it has a non-empty label, but its ID keeps its slot. With
        // only the third button labelled, its ID is still kButton3Id.
        for (int i = 0; i < 3; ++i)
        {
            const char* label = effect->buttonLabels[i];
            if (!label || label[0] == 0)
                continue;
            HostText title(label);
            auto* button = new RangeParameter(title.text, kButton1Id + static_cast<ParamID>(i), nullptr, 0.0, 1.0, 0.0,
                                              0, ParameterInfo::kCanAutomate);
            button->setPrecision(0);
            parameters.addParameter(button);
        }
    }

    // These run with or without an effect, and each checks for what it needs.
    createFixedParameters();
    createUnitsAndPresets();
    // Last, so that no parameter before it moves (VST 2 hosts address
    // parameters by their place in the list).
    createUserIrParameter();
    return result;
}

// Meters become read-only peak parameters, and enumerations become string lists. Every other
// parameter descriptor becomes a log, volt-octave or linear range whose default is the effect's
// value at this moment. Descriptors that are neither meter nor parameter get no host parameter.
void Processor::createControlParameter(CControlDescriptor& descriptor, int32_t position)
{
    const auto id = static_cast<ParamID>(position);
    HostText titleText(descriptor.name);
    HostText unitsText(descriptor.units);
    const TChar* title = titleText.text;
    const TChar* unitText = unitsText.text;

    if (descriptor.isMeter())
    {
        auto* meter = new PeakParameter(ParameterInfo::kIsReadOnly, id, title);
        UString(meter->getInfo().units, str16BufferSize(String128)).assign(unitText);
        meter->setNormalized(0.0);
        parameters.addParameter(meter);
        return;
    }
    if (!descriptor.isParameter())
        return;

    if (descriptor.dataType == kDataEnum)
    {
        auto* list = new StringListParameter(title, id, unitText, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
        // Items are read one at a time until enumItem returns null.
        for (int32_t n = 0;; ++n)
        {
            std::unique_ptr<char[]> item = enumItem(descriptor.enumStrings, n);
            if (!item)
                break;
            HostText itemText(item.get());
            list->appendString(itemText.text);
        }
        parameters.addParameter(list);
        return;
    }

    const double minPlain = descriptor.minValue;
    const double maxPlain = descriptor.maxValue;
    const double current = effect->getControlValue(position);
    // Integer controls show no decimals, whatever displayPrecision says.
    const int32 precision = descriptor.dataType == kDataInt ? 0 : descriptor.displayPrecision;
    Parameter* parameter = nullptr;
    if (descriptor.logScale)
        parameter = new LogParameter(title, id, unitText, minPlain, maxPlain, current, 0, ParameterInfo::kCanAutomate);
    else if (descriptor.voltOctave)
        parameter =
            new VoltOctaveParameter(title, id, unitText, minPlain, maxPlain, current, 0, ParameterInfo::kCanAutomate);
    else
        parameter = new RangeParameter(title, id, unitText, minPlain, maxPlain, current, 0, ParameterInfo::kCanAutomate);
    parameter->setPrecision(precision);
    parameters.addParameter(parameter);
}

void Processor::createFixedParameters()
{
    parameters.addParameter(new RangeParameter(STR16("Bypass"), kBypassId, nullptr, 0.0, 1.0, 0.0, 0,
                                               ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass));

    // The quality list exists only when the effect names items, and qualityCount counts them from
    // the same text.
    if (const uint32_t count = qualityCount())
    {
        auto* list =
            new StringListParameter(STR16("Quality"), kQualityId, nullptr, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
        for (int32_t n = 0;; ++n)
        {
            std::unique_ptr<char[]> item = enumItem(effect->qualityItems, n);
            if (!item)
                break;
            HostText itemText(item.get());
            list->appendString(itemText.text);
        }
        // An initial index past the end is pinned to the last item and then mapped onto 0..1. With
        // count 3, initialQuality 7 gives index 2 and 1.0, and initialQuality 1 gives 0.5. A
        // single item gives 0.
        const uint32_t initial = std::min(effect->initialQuality, count - 1);
        // Stored so that applyQuality in prepareEffect starts the effect on this index.
        quality.store(initial);
        const double normalized = count > 1 ? static_cast<double>(initial) / static_cast<double>(count - 1) : 0.0;
        list->setNormalized(normalized);
        list->getInfo().defaultNormalizedValue = normalized;
        parameters.addParameter(list);
    }

    struct MidiParameter
    {
        const char16* title;
        ParamID id;
    };
    static const MidiParameter midiParameters[] = {
        {STR16("PitchBend"), kPitchBendId},
        {STR16("MIDI Vol"), kMidiVolumeId},
        {STR16("MIDI Pan"), kMidiPanId},
        {STR16("MIDI Mod Wheel"), kModWheelId},
        {STR16("MIDI Expression"), kMidiExpressionId},
        {STR16("MIDI Channel Pressure"), kChannelPressureId},
        {STR16("MIDI Sustain Pedal"), kSustainPedalId},
        {STR16("All Notes Off"), kAllNotesOffId},
    };
    // The MIDI parameters run 0..1 with default 0 and one decimal. getMidiControllerAssignment
    // routes the host's controllers to them, and applyParameterChange turns their values into MIDI
    // calls.
    for (const auto& midi : midiParameters)
    {
        auto* parameter = new RangeParameter(midi.title, midi.id, nullptr, 0.0, 1.0, 0.0, 0,
                                             ParameterInfo::kCanAutomate);
        parameter->setPrecision(1);
        parameters.addParameter(parameter);
    }
}

// The link is reset first because its thread may still be using the effect. The descriptors drop
// their queue pointers before the queues they point to are freed.
tresult PLUGIN_API Processor::terminate()
{
    userIrPanelLink.reset();
    meterPositions.clear();
    if (effect)
        for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next)
            entry->descriptor.updateQueue = nullptr;
    updateQueues.clear();
    midiEvents.reset();
    return SingleComponentEffect::terminate();
}

void Processor::prepareEffect(double rate)
{
    // The rate is truncated to an integer: 44100.0 gives 44100, and 88200.7 gives 88200. The
    // slot's prepare comes after the effect's, at the same rate.
    effect->sampleRate = static_cast<int32_t>(rate);
    // Before the effect prepares, so that it starts at the quality chosen
    // rather than glides to it.
    applyQuality();
    applyUserIrOn();
    effect->prepareStream();
    // The player's impulse at this rate, handed over at once.
    userIrSlot.prepare(rate);
}

void Processor::createUserIrParameter()
{
    if (!effect || !effect->acceptsUserImpulse)
        return;
    // Two items, Off then On, so normalized 0 is Off and 1 is On. applyParameterChange reads 0.5
    // and above as On.
    auto* list = new StringListParameter(STR16("User IR"), kUserIrId, nullptr,
                                         ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    list->appendString(STR16("Off"));
    list->appendString(STR16("On"));
    list->setNormalized(0.0);
    list->getInfo().defaultNormalizedValue = 0.0;
    parameters.addParameter(list);
}

CUserIrPanelLink* Processor::userIrPanel()
{
    // The link is made on the first request, and only when the effect takes an impulse and the
    // parameter exists. Later calls return the same link.
    if (!userIrPanelLink && effect && effect->acceptsUserImpulse && getParameterObject(kUserIrId))
        userIrPanelLink = std::make_unique<CUserIrPanelLink>(userIrSlot, *this, kUserIrId);
    return userIrPanelLink.get();
}

void Processor::applyUserIrOn()
{
    // Reads the flag that automation sets. It is called before each block and before
    // prepareStream.
    if (effect && effect->acceptsUserImpulse)
        effect->setUserImpulseOn(userIrOn.load(std::memory_order_relaxed));
}

bool Processor::loadUserIr(const std::string& path, std::string& error)
{
    return userIrSlot.loadFile(path, error);
}

bool Processor::loadUserIrFromMemory(const void* data, size_t size, const std::string& name, std::string& error)
{
    return userIrSlot.loadMemory(data, size, name, error);
}

void Processor::clearUserIr()
{
    userIrSlot.clear();
}

namespace {

// A binary attribute as bytes; false when the message has none.
bool binaryAttribute(IAttributeList* attributes, const char* id, const void*& data, uint32& size)
{
    // The outputs are cleared first so a failed read leaves no stale pointer. A null pointer with
    // a non-zero size counts as no attribute.
    data = nullptr;
    size = 0;
    return attributes && attributes->getBinary(id, data, size) == kResultOk && (data || size == 0);
}

// Copies exactly size bytes, zero bytes included. A missing or empty attribute gives an empty
// string.
std::string textAttribute(IAttributeList* attributes, const char* id)
{
    const void* data = nullptr;
    uint32 size = 0;
    if (!binaryAttribute(attributes, id, data, size) || !data)
        return {};
    return std::string(static_cast<const char*>(data), size);
}

// An empty text is left out: the answer reads a missing attribute as
// empty (and hosts' attribute lists need not copy zero bytes well).
void setText(IAttributeList* attributes, const char* id, const std::string& text)
{
    if (attributes && !text.empty())
        attributes->setBinary(id, text.data(), static_cast<uint32>(text.size()));
}

} // namespace

// The answer goes back in the same message: the caller reads the error, name and notes attributes
// written here. Messages other than load and clear go to the base.
tresult PLUGIN_API Processor::notify(IMessage* message)
{
    if (!message || !message->getMessageID())
        return kInvalidArgument;
    const std::string id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    if (id == kUserIrClearMessage)
    {
        clearUserIr();
        // An empty text is not written, so a clear leaves no error attribute, which the reader
        // takes as empty.
        setText(attributes, kUserIrErrorAttribute, "");
        return kResultOk;
    }
    if (id != kUserIrLoadMessage)
        return SingleComponentEffect::notify(message);
    std::string error;
    bool loaded = false;
    const void* data = nullptr;
    uint32 size = 0;
    // Bytes in memory win over a path when both are attached. The path attribute is checked for
    // presence first, then read again as text.
    if (binaryAttribute(attributes, kUserIrDataAttribute, data, size))
        loaded = loadUserIrFromMemory(data, size, textAttribute(attributes, kUserIrNameAttribute), error);
    else if (binaryAttribute(attributes, kUserIrPathAttribute, data, size))
        loaded = loadUserIr(textAttribute(attributes, kUserIrPathAttribute), error);
    else
        error = "no file to load";
    // On success the error is empty and so is not written. The name and notes are written whether
    // or not the load worked.
    setText(attributes, kUserIrErrorAttribute, loaded ? std::string() : error);
    setText(attributes, kUserIrNameAttribute, userIrSlot.name());
    std::string notes;
    // Each note is followed by a newline, the last one too.
    for (const std::string& note : userIrSlot.notes())
        notes += note + "\n";
    setText(attributes, kUserIrNotesAttribute, notes);
    return loaded ? kResultOk : kResultFalse;
}

// The count is one more than the number of commas: "Low,Mid,High" gives 3, and a non-null empty
// text gives 1.
uint32_t Processor::qualityCount() const
{
    if (!effect || !effect->qualityItems)
        return 0;
    uint32_t count = 1;
    for (const char* c = effect->qualityItems; *c; ++c)
        count += *c == ',' ? 1 : 0;
    return count;
}

// Calls setQuality only when the wanted index differs from the one last applied. Per-block calls
// therefore do nothing while the index is unchanged.
void Processor::applyQuality()
{
    if (qualityCount() == 0)
        return;
    const uint32_t q = quality.load(std::memory_order_relaxed);
    if (q == appliedQuality)
        return;
    appliedQuality = q;
    effect->setQuality(q);
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
{
    // Passes false so that the queue settings fixed in initialize stay as they are. The effect is
    // prepared before the base records the set-up, and a refused rate or sample size leaves both
    // untouched.
    obtainEffect(false);
    if (!isUsableSampleRate(setup.sampleRate))
        return kResultFalse;
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    if (effect)
        prepareEffect(setup.sampleRate);
    const tresult result = SingleComponentEffect::setupProcessing(setup);
    if (result == kResultOk && effect && effect->outputOnly && effect->processWholeBuffers)
    {
        // Silent inputs for a generator that works on whole buffers. They are sized to the host's
        // maximum block but never fewer than 4096 frames: a maximum of 512 gives 4096, and 8192
        // gives 8192.
        const auto frames = static_cast<size_t>(std::max<int32>(setup.maxSamplesPerBlock, 4096));
        for (auto& channel : silence)
            channel.assign(frames, 0.0f);
    }
    return result;
}

tresult PLUGIN_API Processor::setActive(TBool state)
{
    if (!state)
    {
        // active turns false before draining. Writes made from now on reach the effect directly,
        // and the drain applies those already posted.
        active.store(false);
        // Audio has stopped: changes still waiting for it apply now.
        if (effect)
            handOver.drain(*effect);
        userIrSlot.setAudioRunning(false);
        return kResultOk;
    }
    // On activation the effect is prepared at the set-up rate, if that rate is usable, and pending
    // changes are drained before active turns true. Until then, writes still go straight to the
    // effect.
    obtainEffect(false);
    if (effect && isUsableSampleRate(processSetup.sampleRate))
        prepareEffect(processSetup.sampleRate);
    if (effect)
        handOver.drain(*effect);
    userIrSlot.setAudioRunning(true);
    active.store(true);
    return kResultOk;
}

void Processor::writeControlPlain(int32_t position, float value)
{
    // While audio runs, the change waits in its mailbox for the next block. Otherwise it applies
    // at once on the calling thread.
    if (active.load())
        handOver.postPlain(position, value);
    else
        effect->setControlPlain(position, value);
}

void Processor::writeControlNormalized(int32_t position, float value)
{
    if (active.load())
        handOver.postNormalized(position, value);
    else
        effect->setControlNormalized(position, value, false);
}

void Processor::writeJoystickX(float x)
{
    if (active.load())
        handOver.postJoystickX(x);
    else
        effect->setJoystickX(x, true);
}

void Processor::writeJoystickY(float y)
{
    if (active.load())
        handOver.postJoystickY(y);
    else
        effect->setJoystickY(y, true);
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    // The frame carries at most two samples, so layouts wider than stereo
    // are refused and the host keeps stereo. Mono, stereo, and a mono input
    // on a stereo output (a guitar track into a stereo effect: the one input
    // feeds both sides) are taken.
    auto supported = [](SpeakerArrangement arr) {
        const int32 channels = SpeakerArr::getChannelCount(arr);
        return channels == 1 || channels == 2;
    };
    // A generator takes exactly no inputs and one stereo output. Any other effect takes one input
    // and one output, either equal or mono into stereo, with one or two channels. Stereo to stereo
    // and mono to mono pass; stereo into mono and 5.1 to 5.1 fail.
    bool accepted = false;
    if (effect && effect->outputOnly)
        accepted = numIns == 0 && numOuts == 1 && outputs && outputs[0] == SpeakerArr::kStereo;
    else
        accepted = numIns == 1 && numOuts == 1 && inputs && outputs &&
                   (inputs[0] == outputs[0] || (inputs[0] == SpeakerArr::kMono && outputs[0] == SpeakerArr::kStereo)) &&
                   supported(outputs[0]);
    if (!accepted)
        return kResultFalse;
    return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Matches setupProcessing and process, which also refuse anything but 32-bit.
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Processor::getLatencySamples()
{
    // A negative latency from the effect is reported as 0.
    return latency > 0 ? static_cast<uint32>(latency) : 0;
}

uint32 PLUGIN_API Processor::getTailSamples()
{
    if (!effect)
        return 0;
    if (effect->infiniteTail == 1)
        return kInfiniteTail;
    // tailMs is converted at the set-up rate: 500 ms at 48000 Hz gives 24000 samples. A NaN or
    // non-positive result gives 0, and a result too large for 32 bits gives kInfiniteTail.
    const double samples = static_cast<double>(effect->tailMs) / 1000.0 * processSetup.sampleRate;
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967295.0)
        return kInfiniteTail;
    return static_cast<uint32>(samples);
}

tresult PLUGIN_API Processor::setParamNormalized(ParamID tag, ParamValue value)
{
    // NaN from a host means nothing sensible; it must not reach a stored value.
    if (std::isnan(value))
        return kInvalidArgument;
    // Values outside 0..1 are pinned, so 1.4 is stored as 1.0.
    value = std::clamp(value, 0.0, 1.0);
    const tresult result = SingleComponentEffect::setParamNormalized(tag, value);
    if (effect)
    {
        // The effect hears of every change, even one the base refused.
        CEditorMessage message;
        message.messageCode = kParameterChanged;
        message.parameterId = static_cast<int32_t>(tag);
        message.parameterValue = value;
        effect->handleEditorMessage(message);
    }
    // A program change turns the value into a plain program index through the parameter itself,
    // then loads that program.
    if (result == kResultTrue && effect && tag == kProgramChangeId)
    {
        if (Parameter* programs = getParameterObject(kProgramChangeId))
            loadProgram(static_cast<int32_t>(programs->toPlain(value)));
    }
    return result;
}

tresult PLUGIN_API Processor::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    if (!string)
        return kInvalidArgument;
    if (std::isnan(valueNormalized))
        return kInvalidArgument;
    // "On" without an impulse loaded plays the bank's cabinet, and says so.
    if (tag == kUserIrId && getParameterObject(kUserIrId) && valueNormalized >= 0.5 && !userIrSlot.loaded())
    {
        UString(string, 128).assign(STR16("On (no IR loaded)"));
        return kResultOk;
    }
    // Values outside 0..1 are pinned before formatting.
    return SingleComponentEffect::getParamStringByValue(tag, std::clamp(valueNormalized, 0.0, 1.0), string);
}

tresult PLUGIN_API Processor::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    if (!string)
        return kInvalidArgument;
    ParamValue parsed = 0.0;
    if (tag == kUserIrId && getParameterObject(kUserIrId))
    {
        // What getParamStringByValue shows reads back.
        const std::u16string text(reinterpret_cast<const char16_t*>(string));
        // Any text that starts with On reads as 1.0, which covers both On and the no-IR text. Off
        // falls through to the list's own parsing.
        if (text.rfind(u"On", 0) == 0)
        {
            valueNormalized = 1.0;
            return kResultOk;
        }
    }
    const tresult result = SingleComponentEffect::getParamValueByString(tag, string, parsed);
    if (result != kResultOk && result != kResultTrue)
        return result;
    // A parsed NaN or infinity is refused rather than pinned.
    if (!std::isfinite(parsed))
        return kResultFalse;
    valueNormalized = std::clamp(parsed, 0.0, 1.0);
    return kResultOk;
}

tresult PLUGIN_API Processor::getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber controller,
                                                          ParamID& id)
{
    // Only bus 0 is mapped, and the channel argument is ignored.
    if (!effect || busIndex != 0)
        return kResultFalse;
    // The standard controllers go to the fixed MIDI parameters before any control can claim them.
    switch (controller)
    {
        case kCtrlModWheel: id = kModWheelId; return kResultOk;
        case kCtrlVolume: id = kMidiVolumeId; return kResultOk;
        case kCtrlPan: id = kMidiPanId; return kResultOk;
        case kCtrlExpression: id = kMidiExpressionId; return kResultOk;
        case kCtrlSustainOnOff: id = kSustainPedalId; return kResultOk;
        case kCtrlAllNotesOff: id = kAllNotesOffId; return kResultOk;
        case kAfterTouch: id = kChannelPressureId; return kResultOk;
        case kPitchBend: id = kPitchBendId; return kResultOk;
        default: break;
    }
    int32_t found = -1;
    int32_t position = 0;
    // Any other controller goes to the control that enables MIDI with that number. When several
    // controls do, the last one in the list wins.
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next, ++position)
        if (entry->descriptor.midiControlEnabled && entry->descriptor.midiControllerNumber == controller)
            found = position;
    if (found < 0)
    {
        id = 0;
        return kResultFalse;
    }
    id = static_cast<ParamID>(found);
    return kResultOk;
}

void Processor::applyParameterChanges(IParameterChanges* changes, int32_t numSamples)
{
    // With sample-accurate updates, a control reads automation only in a
    // block that carries some for it.
    if (!updateQueues.empty())
        for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next)
            entry->descriptor.updateQueue = nullptr;
    if (!changes)
        return;
    const int32 queueCount = changes->getParameterCount();
    for (int32 q = 0; q < queueCount; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        if (points <= 0)
            continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        // The last point holds the value at the end of the block.
        if (queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        // NaN is no change at all; anything else outside 0..1 is pinned so the
        // integer and enumeration conversions downstream stay defined.
        if (std::isnan(value))
            continue;
        applyParameterChange(queue->getParameterId(), std::clamp(value, 0.0, 1.0), queue, numSamples);
    }
}

void Processor::applyParameterChange(ParamID id, double value, IParamValueQueue* queue, int32_t numSamples)
{
    const float v = static_cast<float>(value);
    // IDs below the control count are control positions; every other ID is a fixed ID.
    if (id < static_cast<ParamID>(effect->controls().count()))
    {
        CControlDescriptor* descriptor = effect->controls().at(static_cast<int32_t>(id));
        float linear = v;
        // Host values arrive on the parameter's taper and are turned back into the effect's linear
        // position. The volt-octave taper needs the control's range to do that.
        if (descriptor->logScale)
            linear = LogTaper::automationToLinear(v);
        else if (descriptor->voltOctave)
            linear = VoltOctaveTaper::linearPosition(value, descriptor->minValue, descriptor->maxValue);
        if ((descriptor->logScale || descriptor->voltOctave) && isEchoOfCurrentValue(*descriptor, linear))
            return;
        // Controls past the queue count, or every control when there are no sample-accurate
        // updates, get no ramp.
        if (id < updateQueues.size())
        {
            updateQueues[id]->attach(queue, numSamples);
            descriptor->updateQueue = updateQueues[id].get();
        }
        else
            descriptor->updateQueue = nullptr;
        effect->setControlNormalized(static_cast<int32_t>(id), linear, false);
        return;
    }
    switch (id)
    {
        case kButton1Id:
        case kButton2Id:
        // Any point, 0 included, presses the button. For example, kButton2Id sends control ID 51.
        case kButton3Id: effect->onControlChange(kButtonControlIds[id - kButton1Id]); break;
        case kJoystickXId: effect->setJoystickX(2.0f * v - 1.0f, true); break;
        case kJoystickYId: effect->setJoystickY(2.0f * v - 1.0f, true); break;
        // Any non-zero value bypasses.
        case kBypassId: bypass.store(v != 0.0f, std::memory_order_relaxed); break;
        case kUserIrId: userIrOn.store(v >= 0.5f, std::memory_order_relaxed); break;
        case kQualityId:
            // The value is rounded to the nearest item: with 3 items, 0.5 gives 1, 0.74 gives 1
            // and 0.76 gives 2.
            if (const uint32_t count = qualityCount())
                quality.store(static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * (count - 1))),
                              std::memory_order_relaxed);
            break;
        case kPitchBendId:
        {
            const float bend = 2.0f * v - 1.0f;
            // v 0 gives -8192, v 0.5 gives 0 and v 1 gives 8191. This is the same scale as raw
            // pitch bend in the event list.
            const int32_t amount = bend == -1.0f ? -8192 : static_cast<int32_t>(bend * 8191.0f);
            effect->pitchBend(0, amount, bend);
            break;
        }
        case kModWheelId: effect->modWheel(0, static_cast<uint8_t>(midiByteFromUnit(v))); break;
        case kMidiVolumeId: effect->midiMessage(0, 7, static_cast<uint8_t>(midiByteFromUnit(v)), 0); break;
        case kMidiPanId: effect->midiMessage(0, 10, static_cast<uint8_t>(midiByteFromUnit(v)), 0); break;
        case kMidiExpressionId: effect->midiMessage(0, 11, static_cast<uint8_t>(midiByteFromUnit(v)), 0); break;
        // Sustain turns on only above one half.
        case kSustainPedalId: effect->midiMessage(0, 64, v > 0.5f ? 127 : 0, 0); break;
        case kChannelPressureId: effect->midiMessage(0, 208, static_cast<uint8_t>(midiByteFromUnit(v)), 0); break;
        case kAllNotesOffId: effect->noteOff(0, 0, 0, true); break;
        default: break;
    }
}

bool Processor::isEchoOfCurrentValue(const CControlDescriptor& descriptor, float linear)
{
    // A host that stores plain values sets back what it read. A tapered
    // control reads as the taper's step nearest the effect's value, and a
    // default, a preset or a restored state need not lie on a step: setting
    // that step back must leave the effect as it was, or every reload would
    // move the sound. The steps lie a few millionths apart.
    constexpr float kTaperStep = 2e-5f;
    // Only float controls with a variable to read can be echoes; every other control always takes
    // the value.
    if (descriptor.dataType != kDataFloat || !descriptor.floatVar)
        return false;
    const float current = descriptor.smooth ? descriptor.smoothTarget : *descriptor.floatVar;
    const float incoming = (descriptor.maxValue - descriptor.minValue) * linear + descriptor.minValue;
    // The tolerance is relative to the current value. At 1000, anything within 0.02 counts as an
    // echo; at 0, only an exact match does.
    return std::fabs(incoming - current) <= kTaperStep * std::fabs(current);
}

void Processor::sendHostInfo(CHostInfo* info)
{
    CHostMessage message;
    message.messageType = kHostMessageHostInfo;
    message.payload = info;
    // With no info, the payload is null and its size 0.
    message.payloadSize = info ? static_cast<int32_t>(sizeof(CHostInfo)) : 0;
    effect->handleHostMessage(kHostMessageHostInfo, &message);
}

void Processor::reportMeters(ProcessData& data, bool asZero)
{
    if (!data.outputParameterChanges)
        return;
    // Each meter's single point sits on the block's last sample: the value
    // is the meter's reading at the end of the block.
    const int32 offset = data.numSamples > 0 ? data.numSamples - 1 : 0;
    for (const int32_t position : meterPositions)
    {
        int32 queueIndex = 0;
        // The queue is requested before the descriptor is checked. A null queue, or a meter
        // without a variable, is skipped.
        IParamValueQueue* queue =
            data.outputParameterChanges->addParameterData(static_cast<ParamID>(position), queueIndex);
        const CControlDescriptor* descriptor = effect->controls().at(position);
        if (!queue || !descriptor || !descriptor->meterVar)
            continue;
        // asZero reports 0 for every meter. It is used when bypassed and for whole-buffer
        // processing.
        double value = asZero ? 0.0 : static_cast<double>(*descriptor->meterVar);
        // The meter parameters are normalized; the host must never see NaN or
        // a value beyond 0..1 from us.
        value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
        int32 pointIndex = 0;
        queue->addPoint(offset, value, pointIndex);
    }
}

bool Processor::auxInputActive(const ProcessData& data)
{
    // This needs the sidechain enabled, the aux bus present and switched on by the host, and a
    // first aux channel buffer in this block.
    if (!auxInputEnabled || audioInputs.size() < 2 || !audioInputs[1]->isActive())
        return false;
    return data.numInputs >= 2 && data.inputs && data.inputs[1].channelBuffers32 &&
           data.inputs[1].numChannels > 0 && data.inputs[1].channelBuffers32[0];
}

tresult PLUGIN_API Processor::process(ProcessData& data)
{
    if (!effect)
        return kResultFalse;
    // The guard is scoped to the whole call, so it covers every path out, the early returns
    // included.
    const CDenormalGuard denormals;
    // We only ever agree to 32-bit processing; a block claiming otherwise
    // carries buffers we must not read as floats.
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;

    AudioBus* outputBus = audioBus(kOutput, 0);
    // The channel count starts from the output arrangement. It is then cut down to the buffers
    // actually given, and to two.
    int32_t channels = outputBus ? SpeakerArr::getChannelCount(outputBus->getArrangement()) : 0;
    const int32_t numSamples = data.numSamples > 0 ? data.numSamples : 0;

    // Missing buffers (a parameter-only flush while the transport stands,
    // or a faulty host): no audio is read or written and the meters stay
    // as they are, but the changes the call carries are taken. Buffers
    // narrower than the arrangement are used only as far as they reach.
    if (data.numOutputs < 1 || !data.outputs || !data.outputs[0].channelBuffers32)
        return applyChangesOnly(data);
    channels = std::min(channels, std::min<int32_t>(data.outputs[0].numChannels, 2));
    // The input channels the effect reads: the bus's own, or on a mono
    // input with a stereo output its one channel on both sides.
    float* inputs[2] = {nullptr, nullptr};
    if (!effect->outputOnly)
    {
        if (data.numInputs < 1 || !data.inputs || !data.inputs[0].channelBuffers32)
            return applyChangesOnly(data);
        AudioBus* inputBus = audioBus(kInput, 0);
        const int32_t inputChannels =
            std::min<int32_t>(inputBus ? SpeakerArr::getChannelCount(inputBus->getArrangement()) : 0,
                              data.inputs[0].numChannels);
        // With mono in and stereo out, both input pointers point at channel 0. Otherwise the count
        // is cut to the input's, so a stereo output with one input buffer runs one channel.
        const bool spread = inputChannels == 1 && channels == 2;
        if (!spread)
            channels = std::min(channels, inputChannels);
        if (channels < 1)
            return applyChangesOnly(data);
        for (int32_t c = 0; c < channels; ++c)
        {
            inputs[c] = data.inputs[0].channelBuffers32[spread ? 0 : c];
            if (!inputs[c])
                return applyChangesOnly(data);
        }
    }
    if (channels < 1)
        return applyChangesOnly(data);
    for (int32_t c = 0; c < channels; ++c)
        if (!data.outputs[0].channelBuffers32[c])
            return applyChangesOnly(data);

    // Changes from the user-interface thread first, so that the block's own
    // automation of the same controls wins.
    handOver.drain(*effect);
    applyParameterChanges(data.inputParameterChanges, numSamples);
    applyQuality();
    applyUserIrOn();
    // The user impulse is swapped in here, on the audio thread, before any frame uses it.
    userIrSlot.exchange();

    CHostInfo hostInfo;
    CHostInfo* info = nullptr;
    if (data.processContext)
    {
        const ProcessContext& context = *data.processContext;
        // The project position is cut to 32 bits, and timeInSeconds is derived from the cut value.
        hostInfo.samplePosition = static_cast<uint32_t>(static_cast<uint64_t>(context.projectTimeSamples));
        hostInfo.timeInSeconds =
            effect->sampleRate > 0 ? static_cast<double>(hostInfo.samplePosition) / effect->sampleRate : 0.0;
        hostInfo.tempo = context.tempo;
        hostInfo.timeSigNumerator = static_cast<float>(context.timeSigNumerator);
        hostInfo.timeSigDenominator = static_cast<uint32_t>(context.timeSigDenominator);
        info = &hostInfo;
    }
    // Sent once with the block's start position, even on the bypass path. processFrames then sends
    // it again after each frame or run.
    sendHostInfo(info);

    // A generator has no input to pass through, so it keeps running when bypassed.
    if (bypass.load(std::memory_order_relaxed) && !effect->outputOnly)
    {
        // A wire, but one that passes no garbage (SampleGuard.h) on.
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* in = inputs[c];
            float* out = data.outputs[0].channelBuffers32[c];
            for (int32_t i = 0; i < numSamples; ++i)
                out[i] = saneSample(in[i]);
        }
        reportMeters(data, true);
        return kResultOk;
    }

    if (midiEvents)
        midiEvents->setEventList(data.inputEvents);

    if (!effect->processWholeBuffers)
    {
        processFrames(data, inputs, channels, numSamples, info);
        reportMeters(data, false);
    }
    else
    {
        processWholeBlock(data, inputs, channels, numSamples);
        // Effects that work on whole buffers report their meters as 0.
        reportMeters(data, true);
    }
    return kResultOk;
}

// Used when the block has no usable buffers. Changes are applied with a block length of 0, the
// ramps are dropped, and every queue is detached from the host's data.
tresult Processor::applyChangesOnly(ProcessData& data)
{
    handOver.drain(*effect);
    // Each change lands as its value at the end of the (empty) block; no
    // control keeps a ramp that points into the host's queue once we return.
    applyParameterChanges(data.inputParameterChanges, 0);
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next)
        entry->descriptor.updateQueue = nullptr;
    for (auto& queue : updateQueues)
        queue->attach(nullptr, 0);
    applyQuality();
    applyUserIrOn();
    userIrSlot.exchange();
    return kResultOk;
}

// Walks the events in step with the samples: each event, raw MIDI included, is delivered before
// the frame at its offset. An effect that takes runs, with no sidechain and an input, gets one
// call per stretch between events.
void Processor::processFrames(ProcessData& data, float* const* inputs, int32_t channels, int32_t numSamples,
                              CHostInfo* info)
{
    float inputFrame[2] = {0.0f, 0.0f};
    float outputFrame[2] = {0.0f, 0.0f};
    float sidechainFrame[2] = {0.0f, 0.0f};
    const bool withSidechain = auxInputActive(data);
    const bool generator = effect->outputOnly;
    float* const* outputs = data.outputs[0].channelBuffers32;

    Event event{};
    bool pending = midiEvents && midiEvents->eventCount() > 0 && midiEvents->fetchCurrent(event);

    if (effect->processesFrameRuns && !withSidechain && !generator)
    {
        // The frames from one event to the next in one call. An event whose
        // offset has passed stays pending, as it does frame by frame, and
        // holds back the events after it.
        for (int32_t i = 0; i < numSamples;)
        {
            while (pending && event.sampleOffset == i)
            {
                midiEvents->deliver(event, true);
                midiEvents->advance();
                pending = midiEvents->fetchCurrent(event);
            }
            // The run ends at the next event inside the block. With events at 0 and 100 in a
            // 256-sample block, the runs are 0..99 and 100..255.
            const int32_t end =
                pending && event.sampleOffset > i && event.sampleOffset < numSamples ? event.sampleOffset : numSamples;
            // The second pointers are used only in stereo. With a mono input spread to stereo,
            // both inputs point at the same buffer.
            const float* runInputs[2] = {inputs[0] + i, channels == 2 ? inputs[1] + i : nullptr};
            float* runOutputs[2] = {outputs[0] + i, channels == 2 ? outputs[1] + i : nullptr};
            effect->processFrameRun(runInputs, runOutputs, channels, end - i);
            if (info)
            {
                // The position advances after each run, so the next info the effect gets carries
                // the start of the following run.
                info->samplePosition += static_cast<uint64_t>(end - i);
                info->timeInSeconds =
                    effect->sampleRate > 0 ? static_cast<double>(info->samplePosition) / effect->sampleRate : 0.0;
            }
            sendHostInfo(info);
            i = end;
        }
        return;
    }

    for (int32_t i = 0; i < numSamples; ++i)
    {
        // Each frame feeds the sidechain first, then delivers its events, then processes. A mono
        // aux gives 0 on the second side.
        if (withSidechain)
        {
            const AudioBusBuffers& aux = data.inputs[1];
            sidechainFrame[0] = aux.channelBuffers32[0][i];
            sidechainFrame[1] = (aux.numChannels == 2 && aux.channelBuffers32[1]) ? aux.channelBuffers32[1][i] : 0.0f;
            CSidechainInfo sidechain;
            sidechain.frame = sidechainFrame;
            sidechain.channelCount = aux.numChannels;
            sidechain.hasData = true;
            effect->processSidechain(sidechain);
        }

        while (pending && event.sampleOffset == i)
        {
            midiEvents->deliver(event, true);
            midiEvents->advance();
            pending = midiEvents->fetchCurrent(event);
        }

        // A generator's input frame stays at 0 throughout.
        if (!generator)
        {
            inputFrame[0] = inputs[0][i];
            if (channels == 2)
                inputFrame[1] = inputs[1][i];
        }
        // The same count serves both input and output, as process made them agree.
        effect->processFrame(inputFrame, outputFrame, channels, channels);
        outputs[0][i] = outputFrame[0];
        if (channels == 2)
            outputs[1][i] = outputFrame[1];

        if (info)
        {
            info->samplePosition += 1;
            info->timeInSeconds =
                effect->sampleRate > 0 ? static_cast<double>(info->samplePosition) / effect->sampleRate : 0.0;
        }
        sendHostInfo(info);
    }
}

void Processor::processWholeBlock(ProcessData& data, float* const* inputs, int32_t channels, int32_t numSamples)
{
    // Hands whole buffers to the effect, with the sidechain going first when it is active.
    if (auxInputActive(data))
    {
        CSidechainInfo sidechain;
        sidechain.channelBuffers = data.inputs[1].channelBuffers32;
        sidechain.channelCount = data.inputs[1].numChannels;
        sidechain.hasData = true;
        effect->processSidechain(sidechain);
    }
    float** outputs = data.outputs[0].channelBuffers32;
    if (!effect->outputOnly)
    {
        float* channelInputs[2] = {inputs[0], inputs[1]};
        effect->processBlock(channelInputs, outputs, channels, numSamples);
        return;
    }
    if (static_cast<size_t>(numSamples) > silence[0].size())
    {
        // A block longer than the host promised at set-up: give silence
        // rather than reading past our silent input.
        for (int32_t c = 0; c < channels; ++c)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(numSamples));
        return;
    }
    // Both silent inputs come from the buffers set up in setupProcessing.
    float* silentInputs[2] = {silence[0].data(), silence[1].data()};
    effect->processBlock(silentInputs, outputs, channels, numSamples);
}

} // namespace Sock2VST3
