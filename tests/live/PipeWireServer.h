#pragma once
// A PipeWire of the tests' own: the daemon and WirePlumber in a D-Bus
// session of their own (dbus-run-session), with a runtime folder and a
// configuration of their own, so that nothing of the desktop's is touched.
// Its nodes are null sinks and sources at 48 kHz, made from the
// configuration: no audio hardware is needed.
//
// JACK clients reach it through PipeWire's JACK library: the test program
// runs under pw-jack, and the constructor points this process (and the
// programs it starts) at the private runtime folder.

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace livetest {

struct PipeWireNode
{
    std::string name;       // its JACK client name
    std::string mediaClass; // "Audio/Sink", "Audio/Source/Virtual", ...
};

class PipeWireServer
{
public:
    PipeWireServer(const std::string& folder, const std::vector<PipeWireNode>& nodes);
    ~PipeWireServer();

    // Whether the daemon answers a JACK client and shows every node's ports.
    bool ready() const { return ready_; }
    std::string log() const;
    // Kills the daemon outright (WirePlumber stays), as a crash would.
    void killDaemon();

private:
    std::string folder_;
    std::unique_ptr<ChildProcess> session_;
    bool ready_ = false;
};

// Whether pipewire, wireplumber, pw-jack and dbus-run-session are here.
bool pipeWireAvailable();

} // namespace livetest
