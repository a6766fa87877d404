#pragma once
// The X11 platform frame: a child window inside the host's window, on a
// connection of its own, driven entirely by the host's run loop (the
// connection's file descriptor is registered as an event handler, the
// frame's timer as a timer handler), as Linux hosts expect of plug-in
// editors. It never blocks waiting for events and handles a bounded number
// of them per call, so it cannot stall the host's user-interface thread.
//
// Painting is double-buffered: invalid areas are collected, drawn with cairo
// into a back buffer as big as the window (in our memory, so panels draw
// exactly as they do off screen), and only the dirty area is copied to the
// window through a cairo Xlib surface. Exposures are served from the back
// buffer without drawing. A paint is due after every batch of events,
// after every timer tick, and otherwise soon after an invalidation (the
// frame posts itself a wake-up message so the run loop calls it back).
//
// Files dragged from a file manager reach the frame through XDND
// (X11DropTarget, which also makes the host's top-level send drags to us).
//
// X errors on the connection never reach the host (X11ErrorTrap). When the
// connection is lost the frame unregisters everything and goes quiet; the
// panel stays in memory until the host removes the view.

#include "../platform/IPlatformFrame.h"

#include <cstdint>
#include <memory>

namespace Steinberg {
namespace Linux {
class IRunLoop;
}
} // namespace Steinberg

namespace VSTGUI {

class X11PlatformFrame : public IPlatformFrame
{
public:
	// The window's largest width or height in pixels.
	static constexpr int kMaxSize = 8192;
	// Events handled per call of the run loop; the rest waits for the next.
	static constexpr int kMaxEventsPerCall = 64;

	// Opens a connection to the default display and a window of 'size'
	// inside 'parentWindow' (an XID). Null when there is no run loop, no
	// display, the parent does not exist or the size is absurd.
	static std::unique_ptr<X11PlatformFrame> create (IPlatformFrameCallback* callback, const CRect& size,
	                                                 uint32_t parentWindow, Steinberg::Linux::IRunLoop* runLoop);
	~X11PlatformFrame () override;

	bool getSize (CRect& size) const override;
	bool setSize (const CRect& newSize) override;
	bool invalidRect (const CRect& rect) override;
	bool startTimer (uint32 intervalMs) override;
	void stopTimer () override;
	void* getPlatformRepresentation () const override;
	PlatformType getPlatformType () const override { return PlatformType::kX11EmbedWindowID; }

	// The XID of the frame's own window.
	uint32_t getWindow () const;
	// Whether the connection to the X server was lost.
	bool isConnectionBroken () const;

	struct Impl;

private:
	explicit X11PlatformFrame (std::unique_ptr<Impl> impl);
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
