/*
 * Starts an Xvfb process with posix_spawnp, learns its display number through a pipe named by
 * -displayfd, and ends it with SIGTERM, then SIGKILL if needed. When the constructor fails it
 * leaves pid at -1 and sets message, so isRunning() and error() tell the caller what went wrong.
 * stop() does nothing once pid is -1 and resets pid after reaping the child, so calling it from
 * the constructor, from a test and again from the destructor is harmless.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PanelTest {

XvfbServer::XvfbServer (int depth, int width, int height)
{
	int fds[2];
	if (pipe (fds) != 0)
	{
		message = "pipe failed";
		return;
	}
	// The child keeps fds[1] because no close action is added for it and pipe() does not set
	// close-on-exec, so this number names a live descriptor inside Xvfb.
	const std::string writeFd = std::to_string (fds[1]);
	// -noreset: an X server resets when its last client leaves, and refuses
	// connections while it does; tests come and go all the time.
	std::vector<std::string> args = {"Xvfb",      "-displayfd", writeFd, "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x" + std::to_string (depth),
	                                 "-nolisten", "tcp",        "-noreset"};
	std::vector<char*> argv;
	for (auto& a : args)
		argv.push_back (a.data ());
	argv.push_back (nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init (&actions);
	// Only the parent reads the pipe; the child's copy of the read end is closed.
	posix_spawn_file_actions_addclose (&actions, fds[0]);
	posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t child = -1;
	const int spawned = posix_spawnp (&child, "Xvfb", &actions, nullptr, argv.data (), environ);
	posix_spawn_file_actions_destroy (&actions);
	// The parent drops its write end in every case, so if Xvfb exits without writing, read()
	// returns 0 and the loop ends early instead of waiting out the deadline.
	close (fds[1]);
	if (spawned != 0)
	{
		close (fds[0]);
		// posix_spawnp returns the error number itself rather than setting errno, hence
		// strerror(spawned).
		message = std::string ("Xvfb could not be started: ") + std::strerror (spawned);
		return;
	}
	pid = child;

	// Xvfb writes the display number followed by a newline once it listens.
	std::string number;
	// Polls in 100 ms slices for up to 15 seconds and reads one byte at a time, stopping at the
	// newline; "12\n" gives ":12".
	const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (15);
	while (std::chrono::steady_clock::now () < end)
	{
		pollfd p {fds[0], POLLIN, 0};
		if (poll (&p, 1, 100) <= 0)
			continue;
		char c = 0;
		const auto n = read (fds[0], &c, 1);
		if (n <= 0 || c == '\n')
			break;
		number += c;
	}
	close (fds[0]);
	if (number.empty ())
	{
		message = "Xvfb did not report a display";
		// Xvfb may still be running even though it reported nothing, so it is terminated and
		// reaped here.
		stop ();
		return;
	}
	display = ":" + number;
}

XvfbServer::~XvfbServer ()
{
	stop ();
}

void XvfbServer::stop ()
{
	if (pid <= 0)
		return;
	kill (pid, SIGTERM);
	int status = 0;
	// Waits up to 100 x 20 ms, about two seconds, for SIGTERM to take effect before forcing the
	// process down with SIGKILL and a blocking wait.
	for (int i = 0; i < 100; ++i)
	{
		if (waitpid (pid, &status, WNOHANG) == pid)
		{
			pid = -1;
			return;
		}
		std::this_thread::sleep_for (std::chrono::milliseconds (20));
	}
	kill (pid, SIGKILL);
	waitpid (pid, &status, 0);
	pid = -1;
}

} // namespace PanelTest
