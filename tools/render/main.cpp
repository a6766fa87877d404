// zelvar-render: re-amp audio files through a VST 3 plug-in from the command
// line, batch-render presets, or hear the plug-in without a DAW.
#include "host/EffectLoader.h"
#include "tools/render/AudioFile.h"
#include "tools/render/GuitarRiff.h"
#include "tools/render/Levels.h"
#include "tools/render/Renderer.h"
#include "tools/render/SpectrumPlot.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvar::render;

namespace {

// Printed as is by -h and --help, to stdout, before exiting with status 0. Each option named here
// is matched by one branch of parse.
const char* kUsage = R"(usage: zelvar-render [options] INPUT OUTPUT
       zelvar-render --demo [DIR] [--plot PLOTS]
       zelvar-render --list-params | --list-presets [--plugin BUNDLE]
       zelvar-render --latency [RATE] [--preset ...] [--set ...]

Processes an audio file through a VST 3 plug-in (by default the Zelvar
bundle built with this program) and writes the result.

  INPUT               WAV, FLAC, AIFF or OGG; mono or stereo; any sample rate
  OUTPUT              written at the input's rate; the format follows the
                      extension: .wav (32-bit float), .flac (24-bit),
                      .aif/.aiff (32-bit float), .ogg (Vorbis)

options:
  --plugin BUNDLE     the VST 3 bundle (a .vst3 folder or its library file)
  --preset NAME|INDEX choose a preset from the plug-in's program list
  --set TITLE=VALUE   set a parameter by its title, VALUE as the plug-in
                      displays it (e.g. --set Cab=A1x12); repeatable, applied
                      after --state-in and --preset
  --ir FILE           load FILE (WAV, AIFF, FLAC) as the cabinet impulse
                      response and switch "User IR" on; "--ir none" unloads
                      it; applied after --state-in and --preset
  --state-in FILE     restore the plug-in's state from FILE first
  --state-out FILE    save the plug-in's state (after the settings) to FILE
  --block N           process in blocks of N frames (default 512)
  --layout L          the buses the plug-in runs on: mono, mono-stereo (a
                      mono input into stereo, both sides fed) or stereo.
                      A mono input renders mono-stereo unless told
                      otherwise, as a guitarist wants from an amplifier:
                      the output is then stereo. A stereo input renders
                      stereo
  --list-params       list ID, title, units, range or items, default and
                      current value of every parameter, then exit
  --list-presets      list the preset names, then exit
  --demo [DIR]        render a built-in guitar riff through every preset into
                      DIR/<preset name>.wav (DIR defaults to out/)
  --plot PLOTS        with --demo: also draw each preset's long-term average
                      spectrum (left channel, over the dry riff's) into
                      PLOTS/<preset number>.png
  --latency [RATE]    measure the delay the plug-in adds at RATE Hz (default
                      48000): an impulse at sample 1000 and silence are
                      rendered with the chosen preset and settings, and the
                      first sample where the two outputs differ is printed,
                      beside the latency the plug-in reports
  --quiet             no progress and no report
  -h, --help          this text

After the input, the plug-in's reported tail is rendered as well, so ringing
is not cut; nothing else is added or trimmed. Errors go to stderr as one line
and end with a non-zero exit status; no partial output file is left behind.
)";

// Filled by parse from argv. An empty string in plugin, preset, stateIn, stateOut, ir or plotDir
// means the option was not given.
struct Options
{
    std::string plugin;
    std::string preset;
    // Kept in command-line order. configure applies them in that order, so a later --set of the
    // same title is applied last.
    std::vector<std::string> sets;
    std::string stateIn;
    std::string stateOut;
    std::string ir;
    // parse accepts only 1 to 65536 here.
    int block = 512;
    // Besides the plain render, runDemo reads only whether this is Mono, and runLatency uses it to
    // choose one or two input channels.
    Layout layout = Layout::Automatic;
    bool listParams = false;
    bool listPresets = false;
    bool demo = false;
    // Replaced only when the word after --demo does not start with '-'.
    std::string demoDir = "out";
    // Allowed only together with --demo; parse checks this after reading all of argv.
    std::string plotDir;
    bool latency = false;
    int latencyRate = 48000;
    bool quiet = false;
    // Words not starting with '-', and a lone "-". Exactly two are needed unless a listing, demo
    // or latency mode is chosen.
    std::vector<std::string> positional;
};

// Returns 1 so that callers can write return failWith(...) and give main a non-zero exit status.
int failWith(const std::string& message)
{
    std::fprintf(stderr, "zelvar-render: %s\n", message.c_str());
    return 1;
}

// Walks argv once, left to right, and stops at the first bad word with its reason in error. Checks
// that involve several options run after the loop, so option order does not matter for them.
bool parse(int argc, char** argv, Options& o, std::string& error)
{
    // Takes the next word as the option's value and advances i past it. Any word is accepted, so
    // "--preset --quiet" names a preset "--quiet". A missing value at the end of argv is an error.
    auto value = [&](int& i, const char* name, std::string& out) {
        if (i + 1 >= argc)
        {
            error = std::string(name) + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        std::string v;
        if (a == "-h" || a == "--help")
        {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        else if (a == "--plugin")
        {
            if (!value(i, "--plugin", o.plugin))
                return false;
        }
        else if (a == "--preset")
        {
            if (!value(i, "--preset", o.preset))
                return false;
        }
        else if (a == "--set")
        {
            if (!value(i, "--set", v))
                return false;
            o.sets.push_back(v);
        }
        else if (a == "--state-in")
        {
            if (!value(i, "--state-in", o.stateIn))
                return false;
        }
        else if (a == "--state-out")
        {
            if (!value(i, "--state-out", o.stateOut))
                return false;
        }
        else if (a == "--ir")
        {
            if (!value(i, "--ir", o.ir))
                return false;
        }
        else if (a == "--block")
        {
            if (!value(i, "--block", v))
                return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // end == start means no digits, and *end != 0 means trailing text: "512k" and "0" are
            // rejected, "4096" is accepted.
            if (end == v.c_str() || *end != 0 || n < 1 || n > 65536)
            {
                error = "--block takes a whole number from 1 to 65536, got \"" + v + "\"";
                return false;
            }
            o.block = static_cast<int>(n);
        }
        else if (a == "--layout")
        {
            if (!value(i, "--layout", v))
                return false;
            if (!parseLayout(v, o.layout))
            {
                error = "--layout is mono, mono-stereo or stereo, got \"" + v + "\"";
                return false;
            }
        }
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--list-presets")
            o.listPresets = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--demo")
        {
            o.demo = true;
            // The folder is optional. "--demo --plot p" keeps "out", while "--demo mine" takes
            // "mine", as would any positional word placed right after --demo.
            if (i + 1 < argc && argv[i + 1][0] != '-')
                o.demoDir = argv[++i];
        }
        else if (a == "--plot")
        {
            if (!value(i, "--plot", o.plotDir))
                return false;
        }
        else if (a == "--latency")
        {
            o.latency = true;
            // The rate is optional, like the demo folder. A following word that does not start
            // with '-' must be a valid rate, or parsing fails.
            if (i + 1 < argc && argv[i + 1][0] != '-')
            {
                v = argv[++i];
                char* end = nullptr;
                const long rate = std::strtol(v.c_str(), &end, 10);
                if (end == v.c_str() || *end != 0 || rate < 8000 || rate > 384000)
                {
                    error = "--latency takes a sample rate from 8000 to 384000 Hz, got \"" + v + "\"";
                    return false;
                }
                o.latencyRate = static_cast<int>(rate);
            }
        }
        else if (a.size() > 1 && a[0] == '-')
        {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
        else
            o.positional.push_back(a);
    }
    // Filled after the loop, so --plugin anywhere on the line wins over the default.
    if (o.plugin.empty())
        o.plugin = zelvar::host::defaultBundle(ZELVAR_DEFAULT_BUNDLE);
    if (!o.plotDir.empty() && !o.demo)
    {
        error = "--plot draws the renders of --demo: give both";
        return false;
    }
    // In listing, demo and latency modes the positional words are not read.
    if (!o.demo && !o.latency && !o.listParams && !o.listPresets && o.positional.size() != 2)
    {
        error = "expected INPUT and OUTPUT (see --help)";
        return false;
    }
    return true;
}

// A bar on a terminal, a plain percentage line every 10 % otherwise.
class Progress
{
public:
    // Checks stderr, the stream the progress is written to, so a redirected stderr gets plain
    // lines even when stdout is a terminal.
    explicit Progress(bool enabled) : enabled_(enabled), terminal_(isatty(2) != 0) {}

    void operator()(double fraction)
    {
        if (!enabled_)
            return;
        // Truncated, so 0.999 shows 99 and 100 appears only at a fraction of 1.0.
        const int percent = static_cast<int>(fraction * 100.0);
        if (terminal_)
        {
            if (percent == last_)
                return;
            // Out of 30 cells: 50 % gives 15 '#' taken from the literal by %.*s and 15 spaces from
            // %*s. The leading \r redraws over the same line.
            const int filled = percent * 30 / 100;
            std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "##############################", 30 - filled, "",
                         percent);
            // Ends the bar's line so later report lines start on their own line.
            if (percent >= 100)
                std::fputc('\n', stderr);
        }
        else if (percent / 10 != last_ / 10 || last_ < 0)
            std::fprintf(stderr, "rendering: %d%%\n", percent / 10 * 10);
        last_ = percent;
    }

private:
    // False under --quiet; every call then returns at once.
    bool enabled_;
    bool terminal_;
    // -1 so the first call always draws.
    int last_ = -1;
};

void printReport(const AudioData& in, const AudioData& out, const RenderReport& report)
{
    const Levels li = measureLevels(in), lo = measureLevels(out);
    // Speed counts the tail as well as the input, at the input's rate. For example, 480000 + 48000
    // frames at 48 kHz is 11 s of audio, and in 0.5 s of processing that reads 22.0x.
    const double audioSeconds =
        static_cast<double>(report.inputFrames + report.tailFrames) / static_cast<double>(in.sampleRate);
    std::fprintf(stderr, "input:  peak %s dBFS, RMS %s dBFS\n", formatDb(li.peakDb).c_str(), formatDb(li.rmsDb).c_str());
    std::fprintf(stderr, "output: peak %s dBFS, RMS %s dBFS (%zu frames of tail)\n", formatDb(lo.peakDb).c_str(),
                 formatDb(lo.rmsDb).c_str(), report.tailFrames);
    for (const auto& m : report.meters)
        std::fprintf(stderr, "meter \"%s\": %s\n", m.title.c_str(), m.text.c_str());
    // Skipped at zero time, where the ratio would divide by zero.
    if (report.seconds > 0.0)
        std::fprintf(stderr, "speed:  %.1fx real time\n", audioSeconds / report.seconds);
}

// Makes a preset name usable as one file name inside the demo folder: "Clean/Bright" becomes
// "Clean_Bright", and an empty name, "." or ".." become "preset".
std::string fileNameFor(const std::string& preset)
{
    std::string name;
    for (char c : preset)
        name += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    if (name.empty() || name == "." || name == "..")
        name = "preset";
    return name;
}

// Columns on a terminal: a name's UTF-8 continuation bytes take no room.
size_t displayWidth(const std::string& text)
{
    size_t width = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

// Renders the built-in riff through each preset, each with a fresh Renderer so no state carries
// over from one preset to the next. It writes a WAV per preset and an optional plot, prints levels
// and speed, and ends with one preset's speed on three layouts. The first failure stops the whole
// run.
int runDemo(const Options& o)
{
    std::error_code ec;
    // The error_code form does not throw. is_directory afterwards checks the result, which also
    // covers a folder that already existed.
    fs::create_directories(o.demoDir, ec);
    if (!fs::is_directory(o.demoDir, ec))
        return failWith("cannot create the folder '" + o.demoDir + "'");
    if (!o.plotDir.empty())
    {
        fs::create_directories(o.plotDir, ec);
        if (!fs::is_directory(o.plotDir, ec))
            return failWith("cannot create the folder '" + o.plotDir + "'");
    }

    AudioData riff;
    riff.sampleRate = 48000;
    riff.channels.push_back(synthesizeGuitarRiff(riff.sampleRate));

    std::vector<std::string> presets;
    {
        // Only reads the preset names; its block scope destroys it before the renders start.
        Renderer probe(o.plugin);
        if (!probe.ok())
            return failWith(probe.error());
        presets = probe.presetNames();
    }
    const bool hasPresets = !presets.empty();
    if (!hasPresets)
        presets.push_back("default");
    // The figures start in one column, after the longest name.
    size_t nameWidth = 0;
    for (const auto& name : presets)
        nameWidth = std::max(nameWidth, displayWidth(name));

    std::printf("the riff (mono, 48 kHz) through every preset, %s:\n",
                o.layout == Layout::Mono ? "mono" : "into stereo");
    // Computed once, and only when plotting, since the dry riff is the same under every preset.
    const std::vector<double> drySpectrum = o.plotDir.empty() ? std::vector<double>() : averageSpectrumDb(riff.channels[0]);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        Renderer renderer(o.plugin);
        if (!renderer.ok())
            return failWith(renderer.error());
        // Chosen by index text rather than by name, so the i-th listed name is rendered even when
        // names repeat.
        if (hasPresets && !renderer.selectPreset(std::to_string(i)))
            return failWith(renderer.error());
        AudioData out;
        RenderReport report;
        // The riff is mono. Mono stays Mono, and every other layout, Automatic and Stereo
        // included, becomes MonoToStereo.
        if (!renderer.render(riff, o.block, out, report, {}, o.layout == Layout::Mono ? Layout::Mono : Layout::MonoToStereo))
            return failWith(renderer.error());
        const std::string path = (fs::path(o.demoDir) / (fileNameFor(presets[i]) + ".wav")).string();
        std::string error;
        if (!writeAudioFile(path, out, error))
            return failWith(error);
        if (!o.plotDir.empty())
        {
            // Named by preset number rather than by name, unlike the WAV files.
            const std::string png = (fs::path(o.plotDir) / (std::to_string(i) + ".png")).string();
            const std::string title = std::to_string(i) + "  " + presets[i];
            // Only the left output channel is analysed, which matches the legend's "left output".
            if (!plotSpectrum(png, title, averageSpectrumDb(out.channels[0]), drySpectrum, out.sampleRate, error))
                return failWith(error);
        }
        const Levels levels = measureLevels(out);
        const double seconds = static_cast<double>(out.frames()) / out.sampleRate;
        // Never negative, because nameWidth is the largest width over the same names.
        const std::string padding(nameWidth - displayWidth(presets[i]), ' ');
        std::printf("%s%s  peak %7s dBFS  RMS %7s dBFS  %7.1fx real time  -> %s\n", presets[i].c_str(),
                    padding.c_str(), formatDb(levels.peakDb).c_str(), formatDb(levels.rmsDb).c_str(),
                    report.seconds > 0 ? seconds / report.seconds : 0.0, path.c_str());
    }

    // One preset's speed on each layout, as a track would run it.
    const std::string timed = hasPresets && presets.size() > 3 ? "3" : "0";
    std::string line = "speed of preset " + timed + " by layout:";
    const char* separator = " ";
    for (const Layout layout : {Layout::Mono, Layout::MonoToStereo, Layout::Stereo})
    {
        AudioData input = riff;
        // For Stereo, the mono riff is copied onto a second channel, so the plug-in gets two
        // identical inputs.
        if (layout == Layout::Stereo)
            input.channels.push_back(riff.channels[0]);
        Renderer renderer(o.plugin);
        AudioData out;
        RenderReport report;
        // Any failure here, whether at load, preset or render, leaves its reason in
        // renderer.error().
        if (!renderer.ok() || (hasPresets && !renderer.selectPreset(timed)) ||
            !renderer.render(input, o.block, out, report, {}, layout))
            return failWith(renderer.error());
        char figure[64];
        std::snprintf(figure, sizeof figure, "%s%s %.0fx", separator, layoutName(layout),
                      report.seconds > 0 ? static_cast<double>(out.frames()) / out.sampleRate / report.seconds : 0.0);
        line += figure;
        separator = ", ";
    }
    std::printf("%s real time\n", line.c_str());
    return 0;
}

// The chosen state, preset, impulse response and settings, in that order.
bool configure(Renderer& renderer, const Options& o, std::string* irDescription = nullptr)
{
    // Each step that fails stops configure, and the reason stays in renderer.error() for the
    // caller to print.
    if (!o.stateIn.empty() && !renderer.loadState(o.stateIn))
        return false;
    if (!o.preset.empty() && !renderer.selectPreset(o.preset))
        return false;
    std::string description;
    if (!o.ir.empty() && !renderer.loadUserIr(o.ir, description))
        return false;
    // Written even when no impulse response was given, so the caller can test for an empty
    // description.
    if (irDescription)
        *irDescription = description;
    for (const auto& s : o.sets)
        if (!renderer.setParameter(s))
            return false;
    return true;
}

// Silence, and the same with one impulse, each through a fresh instance:
// the first sample where the outputs differ is where the impulse is heard
// (a plug-in's output at rest need not be zero, so it is compared with
// silence through the plug-in rather than with zero).
int runLatency(const Options& o)
{
    // Always inside the one-second signal, because the rate is at least 8000.
    constexpr size_t kImpulseAt = 1000;
    AudioData silence;
    silence.sampleRate = o.latencyRate;
    // Automatic and Stereo feed a stereo test signal; the two mono layouts feed one channel.
    const bool monoInput = o.layout == Layout::Mono || o.layout == Layout::MonoToStereo;
    silence.channels.assign(monoInput ? 1 : 2, std::vector<float>(static_cast<size_t>(o.latencyRate), 0.0f));
    AudioData impulse = silence;
    for (auto& channel : impulse.channels)
        channel[kImpulseAt] = 0.5f;

    AudioData outputs[2];
    Steinberg::uint32 reported = 0;
    for (int k = 0; k < 2; ++k)
    {
        // A fresh instance for each pass, configured the same way, so the silent pass leaves no
        // state in the impulse pass.
        Renderer renderer(o.plugin);
        if (!renderer.ok() || !configure(renderer, o))
            return failWith(renderer.error());
        RenderReport report;
        if (!renderer.render(k == 0 ? silence : impulse, o.block, outputs[k], report, {}, o.layout))
            return failWith(renderer.error());
        // Read on each pass; the value printed comes from the second instance.
        reported = renderer.instance()->processor()->getLatencySamples();
    }
    size_t heard = 0;
    bool found = false;
    // For each channel the break stops at its first differing sample, and heard keeps the earliest
    // one across channels.
    for (size_t c = 0; c < outputs[0].channels.size() && c < outputs[1].channels.size(); ++c)
        for (size_t i = 0; i < outputs[0].channels[c].size() && i < outputs[1].channels[c].size(); ++i)
            if (outputs[0].channels[c][i] != outputs[1].channels[c][i])
            {
                if (!found || i < heard)
                    heard = i;
                found = true;
                break;
            }
    if (!found)
        return failWith("the impulse never reached the output");
    const double rate = static_cast<double>(o.latencyRate);
    // A difference before the impulse gives 0 rather than wrapping the unsigned subtraction. For
    // example, heard at 1128 at 48 kHz gives 128 samples, 2.67 ms.
    const size_t delay = heard >= kImpulseAt ? heard - kImpulseAt : 0;
    std::printf("impulse at sample %zu (%d Hz): first heard at sample %zu, %zu samples (%.2f ms) later; "
                "reported latency %u samples (%.2f ms)\n",
                kImpulseAt, o.latencyRate, heard, delay, 1000.0 * static_cast<double>(delay) / rate,
                static_cast<unsigned>(reported), 1000.0 * static_cast<double>(reported) / rate);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error))
        return failWith(error);

    // Demo and latency modes create their own renderers, so they run before the shared one is
    // loaded.
    if (o.demo)
        return runDemo(o);
    if (o.latency)
        return runLatency(o);

    Renderer renderer(o.plugin);
    if (!renderer.ok())
        return failWith(renderer.error());

    // Both listings may be asked for at once; the presets come first.
    if (o.listPresets || o.listParams)
    {
        if (o.listPresets)
        {
            const auto names = renderer.presetNames();
            for (size_t i = 0; i < names.size(); ++i)
                std::printf("%zu  %s\n", i, names[i].c_str());
        }
        if (o.listParams)
            std::fputs(renderer.describeParameters().c_str(), stdout);
        return 0;
    }

    const std::string& inputPath = o.positional[0];
    const std::string& outputPath = o.positional[1];
    // Checked before loading the input or rendering, so a bad extension costs no processing.
    if (formatForPath(outputPath) == 0)
        return failWith("cannot write '" + outputPath + "': unknown extension (use .wav, .flac, .aif, .aiff or .ogg)");

    // Fail before the work when the result could not be written anyway.
    const fs::path outputFolder = fs::path(outputPath).has_parent_path() ? fs::path(outputPath).parent_path() : ".";
    std::error_code ec;
    if (!fs::is_directory(outputFolder, ec))
        return failWith("cannot write '" + outputPath + "': folder '" + outputFolder.string() + "' does not exist");

    AudioData input;
    if (!readAudioFile(inputPath, 2, input, error))
        return failWith(error);
    std::string irDescription;
    // Runs after the input is read, so an unreadable input is reported before any settings are
    // applied.
    if (!configure(renderer, o, &irDescription))
        return failWith(renderer.error());
    if (!o.quiet && !irDescription.empty())
        std::fprintf(stderr, "cabinet: %s\n", irDescription.c_str());

    AudioData output;
    RenderReport report;
    Progress progress(!o.quiet);
    // std::ref makes the callback call this Progress object, whose last_ carries across calls,
    // rather than a copy.
    if (!renderer.render(input, o.block, output, report, std::ref(progress), o.layout))
        return failWith(renderer.error());
    if (!writeAudioFile(outputPath, output, error))
        return failWith(error);
    // The state is saved only after the audio file has been written.
    if (!o.stateOut.empty() && !renderer.saveState(o.stateOut))
        return failWith(renderer.error());
    if (!o.quiet)
        printReport(input, output, report);
    return 0;
}
