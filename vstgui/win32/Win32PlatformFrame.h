#pragma once
// The Win32 platform frame: a child window inside the host's window. Its
// window procedure is the frame's event source; messages arrive from
// whatever message loop the host's user-interface thread runs, so the frame
// needs no run loop of its own.
//
// Painting is double-buffered: Windows collects invalid areas in the
// window's update region and sends WM_PAINT when the queue is idle; the
// frame then draws the dirty rectangle into a back buffer as big as the
// window (a DIB section drawn with GDI) and copies that rectangle to the
// window.
//
// The window keeps a pointer to its frame in GWLP_USERDATA; the frame clears
// it before destroying the window, and the window procedure ignores
// messages without it, so nothing said to a window that is going away (focus
// and capture changes, the destruction itself) reaches a dead frame. A host
// that destroys its own window first takes ours with it: the frame notices
// (WM_NCDESTROY) and goes quiet until it is deleted.
//
// Files dragged from Explorer reach the frame through OLE drag and drop, or
// WM_DROPFILES where the thread has no OLE (Win32DropTarget.h).
//
// Sizes and positions are device pixels. When the host's window moves to a
// screen of another DPI, the frame hears WM_DPICHANGED_AFTERPARENT and
// tells its callback the new scale (platformOnScreenScaleChanged).
//
// Linking this file registers the frame as the factory of
// PlatformType::kHWND, so CFrame::open (hwnd, PlatformType::kHWND) works too.

#include "../platform/IPlatformFrame.h"

#include <memory>

struct IDropTarget;

namespace VSTGUI {

class Win32PlatformFrame : public IPlatformFrame
{
public:
	// The window's largest width or height in pixels.
	static constexpr int kMaxSize = 8192;

	// A window of 'size' inside 'parent' (an HWND). Null when the parent is
	// not a window, the size is absurd or the window cannot be made.
	static std::unique_ptr<Win32PlatformFrame> create (IPlatformFrameCallback* callback, const CRect& size,
	                                                   void* parent);
	~Win32PlatformFrame () override;

	bool getSize (CRect& size) const override;
	bool setSize (const CRect& newSize) override;
	bool invalidRect (const CRect& rect) override;
	bool startTimer (uint32 intervalMs) override;
	void stopTimer () override;
	// The frame's own HWND (null once the host destroyed it).
	void* getPlatformRepresentation () const override;
	PlatformType getPlatformType () const override { return PlatformType::kHWND; }

	// Whether the window was destroyed from outside (with the host's window).
	bool isWindowGone () const;
	// The OLE drop target registered on the window, or null when the thread
	// has no OLE (files then come as WM_DROPFILES).
	IDropTarget* getDropTarget () const;

	// The number of frames whose windows exist in this module; the window
	// class is registered while it is above zero.
	static int liveWindowCount ();

	struct Impl;

private:
	explicit Win32PlatformFrame (std::unique_ptr<Impl> impl);
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
