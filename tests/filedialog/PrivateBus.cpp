/*
 * Starts a private dbus-daemon for one test and ends it again. available() lets tests skip when no
 * executable dbus-daemon is on PATH. The constructor makes a temporary folder and writes a bus
 * configuration whose socket lives in that folder. It then spawns the daemon with a pipe for its
 * address and waits up to ten seconds for that line. address_ is set only once a line has arrived.
 * stop() signals only pid_ and resets it to -1, so both the constructor's failure path and the
 * destructor may call it.
 */
#include "PrivateBus.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace FileDialogTest {

// Splits PATH on ':' and skips empty entries, so "/a::/b" checks /a and /b. With PATH unset,
// /usr/bin and /bin are checked.
bool PrivateBus::available()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/dbus-daemon").c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

PrivateBus::PrivateBus()
{
    // mkdtemp rewrites the six X's in place, so pattern then names the folder it really created.
    char pattern[] = "/tmp/zelvar-bus-XXXXXX";
    if (!mkdtemp(pattern))
    {
        error_ = "mkdtemp failed";
        return;
    }
    folder_ = pattern;
    const std::string config = folder_ + "/bus.conf";
    {
        // The stream lives in its own scope so the file is flushed and closed before the daemon
        // reads it.
        std::ofstream out(config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << folder_
            << "/socket</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }

    int fds[2];
    if (pipe(fds) != 0)
    {
        error_ = "pipe failed";
        return;
    }
    // The daemon inherits the pipe's write end and is told its descriptor number through
    // --print-address.
    std::vector<std::string> args = {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                     "--print-address=" + std::to_string(fds[1])};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the read end is closed and stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once, so a daemon that dies without printing gives end of
    // file instead of a wait to the deadline.
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        // posix_spawnp returns the error number itself rather than setting errno.
        error_ = std::string("dbus-daemon could not be started: ") + std::strerror(spawned);
        return;
    }
    pid_ = child;

    // The daemon prints its address and a newline once it listens.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end)
    {
        pollfd p{fds[0], POLLIN, 0};
        // Polling in 100 ms steps rechecks the ten-second deadline even while nothing arrives.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        // One byte at a time, so nothing past the newline is read; end of file or a read error
        // also ends the line.
        if (read(fds[0], &c, 1) <= 0 || c == '\n')
            break;
        line += c;
    }
    close(fds[0]);
    if (line.empty())
    {
        error_ = "dbus-daemon did not report its address";
        // The daemon may be running yet silent, so it is ended before returning with the error.
        stop();
        return;
    }
    address_ = line;
}

PrivateBus::~PrivateBus()
{
    // The daemon is ended before the folder holding its socket is removed; the error_code overload
    // keeps a failed removal from throwing.
    stop();
    if (!folder_.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void PrivateBus::stop()
{
    if (pid_ <= 0)
        return;
    // SIGTERM first, then up to 100 non-blocking reaps 20 ms apart, about 2 s, before SIGKILL and
    // a blocking wait.
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid_, &status, WNOHANG) == pid_)
        {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace FileDialogTest
