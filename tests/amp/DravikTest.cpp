// The amplifier engine: cabinet selection, what a control change redesigns,
// the routing rules of the frame, and the sound of every factory preset.
#include "amp/Dravik.h"
#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/WideVectors.h"
#include "tools/render/GuitarRiff.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CDravik> makeAmp(int32_t rate = 48000, uint32_t quality = CDravik::kQualityHigh)
{
    auto amp = std::make_unique<CDravik>();
    amp->postCreate();
    amp->setQuality(quality);
    amp->sampleRate = rate;
    amp->prepareStream();
    return amp;
}

int32_t position(const CDravik& amp, const char* name)
{
    for (int32_t p = 0; p < amp.controls().count(); ++p)
        if (std::string(amp.controls().at(p)->name) == name)
            return p;
    ADD_FAILURE() << name;
    return -1;
}

void set(CDravik& amp, const char* name, float plain)
{
    amp.setControlPlain(position(amp, name), plain);
}

// Runs frames of (left, right) input through the amp; returns both outputs.
std::vector<std::pair<float, float>> run(CDravik& amp, const std::vector<float>& input, int32_t inputs = 2,
                                         int32_t outputs = 2)
{
    std::vector<std::pair<float, float>> out;
    out.reserve(input.size());
    for (float x : input)
    {
        const float in[2] = {x, inputs == 2 ? x : 0.0f};
        float o[2] = {0.0f, 0.0f};
        amp.processFrame(in, o, inputs, outputs);
        out.emplace_back(o[0], o[1]);
    }
    return out;
}

// The first frame at which two runs differ, or -1.
int32_t firstDifference(const std::vector<std::pair<float, float>>& a, const std::vector<std::pair<float, float>>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].first != b[i].first)
            return static_cast<int32_t>(i);
    return -1;
}

std::vector<float> impulse(size_t length, size_t at = 0, float value = 0.5f)
{
    std::vector<float> x(length, 0.0f);
    x[at] = value;
    return x;
}

TEST(Dravik, CabinetIndexFollowsCabinetAndMicrophoneSettings)
{
    auto amp = makeAmp();
    set(*amp, "Cab", 7);
    set(*amp, "Microphone", 3);
    set(*amp, "Session", 1);
    EXPECT_EQ(amp->cabinetIndex(), 7); // basic cabinets ignore the microphone controls
    set(*amp, "Microphone", 0);
    set(*amp, "Session", 0);
    set(*amp, "Cab", 8);
    EXPECT_EQ(amp->cabinetIndex(), 8);
    set(*amp, "Cab", 11);
    set(*amp, "Session", 1);
    set(*amp, "MicPosition", 2);
    set(*amp, "MicDistance", 2);
    set(*amp, "MicEnvironment", 1);
    set(*amp, "Microphone", 3);
    EXPECT_EQ(amp->cabinetIndex(), 583);
}

TEST(Dravik, PrepareZeroesTheMeters)
{
    auto amp = makeAmp();
    run(*amp, std::vector<float>(256, 0.3f));
    EXPECT_NE(amp->m_fMeterValueINL, 0.0f);
    amp->prepareStream();
    EXPECT_EQ(amp->m_fMeterValueINL, 0.0f);
    EXPECT_EQ(amp->m_fMeterValueOUTL, 0.0f);
    EXPECT_EQ(amp->m_fMeterValueINR, 0.0f);
    EXPECT_EQ(amp->m_fMeterValueOUTR, 0.0f);
}

// The product's engines add no delay: an impulse is heard in its own frame,
// wherever it falls in the engines' blocks. The builds on block-delayed
// engines delay it by 127 samples per filter and 63 in the cabinet. "High"
// adds its filters' few samples of group delay: the first difference a
// float output shows comes 3 samples later.
TEST(Dravik, AnImpulseIsHeardAfterTheEnginesDelay)
{
#if ZELVAR_ENGINE_DELAYS_BLOCKS
    const int32_t delay[2] = {825, 762};
#else
    const int32_t delay[2] = {0, 0};
#endif
    for (const uint32_t quality : {CDravik::kQualityExact, CDravik::kQualityHigh})
    for (const bool cabinetOff : {false, true})
    for (const size_t at : {size_t{0}, size_t{31}, size_t{64 * 5 + 1}})
    {
        SCOPED_TRACE(std::string(quality == CDravik::kQualityHigh ? "High, " : "Exact, ") +
                     (cabinetOff ? "Cab Sw ON" : "Cab Sw OFF") + ", impulse at " + std::to_string(at));
        auto silent = makeAmp(48000, quality);
        auto excited = makeAmp(48000, quality);
        set(*silent, "Cab Sw", cabinetOff ? 1.0f : 0.0f);
        set(*excited, "Cab Sw", cabinetOff ? 1.0f : 0.0f);
        const auto a = run(*silent, std::vector<float>(2048, 0.0f));
        const auto b = run(*excited, impulse(2048, at));
        const int32_t expected = static_cast<int32_t>(at) + delay[cabinetOff ? 1 : 0];
        if (quality == CDravik::kQualityExact)
        {
            EXPECT_EQ(firstDifference(a, b), expected);
        }
        else
        {
            // Minimum-phase filters: the onset comes a few samples later,
            // well under a quarter of a millisecond (12 samples).
            EXPECT_GE(firstDifference(a, b), expected);
            EXPECT_LE(firstDifference(a, b), expected + 12);
        }
    }
}

TEST(Dravik, OneInputChannelFeedsBothOutputsAndLeavesTheRightMeters)
{
    auto amp = makeAmp();
    std::vector<float> x(3000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    const auto out = run(*amp, x, 1, 2);
    for (const auto& [l, r] : out)
        ASSERT_EQ(l, r);
    EXPECT_EQ(amp->m_fMeterValueINR, 0.0f);
    EXPECT_EQ(amp->m_fMeterValueOUTR, 0.0f);
    EXPECT_NE(amp->m_fMeterValueOUTL, 0.0f);
}

TEST(Dravik, MonoRightOnAOneChannelBusHearsTheUnusedSecondSample)
{
    auto silent = makeAmp();
    auto amp = makeAmp();
    set(*amp, "StereoMono", 1);
    set(*amp, "LeftRight", 1);
    std::vector<float> x(2000, 0.0f);
    for (size_t i = 0; i < x.size(); i += 7)
        x[i] = 0.5f;
    // The processor leaves the second sample of a mono frame at 0.
    const auto a = run(*silent, std::vector<float>(2000, 0.0f), 1, 1);
    const auto b = run(*amp, x, 1, 1);
    EXPECT_EQ(firstDifference(a, b), -1);
    EXPECT_FLOAT_EQ(amp->m_fMeterValueINL, 0.0f); // the meter shows in[0], the last one 0
}

TEST(Dravik, NonFiniteInputCountsAsSilence)
{
    auto silent = makeAmp();
    auto amp = makeAmp();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x = {nan, inf, -inf, 1e-13f, -1e-13f, 0.0f};
    x.resize(3000, 0.0f);
    const auto a = run(*silent, std::vector<float>(3000, 0.0f));
    const auto b = run(*amp, x);
    EXPECT_EQ(firstDifference(a, b), -1);
    for (const auto& [l, r] : b)
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
}

TEST(Dravik, CabinetSwitchBypassesAndResumesFromHistory)
{
    auto amp = makeAmp();
    auto reference = makeAmp();
    std::vector<float> x(1500);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.2f * std::sin(0.03f * static_cast<float>(i));
    run(*amp, x);
    run(*reference, x);
    set(*amp, "Cab Sw", 1);
    const auto bypassed = run(*amp, std::vector<float>(100, 0.1f));
    set(*amp, "Cab Sw", 0);
    // With the cabinet skipped its history stands still: the reference, fed
    // nothing in between, and the amp now continue identically once the
    // chain before the cabinet has caught up - so compare the cabinets only.
    EXPECT_NE(bypassed.back().first, 0.0f);
    const double* h = amp->m_pCabinet[0]->workingImpulse();
    const double* hr = reference->m_pCabinet[0]->workingImpulse();
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(h[i], hr[i]);
}

// "GuitarType" redesigns every network that depends on it at once; the
// measuring builds keep the first form, where the coupling networks waited
// for the next prepare.
TEST(Dravik, GuitarTypeRedesignsEveryNetworkAtOnce)
{
    auto amp = makeAmp();
    auto snapshot = [](const CFFTFilter* f) {
        return std::vector<double>(f->designedImpulse().values, f->designedImpulse().values + 2048);
    };
    const auto coupling1 = snapshot(amp->m_pCoupling1[0]);
    const auto coupling2 = snapshot(amp->m_pCoupling2[1]);
    const auto tone = snapshot(amp->m_pToneStack[0]);
    const auto gain = snapshot(amp->m_pGainNetwork[1]);
    const auto stageA = snapshot(amp->m_pStageFilterA[0]);
    const auto stageB = snapshot(amp->m_pStageFilterB[1]);
    set(*amp, "GuitarType", 1);
    EXPECT_NE(snapshot(amp->m_pToneStack[0]), tone);
    EXPECT_NE(snapshot(amp->m_pGainNetwork[1]), gain);
    EXPECT_NE(snapshot(amp->m_pStageFilterA[0]), stageA);
    EXPECT_NE(snapshot(amp->m_pStageFilterB[1]), stageB);
#if ZELVAR_ENGINE_DELAYS_BLOCKS
    EXPECT_EQ(snapshot(amp->m_pCoupling1[0]), coupling1);
    EXPECT_EQ(snapshot(amp->m_pCoupling2[1]), coupling2);
    amp->prepareStream();
#endif
    EXPECT_NE(snapshot(amp->m_pCoupling1[0]), coupling1);
    EXPECT_NE(snapshot(amp->m_pCoupling2[1]), coupling2);
    const auto bass = snapshot(amp->m_pCoupling1[0]);
    amp->prepareStream();
    EXPECT_EQ(snapshot(amp->m_pCoupling1[0]), bass);
}

// The gate's times and threshold reach both gates at once, keeping the gain
// each has reached (the measuring builds: at the next prepare). Taken out of
// the chain (-65 dB or less), a gate rests open.
TEST(Dravik, GateSettingsActAtOnceAndKeepTheGain)
{
    auto amp = makeAmp();
    const double closing = amp->m_pNoiseGate[0]->closingCoefficient();
    const double opening = amp->m_pNoiseGate[1]->openingCoefficient();
    const double threshold = amp->m_pNoiseGate[1]->threshold();
    run(*amp, std::vector<float>(2000, 0.0f)); // closing on silence
    const double gain = amp->m_pNoiseGate[0]->gain();
    ASSERT_LT(gain, 1.0);
    set(*amp, "NG2 Attack", 5.0f);
    set(*amp, "NG2 Release", 300.0f);
    set(*amp, "NG2 Threshold", -30.0f);
    EXPECT_EQ(amp->m_pNoiseGate[0]->gain(), gain);
#if ZELVAR_ENGINE_DELAYS_BLOCKS
    EXPECT_EQ(amp->m_pNoiseGate[0]->closingCoefficient(), closing);
    amp->prepareStream();
#endif
    CNoiseGate expected;
    expected.setCoefficients(5.0, 300.0, 48000.0, -30.0);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(amp->m_pNoiseGate[c]->closingCoefficient(), expected.closingCoefficient());
        EXPECT_EQ(amp->m_pNoiseGate[c]->openingCoefficient(), expected.openingCoefficient());
        EXPECT_EQ(amp->m_pNoiseGate[c]->threshold(), expected.threshold());
    }
    EXPECT_NE(expected.closingCoefficient(), closing);
    EXPECT_NE(expected.openingCoefficient(), opening);
    EXPECT_NE(expected.threshold(), threshold);
    EXPECT_EQ(amp->m_pNoiseGate[0]->gain(), gain);
#if !ZELVAR_ENGINE_DELAYS_BLOCKS
    set(*amp, "NG2 Threshold", -70.0f);
    EXPECT_EQ(amp->m_pNoiseGate[0]->gain(), 1.0);
    EXPECT_EQ(amp->m_pNoiseGate[1]->gain(), 1.0);
#endif
}

TEST(Dravik, UnusedControlsChangeNothing)
{
    auto a = makeAmp();
    auto b = makeAmp();
    for (const char* name : {"Tilt", "TS Freq", "Push 5", "Q", "MHP Freq", "TSM2", "Left Cab"})
        set(*b, name, b->controls().at(position(*b, name))->maxValue);
    std::vector<float> x(4000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
    EXPECT_EQ(firstDifference(run(*a, x), run(*b, x)), -1);
}

TEST(Dravik, ProcessingQualityChangesAndKnobMovesAllocateNothing)
{
    auto amp = makeAmp();
    std::vector<float> x(512, 0.1f);
    const int32_t gain = position(*amp, "Gain"), bass = position(*amp, "Bass"), cab = position(*amp, "Cab"),
                  width = position(*amp, "Width");
    auto out = run(*amp, x); // sized once, outside the counted scope
    std::vector<float> left(x), right(x);
    const float* inputs[2] = {x.data(), x.data()};
    float* outputs[2] = {left.data(), right.data()};
    alloccount::Scope scope;
    for (float v : x)
    {
        const float in[2] = {v, v};
        float o[2];
        amp->processFrame(in, o, 2, 2);
    }
    // "Quality" both ways, frame by frame during the glides, then in runs.
    for (const uint32_t quality : {CDravik::kQualityExact, CDravik::kQualityHigh})
    {
        amp->setQuality(quality);
        for (int i = 0; i < 4; ++i)
            amp->processFrameRun(inputs, outputs, 2, static_cast<int32_t>(x.size()));
    }
    amp->setControlPlain(gain, 0.5f);
    amp->setControlPlain(bass, 0.2f);
    amp->setControlPlain(cab, 9.0f);
    amp->setControlPlain(width, 0.3f);
    EXPECT_EQ(scope.counts().allocations, 0);
}

// Every factory preset on the built-in riff (its first four seconds: the
// chugs and power chords), one channel: finite, audible, below full scale
// and without DC.
TEST(Dravik, EveryFactoryPresetSoundsPlausible)
{
    for (int slot = 0; slot < 9; ++slot)
    {
        auto amp = std::make_unique<CDravik>();
        amp->postCreate();
        for (int32_t p = 0; p < CDravik::kControlCount; ++p)
            amp->setControlPlain(p, static_cast<float>(amp->controls().at(p)->presetValues[slot]));
        amp->sampleRate = 48000;
        amp->prepareStream();
        static const std::vector<float> riff = [] {
            std::vector<float> full = zelvar::render::synthesizeGuitarRiff(48000);
            full.resize(4 * 48000);
            return full;
        }();
        const auto out = run(*amp, riff, 1, 1);
        double sum = 0.0, sumSquares = 0.0, peak = 0.0;
        for (size_t i = 4000; i < out.size(); ++i)
        {
            const double v = out[i].first;
            ASSERT_TRUE(std::isfinite(v)) << slot;
            sum += v;
            sumSquares += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        const double n = static_cast<double>(out.size() - 4000);
        const double rms = std::sqrt(sumSquares / n);
        EXPECT_GT(rms, 1e-3) << "preset " << slot << " is silent";
        EXPECT_LT(peak, 1.0) << "preset " << slot << " clips";
        EXPECT_LT(std::fabs(sum / n), 0.05 * rms + 1e-4) << "preset " << slot << " carries DC";
    }
}

// Magnitude of one frequency in a block (a single DFT bin).
double level(const std::vector<std::pair<float, float>>& out, size_t from, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < out.size(); ++i)
    {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
        re += static_cast<double>(out[i].first) * std::cos(phase);
        im += static_cast<double>(out[i].first) * std::sin(phase);
    }
    return std::hypot(re, im);
}

TEST(Dravik, MoreGainMeansMoreOddAndEvenHarmonics)
{
    double previousOdd = -1.0, previousEven = -1.0;
    for (const float gain : {0.01f, 0.03f, 0.1f, 0.3f, 1.0f})
    {
        auto amp = makeAmp(48000);
        set(*amp, "Gain", gain);
        set(*amp, "Cab Sw", 1); // the cabinet would colour the harmonics
        std::vector<float> x(24000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.05f * std::sin(2.0f * 3.14159265f * 200.0f * static_cast<float>(i) / 48000.0f);
        const auto out = run(*amp, x);
        const double fundamental = level(out, 12000, 200.0, 48000.0);
        const double odd = (level(out, 12000, 600.0, 48000.0) + level(out, 12000, 1000.0, 48000.0)) / fundamental;
        const double even = (level(out, 12000, 400.0, 48000.0) + level(out, 12000, 800.0, 48000.0)) / fundamental;
        EXPECT_GT(odd, previousOdd) << gain;
        EXPECT_GT(even, previousEven) << gain;
        previousOdd = odd;
        previousEven = even;
    }
    EXPECT_GT(previousOdd, 0.1); // clearly distorted at half gain
}

void expectFastChainEqualsTheReference()
{
    auto fast = makeAmp();
    auto reference = makeAmp();
    reference->setReferenceChain(true);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> control(0, CDravik::kControlCount - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<int32_t> gap(1, 300);
    const int32_t cabSwitch = position(*fast, "Cab Sw");

    int32_t nextChange = gap(rng);
    int32_t finite = 0;
    for (int32_t frame = 0; frame < 40000; ++frame)
    {
        if (frame == nextChange)
        {
            // Half of the moves hit the cabinet switch, so both paths and
            // the hand-over between them get plenty of use.
            const int32_t p = value(rng) < 0.15f ? cabSwitch : control(rng);
            const float v = value(rng);
            fast->setControlNormalized(p, v, true);
            reference->setControlNormalized(p, v, true);
            nextChange += gap(rng);
        }
        // "Quality" changes while the audio runs: both glides, and long
        // stretches at each setting.
        if (frame % 9000 == 4500)
        {
            const uint32_t quality = (frame / 9000) % 2 == 0 ? CDravik::kQualityExact : CDravik::kQualityHigh;
            fast->setQuality(quality);
            reference->setQuality(quality);
        }
        float x = 0.3f * std::sin(0.011f * static_cast<float>(frame)) + 0.05f * (value(rng) - 0.5f);
        if (frame % 5000 < 300)
            x = 0.0f;
        if (frame == 36000)
            x = 1e30f;
        if (frame == 38000)
            x = std::numeric_limits<float>::quiet_NaN();
        const float in[2] = {x, -0.5f * x};
        const int32_t channels = (frame / 700) % 4 == 3 ? 1 : 2;
        float a[2] = {0.0f, 0.0f};
        float b[2] = {0.0f, 0.0f};
        fast->processFrame(in, a, channels, 2);
        reference->processFrame(in, b, channels, 2);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "frame " << frame;
        finite += std::isfinite(a[0]) && std::isfinite(a[1]) ? 1 : 0;
    }
    EXPECT_GT(finite, 36000);

    // Pushed through, every stage holds what frame-by-frame processing left.
    fast->flushChain();
    for (int c = 0; c < CDravik::kChannels; ++c)
    {
        EXPECT_EQ(fast->m_pDCBlocker[c]->lastOutput(), reference->m_pDCBlocker[c]->lastOutput());
        EXPECT_EQ(fast->m_pPowerAmp[c]->lastOutput(), reference->m_pPowerAmp[c]->lastOutput());
    }
}

} // namespace

namespace {

// One amplifier frame by frame (processFrame), the other in runs of frames
// (processFrameRun): random run lengths, control jumps and "Quality"
// changes between runs, one or two channels, and silence, huge values and
// NaN in the input. Outputs and meters must agree bit for bit.
void expectRunsEqualFrames()
{
    auto frames = makeAmp();
    auto runs = makeAmp();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> control(0, CDravik::kControlCount - 1);
    std::uniform_int_distribution<int32_t> length(1, 300);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> left(300), right(300), outLeft(300), outRight(300);
    uint32_t quality = CDravik::kQualityHigh;
    int32_t finite = 0;
    for (int32_t frame = 0; frame < 40000;)
    {
        const int32_t count = length(rng);
        if (value(rng) < 0.3f)
        {
            const int32_t p = control(rng);
            const float v = value(rng);
            frames->setControlNormalized(p, v, true);
            runs->setControlNormalized(p, v, true);
        }
        if (value(rng) < 0.05f)
        {
            quality = quality == CDravik::kQualityHigh ? CDravik::kQualityExact : CDravik::kQualityHigh;
            frames->setQuality(quality);
            runs->setQuality(quality);
        }
        const int32_t channels = value(rng) < 0.2f ? 1 : 2;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t n = frame + i;
            float x = 0.3f * std::sin(0.011f * static_cast<float>(n)) + 0.05f * (value(rng) - 0.5f);
            if (n % 5000 < 300)
                x = 0.0f;
            if (n == 36000)
                x = 1e30f;
            if (n == 38000)
                x = std::numeric_limits<float>::quiet_NaN();
            left[static_cast<size_t>(i)] = x;
            right[static_cast<size_t>(i)] = -0.5f * x;
        }
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        runs->processFrameRun(inputs, outputs, channels, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // As the shell frames a one-channel bus: the second element 0.
            const float in[2] = {left[static_cast<size_t>(i)], channels == 2 ? right[static_cast<size_t>(i)] : 0.0f};
            float out[2] = {0.0f, 0.0f};
            frames->processFrame(in, out, channels, channels);
            ASSERT_EQ(std::memcmp(&out[0], &outLeft[static_cast<size_t>(i)], sizeof(float)), 0) << "frame " << frame + i;
            if (channels == 2)
            {
                ASSERT_EQ(std::memcmp(&out[1], &outRight[static_cast<size_t>(i)], sizeof(float)), 0)
                    << "frame " << frame + i;
            }
            finite += std::isfinite(out[0]) ? 1 : 0;
        }
        for (const auto meter : {&CDravik::m_fMeterValueINL, &CDravik::m_fMeterValueINR, &CDravik::m_fMeterValueOUTL,
                                 &CDravik::m_fMeterValueOUTR})
            ASSERT_EQ(std::memcmp(&((*frames).*meter), &((*runs).*meter), sizeof(float)), 0) << "frame " << frame;
        frame += count;
    }
    EXPECT_GT(finite, 36000);
}

} // namespace

// Runs of frames, the product's block form of the chain, against frame by
// frame, in every build of the loops.
TEST(Dravik, RunsOfFramesEqualFrameByFrame)
{
    for (const bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "widest loops if available" : "portable loops");
        allowWideVectors(wide);
        expectRunsEqualFrames();
    }
    allowWideVectors(true);
}

// The fast form of the chain (the product's stereo chain, both channels
// stage by stage; on block-delayed engines the runs of deferred frames)
// against its reference, each channel through its objects' own processing
// frame by frame. Every control jumps at random frames (redesigns, the
// cabinet switch, the vintage routing, the pushes), frames alternate
// between one and two input channels, "Quality" glides both ways, and the
// input has silence, huge values and NaN: both forms must agree bit for
// bit, in every build of the loops.
TEST(Dravik, FastChainEqualsTheReferenceChainBitForBit)
{
    struct Loops
    {
        const char* name;
        bool wide, widest;
    };
    for (const Loops loops : {Loops{"512-bit loops if available", true, true},
                              Loops{"AVX2 loops if available", true, false}, Loops{"portable loops", false, false}})
    {
        SCOPED_TRACE(loops.name);
        allowWideVectors(loops.wide);
        allowWidestVectors(loops.widest);
        expectFastChainEqualsTheReference();
    }
    allowWideVectors(true);
    allowWidestVectors(true);
}

namespace {

// How much a change at the middle of a steady sine clicks: the largest
// second difference of the output (its sharpest bend) in the 100 ms after
// the change, over the largest in 50 ms of the steady sound before and
// long after it. A new steady sound does not count, a discontinuity does.
double clickOf(int preset, double level, double hz, uint32_t quality, const std::function<void(CDravik&)>& change,
               const std::function<void(CDravik&)>& setUp = {})
{
    auto amp = makeAmp(48000, quality);
    for (int32_t p = 0; p < CDravik::kControlCount; ++p)
        amp->setControlPlain(p, static_cast<float>(amp->controls().at(p)->presetValues[preset]));
    if (setUp)
        setUp(*amp);
    amp->prepareStream();
    constexpr int32_t kAt = 24000, kWindow = 2400;
    std::vector<double> y;
    for (int32_t n = 0; n < kAt + 4 * kWindow; ++n)
    {
        if (n == kAt)
            change(*amp);
        const float x = static_cast<float>(level * std::sin(2.0 * M_PI * hz * n / 48000.0));
        const float in[2] = {x, x};
        float out[2];
        amp->processFrame(in, out, 2, 2);
        y.push_back(static_cast<double>(out[0]));
    }
    auto sharpest = [&](int32_t from, int32_t to) {
        double peak = 0.0;
        for (int32_t n = from; n < to; ++n)
            peak = std::max(peak, std::fabs(y[static_cast<size_t>(n)] - 2.0 * y[static_cast<size_t>(n - 1)] +
                                            y[static_cast<size_t>(n - 2)]));
        return peak;
    };
    return sharpest(kAt, kAt + 2 * kWindow) /
           std::max(sharpest(kAt - kWindow, kAt), sharpest(kAt + 3 * kWindow, kAt + 4 * kWindow));
}

} // namespace

// Switching "Quality" while a note plays glides from one form of the stages
// to the other: no click, and none larger than moving "Gain" makes.
TEST(Dravik, QualitySwitchesClickNoMoreThanAGainChange)
{
    struct Case
    {
        int preset;
        double level, hz;
    };
    for (const Case c : {Case{0, 0.01, 110.0}, Case{0, 0.3, 440.0}, Case{3, 0.01, 110.0}, Case{3, 0.3, 440.0}})
    {
        SCOPED_TRACE("preset " + std::to_string(c.preset) + ", level " + std::to_string(c.level) + ", " +
                     std::to_string(c.hz) + " Hz");
        double gainClick = 0.0;
        for (const float step : {0.2f, -0.2f})
            gainClick = std::max(gainClick, clickOf(c.preset, c.level, c.hz, CDravik::kQualityHigh, [step](CDravik& amp) {
                amp.setControlNormalized(0, std::clamp(amp.getControlValue(0) + step, 0.0f, 1.0f), true);
            }));
        for (const uint32_t to : {CDravik::kQualityExact, CDravik::kQualityHigh})
        {
            const uint32_t from = to == CDravik::kQualityHigh ? CDravik::kQualityExact : CDravik::kQualityHigh;
            const double click =
                clickOf(c.preset, c.level, c.hz, from, [to](CDravik& amp) { amp.setQuality(to); });
            EXPECT_LT(click, 1.1) << (to == CDravik::kQualityHigh ? "to High" : "to Exact");
            EXPECT_LE(click, std::max(gainClick, 1.05)) << (to == CDravik::kQualityHigh ? "to High" : "to Exact");
        }
    }
}

#if !ZELVAR_ENGINE_DELAYS_BLOCKS
// "GuitarType" flipped while a note plays: every network hands over to its
// new design partition by partition, clicking no more than a "Gain" move
// does (the cases and measure of the "Quality" switch above), and once the
// hand-over is done the amplifier sounds exactly like one prepared for the
// new type.
TEST(Dravik, GuitarTypeFlippedDuringANoteHandsOverWithoutAClick)
{
    struct Case
    {
        int preset;
        double level, hz;
    };
    for (const Case c : {Case{0, 0.01, 110.0}, Case{0, 0.3, 440.0}, Case{3, 0.01, 110.0}, Case{3, 0.3, 440.0}})
    {
        SCOPED_TRACE("preset " + std::to_string(c.preset) + ", level " + std::to_string(c.level) + ", " +
                     std::to_string(c.hz) + " Hz");
        double gainClick = 0.0;
        for (const float step : {0.2f, -0.2f})
            gainClick = std::max(gainClick, clickOf(c.preset, c.level, c.hz, CDravik::kQualityHigh, [step](CDravik& amp) {
                amp.setControlNormalized(0, std::clamp(amp.getControlValue(0) + step, 0.0f, 1.0f), true);
            }));
        for (const float to : {1.0f, 0.0f})
        {
            const double click = clickOf(
                c.preset, c.level, c.hz, CDravik::kQualityHigh, [to](CDravik& amp) { set(amp, "GuitarType", to); },
                [to](CDravik& amp) { set(amp, "GuitarType", 1.0f - to); });
            EXPECT_LE(click, std::max(gainClick, 1.05)) << "to type " << to;
        }

        // The flip half a second into the note, against an amplifier
        // prepared for the bass from the start.
        auto flipped = makeAmp();
        auto prepared = makeAmp();
        for (CDravik* amp : {flipped.get(), prepared.get()})
            for (int32_t p = 0; p < CDravik::kControlCount; ++p)
                amp->setControlPlain(p, static_cast<float>(amp->controls().at(p)->presetValues[c.preset]));
        set(*prepared, "GuitarType", 1.0f);
        flipped->prepareStream();
        prepared->prepareStream();
        double largest = 0.0;
        for (int32_t n = 0; n < 72000; ++n)
        {
            if (n == 24000)
                set(*flipped, "GuitarType", 1.0f);
            const float x = static_cast<float>(c.level * std::sin(2.0 * M_PI * c.hz * n / 48000.0));
            const float in[2] = {x, x};
            float a[2], b[2];
            flipped->processFrame(in, a, 2, 2);
            prepared->processFrame(in, b, 2, 2);
            if (n >= 48000)
                largest = std::max(largest, static_cast<double>(std::fabs(a[0] - b[0])));
        }
        EXPECT_LE(largest, 1e-6);
    }
}

// "NG2 Threshold" turned from -70 dB (gate out of the chain) to -20 dB in
// small steps while a note decays, after the gate had closed on silence
// before it was taken out: the gate comes back in open, stays open while
// the note is above the threshold, and is closed (1 % of the way) one
// attack time after the note has fallen below it. The output's sharpest
// bend is no sharper than a "Gain" move makes.
TEST(Dravik, TurningTheGateThresholdClosesTheGateThere)
{
    constexpr double kFs = 48000.0, kDecay = 1.0, kLevel = 0.5, kHz = 196.0;
    constexpr int32_t kFrames = 4 * 48000, kSweepFrom = 24000, kSweepFrames = 96000, kBlock = 64;
    auto threshold = [&](int32_t n) {
        return -70.0 + 50.0 * std::clamp(static_cast<double>(n - kSweepFrom) / kSweepFrames, 0.0, 1.0);
    };
    struct Run
    {
        std::vector<double> out, gain;
    };
    // mode 0: the sweep; 1: the gate out of the chain all along; 2: the
    // same with "Gain" moved up at 1.5 s.
    auto play = [&](int mode) {
        auto amp = makeAmp();
        set(*amp, "NG2 Threshold", -40.0f);
        run(*amp, std::vector<float>(48000, 0.0f));
        EXPECT_LT(amp->m_pNoiseGate[0]->gain(), 0.01);
        set(*amp, "NG2 Threshold", -70.0f);
        Run r;
        for (int32_t n = 0; n < kFrames; ++n)
        {
            if (mode == 0 && n % kBlock == 0)
                set(*amp, "NG2 Threshold", static_cast<float>(threshold(n)));
            if (mode == 2 && n == 72000)
                amp->setControlNormalized(0, amp->getControlValue(0) + 0.2f, true);
            const double t = n / kFs;
            const float x = static_cast<float>(kLevel * std::exp(-t / kDecay) * std::sin(2.0 * M_PI * kHz * t));
            const float in[2] = {x, x};
            float out[2];
            amp->processFrame(in, out, 2, 2);
            r.out.push_back(out[0]);
            r.gain.push_back(amp->m_pNoiseGate[0]->gain());
        }
        return r;
    };
    const Run sweep = play(0), open = play(1), gainMove = play(2);

    // Where the note, as driven into the gate ("Push 1" 1.15), falls below
    // the threshold.
    int32_t below = kSweepFrom;
    while (below < kFrames &&
           20.0 * std::log10(1.15 * kLevel * std::exp(-below / kFs / kDecay)) > threshold(below))
        ++below;
    ASSERT_LT(below, kSweepFrom + kSweepFrames);
    const int32_t attack = static_cast<int32_t>(0.350 * kFs);
    ASSERT_LT(below + attack, kFrames);
    // Open until shortly before: the mean gain of every 10 ms.
    for (int32_t from = kSweepFrom; from + 480 < below - 4800; from += 480)
    {
        double mean = 0.0;
        for (int32_t n = from; n < from + 480; ++n)
            mean += sweep.gain[static_cast<size_t>(n)] / 480.0;
        ASSERT_GT(mean, 0.9) << "at frame " << from;
    }
    EXPECT_LE(sweep.gain[static_cast<size_t>(below + attack)], 0.011);

    auto sharpest = [&](const std::vector<double>& y) {
        double peak = 0.0;
        for (size_t n = kSweepFrom; n < y.size(); ++n)
            peak = std::max(peak, std::fabs(y[n] - 2.0 * y[n - 1] + y[n - 2]));
        return peak;
    };
    const double reference = sharpest(open.out);
    EXPECT_LE(sharpest(sweep.out) / reference, std::max(sharpest(gainMove.out) / reference, 1.05));
}
#endif

// Each layout's run of frames against the reference form frame by frame
// (each channel through its own objects): a mono bus, a mono input spread
// to both sides, and stereo; "Exact" and "High"; three presets. The riff
// plays with the controls at rest, then "Quality" glides to the other
// setting and back while "Gain" moves: bit for bit throughout.
TEST(Dravik, EveryLayoutsRunsEqualTheReferenceBitForBit)
{
    struct Layout
    {
        const char* name;
        int32_t channels;
        bool spread;
    };
    const std::vector<float> riff = [] {
        std::vector<float> r = zelvar::render::synthesizeGuitarRiff(48000);
        r.resize(48000);
        return r;
    }();
    for (const Layout layout : {Layout{"mono", 1, false}, Layout{"mono to stereo", 2, true}, Layout{"stereo", 2, false}})
        for (const uint32_t quality : {CDravik::kQualityExact, CDravik::kQualityHigh})
            for (const int preset : {0, 3, 7})
            {
                SCOPED_TRACE(std::string(layout.name) + (quality == CDravik::kQualityHigh ? ", High" : ", Exact") +
                             ", preset " + std::to_string(preset));
                auto fast = makeAmp(48000, quality);
                auto reference = makeAmp(48000, quality);
                reference->setReferenceChain(true);
                for (CDravik* amp : {fast.get(), reference.get()})
                {
                    for (int32_t p = 0; p < CDravik::kControlCount; ++p)
                        amp->setControlPlain(p, static_cast<float>(amp->controls().at(p)->presetValues[preset]));
                    amp->prepareStream();
                }
                constexpr int32_t kBlock = 512;
                std::vector<float> left(kBlock), right(kBlock), outFast[2], outReference[2];
                for (auto* out : {outFast, outReference})
                    out[0].resize(kBlock), out[1].resize(kBlock);
                for (int32_t done = 0, block = 0; done + kBlock <= static_cast<int32_t>(riff.size());
                     done += kBlock, ++block)
                {
                    if (block == 40 || block == 60)
                    {
                        const uint32_t other = block == 40 ? 1 - quality : quality;
                        fast->setQuality(other);
                        reference->setQuality(other);
                    }
                    if (block >= 40 && block < 70 && block % 3 == 0)
                        for (CDravik* amp : {fast.get(), reference.get()})
                            amp->setControlNormalized(0, static_cast<float>(block % 7) / 7.0f, true);
                    for (int32_t i = 0; i < kBlock; ++i)
                    {
                        left[static_cast<size_t>(i)] = riff[static_cast<size_t>(done + i)];
                        right[static_cast<size_t>(i)] =
                            layout.spread ? left[static_cast<size_t>(i)] : -0.7f * left[static_cast<size_t>(i)];
                    }
                    const float* in[2] = {left.data(), right.data()};
                    float* a[2] = {outFast[0].data(), outFast[1].data()};
                    float* b[2] = {outReference[0].data(), outReference[1].data()};
                    // In runs of varied length, as the frames between MIDI
                    // events come.
                    for (int32_t at = 0, length = 1; at < kBlock; at += length, length = length * 3 % 257 + 1)
                    {
                        const int32_t n = std::min(length, kBlock - at);
                        const float* inAt[2] = {in[0] + at, in[1] + at};
                        float* aAt[2] = {a[0] + at, a[1] + at};
                        float* bAt[2] = {b[0] + at, b[1] + at};
                        fast->processFrameRun(inAt, aAt, layout.channels, n);
                        reference->processFrameRun(inAt, bAt, layout.channels, n);
                    }
                    for (int32_t c = 0; c < layout.channels; ++c)
                        ASSERT_EQ(std::memcmp(a[c], b[c], sizeof(float) * kBlock), 0)
                            << "block " << block << ", channel " << c;
                }
                EXPECT_GT(std::fabs(outFast[0][100]), 0.0f);
            }
}
