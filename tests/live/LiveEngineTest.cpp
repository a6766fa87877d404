// zelvar-live's audio side in-process, with the amplifier bundle: what a
// period does with MIDI and the panel's edits, that it neither allocates
// nor locks, and that it survives being set up again while periods run.
#include "AllocationCounter.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "live/LiveEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar;
using live::LiveEngine;
using live::MidiInput;
using live::ParameterReport;

namespace {

// The test compares reports against this id only; it is never sent or looked up by name here.
constexpr ParamID kProgramChange = 0x70727374;
// Every period runs this many frames unless a call asks for another count; it matches the frame
// count prepare() receives in SetUp.
constexpr int kFrames = 128;

MidiInput midi(int offset, std::initializer_list<int> bytes)
{
    MidiInput m;
    m.offset = offset;
    for (int b : bytes)
        m.bytes[m.size++] = static_cast<std::uint8_t>(b);
    return m;
}

class LiveEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<host::Module>(ZELVAR_BUNDLE);
        ASSERT_TRUE(module->ok()) << module->error();
        instance = std::make_unique<host::PluginInstance>(*module);
        ASSERT_TRUE(instance->ok()) << instance->error();
        // The engine keeps a reference to *instance, so the instance has to outlive it (see
        // TearDown).
        engine = std::make_unique<LiveEngine>(*instance, 1);
        std::string error;
        // Every test starts from a prepared engine at 48 kHz with 128-frame periods;
        // ANewRateOrALongerPeriodSilencesUntilSetUpAgain re-prepares from this baseline on each
        // case.
        ASSERT_TRUE(engine->prepare(48000.0, kFrames, error)) << error;
        for (int i = 0; i < kFrames; ++i)
            in[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    }

    void TearDown() override
    {
        // The engine goes first because it was built on the instance; members would otherwise fall
        // in reverse order anyway, but the explicit resets make the order plain.
        engine.reset();
        instance.reset();
    }

    // One mono input and two output buffers, all 8192 long, so the 8192-frame period at the end of
    // SetUpAgainWhilePeriodsRun fits.
    void period(const std::vector<MidiInput>& events = {}, int frames = kFrames)
    {
        const float* inputs[1] = {in.data()};
        float* outputs[2] = {left.data(), right.data()};
        engine->process(inputs, outputs, frames, events.data(), static_cast<int>(events.size()));
    }

    // What the audio side reported, without the meters.
    std::vector<ParameterReport> reports()
    {
        std::vector<ParameterReport> out;
        ParameterReport r;
        // Drains the whole report queue, so the next call sees only what later periods added.
        while (engine->takeReport(r))
            if (!(r.id >= 54 && r.id <= 57))
                out.push_back(r);
        return out;
    }

    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> instance;
    std::unique_ptr<LiveEngine> engine;
    // 8192 samples is the longest period any test asks for; only the first kFrames of `in` hold
    // the sine.
    std::vector<float> in = std::vector<float>(8192), left = std::vector<float>(8192), right = std::vector<float>(8192);
};

TEST_F(LiveEngineTest, MidiBecomesWhatTheMappingAndTheProgramListSay)
{
    struct Case
    {
        const char* what;
        MidiInput message;
        bool reported;
        ParamID id;
        double value;
    };
    // Worked values: 64 on the volume controller gives 64/127; pitch bend bytes 0x00, 0x40 make
    // 0x40 << 7 = 8192 out of 16383; program 5 is the sixth of nine, so 5/8, and program 9 is past
    // index 8; an offset of 5000 is beyond a 128-frame period but is still expected to be
    // reported.
    const Case cases[] = {
        {"volume controller", midi(3, {0xB0, 7, 64}), true, 0x802, 64.0 / 127.0},
        {"mod wheel on channel 4", midi(0, {0xB3, 1, 127}), true, 0x801, 1.0},
        {"pitch bend centre", midi(9, {0xE0, 0x00, 0x40}), true, 0x800, 8192.0 / 16383.0},
        {"channel pressure", midi(0, {0xD0, 100}), true, 0x806, 100.0 / 127.0},
        {"program 6 of 9", midi(5, {0xC0, 5}), true, kProgramChange, 5.0 / 8.0},
        {"a program beyond the list", midi(0, {0xC0, 9}), false, 0, 0.0},
        {"an unmapped controller", midi(0, {0xB0, 20, 5}), false, 0, 0.0},
        {"a note", midi(0, {0x90, 60, 100}), false, 0, 0.0},
        {"a running-status fragment", midi(0, {60, 100}), false, 0, 0.0},
        {"an offset past the period", midi(5000, {0xB0, 11, 127}), true, 0x804, 1.0},
    };
    // A first period whose reports are thrown away, so each case sees only the reports its own
    // message caused.
    period();
    reports();
    for (const auto& c : cases)
    {
        period({c.message});
        const auto got = reports();
        if (!c.reported)
        {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        // ASSERT rather than EXPECT: got[0] is read just below.
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].id, c.id) << c.what;
        EXPECT_DOUBLE_EQ(got[0].value, c.value) << c.what;
    }
}

TEST_F(LiveEngineTest, ThePanelsEditReachesTheProcessorInTheNextPeriod)
{
    period();
    const auto bypass = instance->findParameter("Bypass");
    ASSERT_TRUE(bypass);
    ASSERT_TRUE(engine->queueChange(bypass->id, 1.0));
    // The change is queued between periods, so this period is the first that can take it; in
    // bypass both channels must equal the input sample for sample.
    period();
    for (int i = 0; i < kFrames; ++i)
    {
        ASSERT_EQ(left[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(right[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(LiveEngineTest, AChangeStillQueuedAtTheEndIsInTheSavedState)
{
    const auto gain = instance->findParameter("Gain");
    ASSERT_TRUE(gain);
    period();
    std::vector<std::uint8_t> before, flushed, processed;
    ASSERT_EQ(instance->getState(before), kResultOk);
    // Stopped before a period took the change: the release hands it over.
    ASSERT_TRUE(engine->queueChange(gain->id, 0.9));
    engine->release();
    ASSERT_EQ(instance->getState(flushed), kResultOk);
    // Proves the release applied the queued change rather than dropping it.
    EXPECT_NE(before, flushed);

    // The same as a period taking it would have left.
    host::PluginInstance other(*module);
    LiveEngine otherEngine(other, 1);
    std::string error;
    ASSERT_TRUE(otherEngine.prepare(48000.0, kFrames, error)) << error;
    ASSERT_TRUE(otherEngine.queueChange(gain->id, 0.9));
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    // Here a period takes the change instead of the release; the two saved states must match byte
    // for byte.
    otherEngine.process(inputs, outputs, kFrames, nullptr, 0);
    otherEngine.release();
    ASSERT_EQ(other.getState(processed), kResultOk);
    EXPECT_EQ(flushed, processed);
}

TEST_F(LiveEngineTest, PeriodsNeitherAllocateNorLock)
{
    if (!alloccount::countsAllocations())
        GTEST_SKIP() << "this build cannot see the plug-in's allocations";
    const auto gain = instance->findParameter("Gain");
    ASSERT_TRUE(gain);
    // Warm-up periods outside the counting scope, so whatever the first periods set up once is not
    // counted.
    for (int i = 0; i < 4; ++i)
        period();
    std::vector<MidiInput> events = {midi(0, {0xB0, 7, 0}), midi(64, {0x90, 60, 90}), midi(100, {0xC0, 0}),
                                     midi(120, {0xE0, 0, 0})};
    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        // Each pass changes the gain, the controller's offset and value, the program (0 to 8, all
        // in the list) and the pitch bend, so every kind of event path runs under the counter.
        for (int p = 0; p < 200; ++p)
        {
            engine->queueChange(gain->id, 0.2 + 0.003 * p);
            events[0].offset = p % kFrames;
            events[0].bytes[2] = static_cast<std::uint8_t>(p % 128);
            events[2].bytes[1] = static_cast<std::uint8_t>(p % 9);
            events[3].bytes[2] = static_cast<std::uint8_t>(p % 128);
            period(events);
            ParameterReport r;
            // Reports are drained inside the scope, so taking them is counted too.
            while (engine->takeReport(r))
            {
            }
        }
        counts = scope.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    if (alloccount::countsLocks())
    {
        EXPECT_EQ(counts.locks, 0);
    }
}

TEST_F(LiveEngineTest, ANewRateOrALongerPeriodSilencesUntilSetUpAgain)
{
    struct Case
    {
        double rate;
        int frames;
        bool suspends;
    };
    // A shorter period (64) than prepared is fine; a longer one (256) or another rate (44100) must
    // suspend.
    const Case cases[] = {{48000.0, kFrames, false}, {48000.0, 64, false}, {48000.0, 256, true}, {44100.0, kFrames, true}};
    std::string error;
    for (const auto& c : cases)
    {
        // Re-prepared at the baseline each round, since the previous round left it at the case's
        // rate and length.
        ASSERT_TRUE(engine->prepare(48000.0, kFrames, error)) << error;
        EXPECT_EQ(engine->suspendUnlessReadyFor(c.rate, c.frames), c.suspends) << c.rate << " " << c.frames;
        const auto silentBefore = engine->silentPeriods();
        period();
        // Exactly one silent period when suspended, none otherwise.
        EXPECT_EQ(engine->silentPeriods() - silentBefore, c.suspends ? 1u : 0u) << c.rate << " " << c.frames;
        // For the 64-frame case this prepares 128 frames, so the following full-length period
        // still fits.
        ASSERT_TRUE(engine->prepare(c.rate, std::max(c.frames, kFrames), error)) << error;
        EXPECT_TRUE(engine->isPrepared());
        const auto silentAfter = engine->silentPeriods();
        period();
        EXPECT_EQ(engine->silentPeriods(), silentAfter);
    }
}

// The server changes the period between two callbacks; an engine is set up
// again meanwhile, from another thread, and periods longer than it was set
// up for are silent rather than overrun.
TEST_F(LiveEngineTest, SetUpAgainWhilePeriodsRun)
{
    std::atomic<bool> running{true};
    std::atomic<int> periods{0};
    std::thread audio([&] {
        std::vector<float> a(8192, 0.1f), l(8192), r(8192);
        const float* inputs[1] = {a.data()};
        float* outputs[2] = {l.data(), r.data()};
        // Frames cycle 64, 256, 1024 and back to 64, so some periods outgrow a 256-frame set-up.
        int frames = 64;
        while (running.load())
        {
            engine->process(inputs, outputs, frames, nullptr, 0);
            frames = frames == 64 ? 256 : frames == 256 ? 1024 : 64;
            periods.fetch_add(1);
        }
    });
    std::string error;
    for (int round = 0; round < 20; ++round)
    {
        // Even rounds use 96 kHz and odd rounds 44.1 kHz; rounds 0, 3, 6 and so on prepare 1024
        // frames, the rest 256.
        ASSERT_TRUE(engine->prepare(round % 2 ? 44100.0 : 96000.0, round % 3 == 0 ? 1024 : 256, error)) << error;
        const int seen = periods.load();
        // Waits for three periods, one full turn of the frame cycle, before the next set-up.
        while (periods.load() < seen + 3)
            std::this_thread::yield();
    }
    running.store(false);
    audio.join();
    EXPECT_GT(engine->silentPeriods(), 0u) << "1024-frame periods against a 256-frame set-up";

    // 8192 frames exceed every set-up the loop made (at most 1024), so the whole left buffer must
    // come out silent.
    period({}, 8192);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; }));
}

} // namespace
