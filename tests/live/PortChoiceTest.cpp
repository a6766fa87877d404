// Which ports zelvar-live connects to by itself, from the port lists that
// jackd and PipeWire show (names and flags as they report them).
#include "live/PortChoice.h"

#include <gtest/gtest.h>

namespace zelvar::live {
namespace {

using Names = std::vector<std::string>;

// Builds an audio input port. The fields are name, type, an output flag (false here, true in
// out()) and a physical flag; a port is not physical unless asked for.
JackPortInfo in(const std::string& name, bool physical = false)
{
    return {name, "audio", false, physical};
}

JackPortInfo out(const std::string& name, bool physical = false)
{
    return {name, "audio", true, physical};
}

// Our own ports, which are never chosen.
const std::vector<JackPortInfo> kOurs = {in("zelvar:in"), out("zelvar:out_L"), out("zelvar:out_R"), {"zelvar:midi_in", "midi", false, false}};

// A PipeWire null sink: physical playback ports, and monitor ports that
// carry what it plays.
const std::vector<JackPortInfo> kSink = {in("Test Sink:playback_FL", true), in("Test Sink:playback_FR", true),
                                         out("Test Sink:monitor_FL"), out("Test Sink:monitor_FR")};
// A PipeWire virtual source: physical input ports that feed it, and capture
// ports that are not marked physical.
const std::vector<JackPortInfo> kSource = {in("Test Source:input_FL", true), in("Test Source:input_FR", true),
                                           out("Test Source:capture_FL"), out("Test Source:capture_FR")};

// Concatenates the groups in the order given, so that a case can decide which client the list
// shows first.
std::vector<JackPortInfo> join(std::initializer_list<std::vector<JackPortInfo>> parts)
{
    std::vector<JackPortInfo> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each case gives a whole port list and the capture and playback choices expected from it. In
// every case the problem text is empty exactly when ports are chosen.
TEST(PortChoice, TakesPhysicalPortsElseTheOneSourceAndSinkAndNeverAMonitorOrOurOwn)
{
    struct Case
    {
        const char* what;
        std::vector<JackPortInfo> ports;
        Names capture;
        std::string captureProblem;
        Names playback;
        std::string playbackProblem;
    };
    // jackd's layout: physical system audio ports, a physical MIDI capture port that must not be
    // taken for audio, and app ports that are not physical and are passed over because physical
    // ones exist.
    const std::vector<JackPortInfo> jackd = {
        out("system:capture_1", true), out("system:capture_2", true), in("system:playback_1", true), in("system:playback_2", true), {"system:midi_capture_1", "midi", true, true}, out("synth:out_1"), in("recorder:in_1")};
    // In "two virtual sources", Test Source's capture ports and Mic's capture_MONO both qualify,
    // so no capture port is chosen and the problem names both clients in listed order. In "a
    // monitor marked physical", the monitor is refused despite its flag, and player:output_FL is
    // ignored.
    const Case cases[] = {
        {"jackd's physical ports", join({kOurs, jackd}), {"system:capture_1", "system:capture_2"}, "", {"system:playback_1", "system:playback_2"}, ""},
        {"PipeWire, source listed first: its inputs are not a sink", join({kOurs, kSource, kSink}), {"Test Source:capture_FL", "Test Source:capture_FR"}, "", {"Test Sink:playback_FL", "Test Sink:playback_FR"}, ""},
        {"PipeWire, sink only: its monitor is no source", join({kSink, kOurs}), {}, "no capture port to connect the input to", {"Test Sink:playback_FL", "Test Sink:playback_FR"}, ""},
        {"no ports but ours", kOurs, {}, "no capture port to connect the input to", {}, "no playback port to connect the outputs to"},
        {"two virtual sources are the player's choice",
         join({kSink, kSource, {out("Mic:capture_MONO")}, kOurs}),
         {},
         "several sources could feed the input (\"Test Source\", \"Mic\"); none was chosen",
         {"Test Sink:playback_FL", "Test Sink:playback_FR"},
         ""},
        {"a monitor marked physical is still a monitor, an app's output no source",
         {out("Card:monitor_FL", true), out("Card:capture_FL", true), in("Card:playback_FL", true), out("player:output_FL")},
         {"Card:capture_FL"},
         "",
         {"Card:playback_FL"},
         ""},
        {"a sink that is not physical",
         join({{in("Virtual Sink:playback_FL"), in("Virtual Sink:playback_FR"), out("Virtual Sink:monitor_FL")}, kOurs}),
         {},
         "no capture port to connect the input to",
         {"Virtual Sink:playback_FL", "Virtual Sink:playback_FR"},
         ""},
    };
    // Both choices are made from the same list under the client name "zelvar", so kOurs must be
    // left out by that name. Every expectation prints the case's `what` when it fails.
    for (const auto& c : cases)
    {
        const PortChoice capture = chooseCapturePorts(c.ports, "zelvar");
        EXPECT_EQ(capture.ports, c.capture) << c.what;
        EXPECT_EQ(capture.problem, c.captureProblem) << c.what;
        const PortChoice playback = choosePlaybackPorts(c.ports, "zelvar");
        EXPECT_EQ(playback.ports, c.playback) << c.what;
        EXPECT_EQ(playback.problem, c.playbackProblem) << c.what;
    }
}

} // namespace
} // namespace zelvar::live
