#pragma once
// A JACK server of the tests' own: jackd on the dummy backend (no audio
// hardware) under a name no other server uses, started and waited for until
// it answers, and ended again.

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace livetest {

class JackServer
{
public:
    JackServer(const std::string& name, int sampleRate, int period, const std::string& logFolder);
    ~JackServer();

    // Whether the server answers a client.
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }
    std::string log() const;
    // Kills the server outright, as a crash would.
    void kill();

private:
    bool launch();

    std::string name_;
    int sampleRate_;
    int period_;
    std::string logFolder_;
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
};

// Whether jackd can be run here.
bool jackdAvailable();

} // namespace livetest
