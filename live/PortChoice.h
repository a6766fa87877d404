#pragma once

// Which of the server's ports zelvar-live connects to by itself when the
// player names none. jackd and PipeWire both call what a source delivers
// "capture…" and what a sink takes "playback…"; a PipeWire sink also
// offers "monitor…" ports (a copy of what it plays) and a virtual source
// "input…" ports (what it will deliver). Neither kind is ever chosen: a
// monitor would feed our own output back into us, and a source's input
// would send our output round to the source.

#include <string>
#include <vector>

namespace zelvar::live {

struct JackPortInfo
{
    std::string name;
    std::string type;    // "audio" or "midi" (or JACK's own type text)
    bool output = false; // the port sends (a capture port is an output)
    bool physical = false;
};

// One line of --list-ports.
std::string describePort(const JackPortInfo& port);

// The client part of a full port name ("system" of "system:capture_1").
std::string clientOfPort(const std::string& port);

struct PortChoice
{
    std::vector<std::string> ports; // in the server's order; empty: none chosen
    std::string problem;            // why none was chosen
};

// The ports that feed our input: the physical audio outputs (capture ports
// first); else the "capture…" ports of the one other client that has
// them. Several such clients are a choice for the player to make.
// `ownClient` is our client name; our own ports are never chosen.
PortChoice chooseCapturePorts(const std::vector<JackPortInfo>& ports, const std::string& ownClient);

// The ports our outputs go to, chosen the same way from the audio inputs:
// physical "playback…" ports, else other physical inputs that do not feed
// a source, else the "playback…" ports of the one other client that has
// them.
PortChoice choosePlaybackPorts(const std::vector<JackPortInfo>& ports, const std::string& ownClient);

} // namespace zelvar::live
