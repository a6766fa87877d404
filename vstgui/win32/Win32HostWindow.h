#pragma once
// A stand-in for a host's editor window, for tests and screenshots: a
// top-level Win32 window with the message loop a host's user-interface
// thread runs (always with a deadline, so a test cannot hang in it), mouse
// and key messages delivered as the system would deliver them, and
// screenshots of what reached the screen. It is never part of the plug-in;
// it lives here because only this folder speaks user32.

#include "../lib/COffscreenContext.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace VSTGUI {

class Win32HostWindow
{
public:
	// A shown window whose client area has the given size, at the top-left
	// corner of the screen. isValid() tells whether it exists.
	Win32HostWindow (int width, int height);
	~Win32HostWindow ();
	Win32HostWindow (const Win32HostWindow&) = delete;
	Win32HostWindow& operator= (const Win32HostWindow&) = delete;

	bool isValid () const;
	// The window as IPlugView::attached wants it for "HWND".
	void* getParentHandle () const;
	// The windows directly inside ours (the plug-in's).
	std::vector<void*> childWindows () const;

	// Runs the message loop (translate and dispatch, as hosts do) for this
	// long, or until 'done' answers true; false when time ran out first.
	void pumpFor (std::chrono::milliseconds duration);
	bool pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout);

	// Mouse messages at client coordinates of the host window, posted to
	// the window under the point (or to the window holding the capture)
	// with the point in that window's coordinates, then dispatched.
	// 'button' is 1 (left), 2 (middle) or 3 (right); 'keys' adds MK_SHIFT or
	// MK_CONTROL.
	void mouseDown (int x, int y, int button = 1, unsigned keys = 0);
	void mouseMove (int x, int y, unsigned keys = 0);
	void mouseUp (int x, int y, int button = 1, unsigned keys = 0);
	void doubleClick (int x, int y);
	// Wheel notches (positive: away from the user) over a point.
	void wheel (int x, int y, int notches);
	// Presses and releases a virtual key (VK_BACK, 'A', VK_OEM_MINUS, ...)
	// on the window with the keyboard focus; the loop translates it into
	// its character as a host's loop does.
	void tapKey (unsigned virtualKey);

	// The key-down messages that reached the host window itself (keys the
	// plug-in passed on).
	const std::vector<unsigned>& keysReceived () const;

	// Destroys the window (and the plug-in's inside it), as a host that
	// closes its window before removing the view does.
	void destroyWindow ();

	// The window's client area as it is on the screen, straight opaque
	// ARGB.
	COffscreenImage screenshot () const;

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
