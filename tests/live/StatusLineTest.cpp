// zelvar-live's status line: the latency the player hears, term by term.
#include "live/StatusLine.h"

#include <gtest/gtest.h>

namespace zelvar::live {
namespace {

TEST(StatusLine, CountsThePeriodBesideWhatThePortsReport)
{
    struct Case
    {
        int capture, period, playback;
        const char* latency;
    };
    const Case cases[] = {
        // jackd at 128 frames: one period of capture, two of playback.
        {128, 128, 256, "latency 10.7 ms = 2.7 in + 2.7 period + 5.3 out + 0.0 plug-in"},
        {1024, 1024, 2048, "latency 85.3 ms = 21.3 in + 21.3 period + 42.7 out + 0.0 plug-in"},
        // PipeWire's null devices report nothing: the period is all there is.
        {0, 128, 0, "latency 2.7 ms = 0.0 in + 2.7 period + 0.0 out + 0.0 plug-in  (ports report no latency)"},
        {0, 1024, 0, "latency 21.3 ms = 0.0 in + 21.3 period + 0.0 out + 0.0 plug-in  (ports report no latency)"},
    };
    for (const auto& c : cases)
    {
        Latency l;
        l.captureFrames = c.capture;
        l.periodFrames = c.period;
        l.playbackFrames = c.playback;
        l.sampleRate = 48000.0;
        EXPECT_EQ(formatStatus(0.031, 4.0, 2, l, false), std::string("DSP 3.1% (server 4.0%)  xruns 2  ") + c.latency);
    }
}

TEST(StatusLine, SaysWhenSilentAndTheTitleCarriesTheTotal)
{
    Latency l;
    l.captureFrames = 64;
    l.periodFrames = 64;
    l.playbackFrames = 128;
    l.sampleRate = 48000.0;
    const std::string status = formatStatus(0.5, 0.0, 0, l, true);
    EXPECT_NE(status.find("5.3 ms"), std::string::npos) << status;
    EXPECT_NE(status.find("(plug-in not set up: silent)"), std::string::npos) << status;
    EXPECT_EQ(formatTitle(0.5, 3, l), "Zelvar  \u00b7  DSP 50%  \u00b7  3 xruns  \u00b7  5.3 ms");
}

} // namespace
} // namespace zelvar::live
