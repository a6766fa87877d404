/*
 * Implements the preallocated process block. The constructor sizes every channel buffer to
 * maxBlock, points one input and one output AudioBusBuffers at them, and wires ProcessData to the
 * buses, change lists, event lists and context. Each transport setter changes one context field
 * and recomputes the derived musical fields through updateMusicalPosition. process() checks the
 * block length, runs the plug-in, can mirror its last output parameter values into a controller,
 * then clears the inputs and advances time.
 */
#include "host/ProcessBuffers.h"

#include <algorithm>
#include <cmath>

#include "pluginterfaces/vst/vstspeaker.h"

namespace zelvar::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// For three or more channels, sets the lowest N speaker bits, capped at 64; five channels give
// 0x1F.
SpeakerArrangement arrangementFor(std::size_t channels)
{
    switch (channels)
    {
        case 0: return SpeakerArr::kEmpty;
        case 1: return SpeakerArr::kMono;
        case 2: return SpeakerArr::kStereo;
        default: break;
    }
    // Any arrangement with the right number of speakers; the channel count
    // is what matters to an effect.
    SpeakerArrangement arr = 0;
    for (std::size_t i = 0; i < channels && i < 64; ++i)
        arr |= SpeakerArrangement(1) << i;
    return arr;
}

} // namespace

// Negative channel counts and block lengths are clamped to 0. The pointer arrays refer into the
// inner vectors, so inputs_ and outputs_ must not be resized after construction.
ProcessBuffers::ProcessBuffers(const ProcessConfig& config)
: maxBlock_(std::max(config.maxBlock, 0))
, inputs_(static_cast<std::size_t>(std::max(config.inputChannels, 0)),
          std::vector<float>(static_cast<std::size_t>(maxBlock_), 0.0f))
, outputs_(static_cast<std::size_t>(std::max(config.outputChannels, 0)),
           std::vector<float>(static_cast<std::size_t>(maxBlock_), 0.0f))
, inputChanges_(config.maxParameterChanges, config.maxPointsPerParameter)
, outputChanges_(config.maxParameterChanges, config.maxPointsPerParameter)
, inputEvents_(config.maxEvents)
, outputEvents_(config.maxEvents)
{
    for (auto& channel : inputs_)
        inputPointers_.push_back(channel.data());
    for (auto& channel : outputs_)
        outputPointers_.push_back(channel.data());

    inputBus_.numChannels = inputChannels();
    inputBus_.channelBuffers32 = inputPointers_.data();
    outputBus_.numChannels = outputChannels();
    outputBus_.channelBuffers32 = outputPointers_.data();

    data_.processMode = config.processMode;
    data_.symbolicSampleSize = kSample32;
    // A side with no channels gets no bus at all: a bus count of 0 and a null pointer, not a bus
    // with zero channels.
    data_.numInputs = inputs_.empty() ? 0 : 1;
    data_.numOutputs = outputs_.empty() ? 0 : 1;
    data_.inputs = inputs_.empty() ? nullptr : &inputBus_;
    data_.outputs = outputs_.empty() ? nullptr : &outputBus_;
    data_.inputParameterChanges = &inputChanges_;
    data_.outputParameterChanges = &outputChanges_;
    data_.inputEvents = &inputEvents_;
    data_.outputEvents = &outputEvents_;
    data_.processContext = &context_;

    context_.sampleRate = config.sampleRate;
    // The context starts at 120 BPM in 4/4 until the setters change it; updateMusicalPosition
    // derives the musical fields from these values.
    context_.tempo = 120.0;
    context_.timeSigNumerator = 4;
    context_.timeSigDenominator = 4;
    updateMusicalPosition();
}

float* ProcessBuffers::input(int32 channel)
{
    if (channel < 0 || channel >= inputChannels())
        return nullptr;
    return inputPointers_[static_cast<std::size_t>(channel)];
}

float* ProcessBuffers::output(int32 channel)
{
    if (channel < 0 || channel >= outputChannels())
        return nullptr;
    return outputPointers_[static_cast<std::size_t>(channel)];
}

const float* ProcessBuffers::output(int32 channel) const
{
    if (channel < 0 || channel >= outputChannels())
        return nullptr;
    return outputPointers_[static_cast<std::size_t>(channel)];
}

SpeakerArrangement ProcessBuffers::inputArrangement() const
{
    return arrangementFor(inputs_.size());
}

SpeakerArrangement ProcessBuffers::outputArrangement() const
{
    return arrangementFor(outputs_.size());
}

void ProcessBuffers::setSampleRate(double sampleRate)
{
    context_.sampleRate = sampleRate;
    updateMusicalPosition();
}

void ProcessBuffers::setTempo(double bpm)
{
    context_.tempo = bpm;
    updateMusicalPosition();
}

void ProcessBuffers::setTimeSignature(int32 numerator, int32 denominator)
{
    context_.timeSigNumerator = numerator;
    context_.timeSigDenominator = denominator;
    updateMusicalPosition();
}

void ProcessBuffers::setPlaying(bool playing)
{
    playing_ = playing;
    updateMusicalPosition();
}

void ProcessBuffers::setProjectTimeSamples(int64 samples)
{
    context_.projectTimeSamples = samples;
    context_.continousTimeSamples = samples;
    updateMusicalPosition();
}

// At 48000 Hz, 120 BPM, 4/4 and 120000 samples: seconds = 2.5, projectTimeMusic = 5 quarters,
// quartersPerBar = 4, so barPositionMusic = floor(5/4)*4 = 4. In 6/8 a bar is 3 quarters. A
// non-positive rate gives position 0, and a non-positive denominator falls back to 4 quarters per
// bar.
void ProcessBuffers::updateMusicalPosition()
{
    uint32 state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kContTimeValid
                   | ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
    if (playing_)
        state |= ProcessContext::kPlaying;
    context_.state = state;
    const double seconds =
        context_.sampleRate > 0.0 ? static_cast<double>(context_.projectTimeSamples) / context_.sampleRate : 0.0;
    context_.projectTimeMusic = seconds * context_.tempo / 60.0;
    const double quartersPerBar = context_.timeSigDenominator > 0
                                      ? 4.0 * context_.timeSigNumerator / context_.timeSigDenominator
                                      : 4.0;
    context_.barPositionMusic =
        quartersPerBar > 0.0 ? std::floor(context_.projectTimeMusic / quartersPerBar) * quartersPerBar : 0.0;
}

tresult ProcessBuffers::process(IAudioProcessor* processor, int32 numSamples, IEditController* forwardTo)
{
    // A block of exactly maxBlock samples is accepted; 0 is also accepted and still calls the
    // plug-in, with no time advance.
    if (processor == nullptr || numSamples < 0 || numSamples > maxBlock_)
        return kInvalidArgument;

    data_.numSamples = numSamples;
    data_.symbolicSampleSize = kSample32;
    // Silence flags left by the previous block are reset, so the plug-in never sees stale flags.
    inputBus_.silenceFlags = 0;
    outputBus_.silenceFlags = 0;
    outputChanges_.clear();
    outputEvents_.clear();

    const tresult result = processor->process(data_);
    if (forwardTo)
    {
        // Only each queue's last point is forwarded, the value at the end of the block: points of
        // 0.2 at offset 0 and 0.6 at offset 256 send 0.6 to the controller.
        for (int32 i = 0; i < outputChanges_.getParameterCount(); ++i)
        {
            IParamValueQueue* queue = outputChanges_.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0.0;
            if (queue && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                forwardTo->setParamNormalized(queue->getParameterId(), value);
        }
    }

    inputChanges_.clear();
    inputEvents_.clear();
    // Time advances whatever the plug-in returned, so a failing block still moves the transport
    // on.
    context_.projectTimeSamples += numSamples;
    context_.continousTimeSamples += numSamples;
    updateMusicalPosition();
    return result;
}

} // namespace zelvar::host
