// zelvar-live under PipeWire, as `pw-jack zelvar-live` runs on a desktop:
// against a private PipeWire whose devices are null sinks and sources,
// which are not marked physical and report no latency, and whose JACK
// library (0.3.65 here) calls only the plain shutdown callback. This
// program itself runs under pw-jack, so its own JACK client is PipeWire's.
#include "ChildProcess.h"
#include "PipeWireServer.h"
#include "ProbeClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace livetest;

namespace {

const PipeWireNode kSink{"Test Sink", "Audio/Sink"};
using Names = std::vector<std::string>;
const PipeWireNode kSource{"Test Source", "Audio/Source/Virtual"};

class LivePipeWireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pipeWireAvailable())
            GTEST_SKIP() << "no PipeWire here (the full package set installs pipewire, pipewire-jack, wireplumber)";
        folder_ = fs::temp_directory_path() /
                  ("zelvar-pw-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    void TearDown() override
    {
        live_.reset();
        server_.reset();
        if (!HasFailure())
        {
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }

    void startServer(const std::vector<PipeWireNode>& nodes)
    {
        // A folder of its own each time: nothing of an earlier server's
        // (its socket, a daemon still ending) is met.
        server_ = std::make_unique<PipeWireServer>((folder_ / ("pw" + std::to_string(++servers_))).string(), nodes);
        ASSERT_TRUE(server_->ready()) << server_->log();
    }

    fs::path statePath() const { return folder_ / "config" / "zelvar" / "live.state"; }

    // `pw-jack zelvar-live ...`, until it says it plays.
    void startLive(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {})
    {
        args.insert(args.begin(), {"pw-jack", ZELVAR_LIVE_EXE});
        env.emplace_back("XDG_CONFIG_HOME", (folder_ / "config").string());
        live_ = std::make_unique<ChildProcess>(args, env, (folder_ / "live.out").string(),
                                               (folder_ / "live.err").string());
        ASSERT_TRUE(waitUntil([&] { return live_->output().find("JACK client") != std::string::npos || !live_->running(); },
                              std::chrono::seconds(20)) &&
                    live_->running())
            << live_->errors();
    }

    // PipeWire makes a link a moment after it is asked for: the port's
    // connections once they are `expected`, or as they are at the deadline.
    static Names connections(ProbeClient& probe, const std::string& port, const Names& expected)
    {
        Names now;
        waitUntil([&] { return (now = probe.connections(port)) == expected; }, std::chrono::seconds(5));
        return now;
    }

    int stopLive()
    {
        live_->signal(SIGTERM);
        int status = -100;
        EXPECT_TRUE(live_->wait(std::chrono::seconds(20), status)) << "zelvar-live did not stop";
        return status;
    }

    fs::path folder_;
    int servers_ = 0;
    std::unique_ptr<PipeWireServer> server_;
    std::unique_ptr<ChildProcess> live_;
};

TEST_F(LivePipeWireTest, ConnectsToAVirtualSourceAndPlaysThrough)
{
    ASSERT_NO_FATAL_FAILURE(startServer({kSink, kSource}));
    // The graph's period, as `pw-jack -p 1024` sets it.
    ASSERT_NO_FATAL_FAILURE(startLive({"--headless"}, {{"PIPEWIRE_QUANTUM", "1024/48000"}}));
    EXPECT_EQ(live_->errors().find("no capture port"), std::string::npos) << live_->errors();

    ProbeClient probe("default", "probe", 48000);
    ASSERT_TRUE(probe.ok()) << "JACK status 0x" << std::hex << probe.openStatus();
    for (const auto& [port, expected] : {std::pair<std::string, Names>{"zelvar:in", {"Test Source:capture_FL"}},
                                         {"zelvar:out_L", {"Test Sink:playback_FL"}},
                                         {"zelvar:out_R", {"Test Sink:playback_FR"}}})
        EXPECT_EQ(connections(probe, port, expected), expected) << port;

    // A signal into the source, and what the sink plays from its monitor.
    ASSERT_TRUE(probe.link(probe.port("play"), "Test Source:input_FL"));
    ASSERT_TRUE(probe.link("Test Sink:monitor_FL", probe.port("rec_L")));
    ASSERT_TRUE(probe.link("Test Sink:monitor_FR", probe.port("rec_R")));
    std::vector<float> signal(24000);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.3f * std::sin(2.0f * static_cast<float>(M_PI) * 110.0f * static_cast<float>(i) / 48000.0f);
    probe.startTake(signal);
    ASSERT_TRUE(waitUntil([&] { return probe.takeDone(); }, std::chrono::seconds(20)));
    for (int side = 0; side < 2; ++side)
    {
        float loudest = 0.0f;
        for (float s : probe.recorded(side))
            loudest = std::max(loudest, std::fabs(s));
        EXPECT_GT(loudest, 0.01f) << "the amplified signal reaches the sink, side " << side;
    }

    // The status line counts the period the ports leave out.
    ASSERT_TRUE(waitUntil([&] { return live_->output().find("latency") != std::string::npos; }, std::chrono::seconds(5)));
    EXPECT_NE(live_->output().find("1024-frame periods"), std::string::npos) << live_->output();
    EXPECT_NE(live_->output().find("latency 21.3 ms = 0.0 in + 21.3 period + 0.0 out + 0.0 plug-in  (ports report no "
                                   "latency)"),
              std::string::npos)
        << live_->output();
    EXPECT_EQ(stopLive(), 0) << live_->errors();
}

TEST_F(LivePipeWireTest, TheDaemonsDeathEndsWithStatus3AndTheStateSavedWithinTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(startServer({kSink, kSource}));
    ASSERT_NO_FATAL_FAILURE(startLive({"--headless", "--preset", "2"}));
    const auto killed = std::chrono::steady_clock::now();
    server_->killDaemon();
    int status = -100;
    ASSERT_TRUE(live_->wait(std::chrono::seconds(20), status)) << "zelvar-live outlived the daemon";
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(2));
    EXPECT_EQ(status, 3) << live_->errors();
    EXPECT_NE(live_->errors().find("went away"), std::string::npos) << live_->errors();
    EXPECT_NE(live_->output().find("state saved"), std::string::npos) << live_->output();
    EXPECT_TRUE(fs::exists(statePath()));
}

// Where no port is clearly the one to take, nothing is connected on that
// side, and the player is shown the ports and told how to choose.
TEST_F(LivePipeWireTest, WithoutOneClearSourceItListsThePortsAndSaysHowToChoose)
{
    struct Case
    {
        std::vector<PipeWireNode> nodes;
        const char* problem;
    };
    const Case cases[] = {
        {{kSink}, "no capture port to connect the input to"},
        {{kSink, kSource, {"Other Source", "Audio/Source/Virtual"}},
         "several sources could feed the input (\"Test Source\", \"Other Source\")"},
    };
    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE(startServer(c.nodes));
        ASSERT_NO_FATAL_FAILURE(startLive({"--headless"}));
        {
            ProbeClient probe("default", "probe", 64);
            ASSERT_TRUE(probe.ok());
            EXPECT_EQ(connections(probe, "zelvar:out_L", {"Test Sink:playback_FL"}), Names{"Test Sink:playback_FL"});
            EXPECT_EQ(probe.connections("zelvar:in"), Names{}) << c.problem;
        }
        ASSERT_TRUE(waitUntil([&] { return live_->errors().find("--in PORT") != std::string::npos; },
                              std::chrono::seconds(5)));
        const std::string errors = live_->errors();
        EXPECT_NE(errors.find(c.problem), std::string::npos) << errors;
        EXPECT_NE(errors.find("Test Sink:monitor_FL"), std::string::npos) << "the ports are listed: " << errors;
        EXPECT_EQ(stopLive(), 0) << errors;
        live_.reset();
        server_.reset();
    }
}

} // namespace
