/*
 * Drives the plug-in from the audio server's process callback: prepare negotiates bus
 * arrangements, sets up processing and activates; process copies each period's input in, adds
 * queued changes and translated MIDI, runs the processor and copies its output out, or writes
 * silence whenever it is not ready. The main thread and the audio thread share the engine through
 * two queues, changes_ for edits in and reports_ for values the controller should see, and through
 * the atomic flags ready_, suspended_ and busy_. release clears ready_ and waits for busy_ to
 * drop, so the plug-in is only deactivated outside a process call. MIDI controller and program
 * mappings are looked up once, in the constructor.
 */
#include "live/LiveEngine.h"

#include "host/Settings.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace zelvar::live {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Enough for a burst of knob turns between two periods, and for a second
// of meters (four per period at 64 frames and 48 kHz) while the main
// thread is busy drawing.
constexpr std::size_t kChangesCapacity = 1024;
constexpr std::size_t kReportsCapacity = 16384;
// The capacity of each period's event list.
constexpr int32 kMaxEventsPerPeriod = 512;

} // namespace

LiveEngine::LiveEngine(host::PluginInstance& instance, int inputChannels)
: instance_(instance)
, inputChannels_(std::clamp(inputChannels, 1, 2))
, changes_(kChangesCapacity)
, reports_(kReportsCapacity)
{
    // -1 marks a controller with no parameter; the table lets the audio thread map controllers
    // without asking the plug-in.
    for (int channel = 0; channel < kChannels; ++channel)
        for (int controller = 0; controller < kControllers; ++controller)
        {
            const auto id = instance_.midiControllerAssignment(0, static_cast<int16>(channel),
                                                                static_cast<CtrlNumber>(controller));
            controllerMap_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(controller)] =
                id ? static_cast<std::int64_t>(*id) : -1;
        }
    // Programs without a preset stay empty, and their program changes are ignored.
    for (int program = 0; program < kPrograms; ++program)
        if (const auto setting = host::presetSetting(instance_, program))
            programSettings_[static_cast<std::size_t>(program)] = *setting;
    parameterCount_ = instance_.parameters().size();
}

LiveEngine::~LiveEngine()
{
    release();
}

bool LiveEngine::prepare(double sampleRate, int maxFrames, std::string& error)
{
    // Only an exact match skips the work; a shorter period accepted by suspendUnlessReadyFor still
    // prepares anew here.
    if (ready_.load() && !suspended_.load() && sampleRate == preparedRate_.load() &&
        maxFrames == preparedFrames_.load())
        return true;
    // Released before any check, so every failure below leaves an engine that outputs silence.
    release();
    if (sampleRate <= 0.0 || maxFrames < 1)
    {
        error = "the audio server reports " + std::to_string(sampleRate) + " Hz with periods of " +
                std::to_string(maxFrames) + " frames";
        return false;
    }
    // The plug-in plays into stereo, a single guitar feeding both sides: its
    // two cabinets, its width and its own choice of a mono source (the
    // panel's Mode/Source switches) all work as on a stereo track. A single
    // guitar goes in on a mono input, as on a DAW's mono track; to a
    // plug-in that does not take that, on both inputs of a stereo one. Only
    // a plug-in without stereo gets the guitar in mono.
    pluginInputs_ = inputChannels_;
    pluginOutputs_ = 2;
    // Tried in order: mono to stereo (mono input only), stereo to stereo, mono to mono (mono input
    // only). A mono input on a plug-in that refuses mono to stereo ends with two plug-in inputs,
    // both fed from the one channel in process.
    if (inputChannels_ == 2 || instance_.setBusArrangements(SpeakerArr::kMono, SpeakerArr::kStereo) != kResultOk)
    {
        pluginInputs_ = 2;
        if (instance_.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk)
        {
            pluginInputs_ = pluginOutputs_ = 1;
            if (inputChannels_ == 2 || instance_.setBusArrangements(SpeakerArr::kMono, SpeakerArr::kMono) != kResultOk)
            {
                error = inputChannels_ == 2 ? "the plug-in does not process stereo"
                                            : "the plug-in processes neither stereo nor mono";
                return false;
            }
        }
    }
    // Hosts switch the event input on to send MIDI; a plug-in without one
    // still gets its controllers as parameter changes.
    instance_.activateBus(kEvent, kInput, 0, true);
    if (instance_.setupProcessing(sampleRate, maxFrames, kSample32, kRealtime) != kResultOk)
    {
        error = "the plug-in refused " + std::to_string(static_cast<int>(sampleRate)) + " Hz with periods of " +
                std::to_string(maxFrames) + " frames";
        return false;
    }

    host::ProcessConfig config;
    config.inputChannels = pluginInputs_;
    config.outputChannels = pluginOutputs_;
    config.maxBlock = maxFrames;
    config.sampleRate = sampleRate;
    config.processMode = kRealtime;
    // At least 64, else the parameter count plus 8: 100 parameters give 108.
    config.maxParameterChanges = static_cast<int32>(std::max<std::size_t>(64, parameterCount_ + 8));
    config.maxEvents = kMaxEventsPerPeriod;
    buffers_ = std::make_unique<host::ProcessBuffers>(config);
    // A live input has no song position to follow.
    buffers_->setPlaying(false);

    if (instance_.activate() != kResultOk)
    {
        error = "the plug-in could not be activated";
        buffers_.reset();
        return false;
    }
    // Rate, period and suspended_ are stored before ready_, so a process call that sees ready_
    // true sees the rest too.
    preparedRate_.store(sampleRate);
    preparedFrames_.store(maxFrames);
    suspended_.store(false);
    ready_.store(true);
    return true;
}

// True, with the engine marked suspended, when a period cannot run as prepared; shorter periods
// fit the buffers. Prepared at 48000 Hz and 256 frames: 128 frames returns false, 512 returns
// true. Suspension lasts until the next successful prepare.
bool LiveEngine::suspendUnlessReadyFor(double sampleRate, int maxFrames)
{
    if (ready_.load() && !suspended_.load() && sampleRate == preparedRate_.load() &&
        maxFrames <= preparedFrames_.load())
        return false;
    suspended_.store(true);
    return true;
}

void LiveEngine::release()
{
    // process sets busy_ before reading ready_, and this clears ready_ before reading busy_; with
    // sequentially consistent atomics at least one side sees the other, so no process call is
    // inside the plug-in once the loop ends.
    ready_.store(false);
    while (busy_.load())
        std::this_thread::yield();
    // Nothing processes now: this thread may take the queue's far end.
    if (buffers_ && instance_.isActive())
        while (takeQueuedChanges() > 0 || carried_)
            if (buffers_->process(instance_.processor(), 0) != kResultOk)
                break;
    if (instance_.isActive())
        instance_.deactivate();
}

bool LiveEngine::queueChange(ParamID id, ParamValue value)
{
    return changes_.push({id, value});
}

void LiveEngine::report(ParamID id, ParamValue value)
{
    // A full report queue drops the report and only counts it.
    if (!reports_.push({id, value}))
        droppedReports_.fetch_add(1, std::memory_order_relaxed);
}

void LiveEngine::silence(float* const* outputs, int frames)
{
    for (int c = 0; c < kOutputChannels; ++c)
        std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

int LiveEngine::takeQueuedChanges()
{
    host::ParameterChanges& changes = buffers_->inputChanges();
    int taken = 0;
    // carried_ is the one change that did not fit the previous list; it goes first, so changes
    // keep their order across periods, and if it still does not fit nothing else is taken.
    if (carried_)
    {
        if (!changes.add(carried_->id, 0, carried_->value))
            return taken;
        carried_.reset();
        ++taken;
    }
    ParameterReport change;
    while (changes_.pop(change))
    {
        if (!changes.add(change.id, 0, change.value))
        {
            carried_ = change;
            break;
        }
        ++taken;
    }
    return taken;
}

void LiveEngine::translateMidi(const MidiInput& message, int frames)
{
    // Skips empty messages, data bytes without a status byte and system messages.
    if (message.size < 1 || message.bytes[0] < 0x80 || message.bytes[0] >= 0xF0)
        return;
    // Keeps events inside the period: offset 300 in a 256-frame period becomes 255, a negative one
    // 0; frames is at least 1 when process calls this.
    const int32 offset = std::clamp(message.offset, 0, frames - 1);
    const int channel = message.bytes[0] & 0x0F;
    const int kind = message.bytes[0] & 0xF0;
    const int data1 = message.size > 1 ? message.bytes[1] & 0x7F : 0;
    const int data2 = message.size > 2 ? message.bytes[2] & 0x7F : 0;

    auto controllerChange = [&](int controller, double value) {
        const std::int64_t id = controllerMap_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(controller)];
        if (id < 0)
            return;
        buffers_->inputChanges().add(static_cast<ParamID>(id), offset, value);
        report(static_cast<ParamID>(id), value);
    };
    auto noteEvent = [&](Event::EventTypes type) {
        Event e{};
        e.busIndex = 0;
        e.sampleOffset = offset;
        e.type = static_cast<uint16>(type);
        if (type == Event::kPolyPressureEvent)
        {
            e.polyPressure.channel = static_cast<int16>(channel);
            e.polyPressure.pitch = static_cast<int16>(data1);
            e.polyPressure.pressure = static_cast<float>(data2) / 127.0f;
            e.polyPressure.noteId = -1;
        }
        else if (type == Event::kNoteOnEvent)
        {
            e.noteOn.channel = static_cast<int16>(channel);
            e.noteOn.pitch = static_cast<int16>(data1);
            e.noteOn.velocity = static_cast<float>(data2) / 127.0f;
            e.noteOn.noteId = -1;
        }
        else
        {
            e.noteOff.channel = static_cast<int16>(channel);
            e.noteOff.pitch = static_cast<int16>(data1);
            e.noteOff.velocity = static_cast<float>(data2) / 127.0f;
            e.noteOff.noteId = -1;
        }
        buffers_->inputEvents().add(e);
    };

    switch (kind)
    {
        case 0x80: noteEvent(Event::kNoteOffEvent); break;
        // A note-on with velocity 0 counts as a note-off, as in MIDI.
        case 0x90: noteEvent(data2 == 0 ? Event::kNoteOffEvent : Event::kNoteOnEvent); break;
        case 0xA0: noteEvent(Event::kPolyPressureEvent); break;
        // 127 maps to 1.0 and 64 to about 0.504.
        case 0xB0: controllerChange(data1, data2 / 127.0); break;
        case 0xC0:
            // The program-change parameter selects the preset; the
            // controller loads it when the report reaches the main thread.
            if (const auto& setting = programSettings_[static_cast<std::size_t>(data1)])
            {
                buffers_->inputChanges().add(setting->id, offset, setting->normalized);
                report(setting->id, setting->normalized);
            }
            break;
        case 0xD0: controllerChange(kAfterTouch, data1 / 127.0); break;
        // 14 bits, data2 the high seven: the centre 0x40, 0x00 gives 8192 / 16383, about 0.50003.
        case 0xE0: controllerChange(kPitchBend, static_cast<double>((data2 << 7) | data1) / 16383.0); break;
        default: break;
    }
}

// Only each parameter's last point this period is reported, as the value where it ended.
void LiveEngine::reportOutputChanges()
{
    host::ParameterChanges& changes = buffers_->outputChanges();
    for (int32 i = 0; i < changes.getParameterCount(); ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        const int32 points = queue ? queue->getPointCount() : 0;
        int32 offset = 0;
        ParamValue value = 0.0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
            report(queue->getParameterId(), value);
    }
}

void LiveEngine::process(const float* const* inputs, float* const* outputs, int frames, const MidiInput* midi,
                         int midiCount)
{
    // Set before ready_ is read; release's wait depends on this order.
    busy_.store(true);
    // A period longer than prepared, for example before the main thread re-prepares after a server
    // change, is silenced rather than processed.
    if (!ready_.load() || suspended_.load() || frames < 1 || frames > buffers_->maxBlock())
    {
        if (frames > 0)
        {
            silence(outputs, frames);
            silentPeriods_.fetch_add(1, std::memory_order_relaxed);
        }
        busy_.store(false);
        return;
    }

    takeQueuedChanges();
    for (int i = 0; i < midiCount; ++i)
        translateMidi(midi[i], frames);

    for (int c = 0; c < pluginInputs_; ++c)
        std::memcpy(buffers_->input(c), inputs[std::min(c, inputChannels_ - 1)], sizeof(float) * static_cast<std::size_t>(frames));
    if (buffers_->process(instance_.processor(), frames) == kResultOk)
    {
        for (int c = 0; c < kOutputChannels; ++c)
            std::memcpy(outputs[c], buffers_->output(std::min(c, pluginOutputs_ - 1)),
                        sizeof(float) * static_cast<std::size_t>(frames));
        reportOutputChanges();
    }
    else
    {
        silence(outputs, frames);
        silentPeriods_.fetch_add(1, std::memory_order_relaxed);
    }
    busy_.store(false);
}

} // namespace zelvar::live
