// zelvar-render run as a user runs it, on small generated files, with the
// pass-through bundle so that the expected output is known exactly.
#include "tools/render/AudioFile.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace zelvar::render;

namespace {

// Holds what one run of the tool produced; status stays -1 when popen fails or when the process
// ended by a signal rather than a normal exit, so a crash never reads as success.
struct RunResult
{
    int status = -1;
    std::string output; // stdout and stderr together
};

// Each test gets its own temporary folder, named after the process id and the test, so tests
// running in parallel never share an out.wav; all paths handed to the tool point inside it.
class RenderCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("zelvar-render-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first matters: a folder left behind by an interrupted run with the same pid and
        // test name could hold an out.wav, and the checks that no output file exists would then
        // fail for the wrong reason.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Arguments are pasted into a shell command verbatim, so callers must quote paths themselves
    // (see q); 2>&1 folds stderr into the pipe so error messages land in output. The default
    // bundle is added only when withPlugin is true; callers that name their own --plugin pass
    // false.
    RunResult run(const std::string& arguments, bool withPlugin = true)
    {
        const std::string command = std::string("'") + ZELVAR_RENDER_EXE + "' " +
                                    (withPlugin ? std::string("--plugin '") + ZELVAR_PASSTHROUGH_BUNDLE + "' " : "") +
                                    arguments + " 2>&1";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[512];
        // fgets returns at most 511 characters per call, so a longer line arrives in pieces;
        // appending every piece keeps output whole.
        while (std::fgets(buffer, sizeof buffer, pipe))
            result.output += buffer;
        const int status = pclose(pipe);
        // pclose returns a wait status, not the exit code; WEXITSTATUS extracts the code only
        // after WIFEXITED confirms a normal exit.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // The seed fixes the samples, so a failing case reproduces exactly; values lie in [-0.9, 0.9),
    // below full scale.
    AudioData noise(int channels, size_t frames, int rate, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
        AudioData data;
        data.sampleRate = rate;
        data.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
        for (auto& channel : data.channels)
            for (auto& v : channel)
                v = dist(rng);
        return data;
    }

    // A failed write is recorded but not fatal; the path is still returned, so the test goes on
    // and fails again later with more detail.
    std::string write(const std::string& name, const AudioData& data)
    {
        const std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(writeAudioFile(path, data, error)) << error;
        return path;
    }

    // On failure the error text is recorded and the returned data may be empty, which the
    // following size checks then report.
    AudioData read(const std::string& path)
    {
        AudioData data;
        std::string error;
        EXPECT_TRUE(readAudioFile(path, 2, data, error)) << error;
        return data;
    }

    // Single quotes keep spaces in the temporary folder path from splitting a shell argument.
    std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

    fs::path dir;
};

TEST_F(RenderCliTest, PassThroughReturnsTheInputSampleForSample)
{
    // A mono input renders into stereo unless --layout says otherwise: the
    // one channel on both sides of the output.
    struct Case
    {
        int channels;
        int rate;
        const char* options;
        int outputChannels;
    };
    // For a mono input, std::min(k, c.channels - 1) maps every output channel back to channel 0;
    // with c.channels = 1 and k = 1 it gives min(1, 0) = 0, so both sides must equal the one input
    // channel.
    for (const Case& c : {Case{1, 44100, "--block 512", 2}, Case{1, 44100, "--block 64 --layout mono", 1},
                          Case{1, 48000, "--layout mono-stereo", 2}, Case{1, 48000, "--layout stereo", 2},
                          Case{2, 48000, "--block 100", 2}, Case{2, 96000, "--block 1 --layout stereo", 2}})
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + c.options);
        // 3001 frames never fill whole blocks: with --block 512 that is five full blocks and a
        // last one of 441, so the short final block is exercised. With --block 100 it is 30 blocks
        // plus one frame.
        const AudioData in = noise(c.channels, 3001, c.rate, static_cast<unsigned>(c.rate));
        const std::string input = write("in.wav", in);
        const fs::path output = dir / "out.wav";
        const RunResult r = run(std::string("--quiet ") + c.options + " " + q(input) + " " + q(output));
        ASSERT_EQ(r.status, 0) << r.output;
        // With --quiet, a successful run must print nothing at all, not even progress.
        EXPECT_TRUE(r.output.empty()) << r.output;
        const AudioData out = read(output.string());
        EXPECT_EQ(out.sampleRate, c.rate);
        ASSERT_EQ(out.channelCount(), c.outputChannels);
        for (int k = 0; k < c.outputChannels; ++k)
            EXPECT_EQ(out.channels[static_cast<size_t>(k)], in.channels[static_cast<size_t>(std::min(k, c.channels - 1))]);
    }
    // A stereo input runs stereo; an unknown layout is refused.
    const std::string stereo = write("in.wav", noise(2, 100, 48000, 1));
    // A stereo input with a mono layout, and a layout name the tool does not know, must both fail
    // with a message carrying the tool's prefix.
    for (const char* wrong : {"--layout mono", "--layout quad"})
    {
        const RunResult r = run(std::string("--quiet ") + wrong + " " + q(stereo) + " " + q(dir / "out.wav"));
        EXPECT_NE(r.status, 0) << wrong;
        EXPECT_NE(r.output.find("zelvar-render: "), std::string::npos) << r.output;
    }
}

TEST_F(RenderCliTest, OutputFormatFollowsTheExtension)
{
    const AudioData in = noise(2, 2000, 48000, 5);
    const std::string input = write("in.wav", in);
    // Every format is checked only for length and channel count, because Ogg is lossy; the
    // sample-exact check below is made only for FLAC.
    for (const char* name : {"out.flac", "out.aiff", "out.ogg"})
    {
        const RunResult r = run("--quiet " + q(input) + " " + q(dir / name));
        ASSERT_EQ(r.status, 0) << name << ": " << r.output;
        const AudioData out = read((dir / name).string());
        EXPECT_EQ(out.frames(), in.frames()) << name;
        EXPECT_EQ(out.channelCount(), 2) << name;
    }
    // FLAC at 24 bits keeps the signal to its quantisation step.
    const AudioData flac = read((dir / "out.flac").string());
    for (size_t i = 0; i < in.frames(); ++i)
        ASSERT_NEAR(flac.channels[1][i], in.channels[1][i], 1.0 / 8388608.0);
}

TEST_F(RenderCliTest, SetChoosesValuesByTheirDisplayText)
{
    const AudioData in = noise(1, 1000, 48000, 6);
    const std::string input = write("in.wav", in);
    // Negation is exact in floating point, so ON must give exactly -x for each sample. The
    // parameter name with a space needs its own double quotes inside the shell command.
    const RunResult r = run("--quiet --set Invert=ON --set \"Meter Hold=500\" " + q(input) + " " + q(dir / "out.wav"));
    ASSERT_EQ(r.status, 0) << r.output;
    const AudioData out = read((dir / "out.wav").string());
    ASSERT_EQ(out.frames(), in.frames());
    for (size_t i = 0; i < in.frames(); ++i)
        ASSERT_EQ(out.channels[0][i], -in.channels[0][i]);
}

TEST_F(RenderCliTest, ReportsLevelsMetersAndSpeed)
{
    AudioData in;
    in.sampleRate = 48000;
    // One impulse of 0.5 at frame 100 in 4800 frames of silence: 20·log10(0.5) = -6.02, printed as
    // -6.0 dBFS, and the pass-through output peaks at the same level.
    in.channels.assign(1, std::vector<float>(4800, 0.0f));
    in.channels[0][100] = 0.5f;
    const std::string input = write("in.wav", in);
    const RunResult r = run(q(input) + " " + q(dir / "out.wav"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("input:  peak -6.0 dBFS"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("output: peak -6.0 dBFS"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("meter \"Peak Out\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("x real time"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("rendering: 100%"), std::string::npos) << r.output; // not a terminal: plain lines
}

TEST_F(RenderCliTest, ListsParameters)
{
    // Runs against the pass-through bundle, whose read-only "Peak Out" must be listed and marked
    // as such.
    const RunResult r = run("--list-params");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"Invert\"  items: OFF, ON  default: OFF  current: OFF"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"Meter Hold\" [ms]  range: 20.0 .. 20000.0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"Peak Out\""), std::string::npos);
    EXPECT_NE(r.output.find("(read-only)"), std::string::npos);
}

TEST_F(RenderCliTest, BadInputGetsOneLineAndNoOutputFile)
{
    // The garbage file keeps a RIFF/WAVE header with junk after it, and the truncated file keeps
    // only the first half of a good file's bytes; both must be refused as unreadable or cut short.
    const std::string good = write("good.wav", noise(1, 500, 48000, 7));
    {
        std::ofstream garbage(dir / "garbage.wav", std::ios::binary);
        garbage << "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk";
    }
    {
        // A valid header whose data stops short of what it promises.
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream cut(dir / "truncated.wav", std::ios::binary);
        cut.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    write("quad.wav", noise(4, 100, 48000, 8));
    const std::string out = q(dir / "out.wav");

    struct Case
    {
        std::string arguments;
        const char* expect;
    };
    const Case cases[] = {
        {q(dir / "missing.wav") + " " + out, "no such file"},
        {q(dir / "garbage.wav") + " " + out, "cannot read"},
        {q(dir / "truncated.wav") + " " + out, "truncated"},
        {q(dir / "quad.wav") + " " + out, "4 channels"},
        {"--set Invrt=ON " + q(good) + " " + out, "closest: \"Invert\""},
        {"--set Invert=SIDEWAYS " + q(good) + " " + out, "one of: OFF, ON"},
        {"--preset Crunch " + q(good) + " " + out, "preset"},
        {"--block 0 " + q(good) + " " + out, "--block"},
        {q(good) + " " + q(dir / "no" / "such" / "folder" / "out.wav"), "does not exist"},
        {q(good) + " " + q(dir / "out.mp3"), "unknown extension"},
        {"--plugin " + q(dir) + " " + q(good) + " " + out, "cannot"},
        {"--plugin " + q(good) + " " + q(good) + " " + out, "cannot"},
    };
    for (const Case& c : cases)
    {
        // Cases that begin with their own --plugin run without the default one, so exactly one
        // plugin option reaches the tool.
        const RunResult r = run(c.arguments, c.arguments.rfind("--plugin", 0) != 0);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.arguments << "\n" << r.output;
        // Every failure must be reported on exactly one line.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        // Every case targets the same out.wav, so an output left by one refused run would also
        // make each later case fail.
        EXPECT_FALSE(fs::exists(dir / "out.wav")) << c.arguments;
    }
    // Nothing half-written is left in the folder either.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(RenderCliTest, PresetsAreChosenByNameOrIndex)
{
    const std::string input = write("in.wav", noise(1, 4800, 48000, 11));
    // The real bundle is named in this prefix, so each run below passes false to avoid adding the
    // pass-through bundle as well.
    const std::string amp = std::string("--quiet --plugin '") + ZELVAR_BUNDLE + "' ";
    const RunResult list = run(amp + "--list-presets", false);
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("3  Metal Solo Dist Electric Guitar M"), std::string::npos) << list.output;

    const RunResult byName =
        run(amp + "--preset \"Metal Solo Dist Electric Guitar M\" " + q(input) + " " + q(dir / "name.wav"), false);
    ASSERT_EQ(byName.status, 0) << byName.output;
    const RunResult byIndex = run(amp + "--preset 3 " + q(input) + " " + q(dir / "index.wav"), false);
    ASSERT_EQ(byIndex.status, 0) << byIndex.output;
    const RunResult plain = run(amp + q(input) + " " + q(dir / "default.wav"), false);
    ASSERT_EQ(plain.status, 0) << plain.output;
    // The same preset chosen by name and by index must render identical samples, and that preset
    // must differ from the default.
    EXPECT_EQ(read((dir / "name.wav").string()).channels, read((dir / "index.wav").string()).channels);
    EXPECT_NE(read((dir / "name.wav").string()).channels, read((dir / "default.wav").string()).channels);

    // A partial name is not accepted as a match; the error suggests the full name instead.
    const RunResult unknown = run(amp + "--preset \"Metal Solo\" " + q(input) + " " + q(dir / "x.wav"), false);
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.output.find("closest: \"Metal Solo Dist Electric Guitar M\""), std::string::npos)
        << unknown.output;
}

TEST_F(RenderCliTest, DemoRendersTheBuiltInRiff)
{
    // Through the pass-through bundle, which names no presets: one file.
    const RunResult r = run("--demo " + q(dir / "demo"));
    ASSERT_EQ(r.status, 0) << r.output;
    // The demo writes into the given folder, one file per preset; the pass-through bundle yields
    // only default.wav, at 48000 Hz and longer than ten seconds.
    const AudioData out = read((dir / "demo" / "default.wav").string());
    EXPECT_EQ(out.sampleRate, 48000);
    EXPECT_GT(out.frames(), 48000u * 10);
    EXPECT_NE(r.output.find("default"), std::string::npos);
}

// An impulse against silence through the amplifier: heard in its own sample
// by the product ("Exact"; "High" adds 3 samples of its filters' group
// delay), 825 samples late by the build on the literal engines (762 without
// the cabinet), with the latency each reports.
TEST_F(RenderCliTest, LatencyIsMeasuredWithAnImpulse)
{
    struct Case
    {
        const char* bundle;
        std::string arguments;
        std::string expected;
    };
    // Some expectations are only fragments, so a case can pin the start position or the reported
    // latency without the rest of the line. 825 samples printed as 17.19 ms is 825 / 48000 s, so
    // that case runs at 48000 Hz.
    const Case cases[] = {
        {ZELVAR_BUNDLE, "--latency --set Quality=Exact",
         "first heard at sample 1000, 0 samples (0.00 ms) later; reported latency 0"},
        {ZELVAR_BUNDLE, "--latency 96000 --preset 3 --set \"Cab Sw=ON\" --set Quality=Exact",
         "(96000 Hz): first heard at sample 1000, 0 "},
        {ZELVAR_BUNDLE, "--latency", "first heard at sample 100"},
        {ZELVAR_BUNDLE, "--latency", "later; reported latency 0 samples (0.00 ms)"},
        {ZELVAR_LITERAL_BUNDLE, "--latency --set Quality=Exact", "first heard at sample 1825, 825 samples (17.19 ms) later"},
        {ZELVAR_LITERAL_BUNDLE, "--latency 44100 --set \"Cab Sw=ON\" --set Quality=Exact",
         "first heard at sample 1762, 762 samples"},
    };
    for (const Case& c : cases)
    {
        const RunResult r = run(std::string("--plugin '") + c.bundle + "' " + c.arguments, false);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.arguments << ": " << r.output;
    }
    // 10 is refused as a sample rate, and the message must say that --latency takes one.
    const RunResult bad = run("--latency 10");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("--latency takes a sample rate"), std::string::npos) << bad.output;
}

TEST_F(RenderCliTest, HelpDocumentsEveryOption)
{
    // Runs without a plugin; each listed option must appear somewhere in the help text.
    const RunResult r = run("--help", false);
    ASSERT_EQ(r.status, 0);
    for (const char* option : {"--plugin", "--preset", "--set", "--state-in", "--state-out", "--block", "--list-params",
                               "--list-presets", "--demo", "--latency", "--quiet"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

} // namespace
