/*
 * Drives one loaded plug-in offline: a Renderer loads the bundle, queues parameter values from
 * presets, assignments and user IRs in pending_, and then renders. render() picks and negotiates
 * bus layouts, activates the plug-in and feeds the input through in blocks followed by a bounded
 * tail of silence. It also keeps the last value each read-only parameter reports and returns these
 * as meters. Each failure goes through fail(), which stores the message and returns false.
 */
#include "tools/render/Renderer.h"

#include "host/UserIr.h"

#include "host/AtomicFile.h"
#include "host/EffectLoader.h"
#include "host/ProcessBuffers.h"
#include "host/Settings.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace zelvar::render {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A plug-in that claims an endless (or absurd) tail still gets a bounded one.
constexpr double kMaxTailSeconds = 600.0;
// Used only when the plug-in reports kInfiniteTail: at 48000 Hz this gives 480000 tail frames
// instead of the 600 s cap.
constexpr double kInfiniteTailSeconds = 10.0;

} // namespace

// A failed load only records the error; module_ and instance_ are still moved out of loaded.
Renderer::Renderer(const std::string& bundlePath)
{
    host::LoadedEffect loaded;
    std::string error;
    if (!host::loadEffect(bundlePath, loaded, error))
        fail(error);
    module_ = std::move(loaded.module);
    instance_ = std::move(loaded.instance);
}

// Returns false so that callers can end with `return fail(...)`.
bool Renderer::fail(const std::string& message)
{
    error_ = message;
    return false;
}

std::vector<std::string> Renderer::presetNames() const
{
    return instance_ ? host::presetNames(*instance_) : std::vector<std::string>{};
}

bool Renderer::selectPreset(const std::string& nameOrIndex)
{
    std::string error;
    const auto setting = host::choosePreset(*instance_, nameOrIndex, error);
    if (!setting)
        return fail(error);
    // Not applied now: render() sends every queued value at sample offset 0, before the first
    // block is processed.
    pending_.emplace_back(setting->id, setting->normalized);
    return true;
}

bool Renderer::setParameter(const std::string& assignment)
{
    std::string error;
    const auto setting = host::chooseParameterValue(*instance_, assignment, error);
    if (!setting)
        return fail(error);
    pending_.emplace_back(setting->id, setting->normalized);
    return true;
}

bool Renderer::loadUserIr(const std::string& path, std::string& description)
{
    std::string error;
    const auto result = host::loadUserIr(*instance_, path, error);
    if (!result)
        return fail(error);
    pending_.emplace_back(result->userIr.id, result->userIr.normalized);
    description = result->name;
    // Trailing newlines are dropped and inner ones become ';', so the description stays on one
    // line, e.g. notes "a\nb\n" give "name (a;b)".
    std::string notes = result->notes;
    while (!notes.empty() && notes.back() == '\n')
        notes.pop_back();
    for (char& c : notes)
        if (c == '\n')
            c = ';';
    if (!notes.empty())
        description += " (" + notes + ")";
    return true;
}

bool Renderer::loadState(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read state file '" + path + "'");
    // Reads the whole file as raw bytes; an empty file still reaches setState as an empty vector.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (instance_->setState(bytes) != kResultOk)
        return fail("the plug-in refused the state in '" + path + "'");
    return true;
}

bool Renderer::saveState(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (instance_->getState(bytes) != kResultOk)
        return fail("the plug-in cannot save its state");
    std::string ignored;
    // The writer's own error text is discarded; only the path is reported.
    if (!host::writeFileAtomically(path, bytes, ignored))
        return fail("cannot write state file '" + path + "'");
    return true;
}

std::string Renderer::describeParameters() const
{
    std::ostringstream out;
    for (const auto& p : instance_->parameters())
    {
        // Asks the plug-in to format a normalized value for this parameter, falling back to "?".
        auto text = [&](double v) { return instance_->valueToString(p.id, v).value_or("?"); };
        // std::dec restores decimal output after the hex id, so later numbers are printed
        // normally.
        out << p.id << " (0x" << std::hex << p.id << std::dec << ")  \"" << p.title << "\"";
        if (!p.units.empty())
            out << " [" << p.units << "]";
        if (p.flags & ParameterInfo::kIsList)
        {
            out << "  items:";
            // Lists stepCount + 1 items at normalized i / stepCount, e.g. stepCount 2 gives 0, 0.5
            // and 1; a stepCount of 0 gives one item at 0.0 and avoids dividing by zero.
            for (int32 i = 0; i <= p.stepCount; ++i)
                out << (i ? ", " : " ") << text(p.stepCount ? double(i) / p.stepCount : 0.0);
        }
        else
            out << "  range: " << text(0.0) << " .. " << text(1.0);
        out << "  default: " << text(p.defaultNormalized) << "  current: " << text(instance_->normalized(p.id));
        if (p.flags & ParameterInfo::kIsReadOnly)
            out << "  (read-only)";
        out << "\n";
    }
    return out.str();
}

bool parseLayout(const std::string& text, Layout& layout)
{
    // Only the three fixed names match, so "automatic" is never parsed into Layout::Automatic.
    for (const Layout candidate : {Layout::Mono, Layout::MonoToStereo, Layout::Stereo})
        if (text == layoutName(candidate))
        {
            layout = candidate;
            return true;
        }
    return false;
}

const char* layoutName(Layout layout)
{
    switch (layout)
    {
        case Layout::Mono: return "mono";
        case Layout::MonoToStereo: return "mono-stereo";
        case Layout::Stereo: return "stereo";
        case Layout::Automatic: break;
    }
    return "automatic";
}

bool Renderer::render(const AudioData& input, int blockSize, AudioData& output, RenderReport& report,
                      const std::function<void(double)>& progress, Layout layout)
{
    const int channels = input.channelCount();
    if (channels < 1 || channels > 2)
        return fail("only mono and stereo input can be rendered");
    if (blockSize < 1)
        return fail("the block size must be at least 1");
    // Automatic resolves to mono-stereo for one input channel and to stereo for two.
    if (layout == Layout::Automatic)
        layout = channels == 1 ? Layout::MonoToStereo : Layout::Stereo;
    if (channels == 2 && layout != Layout::Stereo)
        return fail(std::string("a stereo input runs stereo, not ") + layoutName(layout));

    // The buses asked for, then the nearest ones the plug-in takes: stereo
    // with the mono input on both sides.
    const SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    int inputChannels = layout == Layout::Stereo ? 2 : 1;
    const int outputChannels = layout == Layout::Mono ? 1 : 2;
    if (instance_->setBusArrangements(inputChannels == 1 ? mono : stereo, outputChannels == 1 ? mono : stereo) !=
        kResultOk)
    {
        if (instance_->setBusArrangements(stereo, stereo) != kResultOk)
            return fail(std::string("the plug-in takes neither ") + layoutName(layout) + " nor stereo");
        inputChannels = 2;
    }
    // The processing buffers are sized for the wider side; output channels beyond outputChannels
    // are processed but not copied out.
    const int processChannels = std::max(inputChannels, outputChannels);
    // Records the requested layout before setup and activation, so it is also set when a later
    // step fails.
    rendered_ = layout;
    if (instance_->setupProcessing(input.sampleRate, blockSize) != kResultOk)
        return fail("the plug-in refused " + std::to_string(input.sampleRate) + " Hz with blocks of " +
                    std::to_string(blockSize));
    if (instance_->activate() != kResultOk)
        return fail("the plug-in could not be activated");

    // Example: a 96000-sample tail at 48000 Hz stays 2 s long, while any finite tail is capped at
    // 600 s.
    const uint32 tail = instance_->processor()->getTailSamples();
    const double maxTail = (tail == kInfiniteTail ? kInfiniteTailSeconds : kMaxTailSeconds) * input.sampleRate;
    report.inputFrames = input.frames();
    report.tailFrames = static_cast<size_t>(std::min<double>(tail, maxTail));
    const size_t total = report.inputFrames + report.tailFrames;

    const auto parameters = instance_->parameters();
    std::vector<host::ParameterDescription> meters;
    for (const auto& p : parameters)
        if (p.flags & ParameterInfo::kIsReadOnly)
            meters.push_back(p);
    std::vector<double> meterValues(meters.size(), 0.0);

    host::ProcessConfig config;
    config.inputChannels = inputChannels;
    config.outputChannels = processChannels;
    config.maxBlock = blockSize;
    config.sampleRate = input.sampleRate;
    // Leaves room for at least 64 changes and for every parameter plus every queued value.
    config.maxParameterChanges = static_cast<int32>(std::max<size_t>(64, parameters.size() + pending_.size()));
    host::ProcessBuffers buffers(config);
    for (const auto& [id, value] : pending_)
        buffers.inputChanges().add(id, 0, value);

    output.sampleRate = input.sampleRate;
    output.channels.assign(static_cast<size_t>(outputChannels), std::vector<float>(total, 0.0f));

    const auto started = std::chrono::steady_clock::now();
    // Output channels were zero-filled to total frames, so each block copies into place at offset
    // done.
    for (size_t done = 0; done < total;)
    {
        // Every block is blockSize frames except the last, which takes whatever remains.
        const auto n = static_cast<int32>(std::min<size_t>(static_cast<size_t>(blockSize), total - done));
        for (int c = 0; c < inputChannels; ++c)
        {
            // Reads past the input's end give zeros, so the tail frames feed silence into the
            // plug-in.
            const auto& source = input.channels[static_cast<size_t>(std::min(c, channels - 1))];
            float* in = buffers.input(c);
            for (int32 i = 0; i < n; ++i)
                in[i] = done + static_cast<size_t>(i) < source.size() ? source[done + static_cast<size_t>(i)] : 0.0f;
        }
        if (buffers.process(instance_->processor(), n) != kResultOk)
        {
            // The partly filled output is left in place, and pending_ is kept because only a
            // completed render clears it.
            instance_->deactivate();
            return fail("the plug-in failed to process a block");
        }
        for (int c = 0; c < outputChannels; ++c)
            std::copy(buffers.output(c), buffers.output(c) + n, output.channels[static_cast<size_t>(c)].begin() +
                                                                     static_cast<std::ptrdiff_t>(done));
        // A meter that reports nothing in a block keeps its earlier value; one that never reports
        // stays at 0.0.
        for (size_t m = 0; m < meters.size(); ++m)
            if (auto* queue = buffers.outputChanges().find(meters[m].id))
                queue->lastValue(meterValues[m]);
        done += static_cast<size_t>(n);
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(std::max<size_t>(total, 1)));
    }
    // Times only the block loop, not the setup or activation.
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    instance_->deactivate();
    pending_.clear();

    for (size_t m = 0; m < meters.size(); ++m)
        report.meters.push_back(
            {meters[m].title, meterValues[m], instance_->valueToString(meters[m].id, meterValues[m]).value_or("")});
    // When there are no frames the loop never runs, so completion is reported here.
    if (total == 0 && progress)
        progress(1.0);
    return true;
}

} // namespace zelvar::render
