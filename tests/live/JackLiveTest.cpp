// zelvar-live run as a player runs it, against a JACK server of the test's
// own on the dummy backend, with a client of ours playing into it and
// recording it.
#include "ChildProcess.h"
#include "JackServer.h"
#include "ProbeClient.h"

#include "tools/render/AudioFile.h"
#include "tools/render/GuitarRiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace livetest;

namespace {

// One sample rate and period for both the shared server and the tests; kPeriod is also the round
// trip expected of the probe.
constexpr int kRate = 48000;
constexpr int kPeriod = 128;
// Compared whole against stderr, trailing newline included.
const std::string kNoServer =
    "zelvar-live: no JACK server running; start one, or run under pw-jack with PipeWire\n";

// A missing file gives an empty vector.
std::vector<std::uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LiveJackTest : public ::testing::Test
{
protected:
    // One folder and one server per test process, named by pid so that two runs of the suite can't
    // share them.
    static void SetUpTestSuite()
    {
        folder_ = new fs::path(fs::temp_directory_path() / ("zelvar-live-test-" + std::to_string(::getpid())));
        fs::create_directories(*folder_);
        // Without jackd, server_ stays null and SetUp skips every fixture test.
        if (jackdAvailable())
            server_ = new JackServer("zelvar-test-" + std::to_string(::getpid()), kRate, kPeriod, folder_->string());
    }

    // remove_all with an error_code, so leftover files can't make teardown throw.
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        std::error_code ec;
        fs::remove_all(*folder_, ec);
        delete folder_;
    }

    void SetUp() override
    {
        // Skipped rather than failed; when a server was made but never became ready, its log goes
        // along with the message.
        if (!server_ || !server_->ready())
            GTEST_SKIP() << "no jackd here (the full package set installs jackd2)"
                         << (server_ ? "; its log: " + server_->log() : "");
        // A folder per test, named after it; it serves as XDG_CONFIG_HOME, so each test's state,
        // logs and renders are its own.
        config_ = *folder_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(config_);
    }

    // Where the tests expect zelvar-live to save under that XDG_CONFIG_HOME.
    fs::path statePath() const { return config_ / "zelvar" / "live.state"; }

    // zelvar-live against `server`, with its state under this test's folder.
    std::unique_ptr<ChildProcess> startLive(std::vector<std::string> args, const std::string& server,
                                            const std::string& tag = "live")
    {
        // The executable becomes argv[0]; `tag` names the .out and .err files, so several runs in
        // one test keep separate logs.
        args.insert(args.begin(), ZELVAR_LIVE_EXE);
        return std::make_unique<ChildProcess>(
            args,
            std::vector<std::pair<std::string, std::string>>{{"JACK_DEFAULT_SERVER", server},
                                                              {"XDG_CONFIG_HOME", config_.string()}},
            (config_ / (tag + ".out")).string(), (config_ / (tag + ".err")).string());
    }

    // Until zelvar-live says it plays (its ports exist and are connected).
    static bool waitPlaying(ChildProcess& live)
    {
        // Polling ends early when the child exits, so a crash at start doesn't cost the full 20 s;
        // the result is true only if the line appeared and the child still runs.
        return waitUntil([&] { return live.output().find("JACK client") != std::string::npos || !live.running(); },
                         std::chrono::seconds(20)) &&
               live.running();
    }

    static int stop(ChildProcess& live, int signal = SIGTERM)
    {
        live.signal(signal);
        // A value no exit status or signal gives, left in place when the wait times out.
        int status = -100;
        if (!live.wait(std::chrono::seconds(20), status))
            ADD_FAILURE() << "zelvar-live did not stop";
        return status;
    }

    // The state zelvar-render leaves after these settings (rendering a
    // moment of silence).
    std::vector<std::uint8_t> renderedState(std::vector<std::string> settings)
    {
        // A tenth of a second of mono silence: 4800 frames at 48 kHz.
        zelvar::render::AudioData silence;
        silence.sampleRate = kRate;
        silence.channels.assign(1, std::vector<float>(kRate / 10, 0.0f));
        std::string error;
        EXPECT_TRUE(zelvar::render::writeAudioFile((config_ / "silence.wav").string(), silence, error)) << error;
        // The options go in front of the caller's settings, and the input and output files after
        // them, so something like "--preset 5" lands in between.
        settings.insert(settings.begin(), {ZELVAR_RENDER_EXE, "--quiet", "--state-out", (config_ / "rendered.state").string()});
        settings.push_back((config_ / "silence.wav").string());
        settings.push_back((config_ / "silence-out.wav").string());
        ChildProcess render(settings, {}, (config_ / "render.out").string(), (config_ / "render.err").string());
        int status = -100;
        EXPECT_TRUE(render.wait(std::chrono::seconds(60), status));
        EXPECT_EQ(status, 0) << render.errors();
        // Tests compare zelvar-live's saved state with these bytes, so the two must match byte for
        // byte.
        return readBytes(config_ / "rendered.state");
    }

    static fs::path* folder_;
    static JackServer* server_;
    fs::path config_;
};

fs::path* LiveJackTest::folder_ = nullptr;
JackServer* LiveJackTest::server_ = nullptr;

// Needs no fixture or server: it names a server that doesn't exist.
TEST(LiveFaultTest, NoServerIsOneClearLineAndStatus2)
{
    const fs::path folder = fs::temp_directory_path() / ("zelvar-live-noserver-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ChildProcess live({ZELVAR_LIVE_EXE, "--headless"},
                      {{"JACK_DEFAULT_SERVER", "zelvar-nobody-" + std::to_string(::getpid())},
                       {"XDG_CONFIG_HOME", folder.string()}},
                      (folder / "out").string(), (folder / "err").string());
    int status = -100;
    ASSERT_TRUE(live.wait(std::chrono::seconds(20), status));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(live.errors(), kNoServer);
    // Checked in the folder given as XDG_CONFIG_HOME.
    EXPECT_FALSE(fs::exists(folder / "zelvar" / "live.state")) << "nothing ran, so nothing is saved";
    fs::remove_all(folder);
}

TEST(LiveFaultTest, BundleThatWillNotLoadGivesTheHostLibrarysErrorAndStatus2)
{
    const fs::path folder = fs::temp_directory_path() / ("zelvar-live-nobundle-" + std::to_string(::getpid()));
    // An empty directory with a bundle's name, so loading it fails.
    fs::create_directories(folder / "Broken.vst3");
    ChildProcess live({ZELVAR_LIVE_EXE, "--headless", "--plugin", (folder / "Broken.vst3").string()},
                      {{"XDG_CONFIG_HOME", folder.string()}}, (folder / "out").string(), (folder / "err").string());
    int status = -100;
    ASSERT_TRUE(live.wait(std::chrono::seconds(20), status));
    EXPECT_EQ(status, 2);
    const std::string errors = live.errors();
    // rfind at position 0 tests that the text starts with this prefix.
    EXPECT_EQ(errors.rfind("zelvar-live: cannot load the plug-in: ", 0), 0u) << errors;
    // Exactly one newline: the error is a single line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    fs::remove_all(folder);
}

// What the player hears is what zelvar-render makes of the same signal with
// the same state, a JACK round trip later.
TEST_F(LiveJackTest, PlaysTheSamplesZelvarRenderMakesOneRoundTripLater)
{
    // A first run chooses the sound and keeps it; the second starts from it.
    // The gate's gain sinks toward zero for as long as the input is silent,
    // at its attack rate: the shortest attack has it at exactly zero (below
    // the smallest normal number, flushed) within 0.2 s, so the two runs
    // meet the signal in the same state however long each was silent.
    {
        // The first run's ChildProcess goes at the end of this block, after it has been stopped
        // and its state saved.
        auto live = startLive({"--headless", "--no-connect", "--preset", "3", "--set", "Gain=0.65", "--set",
                               "Cab=C1x10", "--set", "Cab Vol R=0.5", "--set", "NG2 Attack=1"},
                              server_->name(), "first");
        ASSERT_TRUE(waitPlaying(*live)) << live->errors();
        EXPECT_EQ(stop(*live), 0) << live->errors();
        ASSERT_TRUE(fs::exists(statePath()));
    }
    // No settings: this run starts from the state the first one saved.
    auto live = startLive({"--headless", "--no-connect"}, server_->name());
    ASSERT_TRUE(waitPlaying(*live)) << live->errors();

    const std::vector<float> riff = zelvar::render::synthesizeGuitarRiff(kRate);
    // The riff's first half second: 24000 frames.
    const std::vector<float> signal(riff.begin(), riff.begin() + kRate / 2);
    // The recording is 8 periods (1024 frames) longer than the signal, so every lag searched
    // below, up to 512, still lies inside it.
    ProbeClient probe(server_->name(), "probe", signal.size() + 8 * kPeriod);
    ASSERT_TRUE(probe.ok()) << "JACK status 0x" << std::hex << probe.openStatus();
    ASSERT_TRUE(probe.connectTo("zelvar"));
    // Gives the new connections 300 ms before the take starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    probe.startTake(signal);
    ASSERT_TRUE(waitUntil([&] { return probe.takeDone(); }, std::chrono::seconds(20)));
    // The status line's wording is checked further down.
    EXPECT_TRUE(waitUntil([&] { return live->output().find(" period ") != std::string::npos; },
                          std::chrono::seconds(3)));
    // Read before stopping, and only printed.
    const int xruns = probe.xruns();
    EXPECT_EQ(stop(*live), 0) << live->errors();

    // The same signal after half a second of silence, through the renderer
    // from the saved state: by then both have settled from their start.
    constexpr std::size_t kLead = kRate / 2;
    // A mono file into stereo, as zelvar-live feeds the plug-in (and the
    // renderer does by default).
    zelvar::render::AudioData input;
    // 24000 frames of silence, then the signal: rendered frame kLead + i lines up with signal[i].
    input.sampleRate = kRate;
    input.channels.assign(1, std::vector<float>(kLead, 0.0f));
    input.channels[0].insert(input.channels[0].end(), signal.begin(), signal.end());
    std::string error;
    ASSERT_TRUE(zelvar::render::writeAudioFile((config_ / "in.wav").string(), input, error)) << error;
    ChildProcess render({ZELVAR_RENDER_EXE, "--quiet", "--state-in", statePath().string(),
                         (config_ / "in.wav").string(), (config_ / "rendered.wav").string()},
                        {}, (config_ / "render.out").string(), (config_ / "render.err").string());
    int status = -100;
    ASSERT_TRUE(render.wait(std::chrono::seconds(60), status));
    ASSERT_EQ(status, 0) << render.errors();
    zelvar::render::AudioData rendered;
    // Read as two channels, for the left and right comparisons.
    ASSERT_TRUE(zelvar::render::readAudioFile((config_ / "rendered.wav").string(), 2, rendered, error)) << error;

    // The client's own loop: one period, as a graph with a cycle in it has.
    const int roundTrip = probe.roundTrip();
    // The ASSERT below guards the cast to size_t in distanceAt, which a negative lag would wrap.
    EXPECT_EQ(roundTrip, kPeriod);
    ASSERT_GE(roundTrip, 0);

    // The lag where the recording matches best is that round trip, and
    // there the two agree to rounding.
    auto distanceAt = [&](int lag, std::size_t channelOfRecording) {
        double worst = 0.0;
        const auto& heard = probe.recorded(static_cast<int>(channelOfRecording));
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            const std::size_t at = static_cast<std::size_t>(lag) + i;
            const float h = at < heard.size() ? heard[at] : 0.0f;
            worst = std::max(worst, std::fabs(static_cast<double>(h) -
                                              static_cast<double>(rendered.channels[channelOfRecording][kLead + i])));
        }
        return worst;
    };
    int bestLag = -1;
    double best = 1e9;
    // Lags 0 to 512 on the left channel; with the strict < the earliest of equal lags wins.
    for (int lag = 0; lag <= 4 * kPeriod; ++lag)
        if (const double d = distanceAt(lag, 0); d < best)
            best = d, bestLag = lag;
    EXPECT_EQ(bestLag, roundTrip);
    double peak = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(rendered.channels[0][kLead + i])));
    EXPECT_GT(peak, 0.05) << "the amplifier made sound";
    // The largest left-right difference; the first run set "Cab Vol R" to 0.5.
    double sides = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
        sides = std::max(sides, std::fabs(static_cast<double>(rendered.channels[0][kLead + i]) -
                                          static_cast<double>(rendered.channels[1][kLead + i])));
    EXPECT_GT(sides, 0.01) << "the right cabinet is quieter: the plug-in runs in stereo";
    // Equal but for rounding: the cabinet's partitions fall differently
    // on the signal in the two runs.
    // The period is counted in the status line (its ports, connected to
    // the probe only, report no latency).
    EXPECT_NE(live->output().find("+ 2.7 period +"), std::string::npos) << live->output();
    // Read at the probe's round trip, not at bestLag, so a wrong lag shows up here as well.
    EXPECT_LE(distanceAt(roundTrip, 0), 1e-6) << "left";
    EXPECT_LE(distanceAt(roundTrip, 1), 1e-6) << "right";
    std::printf("xruns %d; round trip %d frames; largest difference %.3g (left), %.3g (right); peak %.3f\n", xruns,
                roundTrip, distanceAt(roundTrip, 0), distanceAt(roundTrip, 1), peak);
}

TEST_F(LiveJackTest, MidiProgramChangeSelectsThePresetAndSigtermKeepsIt)
{
    // No settings: with a fresh config folder this starts from defaults.
    auto live = startLive({"--headless", "--no-connect"}, server_->name());
    ASSERT_TRUE(waitPlaying(*live)) << live->errors();
    ProbeClient probe(server_->name(), "probe", 1024);
    ASSERT_TRUE(probe.ok()) << "JACK status 0x" << std::hex << probe.openStatus();
    ASSERT_TRUE(probe.connectTo("zelvar"));
    // Status 0xC4 with data 5; the saved state is compared below with zelvar-render's "--preset
    // 5".
    probe.sendMidi(0xC0 | 4, 5); // program 6 of the list, on channel 5
    ASSERT_TRUE(waitUntil([&] { return probe.midiSent(); }, std::chrono::seconds(5)));
    // The main thread applies it within its next round.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(stop(*live), 0) << live->errors();
    ASSERT_TRUE(fs::exists(statePath()));
    // The save left no ".part" file behind.
    EXPECT_FALSE(fs::exists(statePath().string() + ".part"));

    EXPECT_EQ(readBytes(statePath()), renderedState({"--preset", "5"}));
}

TEST_F(LiveJackTest, ACorruptStateIsMovedAsideAndTheProgramStartsOnDefaults)
{
    // The folder first, since ofstream does not create it.
    fs::create_directories(statePath().parent_path());
    {
        std::ofstream garbage(statePath(), std::ios::binary);
        garbage << "not a Zelvar state, only some bytes";
    }
    auto live = startLive({"--headless", "--no-connect"}, server_->name());
    ASSERT_TRUE(waitPlaying(*live)) << live->errors();
    EXPECT_NE(live->errors().find("moved it to"), std::string::npos) << live->errors();
    // SIGINT this time; it too is expected to end with status 0.
    EXPECT_EQ(stop(*live, SIGINT), 0) << live->errors();
    EXPECT_TRUE(fs::exists(statePath().string() + ".corrupt"));

    // The state saved on exit equals the one zelvar-render leaves with no settings at all.
    EXPECT_EQ(readBytes(statePath()), renderedState({}));
}

TEST_F(LiveJackTest, KeepsPlayingThroughAPeriodChangeAndItsPortsVanishing)
{
    auto live = startLive({"--headless", "--no-connect"}, server_->name());
    ASSERT_TRUE(waitPlaying(*live)) << live->errors();
    {
        // A recording of 0.4 s: 19200 frames.
        ProbeClient probe(server_->name(), "probe", 4 * kRate / 10);
        ASSERT_TRUE(probe.ok()) << "JACK status 0x" << std::hex << probe.openStatus();
        ASSERT_TRUE(probe.connectTo("zelvar"));
        // The server's period changes while zelvar-live runs.
        ASSERT_TRUE(probe.setPeriod(256));
        EXPECT_EQ(probe.periodFrames(), 256);
        probe.playTone(0.25f, 220.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A constant 0.25 for the length of the recording.
        probe.startTake(std::vector<float>(4 * kRate / 10, 0.25f));
        ASSERT_TRUE(waitUntil([&] { return probe.takeDone(); }, std::chrono::seconds(20)));
        float loudest = 0.0f;
        for (float v : probe.recorded(0))
            loudest = std::max(loudest, std::fabs(v));
        EXPECT_GT(loudest, 0.01f) << "sound after the period grew to 256 frames";
        // Back to 128 frames, so later tests meet the shared server at the period it was started
        // with.
        probe.setPeriod(kPeriod);
    } // the probe leaves: every connection of zelvar-live goes with it
    // Half a second for zelvar-live to feel its connections go before it is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(live->running());
    EXPECT_EQ(stop(*live), 0) << live->errors();
}

TEST_F(LiveJackTest, ConnectsToTheFirstPhysicalPortsOrWhereItIsTold)
{
    using Ports = std::vector<std::string>;
    struct Case
    {
        std::vector<std::string> args;
        Ports in, inRight, outL, outR;
    };
    // Each case gives the arguments and the peers expected on each port; an empty list means no
    // connection.
    const Case cases[] = {
        {{}, {"system:capture_1"}, {}, {"system:playback_1"}, {"system:playback_2"}},
        {{"--stereo-in"}, {"system:capture_1"}, {"system:capture_2"}, {"system:playback_1"}, {"system:playback_2"}},
        {{"--in", "system:capture_2", "--out", "system:playback_2,system:playback_1"},
         {"system:capture_2"}, {}, {"system:playback_2"}, {"system:playback_1"}},
        {{"--no-connect"}, {}, {}, {}, {}},
    };
    ProbeClient probe(server_->name(), "probe", 64);
    ASSERT_TRUE(probe.ok()) << "JACK status 0x" << std::hex << probe.openStatus();
    int run = 0;
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto live = startLive(args, server_->name(), "live" + std::to_string(run++));
        ASSERT_TRUE(waitPlaying(*live)) << live->errors();
        // Only "--stereo-in" gives the input ports their _L and _R names; otherwise the input is
        // "zelvar:in".
        const bool stereo = !c.args.empty() && c.args[0] == "--stereo-in";
        EXPECT_EQ(probe.connections(stereo ? "zelvar:in_L" : "zelvar:in"), c.in) << c.args.size();
        EXPECT_EQ(probe.connections("zelvar:in_R"), c.inRight);
        EXPECT_EQ(probe.connections("zelvar:out_L"), c.outL);
        EXPECT_EQ(probe.connections("zelvar:out_R"), c.outR);
        EXPECT_EQ(stop(*live), 0) << live->errors();
    }

    // "--list-ports" exits by itself, so it is waited for directly, without waitPlaying.
    auto list = startLive({"--list-ports"}, server_->name(), "list");
    int status = -100;
    ASSERT_TRUE(list->wait(std::chrono::seconds(20), status));
    EXPECT_EQ(status, 0) << list->errors();
    EXPECT_NE(list->output().find("system:capture_1"), std::string::npos) << list->output();
    // The probe's port in the list shows that other clients' ports are listed too.
    EXPECT_NE(list->output().find("probe:midi_out"), std::string::npos) << list->output();
}

TEST_F(LiveJackTest, AKilledServerEndsWithStatus3AndTheStateSaved)
{
    // A server of its own, so that killing it leaves the suite's shared server running; its log
    // goes in this test's folder.
    JackServer doomed("zelvar-doomed-" + std::to_string(::getpid()), kRate, kPeriod, config_.string());
    ASSERT_TRUE(doomed.ready()) << doomed.log();
    auto live = startLive({"--headless", "--no-connect", "--preset", "2"}, doomed.name());
    ASSERT_TRUE(waitPlaying(*live)) << live->errors();
    // Timed from the kill to zelvar-live's exit, while the server's remains
    // are being cleared.
    int status = -100;
    bool ended = false;
    std::chrono::steady_clock::duration took{};
    const auto killed = std::chrono::steady_clock::now();
    // The waiter runs while the server is killed; because it polls every 10 ms, `took` is within
    // about 10 ms of the exit.
    std::thread waiter([&] {
        ended = live->wait(std::chrono::seconds(20), status);
        took = std::chrono::steady_clock::now() - killed;
    });
    doomed.kill();
    waiter.join();
    ASSERT_TRUE(ended) << "zelvar-live outlived its server";
    // Under two seconds from the kill to the exit.
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(status, 3) << live->errors();
    EXPECT_NE(live->errors().find("went away"), std::string::npos) << live->errors();
    EXPECT_TRUE(fs::exists(statePath()));

    // The state saved on this exit equals zelvar-render's with "--preset 2".
    EXPECT_EQ(readBytes(statePath()), renderedState({"--preset", "2"}));
}

} // namespace
