/*
 * Turns the command line into an Options value in one pass over argv, then checks one combination
 * at the end. Switches set a flag, and options with a value take the next argument through a
 * shared helper. The first bad argument ends parsing with nullopt and a message in error. A
 * repeated single-valued option replaces the earlier one, while --set collects every value in
 * order. For --help, parsing only records the request and carries on, so an unknown option that
 * comes after it still fails.
 */
#include "live/Options.h"

#include <cmath>
#include <sstream>

namespace zelvar::live {

// Printed as it stands; the default client name and the 1-to-3 scale range it gives are the ones
// Options and parseOptions use.
const char* const kUsage = R"(usage: zelvar-live [options]
       zelvar-live --list-ports

Plays the Zelvar amplifier live as a JACK client: a guitar into "in",
the amplifier out of "out_L" and "out_R", with its front panel in a
window. Under PipeWire, run it as `pw-jack zelvar-live`.

options:
  --plugin BUNDLE     the VST 3 bundle (a .vst3 folder or its library file)
  --name NAME         the JACK client name (default "zelvar")
  --stereo-in         two inputs, "in_L" and "in_R", instead of one
  --in PORT[,PORT]    connect the input(s) to these ports instead of the
                      first physical capture port(s), or else the capture
                      ports of the one source there is
  --out PORT,PORT     connect the outputs to these ports instead of the
                      first two physical playback ports, or else the
                      playback ports of the one sink there is
  --no-connect        make no connections
  --headless          no window
  --preset NAME|INDEX choose a factory preset (after the saved state)
  --ir FILE           load FILE (WAV, AIFF, FLAC) as the cabinet impulse
                      response and switch "User IR" on ("--ir none" unloads
                      it); it is kept in the saved state
  --set TITLE=VALUE   set a parameter by its title, VALUE as the plug-in
                      displays it (e.g. --set Cab=A1x12); repeatable, applied
                      after --preset and --ir
  --state FILE        keep the state in FILE instead of
                      $XDG_CONFIG_HOME/zelvar/live.state
  --scale F           show the panel at F times its size (1 to 3, e.g. 1.5)
                      instead of the desktop's scale (Xft.dpi / 96, else
                      GDK_SCALE); the window can be resized to 0.75x..3x
  --list-ports        list the JACK server's ports, then exit
  --quiet             no status line
  -h, --help          this text

MIDI into "midi_in": program changes select factory presets; controllers
drive the parameters the plug-in maps them to. The state is saved on exit
(closing the window, Ctrl-C or SIGTERM) and restored on the next start.
Once a second a status line shows the DSP load, the xruns so far and the
latency the player hears: what the capture ports report, one period,
what the playback ports report and the plug-in's own.
Exit status: 0 after a normal stop, 1 for a bad command line, 2 when the
plug-in or the JACK server cannot be reached, 3 when the server went away.
)";

namespace {

// Splits at commas and drops empty pieces, so "a,,b" gives two names and "," gives none, which the
// caller rejects; no whitespace is trimmed.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty())
            out.push_back(part);
    return out;
}

// A plain decimal number ("2", "1.5"); NaN for anything else. Written out
// rather than strtod, which follows the locale's decimal point.
double parseScale(const std::string& text)
{
    double value = 0;
    size_t i = 0;
    int digits = 0;
    // At most six whole digits are read; a seventh stops the loop before the end of the text, so
    // "1234567" ends as NaN.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.')
    {
        double place = 0.1;
        // Fraction digits count toward a total of twelve. Tracing "1.5": the whole part gives 1
        // with one digit, then 5 times 0.1 is added, giving 1.5 with two digits.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 12; ++i, ++digits, place /= 10)
            value += (text[i] - '0') * place;
    }
    // A number needs at least one digit and must use up all the text, so "", "-1" and "1.5x" give
    // NaN, while ".5" gives 0.5 and "1." gives 1.
    return digits > 0 && i == text.size() ? value : std::nan("");
}

} // namespace

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again as an option; at the end of argv it sets the error instead.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
            {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help")
            o.help = true;
        else if (a == "--plugin")
        {
            if (!value(o.bundle))
                return std::nullopt;
        }
        else if (a == "--name")
        {
            if (!value(o.clientName))
                return std::nullopt;
            // An empty string gets through value(), so the name is checked here.
            if (o.clientName.empty())
            {
                error = "--name needs a non-empty name";
                return std::nullopt;
            }
        }
        else if (a == "--stereo-in")
            o.stereoIn = true;
        else if (a == "--in" || a == "--out")
        {
            if (!value(v))
                return std::nullopt;
            auto ports = splitList(v);
            // Counts are taken after empty pieces are dropped; a later --in or --out replaces an
            // earlier one rather than adding to it.
            if (ports.empty() || ports.size() > 2)
            {
                error = a + " takes one or two port names separated by a comma, got \"" + v + "\"";
                return std::nullopt;
            }
            (a == "--in" ? o.inputs : o.outputs) = std::move(ports);
        }
        else if (a == "--no-connect")
            o.connect = false;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--list-ports")
            o.listPorts = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--ir")
        {
            if (!value(o.ir))
                return std::nullopt;
        }
        else if (a == "--preset")
        {
            if (!value(o.preset))
                return std::nullopt;
        }
        else if (a == "--set")
        {
            if (!value(v))
                return std::nullopt;
            o.sets.push_back(v);
        }
        else if (a == "--state")
        {
            if (!value(o.statePath))
                return std::nullopt;
        }
        else if (a == "--scale")
        {
            if (!value(v))
                return std::nullopt;
            const double scale = parseScale(v);
            // The range test is negated so that NaN from parseScale, for which both comparisons
            // are false, is also rejected.
            if (!(scale >= 1.0 && scale <= 3.0))
            {
                error = "--scale takes a number from 1 to 3, got \"" + v + "\"";
                return std::nullopt;
            }
            o.scale = scale;
        }
        else
        {
            error = "unknown option \"" + a + "\" (--help lists them)";
            return std::nullopt;
        }
    }
    // Checked after the loop, so the conflict is found whichever order the options come in.
    if (!o.connect && (!o.inputs.empty() || !o.outputs.empty()))
    {
        error = "--no-connect cannot be combined with --in or --out";
        return std::nullopt;
    }
    return o;
}

} // namespace zelvar::live
