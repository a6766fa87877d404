// The amplifier bundle processing on one thread while another restores
// states and changes programs, as a host's user-interface thread does
// during playback. Run under ThreadSanitizer (make test TSAN=1) this proves
// the hand-over of user-interface changes to the audio thread.
#include "AllocationCounter.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

TEST(Concurrency, StateAndProgramChangesDuringPlayback)
{
    Module module(ZELVAR_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error();
    PluginInstance instance(module);
    ASSERT_TRUE(instance.ok()) << instance.error();
    ProcessConfig config;
    config.maxBlock = 64;
    ProcessBuffers buffers(config);
    // Buses, rate and block size are fixed before activate(); 64 matches config.maxBlock.
    ASSERT_EQ(instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    ASSERT_EQ(instance.setupProcessing(48000.0, 64), kResultOk);
    ASSERT_EQ(instance.activate(), kResultOk);

    // The defaults' state, taken once before the other thread starts, so every restore sends the
    // same bytes.
    std::vector<uint8_t> state;
    ASSERT_EQ(instance.getState(state), kResultOk);
    const auto programs = instance.findParameter("Factory Presets");
    ASSERT_TRUE(programs.has_value());

    // stop ends the user-interface loop; restores holds the number of finished rounds, which the
    // audio loop waits on.
    std::atomic<bool> stop{false};
    std::atomic<int> restores{0};
    std::thread userInterface([&] {
        int round = 0;
        while (!stop.load())
        {
            instance.setState(state);
            // Cycles the nine programs through normalized steps of 1/8: round 4 sends 0.5, and
            // round 9 wraps back to 0.0.
            instance.setNormalized(programs->id, static_cast<double>(round % 9) / 8.0);
            ++round;
            restores.store(round);
        }
    });

    bool finite = true;
    int blocks = 0;
    // Runs at least 1.5 s, and on until the other thread has finished three rounds, so the threads
    // surely overlap.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until || restores.load() < 3)
    {
        // A 0.2 sine whose index counts on across blocks, so the input has no jump at block edges.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffers.input(c)[i] = 0.2f * std::sin(0.05f * static_cast<float>(blocks * 64 + i));
        ASSERT_EQ(buffers.process(instance.processor(), 64), kResultOk);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                finite = finite && std::isfinite(buffers.output(c)[i]);
        ++blocks;
    }
    // The thread is stopped and joined before any expectation, since destroying a joinable
    // std::thread calls std::terminate.
    stop.store(true);
    userInterface.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(blocks, 0);
    EXPECT_GE(restores.load(), 3);
    instance.deactivate();
}

// What a program change or a state restore hands to the audio thread is
// applied there without allocating: redesigns and cabinet swaps only.
TEST(Concurrency, AppliedUserInterfaceChangesAllocateNothingOnTheAudioThread)
{
    Module module(ZELVAR_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error();
    PluginInstance instance(module);
    ProcessConfig config;
    config.maxBlock = 64;
    ProcessBuffers buffers(config);
    ASSERT_EQ(instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    ASSERT_EQ(instance.setupProcessing(48000.0, 64), kResultOk);
    ASSERT_EQ(instance.activate(), kResultOk);
    const auto programs = instance.findParameter("Factory Presets");
    ASSERT_TRUE(programs.has_value());
    std::vector<uint8_t> state;
    ASSERT_EQ(instance.getState(state), kResultOk);
    // A block before any Scope exists, so work done on the first process call is not counted.
    ASSERT_EQ(buffers.process(instance.processor(), 64), kResultOk);

    for (int program = 1; program < 9; ++program)
    {
        // Set from the controller side outside the scope; the counted block is where the processor
        // takes the change over.
        ASSERT_EQ(instance.setNormalized(programs->id, program / 8.0), kResultOk);
        alloccount::Scope scope;
        ASSERT_EQ(buffers.process(instance.processor(), 64), kResultOk);
        // Without a working counter in this build, only the process result is checked.
        if (alloccount::countsAllocations())
        {
            EXPECT_EQ(scope.counts().allocations, 0) << program;
        }
    }
    // Back to the state taken before the program changes, which the next counted block applies.
    ASSERT_EQ(instance.setState(state), kResultOk);
    alloccount::Scope scope;
    ASSERT_EQ(buffers.process(instance.processor(), 64), kResultOk);
    if (alloccount::countsAllocations())
    {
        EXPECT_EQ(scope.counts().allocations, 0);
    }
    instance.deactivate();
}
