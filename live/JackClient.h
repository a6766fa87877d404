#pragma once

// zelvar-live's seam to the JACK audio server (or PipeWire's JACK library):
// the client, its ports and connections, the process callback that feeds
// a LiveEngine, and what the server reports (rate, period, load, xruns,
// latencies, its going away). The only file that speaks JACK.

#include "live/DspLoad.h"
#include "live/LiveEngine.h"
#include "live/PortChoice.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zelvar::live {

// What a missing server gives, word for word.
inline constexpr const char* kNoServerMessage =
    "no JACK server running; start one, or run under pw-jack with PipeWire";

class JackClient
{
public:
    // Connects to the running server as `clientName` (never starting one).
    // nullptr with `error` set when there is no server (kNoServerMessage)
    // or the server refuses the client.
    static std::unique_ptr<JackClient> open(const std::string& clientName, std::string& error);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    std::vector<JackPortInfo> ports() const;

    // Registers "in" (or "in_L", "in_R"), "out_L", "out_R" and "midi_in",
    // prepares the engine for the server's rate and period and starts
    // processing. The engine must outlive the client.
    bool start(LiveEngine& engine, std::string& error);
    // Stops the process callback (the engine is left prepared).
    void stop();

    // Connections; each failure is a warning in `warnings`, never fatal.
    // Empty lists mean the ports chooseCapturePorts and choosePlaybackPorts
    // pick. Returns false when they could not pick for a side: the player
    // has a choice to make.
    bool connect(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                 std::vector<std::string>& warnings);

    double sampleRate() const;
    int periodFrames() const;
    // The server's own load estimate, percent.
    double serverLoad() const;
    std::uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
    DspLoad& load() { return load_; }
    // Frames from the capture ports to our input, and from our outputs to
    // the playback ports (the largest over each side's ports).
    int captureLatency() const;
    int playbackLatency() const;

    // Readable when there is news from the server's threads: it went
    // away, or it changed the rate or the period.
    int wakeDescriptor() const { return wakeRead_; }
    // True once the server has shut down or dropped this client.
    bool serverGone() const { return serverGone_.load(); }
    const std::string& serverGoneReason() const { return goneReason_; }

    // The rate and longest period the engine must be set up for again,
    // once per change; false when there is none.
    bool takeSetupRequest(double& sampleRate, int& maxFrames);

    // The full names of our ports, in the order above.
    std::vector<std::string> inputPortNames() const;
    std::vector<std::string> outputPortNames() const;
    std::string midiPortName() const;

private:
    struct Impl;
    explicit JackClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;

    DspLoad load_;
    std::atomic<std::uint64_t> xruns_{0};
    void wake();

    std::atomic<bool> shutdownClaimed_{false}; // the first shutdown callback is the one heard
    std::atomic<bool> serverGone_{false};
    std::atomic<bool> setupRequested_{false};
    std::atomic<std::uint32_t> requestedRate_{0};
    std::atomic<std::uint32_t> requestedFrames_{0};
    std::string goneReason_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    friend struct JackCallbacks;
};

} // namespace zelvar::live
