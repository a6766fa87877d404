#pragma once
// A virtual X display for the window tests: starts Debian's Xvfb on a free
// display number (Xvfb picks it and reports it through -displayfd) and ends
// it again. Only the process this object started is ever signalled.

#include <string>
#include <sys/types.h>

namespace PanelTest {

class XvfbServer
{
public:
	// A screen of the given depth in bits and size (640 x 480 unless said).
	explicit XvfbServer (int depth = 24, int width = 640, int height = 480);
	~XvfbServer ();
	XvfbServer (const XvfbServer&) = delete;
	XvfbServer& operator= (const XvfbServer&) = delete;

	bool isRunning () const { return pid > 0; }
	// ":N", for XOpenDisplay and $DISPLAY.
	const std::string& displayName () const { return display; }
	// Why the server is not running.
	const std::string& error () const { return message; }
	// Ends the server (for tests of a lost connection).
	void stop ();

private:
	pid_t pid {-1};
	std::string display;
	std::string message;
};

} // namespace PanelTest
