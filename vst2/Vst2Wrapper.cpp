/*
 * Presents one VST 3 component, which must also be its own edit controller, to a VST 2 host
 * through an AEffect record. The host calls the plain entry functions, which find the wrapper
 * through the record's object pointer and forward to dispatch, setParameter, getParameter and
 * processReplacing. Parameter values live in a cache of atomics indexed by VST 2 parameter number.
 * Each parameter has one flag for a change still owed to the processor and one for a change owed
 * to the controller: processReplacing delivers the first kind, and editor idle, program and chunk
 * calls deliver the second. The host receives the record only after open has succeeded, and
 * effClose deletes the wrapper.
 */
#include "vst2/Vst2Wrapper.h"

#include "framework/DenormalGuard.h"
#include "plugin/Utf16.h"

#include "public.sdk/source/common/memorystream.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Steinberg::Vst {

namespace {

constexpr int32_t kMaxPointsPerParameter = 64;
// Most note events kept per host call; takeMidi drops any beyond this.
constexpr int32_t kMaxEvents = 1024;
constexpr int32_t kMaxMidiChanges = 1024;
constexpr int32_t kMidiChannels = 16;

// The constructor sets the record's object field to the wrapper. A null record yields no wrapper,
// and the entry functions then do nothing.
Vst2Wrapper* wrapperOf(vst2::AEffect* effect)
{
    return effect ? static_cast<Vst2Wrapper*>(effect->object) : nullptr;
}

intptr_t dispatcherEntry(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    Vst2Wrapper* wrapper = wrapperOf(effect);
    return wrapper ? wrapper->dispatch(opcode, index, value, ptr, opt) : 0;
}

void setParameterEntry(vst2::AEffect* effect, int32_t index, float value)
{
    if (Vst2Wrapper* wrapper = wrapperOf(effect))
        wrapper->setParameter(index, value);
}

float getParameterEntry(vst2::AEffect* effect, int32_t index)
{
    const Vst2Wrapper* wrapper = wrapperOf(effect);
    return wrapper ? wrapper->getParameter(index) : 0.0f;
}

void processReplacingEntry(vst2::AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    // The guard is made before the wrapper is looked up and lives for the whole call, every
    // sub-block included.
    const CDenormalGuard denormals;
    if (Vst2Wrapper* wrapper = wrapperOf(effect))
        wrapper->processReplacing(inputs, outputs, frames);
}

// The accumulating process of VST 2.3 hosts; nobody should call it, and a
// host that does gets its outputs left alone.
void processEntry(vst2::AEffect*, float**, float**, int32_t) {}

// Copies UTF-8 text into a host buffer of `size` bytes, cut at a
// character boundary and always terminated.
void copyText(char* to, const std::string& text, int32_t size)
{
    if (!to || size <= 0)
        return;
    // The cut backs off over UTF-8 continuation bytes. For example, "abcdefé" is 8 bytes (é is C3
    // A9) and size is 8: n = 7 lands on A9, steps back to 6, and "abcdef" is copied. When the
    // whole text fits, n equals the text's size and nothing is cut.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

std::string toUtf8(const char16* text, int32_t units)
{
    return Sock2VST3::utf16ToUtf8(text, units);
}

} // namespace

vst2::AEffect* Vst2Wrapper::create(IPluginFactory* factory, const TUID classId, int32_t uniqueId,
                                    vst2::HostCallback hostCallback)
{
    if (!factory || !hostCallback)
        return nullptr;
    // On failure the wrapper is deleted here. Its destructor runs close, which undoes only the
    // steps open got through.
    auto* wrapper = new Vst2Wrapper(hostCallback, uniqueId);
    if (!wrapper->open(factory, classId))
    {
        delete wrapper;
        return nullptr;
    }
    // The host holds this record until effClose, which deletes the wrapper.
    return wrapper->effect();
}

Vst2Wrapper::Vst2Wrapper(vst2::HostCallback hostCallback, int32_t uniqueId)
    : m_hostCallback(hostCallback)
{
    m_effect.magic = vst2::kEffectMagic;
    m_effect.dispatcher = &dispatcherEntry;
    m_effect.process = &processEntry;
    m_effect.setParameter = &setParameterEntry;
    m_effect.getParameter = &getParameterEntry;
    m_effect.processReplacing = &processReplacingEntry;
    // No double-precision process: the record offers none, and effFlagsCanDoubleReplacing is never
    // set.
    m_effect.processDoubleReplacing = nullptr;
    m_effect.object = this;
    m_effect.uniqueID = uniqueId;
    m_effect.ioRatio = 1.0f;
    // The process context claims only a valid continuous time. processReplacing fills in the
    // sample rate and advances both sample counters by each piece.
    m_context.state = ProcessContext::kContTimeValid;
}

Vst2Wrapper::~Vst2Wrapper()
{
    close();
}

bool Vst2Wrapper::open(IPluginFactory* factory, const TUID classId)
{
    IComponent* component = nullptr;
    if (factory->createInstance(classId, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        !component)
        return false;
    m_component = owned(component);
    if (m_component->initialize(nullptr) != kResultOk)
        return false;
    // Set at once, so that close terminates the component even when a later step of open fails.
    m_initialized = true;

    m_processor = FUnknownPtr<IAudioProcessor>(m_component);
    m_controller = FUnknownPtr<IEditController>(m_component);
    if (!m_processor || !m_controller)
        return false; // only single-component effects are wrapped
    // The wrapper becomes the component handler, so the editor's edits reach beginEdit,
    // performEdit and endEdit.
    m_controller->setComponentHandler(this);
    m_midiMapping = FUnknownPtr<IMidiMapping>(m_controller);
    m_unitInfo = FUnknownPtr<IUnitInfo>(m_controller);

    // Stereo in and out on the main buses; any further bus stays off.
    SpeakerArrangement in = SpeakerArr::kStereo;
    SpeakerArrangement out = SpeakerArr::kStereo;
    m_processor->setBusArrangements(&in, 1, &out, 1);
    m_component->activateBus(kAudio, kInput, 0, true);
    m_component->activateBus(kAudio, kOutput, 0, true);
    for (int32 i = 1; i < m_component->getBusCount(kAudio, kInput); ++i)
        m_component->activateBus(kAudio, kInput, i, false);

    const int32 count = m_controller->getParameterCount();
    m_parameters.resize(static_cast<size_t>(std::max(count, 0)));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo& info = m_parameters[static_cast<size_t>(i)];
        m_controller->getParameterInfo(i, info);
        // Maps each parameter id to its VST 2 index; for any id not listed here, indexOf returns
        // -1.
        m_indexOfId[info.id] = i;
        // Only the first program-change parameter and the first bypass parameter are used; -1
        // means none.
        if ((info.flags & ParameterInfo::kIsProgramChange) && m_programParameter < 0)
            m_programParameter = i;
        if ((info.flags & ParameterInfo::kIsBypass) && m_bypassParameter < 0)
            m_bypassParameter = i;
    }
    // Arrays of atomics, one slot per parameter, shared between the host's audio calls and its
    // user-interface calls without locks.
    m_values.reset(new std::atomic<float>[m_parameters.size()]);
    m_toProcessor.reset(new std::atomic<bool>[m_parameters.size()]);
    m_toController.reset(new std::atomic<bool>[m_parameters.size()]);
    for (size_t i = 0; i < m_parameters.size(); ++i)
    {
        m_toProcessor[i] = false;
        m_toController[i] = false;
        m_values[i] = 0.0f;
    }
    // The cache starts from the controller's current values, with no flag set.
    readValuesFromController();

    if (m_unitInfo && m_unitInfo->getProgramListCount() > 0)
    {
        ProgramListInfo list{};
        if (m_unitInfo->getProgramListInfo(0, list) == kResultOk)
        {
            // Only the first program list is used. Its count becomes numPrograms, and a negative
            // count reads as 0.
            m_programList = list.id;
            m_programCount = std::max<int32>(list.programCount, 0);
        }
    }

    PFactoryInfo factoryInfo{};
    factory->getFactoryInfo(&factoryInfo);
    m_vendor = factoryInfo.vendor;
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info{};
        // The name comes from the class whose id matches; when none matches, it stays empty.
        if (factory->getClassInfo(i, &info) == kResultOk && std::memcmp(info.cid, classId, sizeof(TUID)) == 0)
            m_name = info.name;
    }

    m_inputChanges = std::make_unique<zelvar::host::ParameterChanges>(
        static_cast<int32>(m_parameters.size()) + 1, kMaxPointsPerParameter);
    m_outputChanges = std::make_unique<zelvar::host::ParameterChanges>(
        static_cast<int32>(m_parameters.size()) + 1, kMaxPointsPerParameter);
    m_events = std::make_unique<zelvar::host::EventList>(kMaxEvents);
    // These capacities are fixed here: takeMidi drops whatever does not fit rather than growing
    // the lists during processing.
    m_pendingNotes.resize(kMaxEvents);
    m_pendingChanges.resize(kMaxMidiChanges);
    allocateBlockBuffers();

    m_effect.numParams = static_cast<int32_t>(m_parameters.size());
    m_effect.numPrograms = m_programCount;
    m_effect.numInputs = 2;
    m_effect.numOutputs = 2;
    m_effect.flags = vst2::effFlagsCanReplacing | vst2::effFlagsProgramChunks;
    // A view is made only to learn that an editor exists, and is released at once.
    if (IPlugView* view = m_controller->createView(ViewType::kEditor))
    {
        m_effect.flags |= vst2::effFlagsHasEditor;
        view->release();
    }
    // The latency is read again at mains on and when the component reports a latency change.
    m_effect.initialDelay = static_cast<int32_t>(m_processor->getLatencySamples());
    // "0.0.3.0" style versions as the usual 1000 a + 100 b + 10 c + d.
    int parts[4] = {0, 0, 0, 0};
    PClassInfo2 info2{};
    IPtr<IPluginFactory2> factory2 = FUnknownPtr<IPluginFactory2>(factory);
    if (factory2)
        for (int32 i = 0; i < factory->countClasses(); ++i)
            if (factory2->getClassInfo2(i, &info2) == kResultOk && std::memcmp(info2.cid, classId, sizeof(TUID)) == 0)
                std::sscanf(info2.version, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    m_effect.version = 1000 * parts[0] + 100 * parts[1] + 10 * parts[2] + parts[3];
    return true;
}

void Vst2Wrapper::close()
{
    // Undoes open in reverse order: the editor closes, processing stops before deactivation, the
    // handler is detached, and the component is terminated only if initialize succeeded. A second
    // call finds everything reset and does nothing.
    editClose();
    if (m_active)
    {
        setProcessing(false);
        m_component->setActive(false);
        m_active = false;
    }
    if (m_controller)
        m_controller->setComponentHandler(nullptr);
    if (m_initialized)
        m_component->terminate();
    m_initialized = false;
    m_unitInfo = nullptr;
    m_midiMapping = nullptr;
    m_controller = nullptr;
    m_processor = nullptr;
    m_component = nullptr;
}

intptr_t Vst2Wrapper::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Each host call passes the record, which is how the host knows this instance.
    return m_hostCallback ? m_hostCallback(&m_effect, opcode, index, value, ptr, opt) : 0;
}

int32_t Vst2Wrapper::indexOf(ParamID id) const
{
    const auto it = m_indexOfId.find(id);
    return it == m_indexOfId.end() ? -1 : it->second;
}

void Vst2Wrapper::readValuesFromController()
{
    // Overwrites every cached value but touches no flag.
    for (size_t i = 0; i < m_parameters.size(); ++i)
        m_values[i] = static_cast<float>(m_controller->getParamNormalized(m_parameters[i].id));
}

// User-interface thread: the controller learns what the host set.
void Vst2Wrapper::pushValuesToController()
{
    // exchange clears each flag as it reads it, so a value set by the host reaches the controller
    // once.
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_toController[i].exchange(false))
            m_controller->setParamNormalized(m_parameters[i].id, m_values[i].load());
}

void Vst2Wrapper::allocateBlockBuffers()
{
    // Always at least one frame. processReplacing cuts each call into pieces no longer than the
    // block size, so silence and scratch cover each piece.
    const size_t frames = static_cast<size_t>(std::max(m_blockSize, 1));
    m_silence.assign(frames, 0.0f);
    m_scratch.assign(frames, 0.0f);
}

void Vst2Wrapper::setProcessing(bool on)
{
    // Repeated requests are swallowed, so the processor sees each change once.
    if (m_processing == on)
        return;
    m_processor->setProcessing(on);
    m_processing = on;
}

// ---- parameters ----

void Vst2Wrapper::setParameter(int32_t index, float value)
{
    // NaN and infinite values are ignored. Any other value is clamped into 0 to 1 and owed to both
    // the processor and the controller.
    if (index < 0 || index >= static_cast<int32_t>(m_parameters.size()) || !std::isfinite(value))
        return;
    const auto i = static_cast<size_t>(index);
    m_values[i] = std::clamp(value, 0.0f, 1.0f);
    m_toProcessor[i] = true;
    m_toController[i] = true;
}

float Vst2Wrapper::getParameter(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_parameters.size()))
        return 0.0f;
    return m_values[static_cast<size_t>(index)].load();
}

// ---- programs and chunks ----

void Vst2Wrapper::setProgram(int32_t program)
{
    // An out-of-range program, or no program-change parameter, leaves everything unchanged.
    if (program < 0 || program >= m_programCount || m_programParameter < 0)
        return;
    // Turns the program number into a normalized value: with 5 programs, program 2 gives 2 / 4 =
    // 0.5; a single program gives 0.
    const double value = m_programCount > 1 ? static_cast<double>(program) / (m_programCount - 1) : 0.0;
    const auto i = static_cast<size_t>(m_programParameter);
    // Pending host values reach the controller first, because the read-back below replaces the
    // cached ones.
    pushValuesToController();
    m_values[i] = static_cast<float>(value);
    m_toProcessor[i] = true;
    // The controller takes the preset's values now; the processor takes
    // the program change with its next block.
    m_controller->setParamNormalized(m_parameters[i].id, value);
    m_currentProgram = program;
    readValuesFromController();
    // The read-back may bring a different value for the program parameter; the cache keeps the one
    // sent to the processor.
    m_values[i] = static_cast<float>(value);
}

bool Vst2Wrapper::programName(int32_t program, char* text) const
{
    if (!text || program < 0 || program >= m_programCount || !m_unitInfo)
        return false;
    String128 name{};
    if (m_unitInfo->getProgramName(m_programList, program, name) != kResultOk)
        return false;
    // At most 23 bytes of name, plus the terminating zero.
    copyText(text, toUtf8(name, 128), vst2::kVstMaxProgNameLen);
    return true;
}

intptr_t Vst2Wrapper::getChunk(void** data)
{
    if (!data)
        return 0;
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    if (m_component->getState(stream) != kResultOk)
        return 0;
    int64 size = 0;
    stream->seek(0, IBStream::kIBSeekEnd, &size);
    // The stream's end position is its size. The copy lives in m_chunk, so the pointer given to
    // the host stays good until the next getChunk.
    m_chunk.assign(reinterpret_cast<const uint8_t*>(stream->getData()),
                   reinterpret_cast<const uint8_t*>(stream->getData()) + size);
    *data = m_chunk.data();
    return static_cast<intptr_t>(m_chunk.size());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    // A null or empty chunk is refused with 0.
    if (!data || size <= 0)
        return 0;
    IPtr<MemoryStream> stream =
        owned(new MemoryStream(const_cast<void*>(data), static_cast<TSize>(size)));
    if (m_component->setState(stream) != kResultOk)
        return 0;
    // The controller reads the same bytes from the start, but only after the component has
    // accepted them; if the component refuses, the controller is left alone.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    m_controller->setComponentState(stream);
    readValuesFromController();
    return 1;
}

// ---- MIDI ----

intptr_t Vst2Wrapper::processEvents(const vst2::VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return 0;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const vst2::VstEvent* e = events->events[i];
        // Only MIDI events are taken, and a negative delta is read as the start of the block.
        if (!e || e->type != vst2::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(e);
        uint8_t bytes[3];
        std::memcpy(bytes, midi->midiData, 3);
        takeMidi(bytes, std::max(midi->deltaFrames, 0));
    }
    // Returns 1 for any list that has events, even when none of them was taken.
    return 1;
}

void Vst2Wrapper::takeMidi(const uint8_t* bytes, int32_t offset)
{
    const uint8_t status = bytes[0] & 0xF0;
    const int16 channel = static_cast<int16>(bytes[0] & 0x0F);
    const uint8_t data1 = bytes[1] & 0x7F;
    const uint8_t data2 = bytes[2] & 0x7F;
    if (status == 0x90 || status == 0x80)
    {
        // Once the list is full, further notes in this call are dropped.
        if (m_pendingNoteCount >= static_cast<int32_t>(m_pendingNotes.size()))
            return;
        Event& event = m_pendingNotes[static_cast<size_t>(m_pendingNoteCount++)];
        event = Event{};
        event.busIndex = 0;
        event.sampleOffset = offset;
        // A note-on with velocity 0 counts as a note-off. Velocity 100 becomes 100 / 127, about
        // 0.787.
        if (status == 0x90 && data2 > 0)
        {
            event.type = Event::kNoteOnEvent;
            event.noteOn.channel = channel;
            event.noteOn.pitch = data1;
            event.noteOn.velocity = static_cast<float>(data2) / 127.0f;
            event.noteOn.noteId = -1;
        }
        else
        {
            event.type = Event::kNoteOffEvent;
            event.noteOff.channel = channel;
            event.noteOff.pitch = data1;
            event.noteOff.velocity = static_cast<float>(data2) / 127.0f;
            event.noteOff.noteId = -1;
        }
        return;
    }

    // Controllers, channel pressure and pitch bend reach the processor as
    // changes of the parameters it maps them to.
    CtrlNumber controller = -1;
    ParamValue value = 0.0;
    if (status == 0xB0)
    {
        controller = data1;
        value = data2 / 127.0;
    }
    else if (status == 0xD0)
    {
        controller = ControllerNumbers::kAfterTouch;
        value = data1 / 127.0;
    }
    else if (status == 0xE0)
    {
        controller = ControllerNumbers::kPitchBend;
        // Data byte 2 holds the high seven bits: the centre position 0x40, 0x00 gives 8192 /
        // 16383, about 0.5, and 127, 127 gives 1.
        value = ((data2 << 7) | data1) / 16383.0;
    }
    ParamID id = 0;
    // Other messages, such as program change or polyphonic pressure, are dropped, as are
    // controllers the mapping does not assign.
    if (controller < 0 || !m_midiMapping ||
        m_midiMapping->getMidiControllerAssignment(0, channel, controller, id) != kResultOk)
        return;
    if (m_pendingChangeCount >= static_cast<int32_t>(m_pendingChanges.size()))
        return;
    // The change reaches the processor through the pending list, so only the controller is flagged
    // here. An id missing from the parameter table still reaches the processor but leaves the
    // cache alone.
    m_pendingChanges[static_cast<size_t>(m_pendingChangeCount++)] = {id, offset, value};
    const int32_t index = indexOf(id);
    if (index >= 0)
    {
        m_values[static_cast<size_t>(index)] = static_cast<float>(value);
        m_toController[static_cast<size_t>(index)] = true;
    }
}

// ---- processing ----

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (frames <= 0 || !outputs)
        return;
    if (!m_processing)
    {
        // Before mains on, or after mains off: silence, never a crash.
        for (int32_t c = 0; c < m_effect.numOutputs; ++c)
            if (outputs[c])
                std::fill_n(outputs[c], frames, 0.0f);
        // Pending MIDI is dropped here so that it is not delivered in a later call.
        m_pendingNoteCount = 0;
        m_pendingChangeCount = 0;
        return;
    }

    bool first = true;
    // Works in pieces of at most m_blockSize frames: 1000 frames with a block size of 256 run as
    // 256, 256, 256 and 232.
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(frames - done, m_blockSize);
        m_inputChanges->clear();
        m_outputChanges->clear();
        m_events->clear();
        // Host parameter changes go in once, at offset 0 of the first piece.
        if (first)
        {
            for (size_t i = 0; i < m_parameters.size(); ++i)
                if (m_toProcessor[i].exchange(false))
                    m_inputChanges->add(m_parameters[i].id, 0, m_values[i].load());
        }
        // MIDI with an offset inside this piece, moved to its start.
        for (int32_t k = 0; k < m_pendingChangeCount; ++k)
        {
            const PendingChange& change = m_pendingChanges[static_cast<size_t>(k)];
            // An offset past the end is pulled to the last frame. With pieces of 256, a change at
            // offset 300 falls in the second piece at 300 - 256 = 44.
            const int32_t offset = std::min(change.offset, frames - 1);
            if (offset >= done && offset < done + n)
                m_inputChanges->add(change.id, offset - done, change.value);
        }
        for (int32_t k = 0; k < m_pendingNoteCount; ++k)
        {
            Event event = m_pendingNotes[static_cast<size_t>(k)];
            const int32_t offset = std::min(event.sampleOffset, frames - 1);
            if (offset >= done && offset < done + n)
            {
                event.sampleOffset = offset - done;
                m_events->add(event);
            }
        }

        float* in[2];
        float* out[2];
        for (int32_t c = 0; c < 2; ++c)
        {
            // A missing input channel reads silence, and a missing output writes to scratch, which
            // is thrown away; both buffers hold a whole piece.
            in[c] = inputs && inputs[c] ? inputs[c] + done : m_silence.data();
            out[c] = outputs[c] ? outputs[c] + done : m_scratch.data();
        }
        if (m_monoInput.load(std::memory_order_relaxed))
            in[1] = in[0];
        AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = reinterpret_cast<Sample32**>(in);
        AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = reinterpret_cast<Sample32**>(out);

        ProcessData data{};
        // The process mode is the one set at mains on.
        data.processMode = m_setup.processMode;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = m_inputChanges.get();
        data.outputParameterChanges = m_outputChanges.get();
        data.inputEvents = m_events.get();
        data.processContext = &m_context;
        // The time counters advance by each piece, so the processor sees continuous time across
        // pieces and across calls.
        m_context.sampleRate = m_sampleRate;
        m_processor->process(data);
        m_context.projectTimeSamples += n;
        m_context.continousTimeSamples += n;

        // What the processor reports (the meters) is what the host reads.
        for (int32 q = 0; q < m_outputChanges->getParameterCount(); ++q)
        {
            IParamValueQueue* queue = m_outputChanges->getParameterData(q);
            ParamValue value = 0.0;
            int32 offset = 0;
            // Only the last point of each output queue counts.
            if (!queue || queue->getPointCount() <= 0 ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;
            const int32_t index = indexOf(queue->getParameterId());
            // Ids missing from the parameter table are skipped. For the others, the controller is
            // flagged so that it catches up at the next editor idle.
            if (index < 0)
                continue;
            m_values[static_cast<size_t>(index)] = static_cast<float>(value);
            m_toController[static_cast<size_t>(index)] = true;
        }
        done += n;
        first = false;
    }
    // Every pending event was delivered in its piece; clearing the counts keeps any of them from
    // repeating in the next call.
    m_pendingNoteCount = 0;
    m_pendingChangeCount = 0;
}

// ---- editor ----

intptr_t Vst2Wrapper::editGetRect(void* ptr)
{
    if (!ptr)
        return 0;
    // An open editor is asked directly; otherwise a temporary view is made just to read its size.
    IPtr<IPlugView> view = m_view;
    if (!view)
        view = owned(m_controller->createView(ViewType::kEditor));
    ViewRect size{};
    if (!view || view->getSize(&size) != kResultOk)
        return 0;
    m_rect.top = 0;
    m_rect.left = 0;
    // Sizes are clamped to 0 to 32767 to fit the 16-bit fields. The rectangle is a member because
    // the host reads it through the pointer after this call returns.
    m_rect.bottom = static_cast<int16_t>(std::clamp<int32>(size.getHeight(), 0, SHRT_MAX));
    m_rect.right = static_cast<int16_t>(std::clamp<int32>(size.getWidth(), 0, SHRT_MAX));
    *static_cast<vst2::ERect**>(ptr) = &m_rect;
    return 1;
}

namespace {
// The kind of window a VST 2 host hands to effEditOpen on this system.
#if SMTG_OS_WINDOWS
const FIDString kHostWindowType = kPlatformTypeHWND;
#else
const FIDString kHostWindowType = kPlatformTypeX11EmbedWindowID;
#endif
} // namespace

intptr_t Vst2Wrapper::editOpen(void* parent)
{
    if (!parent)
        return 0;
    // Any editor that is already open is closed first.
    editClose();
    m_view = owned(m_controller->createView(ViewType::kEditor));
    if (!m_view || m_view->isPlatformTypeSupported(kHostWindowType) != kResultTrue)
    {
        m_view = nullptr;
        return 0;
    }
    // The frame is set before attaching, so the view can ask for a resize while it attaches.
    m_view->setFrame(this);
    if (m_view->attached(parent, kHostWindowType) != kResultOk)
    {
        m_view->setFrame(nullptr);
        m_view = nullptr;
        // The view may have registered handlers with the run loop while attaching; clearing
        // releases them.
        m_runLoop.clear();
        return 0;
    }
    return 1;
}

void Vst2Wrapper::editClose()
{
    if (!m_view)
        return;
    // removed comes before the frame is taken away and before the run loop lets go of the view's
    // handlers.
    m_view->removed();
    m_view->setFrame(nullptr);
    m_view = nullptr;
    m_runLoop.clear();
}

tresult PLUGIN_API Vst2Wrapper::resizeView(IPlugView* view, ViewRect* newSize)
{
    // Only the view that is open may resize.
    if (!view || !newSize || view != m_view.get())
        return kInvalidArgument;
    // The host gets the width as index and the height as value; if it refuses, the view keeps its
    // size.
    if (callHost(vst2::audioMasterSizeWindow, newSize->getWidth(), newSize->getHeight()) == 0)
        return kResultFalse;
    return view->onSize(newSize);
}

// ---- component handler ----

tresult PLUGIN_API Vst2Wrapper::beginEdit(ParamID id)
{
    const int32_t index = indexOf(id);
    if (index < 0)
        return kInvalidArgument;
    // The editor's gesture is bracketed for the host by VST 2 index; ids unknown here are refused.
    callHost(vst2::audioMasterBeginEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::performEdit(ParamID id, ParamValue valueNormalized)
{
    const int32_t index = indexOf(id);
    if (index < 0)
        return kInvalidArgument;
    const auto i = static_cast<size_t>(index);
    // The edit came from the controller, so only the processor is flagged, and the host records it
    // as automation.
    m_values[i] = static_cast<float>(valueNormalized);
    m_toProcessor[i] = true;
    callHost(vst2::audioMasterAutomate, index, 0, nullptr, static_cast<float>(valueNormalized));
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit(ParamID id)
{
    const int32_t index = indexOf(id);
    if (index < 0)
        return kInvalidArgument;
    callHost(vst2::audioMasterEndEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::restartComponent(int32 flags)
{
    if (flags & kLatencyChanged)
    {
        // The new latency goes into the record, and the host is told that the input and output
        // changed.
        m_effect.initialDelay = static_cast<int32_t>(m_processor->getLatencySamples());
        callHost(vst2::audioMasterIOChanged);
    }
    if (flags & (kParamValuesChanged | kParamTitlesChanged))
    {
        readValuesFromController();
        callHost(vst2::audioMasterUpdateDisplay);
    }
    // Any other restart flag is accepted without action.
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::queryInterface(const TUID queried, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The wrapper serves as its own component handler and plug frame. On Linux, the run-loop
    // member answers for the editor's run loop.
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, IComponentHandler::iid))
    {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(queried, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
#if SMTG_OS_LINUX
    if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(&m_runLoop);
        return kResultOk;
    }
#endif
    *obj = nullptr;
    return kNoInterface;
}

// ---- the dispatcher ----

intptr_t Vst2Wrapper::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    using namespace vst2;
    const int32_t parameterCount = static_cast<int32_t>(m_parameters.size());
    const bool validParameter = index >= 0 && index < parameterCount;
    switch (opcode)
    {
    case effOpen:
        return 0;
    case effClose:
        // Nothing touches a member after this; the return uses a constant.
        delete this; // the host lets go of the record with this call
        return 1;

    case effSetProgram:
        setProgram(static_cast<int32_t>(value));
        return 1;
    case effGetProgram:
        return m_currentProgram.load();
    case effGetProgramName:
        return programName(m_currentProgram.load(), static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        return programName(index, static_cast<char*>(ptr)) ? 1 : 0;

    case effGetParamName:
        if (!validParameter || !ptr)
            return 0;
        copyText(static_cast<char*>(ptr), toUtf8(m_parameters[static_cast<size_t>(index)].title, 128),
                 kVstExtMaxParamStrLen);
        return 1;
    case effGetParamLabel:
        if (!validParameter || !ptr)
            return 0;
        copyText(static_cast<char*>(ptr), toUtf8(m_parameters[static_cast<size_t>(index)].units, 128),
                 kVstMaxParamStrLen);
        return 1;
    case effGetParamDisplay:
    {
        if (!validParameter || !ptr)
            return 0;
        String128 text{};
        const auto i = static_cast<size_t>(index);
        if (m_controller->getParamStringByValue(m_parameters[i].id, m_values[i].load(), text) != kResultOk)
            return 0;
        // Display text gets up to 24 bytes, terminating zero included.
        copyText(static_cast<char*>(ptr), toUtf8(text, 128), kVstMaxProgNameLen);
        return 1;
    }
    case effString2Parameter:
    {
        if (!validParameter || !ptr)
            return 0;
        // The host's text is read as UTF-8. A value the controller can parse is set as if the host
        // had set it: clamped and flagged both ways.
        const std::u16string text = Sock2VST3::utf8ToUtf16(static_cast<const char*>(ptr));
        ParamValue normalized = 0.0;
        if (m_controller->getParamValueByString(m_parameters[static_cast<size_t>(index)].id,
                                                const_cast<TChar*>(reinterpret_cast<const TChar*>(text.c_str())),
                                                normalized) != kResultOk)
            return 0;
        setParameter(index, static_cast<float>(normalized));
        return 1;
    }
    case effCanBeAutomated:
        return validParameter && (m_parameters[static_cast<size_t>(index)].flags & ParameterInfo::kCanAutomate) ? 1 : 0;

    case effSetSampleRate:
        // Rate and block size are refused while the wrapper is active; they take effect at the
        // next mains on.
        if (!(opt > 0.0f) || !std::isfinite(opt) || m_active)
            return 0;
        m_sampleRate = opt;
        return 1;
    case effSetBlockSize:
        // Accepted block sizes run from 1 to 1 << 20, that is 1048576 frames.
        if (value <= 0 || value > (1 << 20) || m_active)
            return 0;
        m_blockSize = static_cast<int32_t>(value);
        allocateBlockBuffers();
        return 1;
    case effMainsChanged:
        // Mains on sets up processing with the current rate and block size, activates the
        // component and starts processing; a failure returns 0 and leaves the wrapper inactive.
        // Turning mains on when already on, or off when already off, returns 1 and changes
        // nothing.
        if (value != 0 && !m_active)
        {
            m_setup.processMode = kRealtime;
            m_setup.symbolicSampleSize = kSample32;
            m_setup.maxSamplesPerBlock = m_blockSize;
            m_setup.sampleRate = m_sampleRate;
            if (m_processor->setupProcessing(m_setup) != kResultOk || m_component->setActive(true) != kResultOk)
                return 0;
            m_active = true;
            m_effect.initialDelay = static_cast<int32_t>(m_processor->getLatencySamples());
            setProcessing(true);
        }
        else if (value == 0 && m_active)
        {
            setProcessing(false);
            m_component->setActive(false);
            m_active = false;
        }
        return 1;
    case effStartProcess:
    // Processing follows mains on and off, so these two are only acknowledged.
    case effStopProcess:
        return 1;

    case effGetChunk:
        // Pending host values reach the controller before the state is saved.
        pushValuesToController();
        return getChunk(static_cast<void**>(ptr));
    case effSetChunk:
        return setChunk(ptr, value);
    case effProcessEvents:
        return processEvents(static_cast<const VstEvents*>(ptr));

    case effGetInputProperties:
    case effGetOutputProperties:
    {
        if (!ptr || index < 0 || index >= 2)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        // Each side has two pins, cleared and then labelled, for example "Input L" and "InL".
        std::memset(pin, 0, sizeof(VstPinProperties));
        const char* side = index == 0 ? "L" : "R";
        copyText(pin->label, std::string(opcode == effGetInputProperties ? "Input " : "Output ") + side, 64);
        copyText(pin->shortLabel, std::string(opcode == effGetInputProperties ? "In" : "Out") + side, 8);
        pin->flags = kVstPinIsActive | kVstPinIsStereo | kVstPinUseSpeaker;
        pin->arrangementType = kSpeakerArrStereo;
        return 1;
    }
    case effGetPlugCategory:
        return kPlugCategEffect;
    case effSetSpeakerArrangement:
    {
        // Stereo in, stereo out. A host that declares a mono input feeds
        // the left one only; its guitar then goes to both sides, as on a
        // mono track in VST 3.
        const auto* input = reinterpret_cast<const VstSpeakerArrangementHead*>(value);
        // The output's arrangement in ptr is not read, and the call is always accepted.
        m_monoInput.store(input && input->numChannels == 1, std::memory_order_relaxed);
        return 1;
    }
    case effSetBypass:
        // Without a bypass parameter, the call is refused.
        if (m_bypassParameter < 0)
            return 0;
        setParameter(m_bypassParameter, value != 0 ? 1.0f : 0.0f);
        return 1;
    case effGetEffectName:
        copyText(static_cast<char*>(ptr), m_name, kVstMaxEffectNameLen);
        // Text is copied only when ptr is set, since copyText ignores a null buffer.
        return ptr ? 1 : 0;
    case effGetVendorString:
        copyText(static_cast<char*>(ptr), m_vendor, kVstMaxVendorStrLen);
        return ptr ? 1 : 0;
    case effGetProductString:
        copyText(static_cast<char*>(ptr), m_name, kVstMaxProductStrLen);
        return ptr ? 1 : 0;
    case effGetVendorVersion:
        return m_effect.version;
    case effCanDo:
    {
        if (!ptr)
            return 0;
        const std::string what(static_cast<const char*>(ptr));
        // Answers 1 for yes, -1 for no and 0 for anything not listed.
        for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "bypass", "plugAsChannelInsert",
                                "plugAsSend", "1in1out", "1in2out", "2in2out"})
            if (what == yes)
                return 1;
        for (const char* no : {"sendVstEvents", "sendVstMidiEvent", "offline", "receiveVstTimeInfo"})
            if (what == no)
                return -1;
        return 0;
    }
    case effGetTailSize:
    {
        const uint32 tail = m_processor->getTailSamples();
        if (tail == kNoTail)
            return 1; // VST 2's "no tail"
        // Tails beyond INT32_MAX, the infinite tail among them, are reported as INT32_MAX.
        return tail >= static_cast<uint32>(INT32_MAX) ? INT32_MAX : static_cast<intptr_t>(tail);
    }
    case effGetVstVersion:
        return kVstVersion;
    case effSetProcessPrecision:
        // Only 32-bit processing is accepted.
        return value == kVstProcessPrecision32 ? 1 : 0;
    case effGetNumMidiInputChannels:
        return kMidiChannels;
    case effGetNumMidiOutputChannels:
        return 0;

    case effEditGetRect:
        return editGetRect(ptr);
    case effEditOpen:
        return editOpen(ptr);
    case effEditClose:
        editClose();
        return 1;
    case effEditIdle:
        // Runs on the user-interface thread: host-set values reach the controller first, then the
        // run loop serves the editor's handlers.
        pushValuesToController();
        m_runLoop.idle();
        return 1;

    default:
        // Any opcode not handled here answers 0.
        return 0;
    }
}

} // namespace Steinberg::Vst
