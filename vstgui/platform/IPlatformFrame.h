#pragma once
// The window seam. A CFrame talks to its native window only through
// IPlatformFrame, and the window talks back only through
// IPlatformFrameCallback (which CFrame implements). A platform back end
// (X11, Win32, or the in-memory frame used for tests and off-screen
// rendering) implements IPlatformFrame and registers a factory for its
// PlatformType.
//
// Contract for implementations:
// - Everything is called on the UI thread, and the callbacks must be called
//   on it too (X11: from the host's run loop; Win32: from the window
//   procedure).
// - Coordinates are device pixels of the window, origin at its top-left
//   corner, y downward: sizes, invalid areas, paint areas and event
//   positions alike. The frame converts them to and from its own units
//   (CFrame's zoom); a platform frame knows nothing of the zoom.
// - invalidRect() only records the area and arranges for a paint soon; the
//   platform coalesces invalid areas and later calls platformDrawRect()
//   once per paint with a draw context whose user space is the window's
//   device pixels and whose clip is the area to paint. The context is valid
//   only during that call. Double buffering, if any, is the platform's.
// - Mouse events carry the pointer position and the button and modifier
//   state (CButtonState bits). Between a mouse down and its mouse up the
//   platform keeps delivering moves to the same frame even when the pointer
//   leaves the window (grab), and always delivers the matching up.
//   Wheel distance is in notches, positive up/right.
// - Key events carry a VstKeyCode: the Unicode character for printable
//   keys, or a VirtualKey, plus modifiers. The return value of the key
//   callbacks says whether the frame used the key (1) or not (-1), so that
//   the platform can hand unused keys back to the host.
// - startTimer(ms) calls platformOnTimer() about every ms milliseconds until
//   stopTimer(); starting again changes the interval. A timer must never
//   fire after stopTimer() or after the platform frame is destroyed.
// - The destructor removes the native window and unregisters everything it
//   registered; after it no callback may arrive.
//
// A cairo-based back end paints like this: make a cairo surface on the
// window (or on a back buffer the size of the dirty area), cairo_create()
// on it, clip it to the dirty rectangle, wrap it in a CCairoDrawContext
// (vstgui/cairo/CCairoDrawContext.h, which takes its own reference) and call
// platformDrawRect(&context, dirtyRect); then flush or copy the buffer.

#include "../lib/CButtonState.h"
#include "../lib/CRect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CDrawContext;

enum class PlatformType
{
	kNull,             // in-memory frame, no native window (tests, off-screen)
	kX11EmbedWindowID, // parent is an X11 Window id (XID) of the host
	kHWND,             // parent is a Win32 HWND of the host
	kDefaultNative
};

class IPlatformFrameCallback
{
public:
	virtual ~IPlatformFrameCallback () = default;

	virtual void platformDrawRect (CDrawContext* context, const CRect& rect) = 0;
	virtual CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) = 0;
	virtual bool platformOnMouseWheel (const CPoint& where, CMouseWheelAxis axis, float distance,
	                                   const CButtonState& buttons) = 0;
	virtual int32 platformOnKeyDown (VstKeyCode& key) = 0;
	virtual int32 platformOnKeyUp (VstKeyCode& key) = 0;
	// The window gained (true) or lost (false) the keyboard focus.
	virtual void platformOnActivate (bool active) = 0;
	virtual void platformOnTimer () = 0;

	// Files are dragged over 'where': may they be dropped here? By default
	// nowhere, so implementations that take no files need not say so.
	virtual bool platformOnDragFilesOver (const CPoint& where) { return false; }
	// Files were dropped at 'where'; true when the frame took them.
	virtual bool platformOnDropFiles (const CPoint& where, const std::vector<std::string>& paths) { return false; }
	// The drag that was offered left the window without a drop.
	virtual void platformOnDragLeave () {}
	// The window's screen changed its scale (device pixels per unit of 96
	// DPI), for example when the window moved to another monitor.
	virtual void platformOnScreenScaleChanged (double scale) {}
};

class IPlatformFrame
{
public:
	virtual ~IPlatformFrame () = default;

	virtual bool getSize (CRect& size) const = 0;
	virtual bool setSize (const CRect& newSize) = 0;
	virtual bool invalidRect (const CRect& rect) = 0;
	virtual bool startTimer (uint32 intervalMs) = 0;
	virtual void stopTimer () = 0;
	// The native handle of the frame's own window (an XID, an HWND), or null.
	virtual void* getPlatformRepresentation () const = 0;
	virtual PlatformType getPlatformType () const = 0;
};

// Creates a platform frame of a type inside the native parent, sized to
// 'size', calling back into 'callback'.
using PlatformFrameFactory = std::function<std::unique_ptr<IPlatformFrame> (
    IPlatformFrameCallback* callback, const CRect& size, void* parent)>;

// A back end registers its factory once (for example from its library's
// initialisation). Registering again replaces the factory; an empty
// function removes it. The in-memory frame is always available as kNull.
void registerPlatformFrameFactory (PlatformType type, PlatformFrameFactory factory);
std::unique_ptr<IPlatformFrame> createPlatformFrame (PlatformType type, IPlatformFrameCallback* callback,
                                                     const CRect& size, void* parent);

} // namespace VSTGUI
