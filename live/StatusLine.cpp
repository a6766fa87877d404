/*
 * Turns frame counts into milliseconds and formats the status line and window title into fixed
 * buffers with snprintf. Longer text is cut to fit.
 */
#include "live/StatusLine.h"

#include <cstdio>

namespace zelvar::live {

namespace {

double toMs(int frames, double rate)
{
    // A rate of zero or less gives 0 instead of dividing by it; 128 frames at 48000 Hz give about
    // 2.67 ms.
    return rate > 0.0 ? frames * 1000.0 / rate : 0.0;
}

} // namespace

double Latency::totalMs() const
{
    // The frames are summed before converting, so the total is one conversion and not a sum of
    // rounded parts.
    return toMs(captureFrames + periodFrames + playbackFrames + pluginFrames, sampleRate);
}

std::string formatStatus(double load, double serverLoad, std::uint64_t xruns, const Latency& l, bool silent)
{
    // The note is added only when both sides report zero.
    const bool portsSayNothing = l.captureFrames == 0 && l.playbackFrames == 0;
    char line[320];
    // `load` is a fraction scaled to percent, while `serverLoad` is printed as it comes.
    std::snprintf(line, sizeof line,
                  "DSP %.1f%% (server %.1f%%)  xruns %llu  latency %.1f ms = %.1f in + %.1f period + %.1f out + %.1f "
                  "plug-in%s%s",
                  load * 100.0, serverLoad, static_cast<unsigned long long>(xruns), l.totalMs(),
                  toMs(l.captureFrames, l.sampleRate), toMs(l.periodFrames, l.sampleRate),
                  toMs(l.playbackFrames, l.sampleRate), toMs(l.pluginFrames, l.sampleRate),
                  portsSayNothing ? "  (ports report no latency)" : "", silent ? "  (plug-in not set up: silent)" : "");
    return line;
}

std::string formatTitle(double load, std::uint64_t xruns, const Latency& l)
{
    char title[128];
    // The middle dot is written as a universal-character escape, which becomes its UTF-8 bytes in
    // this narrow string.
    std::snprintf(title, sizeof title, "Zelvar  \u00b7  DSP %.0f%%  \u00b7  %llu xruns  \u00b7  %.1f ms", load * 100.0,
                  static_cast<unsigned long long>(xruns), l.totalMs());
    return title;
}

} // namespace zelvar::live
