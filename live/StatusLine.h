#pragma once

// zelvar-live's once-a-second status line and its window title.

#include <cstdint>
#include <string>

namespace zelvar::live {

// The latency the player hears, in frames, and the rate to read it at.
struct Latency
{
    int captureFrames = 0;  // what the capture side's ports report
    int periodFrames = 0;   // one period: what comes in during a period is played out in a later one
    int playbackFrames = 0; // what the playback side's ports report
    int pluginFrames = 0;   // the plug-in's own
    double sampleRate = 48000.0;

    double totalMs() const;
};

// "DSP 3.1% (server 4.0%)  xruns 0  latency 8.0 ms = 2.7 in + 2.7 period
// + 2.7 out + 0.0 plug-in", with a note when the ports report no latency
// and when the plug-in is not set up for the server.
std::string formatStatus(double load, double serverLoad, std::uint64_t xruns, const Latency& latency, bool silent);

// "Zelvar · DSP 3% · 0 xruns · 8.0 ms" (UTF-8).
std::string formatTitle(double load, std::uint64_t xruns, const Latency& latency);

} // namespace zelvar::live
