// No input can poison the output: the bundle as a host meets it, fed bad
// samples alone in a steady tone and in hostile sessions (HostileSession.h).
#include "HostileSession.h"

#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar;

namespace {

class HostileInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = new host::Module(ZELVAR_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }
    static host::Module* module;
};

host::Module* HostileInputTest::module = nullptr;

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 128;

// A 196 Hz tone at -12 dBFS through a fresh stereo instance, with `bad` in
// place of the sample at `at` on both channels (none when at < 0); the
// left output.
std::vector<float> tone(const host::Module& module, double quality, bool bypass, long at, float bad)
{
    host::PluginInstance instance(module);
    EXPECT_TRUE(instance.ok());
    host::ProcessConfig config;
    config.maxBlock = kBlock;
    config.sampleRate = kRate;
    host::ProcessBuffers buffers(config);
    EXPECT_EQ(instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    EXPECT_EQ(instance.setupProcessing(kRate, kBlock), kResultOk);
    EXPECT_EQ(instance.activate(), kResultOk);
    buffers.inputChanges().add(instance.findParameter("Quality")->id, 0, quality);
    if (bypass)
        buffers.inputChanges().add(instance.findParameter("Bypass")->id, 0, 1.0);
    std::vector<float> out;
    for (long done = 0; done < static_cast<long>(2.5 * kRate); done += kBlock)
    {
        for (int32 i = 0; i < kBlock; ++i)
        {
            const long n = done + i;
            const float x = n == at ? bad : static_cast<float>(0.25 * std::sin(2.0 * M_PI * 196.0 * n / kRate));
            buffers.input(0)[i] = buffers.input(1)[i] = x;
        }
        EXPECT_EQ(buffers.process(instance.processor(), kBlock), kResultOk);
        out.insert(out.end(), buffers.output(0), buffers.output(0) + kBlock);
    }
    instance.deactivate();
    return out;
}

} // namespace

// One bad sample in a steady tone, in both qualities: the output stays
// finite and within 32 x "Volume" x "Cab Vol" (0.13 and 1 here), and a
// second later it is the clean tone's again within 1e-6. Bypassed, the
// plug-in passes the tone and silences the bad sample.
TEST_F(HostileInputTest, ASingleBadSampleIsForgottenWithinASecond)
{
    const float kBad[] = {1e8f,
                          1e15f,
                          1e30f,
                          3.4e38f,
                          -3.4e38f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1e-40f};
    const long at = static_cast<long>(0.5 * kRate);
    const double bound = 32.0 * 0.13;
    for (const double quality : {0.0, 1.0})
    {
        const std::vector<float> clean = tone(*module, quality, false, -1, 0.0f);
        for (const float bad : kBad)
        {
            SCOPED_TRACE(std::to_string(bad) + (quality == 0.0 ? ", Exact" : ", High"));
            const std::vector<float> out = tone(*module, quality, false, at, bad);
            ASSERT_EQ(out.size(), clean.size());
            double peak = 0.0, later = 0.0;
            for (size_t n = 0; n < out.size(); ++n)
            {
                const double y = static_cast<double>(out[n]);
                ASSERT_TRUE(std::isfinite(y)) << "at " << n;
                peak = std::max(peak, std::fabs(y));
                if (n >= static_cast<size_t>(at + kRate))
                    later = std::max(later, std::fabs(y - static_cast<double>(clean[n])));
            }
            EXPECT_LE(peak, bound);
            EXPECT_LE(later, 1e-6);
        }
    }
    const std::vector<float> wire = tone(*module, 1.0, true, at, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(wire[static_cast<size_t>(at)], 0.0f);
    EXPECT_FLOAT_EQ(wire[static_cast<size_t>(at) + 1], static_cast<float>(0.25 * std::sin(2.0 * M_PI * 196.0 * (at + 1) / kRate)));
    const std::vector<float> huge = tone(*module, 1.0, true, at, -1e30f);
    EXPECT_EQ(huge[static_cast<size_t>(at)], 0.0f);
}

// Hostile sessions (HostileSession.h) on every layout, in both qualities,
// at 44.1 and 96 kHz: every output finite and within 96 (32 x "Volume" x
// "Cab Vol" at their largest), back on the clean output a second after
// every burst of garbage, and no allocation or lock while processing.
TEST_F(HostileInputTest, HostileSessionsNeverPoisonTheOutput)
{
    struct Layout
    {
        int32_t in, out;
    };
    uint32_t seed = 1;
    for (const Layout layout : {Layout{1, 1}, Layout{1, 2}, Layout{2, 2}})
        for (const double quality : {0.0, 1.0})
            for (const double rate : {44100.0, 96000.0})
            {
                hostile::SessionConfig config;
                config.inputChannels = layout.in;
                config.outputChannels = layout.out;
                config.quality = quality;
                config.sampleRate = rate;
                config.seed = seed++;
                config.seconds = 8.0;
                SCOPED_TRACE(hostile::describe(config));
                const hostile::SessionReport report = hostile::runSession(*module, config);
                EXPECT_EQ(report.failure, "");
                EXPECT_GE(report.bursts, 4);
                EXPECT_GT(report.peak, 0.01);
                if (report.countsAllocations)
                {
                    EXPECT_EQ(report.allocations, 0);
                }
                if (report.countsLocks)
                {
                    EXPECT_EQ(report.locks, 0);
                }
                std::printf("%s: %d blocks, %d bursts, %d program changes, %d state restores, peak %.3g, "
                            "worst recovery %.3g\n",
                            hostile::describe(config).c_str(), report.blocks, report.bursts, report.programChanges,
                            report.stateRestores, report.peak, report.worstRecovery);
            }
}
