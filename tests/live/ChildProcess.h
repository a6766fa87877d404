#pragma once
// A program the tests start and stop: its output and errors go to files,
// it can be signalled, and waiting for it has a deadline. Only the process
// this object started is ever signalled.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace livetest {

class ChildProcess
{
public:
    // Starts `argv` (argv[0] a path, or a name looked up in PATH) with the
    // test's environment plus `env` (NAME, VALUE pairs, replacing the same
    // names). Output goes to outPath and errPath.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                 const std::string& outPath, const std::string& errPath);
    ~ChildProcess(); // kills a process still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    void signal(int signal);
    // Sets `status` to the exit status, or -(signal number) when killed by
    // a signal; false when it is still running at the deadline.
    bool wait(std::chrono::milliseconds timeout, int& status);

    std::string output() const;
    std::string errors() const;

private:
    bool reap(int options);

    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string outPath_;
    std::string errPath_;
};

// Waits until `done` answers true, polling; false at the deadline.
template <typename F>
bool waitUntil(F done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec t{0, 10 * 1000 * 1000};
        nanosleep(&t, nullptr);
    }
    return true;
}

} // namespace livetest
