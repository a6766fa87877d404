#pragma once

// The audio side of zelvar-live: one plug-in instance run period by period
// from the audio server's process callback, with what crosses threads kept
// in lock-free queues.
//
//   the panel's edits      main thread -> changes queue -> audio thread
//   MIDI (controllers,     audio thread: parameter changes of the period
//   program changes)       and a report to the main thread
//   meters                 audio thread -> reports queue -> main thread
//
// The main thread hands each report to the edit controller, so the panel
// follows what the audio did; a program change is applied there, where a
// host applies it (the controller loads the preset).
//
// prepare() and release() are not real-time and run on the thread that
// owns the plug-in (as a host sets up on its control thread): before
// processing starts, after it stopped, or after the server changed its
// rate or period. Any process() running meanwhile is waited for, and
// periods that arrive while the plug-in is not set up for them are silent.

#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "host/Settings.h"
#include "live/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zelvar::live {

// One MIDI message of a period, at a frame offset into it.
struct MidiInput
{
    std::int32_t offset = 0;
    std::uint8_t size = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
};

struct ParameterReport
{
    Steinberg::Vst::ParamID id = 0;
    Steinberg::Vst::ParamValue value = 0.0;
};

class LiveEngine
{
public:
    static constexpr int kOutputChannels = 2;

    // inputChannels is 1 (a guitar) or 2. Reads the plug-in's MIDI mapping
    // and program list; call on the thread that owns the edit controller.
    LiveEngine(host::PluginInstance& instance, int inputChannels);
    ~LiveEngine();
    LiveEngine(const LiveEngine&) = delete;
    LiveEngine& operator=(const LiveEngine&) = delete;

    // (Re)sets the plug-in up for this rate and longest period and starts it.
    bool prepare(double sampleRate, int maxFrames, std::string& error);
    // Any thread, when the server announces a rate or a longest period: true
    // when the plug-in must be set up again for them, in which case periods
    // are silent until prepare() has run. (A shorter period needs nothing:
    // a block may always be shorter than the longest one set up.)
    bool suspendUnlessReadyFor(double sampleRate, int maxFrames);
    // Stops processing and deactivates the plug-in. Changes still queued
    // are handed to the processor first (in a call without frames, as hosts
    // flush before saving), so the state saved afterwards has them.
    void release();
    bool isPrepared() const { return ready_.load() && !suspended_.load(); }
    int inputChannels() const { return inputChannels_; }

    // Main thread: a change for the processor, delivered at the start of
    // the next period. False when the queue is full.
    bool queueChange(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    // Main thread: the next value the audio side reported for the
    // controller (meters, MIDI-driven changes, program changes).
    bool takeReport(ParameterReport& report) { return reports_.pop(report); }

    // Audio thread. inputs: inputChannels() buffers; outputs: two buffers;
    // both `frames` long. MIDI messages in offset order.
    void process(const float* const* inputs, float* const* outputs, int frames, const MidiInput* midi, int midiCount);

    // Reports dropped because the main thread fell behind, and periods
    // left silent because the plug-in was not set up for them.
    std::uint64_t droppedReports() const { return droppedReports_.load(std::memory_order_relaxed); }
    std::uint64_t silentPeriods() const { return silentPeriods_.load(std::memory_order_relaxed); }

private:
    static constexpr int kChannels = 16;
    static constexpr int kControllers = 130; // 0..127, channel pressure, pitch bend

    // Moves queued changes into the period's list; how many it moved.
    int takeQueuedChanges();
    void translateMidi(const MidiInput& message, int frames);
    void reportOutputChanges();
    void report(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    void silence(float* const* outputs, int frames);

    host::PluginInstance& instance_;
    const int inputChannels_;
    // The plug-in's buses: one or two inputs, one or two outputs.
    int pluginInputs_ = 0;
    int pluginOutputs_ = 0;
    std::unique_ptr<host::ProcessBuffers> buffers_;
    std::atomic<double> preparedRate_{0.0};
    std::atomic<int> preparedFrames_{0};

    SpscQueue<ParameterReport> changes_;
    SpscQueue<ParameterReport> reports_;
    // A change taken from the queue that did not fit into the last period.
    std::optional<ParameterReport> carried_;

    // The parameter each controller drives, per channel; -1 for none.
    std::array<std::array<std::int64_t, kControllers>, kChannels> controllerMap_{};
    // The program-change parameter's value for each MIDI program; empty
    // beyond the plug-in's list.
    static constexpr int kPrograms = 128;
    std::array<std::optional<host::ParameterSetting>, kPrograms> programSettings_{};
    std::size_t parameterCount_ = 0;

    // prepare() clears ready_ and waits while busy_ is set; process() sets
    // busy_ before it looks at ready_ (both sequentially consistent).
    std::atomic<bool> ready_{false};
    // Set by suspendUnlessReadyFor, cleared by prepare.
    std::atomic<bool> suspended_{false};
    std::atomic<bool> busy_{false};
    std::atomic<std::uint64_t> droppedReports_{0};
    std::atomic<std::uint64_t> silentPeriods_{0};
};

} // namespace zelvar::live
