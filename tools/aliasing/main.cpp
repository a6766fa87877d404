// zelvar-aliasing: how much of the amplifier's distorted tone folds back.
// Renders sines through the bundle and prints the harmonic-to-inharmonic
// power ratio (20 Hz to 20 kHz) per preset, quality, rate and tone; with
// --sweep-png draws the spectrogram of a slow sine sweep, "Exact" beside
// "High".
#include "tools/aliasing/HarmonicSpectrum.h"
#include "tools/aliasing/Spectrogram.h"
#include "tools/aliasing/ToneRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace zelvar::aliasing;

namespace {

// The limits named here match the checks below: presets 0 to 63, level -140 to 0 dBFS, rates 8000
// to 384000 Hz, and tones strictly between 20 Hz and 20 kHz.
const char* kUsage = R"(usage: zelvar-aliasing [options]

Renders sines through a VST 3 bundle (by default the Zelvar bundle built
with this program) and prints, per preset, quality, sample rate and tone,
the ratio of the output's harmonic power to its inharmonic power between
20 Hz and 20 kHz, in dB: what folded back from above half the sample rate
is inharmonic.

options:
  --plugin BUNDLE      the VST 3 bundle
  --presets LIST       preset indexes, e.g. 0,3,5 (default: 0 to 8)
  --qualities LIST     "Quality" items (default: Exact,High)
  --rates LIST         sample rates in Hz (default: 48000)
  --tones LIST         tone frequencies in Hz, each moved to an odd bin
                       (default: 1000,2500,5000)
  --level DB           the tones' level in dBFS (default: -12)
  --set TITLE=VALUE    set a parameter as zelvar-render --set does, after
                       the preset; repeatable
  --sweep-png FILE     also draw the spectrogram of a slow sine sweep (20 Hz
                       to 10 kHz at -12 dBFS, preset --sweep-preset) for
                       "Exact" beside "High" into FILE
  --sweep-preset N     the preset of the sweep (default 3)
  --top N              also list each tone's N strongest inharmonic
                       components, in dB against the harmonics' power
  -h, --help           this text
)";

// Splits at commas and drops empty items, so "0,,3," gives {"0", "3"} and an empty string gives no
// items.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// Prints to stderr and returns 1, which main passes on as its exit status.
int fail(const std::string& message)
{
    std::fprintf(stderr, "zelvar-aliasing: %s\n", message.c_str());
    return 1;
}

// The whole of `text` as a finite number.
bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12dB" fails, and isfinite rejects "inf" and "nan".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Fails on any bad item and on a list with no items. values is cleared first, so a given list
// replaces the defaults rather than adding to them.
bool parseList(const std::string& text, std::vector<double>& values)
{
    values.clear();
    for (const std::string& item : split(text))
    {
        double v = 0.0;
        if (!parseNumber(item, v))
            return false;
        values.push_back(v);
    }
    return !values.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::string bundle = ZELVAR_DEFAULT_BUNDLE;
    std::vector<int> presets = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::string> qualities = {"Exact", "High"};
    std::vector<double> rates = {48000.0};
    std::vector<double> tones = {1000.0, 2500.0, 5000.0};
    double level = -12.0;
    std::string sweepPng;
    int sweepPreset = 3;
    size_t top = 0;
    std::vector<std::string> sets;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Takes the option's value and moves i past it; an option at the end with no value exits
        // with status 1 at once.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "zelvar-aliasing: %s needs a value\n", a.c_str());
                std::exit(1);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (a == "--plugin")
            bundle = next();
        else if (a == "--presets")
        {
            std::vector<double> values;
            if (!parseList(next(), values))
                return fail("--presets takes a list of preset numbers, e.g. 0,3,5");
            presets.clear();
            for (double v : values)
            {
                // Only whole numbers from 0 to 63 pass, so 2.5 or -1 fail.
                if (v != std::floor(v) || v < 0.0 || v > 63.0)
                    return fail("--presets takes preset numbers, e.g. 0,3,5");
                presets.push_back(static_cast<int>(v));
            }
        }
        else if (a == "--qualities")
            qualities = split(next());
        else if (a == "--rates")
        {
            if (!parseList(next(), rates))
                return fail("--rates takes a list of sample rates in Hz, e.g. 44100,48000");
        }
        else if (a == "--tones")
        {
            if (!parseList(next(), tones))
                return fail("--tones takes a list of frequencies in Hz, e.g. 1000,2500");
        }
        else if (a == "--level")
        {
            if (!parseNumber(next(), level) || level > 0.0 || level < -140.0)
                return fail("--level takes a level from -140 to 0 dBFS");
        }
        else if (a == "--set")
            sets.push_back(next());
        else if (a == "--sweep-png")
            sweepPng = next();
        else if (a == "--sweep-preset")
        {
            double v = 0.0;
            if (!parseNumber(next(), v) || v != std::floor(v) || v < 0.0 || v > 63.0)
                return fail("--sweep-preset takes a preset number");
            sweepPreset = static_cast<int>(v);
        }
        else if (a == "--top")
        {
            double v = 0.0;
            if (!parseNumber(next(), v) || v != std::floor(v) || v < 0.0 || v > 1000.0)
                return fail("--top takes a count from 0 to 1000");
            top = static_cast<size_t>(v);
        }
        else
            return fail("unknown option " + a + " (see --help)");
    }
    // Checked after parsing, so the limits apply to the defaults and to given lists alike; the
    // negated form also rejects NaN.
    for (double r : rates)
        if (!(r >= 8000.0 && r <= 384000.0))
            return fail("a sample rate from 8000 to 384000 Hz, please");
    for (double t : tones)
        if (!(t > 20.0 && t < 20000.0))
            return fail("tones from 20 Hz to 20 kHz, please");

    // A 65536-sample analysis block; at 48 kHz one bin is 48000 / 65536 ≈ 0.73 Hz.
    constexpr uint32_t kSize = 65536;
    // For example, -12 dBFS gives an amplitude of about 0.251.
    const double amplitude = std::pow(10.0, level / 20.0);
    CHarmonicAnalyzer analyzer(kSize);
    std::printf("%-7s %-8s %8s %9s %10s\n", "preset", "quality", "rate", "tone", "H/I dB");
    for (double rate : rates)
        for (int preset : presets)
            for (const std::string& quality : qualities)
                for (double target : tones)
                {
                    // The requested frequency is moved onto a bin of the 65536-sample block, so
                    // the printed tone can differ slightly from the one asked for.
                    const STone tone = coherentTone(target, rate, kSize);
                    SToneSetup setup{bundle, preset, sets, rate};
                    // The assignments are applied in order and Quality comes after every --set, so
                    // it is applied last.
                    setup.sets.push_back("Quality=" + quality);
                    std::string error;
                    const std::vector<float> out = steadyTone(setup, tone, amplitude, 0.5, error);
                    // The first failed render ends the whole run with its reason; rows already
                    // printed stay on stdout.
                    if (out.empty())
                        return fail(error);
                    const SHarmonicBalance b = analyzer.balance(out.data(), tone, rate);
                    std::printf("%-7d %-8s %8.0f %9.1f %10.1f\n", preset, quality.c_str(), rate, tone.frequency,
                                b.ratioDb());
                    if (top > 0)
                    {
                        // Bins from 20 Hz to 20 kHz that hold no harmonic.
                        const std::vector<double>& p = analyzer.powers(out.data());
                        std::vector<std::pair<double, size_t>> strongest;
                        for (size_t k = 0; k < p.size(); ++k)
                        {
                            // Bin k is k · rate / 65536 Hz. Skipping multiples of tone.bin leaves
                            // only the bins that hold no harmonic of the tone.
                            const double hz = static_cast<double>(k) * rate / kSize;
                            if (hz >= 20.0 && hz <= 20000.0 && k % tone.bin != 0)
                                strongest.emplace_back(p[k], k);
                        }
                        // Reverse iterators sort from the largest power down; equal powers are
                        // ordered by the larger bin first.
                        std::sort(strongest.rbegin(), strongest.rend());
                        for (size_t j = 0; j < top && j < strongest.size(); ++j)
                            std::printf("    %9.1f Hz %7.1f dB\n", static_cast<double>(strongest[j].second) * rate / kSize,
                                        10.0 * std::log10(strongest[j].first / b.harmonicPower));
                    }
                    // Flushed after each row, so results show as each render finishes, even
                    // through a pipe.
                    std::fflush(stdout);
                }

    if (!sweepPng.empty())
    {
        std::string error;
        // The sweep takes only the bundle and --sweep-preset; --set, --rates, --level and
        // --qualities do not reach it.
        if (!drawSweepSpectrograms(bundle, sweepPreset, sweepPng, error))
            return fail(error);
        std::printf("sweep spectrogram: %s\n", sweepPng.c_str());
    }
    return 0;
}
