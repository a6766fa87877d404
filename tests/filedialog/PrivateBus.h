#pragma once
// A session bus of the test's own: Debian's dbus-daemon started with a
// configuration that listens on a socket in a fresh temporary folder and
// starts no services (so no real portal can be activated on it), ended
// again by the destructor. Only the process this object started is ever
// signalled.

#include <string>
#include <sys/types.h>

namespace FileDialogTest {

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return pid_ > 0 && !address_.empty(); }
    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }
    // Why the bus is not running.
    const std::string& error() const { return error_; }

    // Whether dbus-daemon is installed at all (tests skip without it).
    static bool available();

private:
    void stop();

    pid_t pid_ = -1;
    std::string folder_;
    std::string address_;
    std::string error_;
};

} // namespace FileDialogTest
