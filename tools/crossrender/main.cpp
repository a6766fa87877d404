// zelvar-crossrender: the same fixed input through a bundle on any system,
// so two builds of the plug-in (Linux and Windows) can be held to each
// other.
//
//   zelvar-crossrender render BUNDLE OUT [INPUT]   the built-in riff (or the
//       mono little-endian floats in INPUT) through every factory preset;
//       writes OUT.f32 (interleaved stereo, little-endian floats),
//       OUT.state (each preset's state bytes, length-prefixed) and
//       OUT.input.f32 (the input used). The riff comes from each system's
//       maths library, so the second build should be given the first one's
//       input.
//   zelvar-crossrender compare A B         compares two such renders: state
//       bytes must be identical, samples within floating-point rounding
//
// Exit status 0 when the render or the comparison succeeded.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "tools/render/GuitarRiff.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

// At 48 kHz, the kSeconds cap below is 192000 frames, an exact multiple of kBlock, so a riff at
// least that long is processed in 375 full blocks.
constexpr double kSampleRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr int kPresets = 9;
// Seconds of the riff per preset: enough for every stage to ring.
constexpr int kSeconds = 4;
// Largest difference allowed between two builds' samples: the compilers
// may contract or reorder floating-point operations differently.
constexpr double kTolerance = 1e-4;

int fail(const std::string& message)
{
    std::fprintf(stderr, "zelvar-crossrender: %s\n", message.c_str());
    return 1;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write reports a failed open as well as a failed write.
    return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The least significant byte comes first whatever the host's byte order: 0x01020304 is stored as
// 04 03 02 01.
void appendLittleEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// index counts 4-byte samples, not bytes; the caller must keep 4 * index + 3 inside bytes.
float sampleAt(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[4 * index + static_cast<size_t>(i)]) << (8 * i);
    float value;
    // memcpy reinterprets the bits as a float without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void appendSample(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian(out, bits);
}

int render(const std::string& bundle, const std::string& outPath, const char* inputPath)
{
    std::vector<float> riff;
    if (inputPath != nullptr)
    {
        std::vector<uint8_t> bytes;
        // Empty files and sizes that are not a multiple of 4 are refused, since each sample takes
        // four bytes.
        if (!readFile(inputPath, bytes) || bytes.empty() || bytes.size() % 4 != 0)
            return fail(std::string("cannot read mono floats from ") + inputPath);
        for (size_t i = 0; i < bytes.size() / 4; ++i)
            riff.push_back(sampleAt(bytes, i));
    }
    else
    {
        riff = zelvar::render::synthesizeGuitarRiff(static_cast<int>(kSampleRate));
    }

    Module module(bundle);
    if (!module.ok())
        return fail(module.error());
    PluginInstance instance(module);
    if (!instance.ok())
        return fail(instance.error());
    // The three set-up calls run in this order and stop at the first refusal.
    if (instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk
        || instance.setupProcessing(kSampleRate, kBlock) != kResultOk || instance.activate() != kResultOk)
        return fail("the plug-in refused stereo processing at 48 kHz");
    const auto programs = instance.findParameter("Factory Presets");
    if (!programs)
        return fail("no \"Factory Presets\" parameter");

    // A shorter riff renders fewer frames; a longer one is cut at kSeconds.
    const size_t frames = std::min(riff.size(), static_cast<size_t>(kSeconds * kSampleRate));
    ProcessConfig config;
    config.maxBlock = kBlock;
    ProcessBuffers buffers(config);

    std::vector<uint8_t> samples;
    std::vector<uint8_t> states;
    for (int preset = 0; preset < kPresets; ++preset)
    {
        // Preset k is the normalized value k / 8: preset 0 is 0.0, preset 4 is 0.5 and preset 8 is
        // 1.0.
        const double value = preset / static_cast<double>(kPresets - 1);
        instance.setNormalized(programs->id, value);
        // The value is set on the instance and also queued in the buffers' input parameter
        // changes, which are passed to the processor.
        buffers.inputChanges().add(programs->id, 0, value);
        // The instance is not deactivated between presets, so each preset's render follows
        // straight on from the previous one.
        for (size_t at = 0; at < frames; at += kBlock)
        {
            // The last block may be short: a 1000-frame input gives blocks of 512 and 488.
            const int32 n = static_cast<int32>(std::min<size_t>(kBlock, frames - at));
            // The mono riff feeds both input channels identically.
            std::copy(riff.begin() + static_cast<std::ptrdiff_t>(at),
                      riff.begin() + static_cast<std::ptrdiff_t>(at) + n, buffers.input(0));
            std::copy(riff.begin() + static_cast<std::ptrdiff_t>(at),
                      riff.begin() + static_cast<std::ptrdiff_t>(at) + n, buffers.input(1));
            if (buffers.process(instance.processor(), n) != kResultOk)
                return fail("process failed");
            // Output is interleaved frame by frame, left then right.
            for (int32 i = 0; i < n; ++i)
                for (int32 channel = 0; channel < 2; ++channel)
                    appendSample(samples, buffers.output(channel)[i]);
        }
        std::vector<uint8_t> state;
        if (instance.getState(state) != kResultOk)
            return fail("getState failed");
        // Each preset's state is stored as a 4-byte little-endian length followed by that many
        // bytes.
        appendLittleEndian(states, static_cast<uint32_t>(state.size()));
        states.insert(states.end(), state.begin(), state.end());
    }
    instance.deactivate();
    // Only the frames actually rendered are saved, so giving this file to the other build as INPUT
    // reproduces the same frame count.
    std::vector<uint8_t> input;
    for (size_t i = 0; i < frames; ++i)
        appendSample(input, riff[i]);
    if (!writeFile(outPath + ".f32", samples) || !writeFile(outPath + ".state", states)
        || !writeFile(outPath + ".input.f32", input))
        return fail("cannot write " + outPath + ".f32 / .state / .input.f32");
    std::printf("%d presets, %zu frames each\n", kPresets, frames);
    return 0;
}

int compare(const std::string& a, const std::string& b)
{
    std::vector<uint8_t> stateA, stateB, samplesA, samplesB;
    if (!readFile(a + ".state", stateA) || !readFile(b + ".state", stateB) || !readFile(a + ".f32", samplesA)
        || !readFile(b + ".f32", samplesB))
        return fail("cannot read both renders");
    // State must match byte for byte; only the samples get a tolerance.
    if (stateA != stateB)
        return fail("state bytes differ");
    if (samplesA.size() != samplesB.size() || samplesA.size() % 4 != 0)
        return fail("the renders differ in length");
    const size_t count = samplesA.size() / 4;
    double largest = 0.0;
    double peak = 0.0;
    size_t exact = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = sampleAt(samplesA, i);
        const float y = sampleAt(samplesB, i);
        // This check comes first because std::max with a NaN second argument keeps the old value,
        // so a NaN would otherwise pass unnoticed.
        if (!std::isfinite(x) || !std::isfinite(y))
            return fail("a render holds a non-finite sample at " + std::to_string(i));
        largest = std::max(largest, std::fabs(static_cast<double>(x) - static_cast<double>(y)));
        // The peak gives a scale against which the largest difference can be read.
        peak = std::max(peak, std::fabs(static_cast<double>(x)));
        exact += x == y ? 1 : 0;
    }
    std::printf("%zu samples, %zu identical, largest difference %.3g (peak %.3g), state bytes identical\n", count,
                exact, largest, peak);
    // The negated test fails on anything not shown to be within tolerance.
    if (!(largest <= kTolerance))
        return fail("the renders differ by more than " + std::to_string(kTolerance));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // render takes two or three arguments after its name and compare takes exactly two; anything
    // else prints the usage and exits with 2.
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "render") == 0)
        return render(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: zelvar-crossrender render BUNDLE OUT [INPUT] | compare A B\n");
    return 2;
}
