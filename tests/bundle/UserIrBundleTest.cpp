// The player's own cabinet impulse through the bundle, as a host meets it:
// loaded from a file by message, switched by "User IR", saved in the
// project, prepared again at a new rate, swapped while audio runs.
#include "AllocationCounter.h"
#include "TestWav.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "host/UserIr.h"
#include "resources/CabinetBank.h"
#include "tools/render/GuitarRiff.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;
namespace fs = std::filesystem;

namespace {

constexpr int32 kBlock = 256;

// A cabinet-like response: a few decaying resonances.
std::vector<float> cabinet(size_t length, double seed)
{
    std::vector<float> h(length);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i);
        h[i] = static_cast<float>(std::exp(-t / 400.0) *
                                  (std::sin(0.11 * t + seed) + 0.5 * std::sin(0.37 * t) + 0.25 * std::sin(1.3 * t)));
    }
    return h;
}

class UserIrBundleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = new Module(ZELVAR_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zelvar-user-ir-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A started stereo instance at `rate`, from `state` when given.
    struct Player
    {
        std::unique_ptr<PluginInstance> instance;
        std::unique_ptr<ProcessBuffers> buffers;
    };
    Player start(double rate = 48000.0, const std::vector<uint8_t>* state = nullptr)
    {
        Player p;
        p.instance = std::make_unique<PluginInstance>(*module);
        EXPECT_TRUE(p.instance->ok());
        if (state)
        {
            EXPECT_EQ(p.instance->setState(*state), kResultOk);
        }
        ProcessConfig config;
        config.maxBlock = kBlock;
        config.sampleRate = rate;
        p.buffers = std::make_unique<ProcessBuffers>(config);
        EXPECT_EQ(p.instance->setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
        EXPECT_EQ(p.instance->setupProcessing(rate, kBlock), kResultOk);
        EXPECT_EQ(p.instance->activate(), kResultOk);
        return p;
    }

    // `blocks` blocks of a plucked tone; the left output.
    static std::vector<float> play(Player& p, int blocks, int from = 0)
    {
        std::vector<float> out;
        for (int b = from; b < from + blocks; ++b)
        {
            for (int32 i = 0; i < kBlock; ++i)
            {
                const double t = static_cast<double>(b * kBlock + i) / 48000.0;
                const float x = static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * 146.8 * t) * std::exp(-2.0 * std::fmod(t, 0.5)));
                p.buffers->input(0)[i] = p.buffers->input(1)[i] = x;
            }
            EXPECT_EQ(p.buffers->process(p.instance->processor(), kBlock), kResultOk);
            out.insert(out.end(), p.buffers->output(0), p.buffers->output(0) + kBlock);
        }
        return out;
    }

    // The demo riff (its first `frames` frames) on both inputs; the left output.
    static std::vector<float> playRiff(Player& p, size_t frames)
    {
        static const std::vector<float> riff = zelvar::render::synthesizeGuitarRiff(48000);
        std::vector<float> out;
        for (size_t done = 0; done + kBlock <= std::min(frames, riff.size()); done += kBlock)
        {
            for (int32 i = 0; i < kBlock; ++i)
                p.buffers->input(0)[i] = p.buffers->input(1)[i] = riff[done + static_cast<size_t>(i)];
            EXPECT_EQ(p.buffers->process(p.instance->processor(), kBlock), kResultOk);
            out.insert(out.end(), p.buffers->output(0), p.buffers->output(0) + kBlock);
        }
        return out;
    }

    std::string write(const std::string& name, const std::vector<std::vector<float>>& channels, uint32_t rate)
    {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(testwav::writeFile(path, testwav::floatWav(channels, rate)));
        return path;
    }

    // Loads `path` (through the message) and sends "User IR" with the
    // next block; false with the error when it is refused.
    static bool load(Player& p, const std::string& path, std::string& error)
    {
        const auto result = loadUserIr(*p.instance, path, error);
        if (result)
            p.buffers->inputChanges().add(result->userIr.id, 0, result->userIr.normalized);
        return result.has_value();
    }

    std::string text(Player& p, const char* title, double normalized)
    {
        const auto parameter = p.instance->findParameter(title);
        EXPECT_TRUE(parameter.has_value());
        return parameter ? p.instance->valueToString(parameter->id, normalized).value_or("") : "";
    }

    static Module* module;
    fs::path folder;
};

Module* UserIrBundleTest::module = nullptr;

} // namespace

// From a file on disk (on Windows a Windows path), "User IR" On plays it in
// the cabinet's place; a file that cannot load says why and changes
// nothing; "none" brings the bank's cabinet back. The parameter says when
// "On" has nothing to play.
TEST_F(UserIrBundleTest, AFileLoadsAndPlaysAndABadOneChangesNothing)
{
    Player p = start();
    EXPECT_EQ(text(p, "User IR", 1.0), "On (no IR loaded)");
    EXPECT_EQ(text(p, "User IR", 0.0), "Off");
    const std::vector<float> bank = play(p, 20);

    const std::string path = write("my cab.wav", {cabinet(3000, 0.0)}, 48000);
    std::string error;
    ASSERT_TRUE(load(p, path, error)) << error;
    EXPECT_EQ(text(p, "User IR", 1.0), "On");
    play(p, 20); // the crossfade
    const std::vector<float> mine = play(p, 20, 40);

    // Garbage where a WAV should be: refused with the file's name.
    const std::string garbage = (folder / "notes.wav").string();
    ASSERT_TRUE(testwav::writeFile(garbage, std::vector<uint8_t>(500, 'x')));
    EXPECT_FALSE(load(p, garbage, error));
    EXPECT_EQ(error, "cannot load 'notes.wav': not an audio file");
    EXPECT_FALSE(load(p, (folder / "gone.wav").string(), error));
    EXPECT_EQ(error, "cannot load 'gone.wav': no such file");

    // The same again in a second instance without the failed loads: the
    // refused files changed nothing.
    Player q = start();
    play(q, 20);
    ASSERT_TRUE(load(q, path, error)) << error;
    play(q, 20);
    q.buffers->inputChanges().add(q.instance->findParameter("User IR")->id, 0, 1.0);
    EXPECT_EQ(play(q, 20, 40), mine);
    EXPECT_EQ(play(q, 20, 60), play(p, 20, 60));

    double difference = 0.0;
    for (size_t i = 0; i < mine.size(); ++i)
        difference = std::max(difference, std::fabs(static_cast<double>(mine[i]) - static_cast<double>(bank[i])));
    EXPECT_GT(difference, 1e-3) << "the player's cabinet is heard";

    ASSERT_TRUE(load(p, "none", error)) << error;
    EXPECT_EQ(text(p, "User IR", 1.0), "On (no IR loaded)");
}

// An impulse comes at the level of the bank's cabinets whatever the file's
// own level: the bank's recorded cabinets, loaded as files at levels 90 dB
// apart, play the riff within 3 dB of the RMS preset 3's own cabinet gives.
TEST_F(UserIrBundleTest, AnImpulseComesAtTheBankCabinetsLevel)
{
    auto rms = [](const std::vector<float>& y) {
        double sum = 0.0;
        for (float v : y)
            sum += static_cast<double>(v) * static_cast<double>(v);
        return std::sqrt(sum / static_cast<double>(y.size()));
    };
    auto preset3 = [](Player& p) {
        p.buffers->inputChanges().add(p.instance->findParameter("Factory Presets")->id, 0, 3.0 / 8.0);
    };
    Player bank = start();
    preset3(bank);
    const double reference = rms(playRiff(bank, 8 * 48000));
    ASSERT_GT(reference, 1e-3);
    const double levels[] = {0.001, 1.0, 30.0};
    for (int k = 0; k < 6; ++k)
    {
        const int table = recordedCabinetTable(13 * k + 5, false);
        std::vector<float> h(static_cast<size_t>(kCabinetTableLength));
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = static_cast<float>(levels[k % 3] * cabinetTable(table)[i]);
        Player p = start();
        preset3(p);
        std::string error;
        ASSERT_TRUE(load(p, write("cab" + std::to_string(k) + ".wav", {h}, 48000), error)) << error;
        const double db = 20.0 * std::log10(rms(playRiff(p, 8 * 48000)) / reference);
        EXPECT_LT(std::fabs(db), 3.0) << "table " << table << " at " << levels[k % 3];
    }
}

// The impulse is saved in the project: a fresh instance opens it, after the
// file is gone, and sounds the same. A project saved before "User IR"
// (version 2) opens as it always did. A stream cut anywhere in the impulse
// is refused, and the instance goes on as it was.
TEST_F(UserIrBundleTest, TheProjectKeepsTheImpulseAndDamagedOnesChangeNothing)
{
    Player p = start();
    const std::string path = write("cab.wav", {cabinet(2000, 0.3), cabinet(2000, 1.1)}, 44100);
    std::string error;
    ASSERT_TRUE(load(p, path, error)) << error;
    play(p, 10);
    std::vector<uint8_t> saved;
    ASSERT_EQ(p.instance->getState(saved), kResultOk);
    fs::remove(path);

    Player a = start(48000.0, &saved);
    Player b = start(48000.0, &saved);
    const std::vector<float> first = play(a, 30);
    EXPECT_EQ(first, play(b, 30));
    EXPECT_EQ(text(a, "User IR", 1.0), "On");

    // Version 2: the same stream up to "Quality", as it was saved before.
    std::vector<uint8_t> old;
    {
        Player fresh = start();
        ASSERT_EQ(fresh.instance->getState(old), kResultOk);
        old.resize(old.size() - 16); // "User IR", "no impulse" and the panel's size
        old[0] = 2;
    }
    Player two = start(48000.0, &old);
    Player plain = start();
    EXPECT_EQ(play(two, 20), play(plain, 20));

    // The file's path closes the impulse block (its byte count, then its
    // bytes); the panel's size (8 bytes) closes the stream.
    const size_t pathBytes = fs::absolute(path).lexically_normal().u8string().size();
    const size_t samplesEnd = saved.size() - 8 - 4 - pathBytes;
    {
        // Streams from before the panel's size, and from before the path,
        // were kept still open (version 3).
        for (const size_t end : {saved.size() - 8, samplesEnd})
        {
            std::vector<uint8_t> older(saved.begin(), saved.begin() + static_cast<long>(end));
            older[0] = 3;
            Player c = start(48000.0, &older);
            EXPECT_EQ(play(c, 30), first);
        }
    }

    // Cut short anywhere, or with a frame count too large for the bytes:
    // refused, and the instance plays on unchanged.
    for (const size_t cut : {saved.size() - 1, saved.size() - 8, samplesEnd, samplesEnd + 2, samplesEnd - 4000, samplesEnd - 16000, old.size() + 9,
                             old.size() + 3})
    {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> damaged(saved.begin(), saved.begin() + static_cast<long>(cut));
        EXPECT_EQ(b.instance->setState(damaged), kResultFalse);
    }
    std::vector<uint8_t> inflated = saved;
    // The frame count sits before the samples: 2 channels of 2000 floats.
    const size_t framesAt = samplesEnd - 2 * 2000 * 4 - 4;
    inflated[framesAt + 2] = 0x10;
    EXPECT_EQ(b.instance->setState(inflated), kResultFalse);
    EXPECT_EQ(play(b, 10, 30), play(a, 10, 30));
}

// The panel's size closes the stream (a float64 after the impulse block):
// it comes back as it was saved, a version-3 project opens at the screen's
// own scale (factor 1), a stored size beyond the panel's range is pinned to
// it and a NaN is refused.
TEST_F(UserIrBundleTest, TheProjectKeepsThePanelSize)
{
    auto withSize = [](std::vector<uint8_t> bytes, double factor) {
        uint64_t bits;
        std::memcpy(&bits, &factor, sizeof bits);
        for (size_t i = 0; i < 8; ++i)
            bytes[bytes.size() - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
        return bytes;
    };
    auto sizeOf = [](const std::vector<uint8_t>& bytes) {
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(bytes[bytes.size() - 8 + i]) << (8 * i);
        double factor;
        std::memcpy(&factor, &bits, sizeof factor);
        return factor;
    };
    Player p = start();
    std::vector<uint8_t> fresh;
    ASSERT_EQ(p.instance->getState(fresh), kResultOk);
    EXPECT_EQ(fresh[0], 4);
    EXPECT_EQ(sizeOf(fresh), 1.0);

    std::vector<uint8_t> older(fresh.begin(), fresh.end() - 8);
    older[0] = 3;
    const struct
    {
        std::vector<uint8_t> stream;
        tresult result;
        double kept;
    } cases[] = {
        {withSize(fresh, 1.6), kResultOk, 1.6},
        {older, kResultOk, 1.0},
        {withSize(fresh, 40.0), kResultOk, 3.0},
        {withSize(fresh, 0.0), kResultOk, 0.25},
        {withSize(fresh, -std::numeric_limits<double>::infinity()), kResultOk, 0.25},
        {withSize(fresh, std::numeric_limits<double>::quiet_NaN()), kResultFalse, 0.25},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(p.instance->setState(c.stream), c.result);
        std::vector<uint8_t> saved;
        ASSERT_EQ(p.instance->getState(saved), kResultOk);
        EXPECT_EQ(sizeOf(saved), c.kept);
    }
}

// A new rate prepares the impulse again from the file as loaded: after
// 44.1 kHz, the same instance at 96 kHz sounds as one started at 96 kHz,
// once the chain's memory of the start has passed (the gate out of the
// chain: its gain outlives a new rate by design).
TEST_F(UserIrBundleTest, ANewRatePreparesTheImpulseAgain)
{
    const std::string path = write("cab.wav", {cabinet(2400, 0.7)}, 48000);
    std::string error;
    Player moved = start(44100.0);
    ASSERT_TRUE(load(moved, path, error)) << error;
    const ParamID threshold = moved.instance->findParameter("NG2 Threshold")->id;
    moved.buffers->inputChanges().add(threshold, 0, 0.0);
    play(moved, 10);
    moved.instance->deactivate();
    ASSERT_EQ(moved.instance->setupProcessing(96000.0, kBlock), kResultOk);
    ASSERT_EQ(moved.instance->activate(), kResultOk);
    moved.buffers->setSampleRate(96000.0);

    Player fresh = start(96000.0);
    ASSERT_TRUE(load(fresh, path, error)) << error;
    fresh.buffers->inputChanges().add(threshold, 0, 0.0);
    moved.buffers->inputChanges().add(moved.instance->findParameter("User IR")->id, 0, 1.0);
    // A second on, past the DC blocker's memory of the start.
    const std::vector<float> a = play(moved, 400), b = play(fresh, 400);
    double worst = 0.0;
    for (size_t i = kBlock * 380; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    EXPECT_LE(worst, 1e-6);
}

// Impulses loaded from another thread, one after the other, while audio
// runs: every one is taken, and processing neither allocates nor locks.
TEST_F(UserIrBundleTest, SwappingImpulsesWhilePlayingNeitherAllocatesNorLocks)
{
    Player p = start();
    std::vector<std::vector<uint8_t>> files;
    for (int k = 0; k < 6; ++k)
        files.push_back(testwav::floatWav({cabinet(static_cast<size_t>(500 + 3000 * k), 0.2 * k)}, 48000));
    play(p, 8);
    p.buffers->inputChanges().add(p.instance->findParameter("User IR")->id, 0, 1.0);
    std::atomic<int> loaded{0};
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (const auto& bytes : files)
        {
            std::vector<std::pair<std::string, std::string>> answers;
            if (p.instance->notify("Zelvar.UserIr.Load",
                                   {{"data", std::string(bytes.begin(), bytes.end())}, {"name", "cab.wav"}}, {"error"},
                                   answers) == kResultOk)
                ++loaded;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        done = true;
    });
    alloccount::Counts counts;
    int blocks = 0;
    bool processed = true;
    {
        alloccount::Scope scope;
        while (!done || blocks < 200)
        {
            for (int32 i = 0; i < kBlock; ++i)
                p.buffers->input(0)[i] = p.buffers->input(1)[i] =
                    static_cast<float>(0.2 * std::sin(0.02 * static_cast<double>(blocks * kBlock + i)));
            processed = processed && p.buffers->process(p.instance->processor(), kBlock) == kResultOk;
            ++blocks;
        }
        counts = scope.counts();
    }
    EXPECT_TRUE(processed);
    loader.join();
    EXPECT_EQ(loaded, 6);
    if (alloccount::countsAllocations())
    {
        EXPECT_EQ(counts.allocations, 0);
    }
    if (alloccount::countsLocks())
    {
        EXPECT_EQ(counts.locks, 0);
    }
}
