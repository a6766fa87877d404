#pragma once

// Everything one process call needs, allocated up front: float buffers for
// one input and one output bus, the parameter change lists in both
// directions, the input and output event lists, the process context and the
// ProcessData that points at all of it. process() only fills fields and
// calls the plug-in; nothing on the host side allocates.
//
//   ProcessBuffers io(ProcessConfig{});           // stereo in/out, 512 frames
//   std::copy(src, src + n, io.input(0));
//   io.inputChanges().add(gainId, 0, 0.7);
//   io.process(instance.processor(), n);
//   read io.output(0), io.outputChanges()
//
// Block protocol: process() clears the output lists before calling the
// plug-in, and clears the input lists and event list after it (they belonged
// to that block). The project time advances by the block length after each
// call that reached the plug-in. Only 32-bit float processing is provided.

#include <vector>

#include "host/EventList.h"
#include "host/ParameterChanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace zelvar::host {

struct ProcessConfig
{
    Steinberg::int32 inputChannels = 2;  // 0 means no input bus
    Steinberg::int32 outputChannels = 2; // 0 means no output bus
    Steinberg::int32 maxBlock = 512;
    double sampleRate = 48000.0;
    Steinberg::int32 processMode = Steinberg::Vst::kOffline;
    Steinberg::int32 maxParameterChanges = 64; // queues per direction
    Steinberg::int32 maxPointsPerParameter = 32;
    Steinberg::int32 maxEvents = 256; // per direction
};

class ProcessBuffers
{
public:
    explicit ProcessBuffers(const ProcessConfig& config);
    ProcessBuffers(const ProcessBuffers&) = delete;
    ProcessBuffers& operator=(const ProcessBuffers&) = delete;

    Steinberg::int32 inputChannels() const { return static_cast<Steinberg::int32>(inputs_.size()); }
    Steinberg::int32 outputChannels() const { return static_cast<Steinberg::int32>(outputs_.size()); }
    Steinberg::int32 maxBlock() const { return maxBlock_; }
    // maxBlock() samples each; nullptr for a channel that does not exist.
    float* input(Steinberg::int32 channel);
    float* output(Steinberg::int32 channel);
    const float* output(Steinberg::int32 channel) const;

    // Mono, stereo or a generic arrangement with as many speakers as channels.
    Steinberg::Vst::SpeakerArrangement inputArrangement() const;
    Steinberg::Vst::SpeakerArrangement outputArrangement() const;

    ParameterChanges& inputChanges() { return inputChanges_; }
    ParameterChanges& outputChanges() { return outputChanges_; }
    EventList& inputEvents() { return inputEvents_; }
    EventList& outputEvents() { return outputEvents_; }

    // Transport. The context always carries sample rate, project time,
    // continuous time, musical position, bar position, tempo and time
    // signature, flagged valid; the playing flag follows setPlaying.
    Steinberg::Vst::ProcessContext& context() { return context_; }
    void setSampleRate(double sampleRate);
    void setTempo(double bpm);
    void setTimeSignature(Steinberg::int32 numerator, Steinberg::int32 denominator);
    void setPlaying(bool playing);
    void setProjectTimeSamples(Steinberg::int64 samples);

    void setProcessMode(Steinberg::int32 mode) { data_.processMode = mode; }
    // The structure handed to the plug-in by the last (or next) process call.
    Steinberg::Vst::ProcessData& data() { return data_; }

    // kInvalidArgument (and no call) for a null processor or a block length
    // outside [0, maxBlock()]; otherwise what the plug-in returns.
    // With a controller, what the processor reported (its meters) is handed
    // on to it afterwards, as hosts do, so an open panel follows the audio.
    Steinberg::tresult process(Steinberg::Vst::IAudioProcessor* processor, Steinberg::int32 numSamples,
                               Steinberg::Vst::IEditController* forwardTo = nullptr);

private:
    void updateMusicalPosition();

    Steinberg::int32 maxBlock_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    Steinberg::Vst::AudioBusBuffers inputBus_{};
    Steinberg::Vst::AudioBusBuffers outputBus_{};
    ParameterChanges inputChanges_;
    ParameterChanges outputChanges_;
    EventList inputEvents_;
    EventList outputEvents_;
    Steinberg::Vst::ProcessContext context_{};
    Steinberg::Vst::ProcessData data_{};
    bool playing_ = true;
};

} // namespace zelvar::host
