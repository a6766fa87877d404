#pragma once
// Keeps X errors on our own connection from reaching the host. Xlib's error
// handlers are global to the process, and their defaults (and those of many
// toolkits) end the process on any error or on a lost connection. A plug-in
// window must never do that to its host, so every call into Xlib on our
// connection runs inside an X11ErrorTrap: while it lives, our handlers are
// installed and record what happened; when it ends, the previous handlers
// are back. Xlib only reports errors of a connection while it reads that
// connection, which happens only inside our own calls, so nothing of ours
// reaches the host's handlers and nothing of the host's reaches ours.
//
// A lost connection is reported through the per-connection exit handler
// (watchConnection), which replaces Xlib's default of exiting the process.
// After it, every Xlib call on the connection returns at once.

#include <X11/Xlib.h>

namespace VSTGUI {

class X11ErrorTrap
{
public:
	explicit X11ErrorTrap (Display* display);
	~X11ErrorTrap ();
	X11ErrorTrap (const X11ErrorTrap&) = delete;
	X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;

	// Whether a protocol error arrived for our connection while the trap was
	// set (errors are asynchronous: call XSync first to collect them).
	bool hadError () const { return errorCount > 0; }
	unsigned char lastErrorCode () const { return lastError; }

	// Marks *broken (and keeps the process alive) when the connection is
	// lost. 'broken' must outlive the connection.
	static void watchConnection (Display* display, bool* broken);

private:
	static int onError (Display* display, XErrorEvent* event);
	static int onIOError (Display* display);

	Display* display;
	X11ErrorTrap* outer;
	XErrorHandler previousError;
	XIOErrorHandler previousIOError;
	int errorCount {0};
	unsigned char lastError {0};
};

} // namespace VSTGUI
