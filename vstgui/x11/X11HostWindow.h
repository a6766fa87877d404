#pragma once
// A stand-in for a host's editor window, for tests and screenshots: a
// top-level X11 window on a connection of its own, a pointer driven through
// the XTest extension, and screenshots of the window's pixels. It is never
// part of the plug-in; it lives here because only this folder may speak X11.

#include "../lib/COffscreenContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VSTGUI {

class X11HostWindow
{
public:
	// A mapped window of the given size at the top-left corner of the
	// display named by 'displayName' (or $DISPLAY). isValid() tells whether
	// it exists.
	X11HostWindow (int width, int height, const char* displayName = nullptr);
	~X11HostWindow ();
	X11HostWindow (const X11HostWindow&) = delete;
	X11HostWindow& operator= (const X11HostWindow&) = delete;

	bool isValid () const;
	bool hasXTest () const;
	// The window as IPlugView::attached wants it for "X11EmbedWindowID".
	void* getParentHandle () const;
	uint32_t getWindow () const;

	// The windows inside ours (the plug-in's), and whether one is viewable.
	std::vector<uint32_t> childWindows () const;
	bool isViewable (uint32_t window) const;

	// Pointer actions at window coordinates, through XTest; each is sent
	// at once. False without XTest or on a lost connection.
	bool movePointer (int x, int y);
	bool pressButton (int button);
	bool releaseButton (int button);
	// Presses and releases the key of a keysym name ("a", "minus",
	// "BackSpace", "Return", ...). False when the keyboard has no such key.
	bool tapKey (const char* keysymName);
	// Waits until the server has handled everything sent so far.
	void sync ();
	// Destroys the window (and the plug-in's inside it), as a host that
	// closes its window before removing the view does.
	void destroyWindow ();

	// The window's pixels as straight ARGB (opaque).
	COffscreenImage screenshot () const;
	// The pixels of another window of the display (the plug-in's), at its
	// size; it must lie wholly on the screen and inside its parent.
	COffscreenImage screenshot (uint32_t window) const;
	// The size of a window of the display.
	bool windowSize (uint32_t window, int& width, int& height) const;
	// Resizes our window, as a host does when the view asks it to or the
	// user drags its border.
	bool resize (int width, int height);
	// Replaces the desktop's resource database (the root window's
	// RESOURCE_MANAGER, where Xft.dpi lives) with 'resources', or removes it
	// for null. Connections opened afterwards read it.
	bool setDesktopResources (const char* resources);

	// Whether the connection to the server was lost.
	bool isConnectionBroken () const;

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
