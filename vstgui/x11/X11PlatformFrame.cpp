#include "X11PlatformFrame.h"

#include "../cairo/CCairoDrawContext.h"
#include "X11DropTarget.h"
#include "X11ErrorTrap.h"

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI {

using namespace Steinberg;

namespace {

// The handler objects the run loop holds. They outlive the frame when the
// host keeps a reference after unregistering, so they only call back while
// the frame is connected.
class EventHandler : public FObject, public Linux::IEventHandler
{
public:
	explicit EventHandler (X11PlatformFrame::Impl* i) : impl (i) {}
	void disconnect () { impl = nullptr; }
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override;

	OBJ_METHODS (EventHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	X11PlatformFrame::Impl* impl;
};

class TimerHandler : public FObject, public Linux::ITimerHandler
{
public:
	// What a tick calls: the frame's timer, or the deadline of a drop.
	using Tick = void (X11PlatformFrame::Impl::*) ();
	TimerHandler (X11PlatformFrame::Impl* i, Tick t) : impl (i), tick (t) {}
	void disconnect () { impl = nullptr; }
	void PLUGIN_API onTimer () override;

	OBJ_METHODS (TimerHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	X11PlatformFrame::Impl* impl;
	Tick tick;
};

int32 modifiersOf (unsigned int state)
{
	int32 m = 0;
	if (state & ShiftMask)
		m |= kShift;
	if (state & ControlMask)
		m |= kControl;
	if (state & Mod1Mask)
		m |= kAlt;
	return m;
}

int32 buttonsOf (unsigned int state)
{
	int32 b = 0;
	if (state & Button1Mask)
		b |= kLButton;
	if (state & Button2Mask)
		b |= kMButton;
	if (state & Button3Mask)
		b |= kRButton;
	return b;
}

int32 buttonBit (unsigned int button)
{
	switch (button)
	{
		case Button1: return kLButton;
		case Button2: return kMButton;
		case Button3: return kRButton;
		case 8: return kButton4;
		case 9: return kButton5;
		default: return 0;
	}
}

// A key event as the frame wants it: the Unicode character of printable
// keys, a virtual key for the others, and the modifiers.
VstKeyCode toKeyCode (XKeyEvent& event)
{
	char text[8] = {};
	KeySym keysym = NoSymbol;
	XLookupString (&event, text, sizeof (text) - 1, &keysym, nullptr);

	VstKeyCode code;
	switch (keysym)
	{
		case XK_BackSpace: code.virt = VKEY_BACK; break;
		case XK_Tab:
		case XK_ISO_Left_Tab: code.virt = VKEY_TAB; break;
		case XK_Return: code.virt = VKEY_RETURN; break;
		case XK_KP_Enter: code.virt = VKEY_ENTER; break;
		case XK_Escape: code.virt = VKEY_ESCAPE; break;
		case XK_space: code.virt = VKEY_SPACE; code.character = ' '; break;
		case XK_End:
		case XK_KP_End: code.virt = VKEY_END; break;
		case XK_Home:
		case XK_KP_Home: code.virt = VKEY_HOME; break;
		case XK_Left:
		case XK_KP_Left: code.virt = VKEY_LEFT; break;
		case XK_Up:
		case XK_KP_Up: code.virt = VKEY_UP; break;
		case XK_Right:
		case XK_KP_Right: code.virt = VKEY_RIGHT; break;
		case XK_Down:
		case XK_KP_Down: code.virt = VKEY_DOWN; break;
		case XK_Page_Up:
		case XK_KP_Page_Up: code.virt = VKEY_PAGEUP; break;
		case XK_Page_Down:
		case XK_KP_Page_Down: code.virt = VKEY_PAGEDOWN; break;
		case XK_Delete:
		case XK_KP_Delete: code.virt = VKEY_DELETE; break;
		default:
			// Latin-1 keysyms are their own code points; Unicode keysyms
			// carry theirs below the 0x01000000 marker.
			if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
				code.character = static_cast<int32> (keysym);
			else if ((keysym & 0xFF000000) == 0x01000000)
				code.character = static_cast<int32> (keysym & 0x00FFFFFF);
			else if (text[0] >= 0x20 && text[1] == 0)
				code.character = static_cast<unsigned char> (text[0]);
			break;
	}
	if (event.state & ShiftMask)
		code.modifier |= MODIFIER_SHIFT;
	if (event.state & Mod1Mask)
		code.modifier |= MODIFIER_ALTERNATE;
	if (event.state & ControlMask)
		code.modifier |= MODIFIER_CONTROL;
	return code;
}

CRect rectOf (int x, int y, int width, int height)
{
	return CRect (x, y, x + width, y + height);
}

} // namespace

struct X11PlatformFrame::Impl
{
	IPlatformFrameCallback* callback {nullptr};
	Display* display {nullptr};
	Window parent {0};
	Window window {0};
	Visual* visual {nullptr};
	int depth {0};
	// The back buffer lives in our memory: views draw into it exactly as
	// they do off screen, and text never touches the X server's glyph
	// caches (cairo keeps those, and the connection with them, for good).
	cairo_surface_t* backSurface {nullptr};
	// On the usual 24-bit true-colour visual the buffer's pixels are the
	// window's, and dirty areas go up with XPutImage straight from it.
	XImage* backImage {nullptr};
	GC gc {nullptr};
	// Other visuals: the window as a cairo surface, which converts.
	cairo_surface_t* windowSurface {nullptr};
	// cairo's state for our connection; finished before the connection
	// closes.
	cairo_device_t* cairoDevice {nullptr};
	int width {0};
	int height {0};
	Atom wakeAtom {0};

	IPtr<Linux::IRunLoop> runLoop;
	IPtr<EventHandler> eventHandler;
	IPtr<TimerHandler> timerHandler;
	bool eventHandlerRegistered {false};
	bool timerRegistered {false};

	// Files dragged onto the window; its own timer runs while a drop waits.
	std::unique_ptr<X11DropTarget> dropTarget;
	IPtr<TimerHandler> dropTimerHandler;
	bool dropTimerRegistered {false};

	CRect dirty;
	CRect exposed;
	bool backBufferValid {false};
	bool wakeRequested {false};
	// Set while a callback runs that ends with a flush anyway, so that its
	// invalidations need no wake-up message.
	bool dispatching {false};
	// Set by Xlib's exit handler when the connection is lost.
	bool broken {false};
	bool windowGone {false};
	// Cleared when the frame is destroyed, so that a dispatch loop whose
	// callback destroyed the frame stops at once.
	std::shared_ptr<bool> alive {std::make_shared<bool> (true)};

	// For double clicks.
	Time lastPressTime {0};
	unsigned int lastPressButton {0};
	int lastPressX {0};
	int lastPressY {0};

	~Impl ();
	bool createWindow (const CRect& size);
	bool createBackBuffer ();
	void destroyBackBuffer ();
	bool hasDirectVisual () const;

	void onEvents ();
	void onTimer ();
	void onDropTimer ();
	// Runs the drop's timer exactly while a drop waits.
	void updateDropTimer ();
	// Handles what is queued, at most kMaxEventsPerCall events; false when
	// the frame was destroyed on the way.
	bool processEvents ();
	void handleEvent (XEvent& event);
	void handleButton (XButtonEvent& event, bool press);
	void handleKey (XKeyEvent& event, bool press);
	// Paints the dirty area into the back buffer and copies what changed or
	// was exposed to the window.
	void flush ();
	void copyToWindow (const CRect& area);
	// Makes the run loop call back soon (a message to our own window).
	void requestWake ();
	void connectionLost ();
	void unregisterAll ();
	bool usable () const { return display && !broken && !windowGone; }
};

void PLUGIN_API EventHandler::onFDIsSet (Linux::FileDescriptor)
{
	if (impl)
		impl->onEvents ();
}

void PLUGIN_API TimerHandler::onTimer ()
{
	if (impl)
		(impl->*tick) ();
}

X11PlatformFrame::Impl::~Impl ()
{
	*alive = false;
	unregisterAll ();
	if (eventHandler)
		eventHandler->disconnect ();
	if (timerHandler)
		timerHandler->disconnect ();
	if (dropTimerHandler)
		dropTimerHandler->disconnect ();
	if (!display)
		return;
	{
		X11ErrorTrap trap (display);
		// Before the window and the connection go: it takes the proxy off
		// the host's window.
		dropTarget.reset ();
		destroyBackBuffer ();
		if (cairoDevice)
		{
			cairo_device_finish (cairoDevice);
			cairo_device_destroy (cairoDevice);
			cairoDevice = nullptr;
		}
		if (window && !windowGone && !broken)
			XDestroyWindow (display, window);
	}
	// Closing flushes and waits for the server once; on a lost connection
	// Xlib returns at once.
	X11ErrorTrap trap (display);
	XCloseDisplay (display);
	display = nullptr;
}

bool X11PlatformFrame::Impl::createWindow (const CRect& size)
{
	width = static_cast<int> (size.getWidth ());
	height = static_cast<int> (size.getHeight ());
	X11ErrorTrap trap (display);
	XWindowAttributes parentAttributes {};
	if (!XGetWindowAttributes (display, parent, &parentAttributes) || trap.hadError ())
		return false;
	visual = parentAttributes.visual;
	depth = parentAttributes.depth;

	XSetWindowAttributes attributes {};
	attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
	                        LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
	// No background: everything shown comes from the back buffer, so the
	// server must not clear the window before an exposure is served.
	attributes.background_pixmap = None;
	attributes.border_pixel = 0;
	attributes.colormap = parentAttributes.colormap;
	window = XCreateWindow (display, parent, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), 0,
	                        depth, InputOutput, visual, CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap,
	                        &attributes);
	wakeAtom = XInternAtom (display, "ZELVAR_FRAME_WAKE", False);
	XMapWindow (display, window);
	// One round trip to learn whether the server accepted all of it.
	XSync (display, False);
	if (trap.hadError () || broken || !window)
		return false;
	return createBackBuffer ();
}

bool X11PlatformFrame::Impl::createBackBuffer ()
{
	X11ErrorTrap trap (display);
	backSurface = cairo_image_surface_create (CAIRO_FORMAT_RGB24, width, height);
	if (cairo_surface_status (backSurface) != CAIRO_STATUS_SUCCESS)
		return false;
	backBufferValid = false;
	dirty = CRect (0, 0, width, height);
	if (hasDirectVisual ())
	{
		// The XImage only borrows the buffer's pixels.
		auto data = reinterpret_cast<char*> (cairo_image_surface_get_data (backSurface));
		backImage = XCreateImage (display, visual, static_cast<unsigned> (depth), ZPixmap, 0, data,
		                          static_cast<unsigned> (width), static_cast<unsigned> (height), 32,
		                          cairo_image_surface_get_stride (backSurface));
		if (backImage)
		{
			// cairo's pixels are 32-bit words in this machine's byte order;
			// Xlib swaps them for a server of the other order.
			const uint32_t one = 1;
			backImage->byte_order = *reinterpret_cast<const unsigned char*> (&one) ? LSBFirst : MSBFirst;
			gc = XCreateGC (display, window, 0, nullptr);
			return !trap.hadError ();
		}
	}
	windowSurface = cairo_xlib_surface_create (display, window, visual, width, height);
	if (!cairoDevice && cairo_surface_get_device (windowSurface))
		cairoDevice = cairo_device_reference (cairo_surface_get_device (windowSurface));
	return !trap.hadError () && cairo_surface_status (windowSurface) == CAIRO_STATUS_SUCCESS;
}

bool X11PlatformFrame::Impl::hasDirectVisual () const
{
	if (depth != 24 || !visual || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
	    visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
		return false;
	// Depth 24 must be stored in 32 bits per pixel, as cairo stores it.
	int count = 0;
	XPixmapFormatValues* formats = XListPixmapFormats (display, &count);
	bool found = false;
	for (int i = 0; i < count; ++i)
		found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
	if (formats)
		XFree (formats);
	return found;
}

void X11PlatformFrame::Impl::destroyBackBuffer ()
{
	if (backImage)
	{
		backImage->data = nullptr; // the pixels belong to the cairo surface
		XDestroyImage (backImage);
		backImage = nullptr;
	}
	// Also on a lost connection: the request goes nowhere, but the GC's
	// memory is ours.
	if (gc)
		XFreeGC (display, gc);
	gc = nullptr;
	if (backSurface)
	{
		cairo_surface_destroy (backSurface);
		backSurface = nullptr;
	}
	if (windowSurface)
	{
		cairo_surface_destroy (windowSurface);
		windowSurface = nullptr;
	}
}

void X11PlatformFrame::Impl::onEvents ()
{
	// The connection may have been lost in any call (a paint, a wake-up);
	// its descriptor then stays readable for good, so stop listening.
	if (!display || broken)
		return connectionLost ();
	if (!processEvents ())
		return;
	updateDropTimer ();
	flush ();
	if (broken)
		connectionLost ();
}

void X11PlatformFrame::Impl::onTimer ()
{
	if (!display || broken)
		return connectionLost ();
	auto token = alive;
	dispatching = true;
	if (callback)
		callback->platformOnTimer ();
	if (!*token)
		return;
	dispatching = false;
	if (!processEvents ())
		return;
	updateDropTimer ();
	flush ();
	if (broken)
		connectionLost ();
}

void X11PlatformFrame::Impl::onDropTimer ()
{
	if (!display || broken)
		return connectionLost ();
	auto token = alive;
	{
		X11ErrorTrap trap (display);
		dispatching = true;
		if (dropTarget)
			dropTarget->checkTimeout ();
		if (!*token)
			return;
		dispatching = false;
	}
	updateDropTimer ();
	flush ();
	if (broken)
		connectionLost ();
}

void X11PlatformFrame::Impl::updateDropTimer ()
{
	const bool wanted = dropTarget && dropTarget->isWaiting () && usable ();
	if (wanted == dropTimerRegistered || !runLoop)
		return;
	if (wanted)
		dropTimerRegistered = runLoop->registerTimer (dropTimerHandler, 100) == kResultTrue;
	else
	{
		runLoop->unregisterTimer (dropTimerHandler);
		dropTimerRegistered = false;
	}
}

bool X11PlatformFrame::Impl::processEvents ()
{
	auto token = alive;
	int handled = 0;
	{
		X11ErrorTrap trap (display);
		dispatching = true;
		// XPending reads what the socket holds without waiting, so XNextEvent
		// never blocks here.
		while (handled < kMaxEventsPerCall && !broken && XPending (display) > 0)
		{
			XEvent event;
			XNextEvent (display, &event);
			++handled;
			handleEvent (event);
			if (!*token)
				return false;
		}
		dispatching = false;
	}
	if (broken)
	{
		connectionLost ();
		return false;
	}
	// Events Xlib already read no longer make the descriptor readable: make
	// sure the run loop comes back for them.
	if (handled == kMaxEventsPerCall)
	{
		X11ErrorTrap trap (display);
		if (XEventsQueued (display, QueuedAlready) > 0)
			requestWake ();
	}
	return true;
}

void X11PlatformFrame::Impl::handleEvent (XEvent& event)
{
	// Drag messages name the window the source meant, which with a proxy
	// is not always ours; they only ever reach our connection through it.
	if (dropTarget && dropTarget->handleEvent (event))
		return;
	if (event.xany.window != window)
		return;
	switch (event.type)
	{
		case Expose:
			exposed.unite (rectOf (event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
			break;
		case ButtonPress:
		{
			auto token = alive;
			if (dropTarget)
				dropTarget->pointerEvent ();
			if (*token)
				handleButton (event.xbutton, true);
			break;
		}
		case ButtonRelease: handleButton (event.xbutton, false); break;
		case MotionNotify:
		{
			auto token = alive;
			if (dropTarget)
				dropTarget->pointerEvent ();
			if (!*token)
				break;
			// Only the latest of a run of queued moves matters.
			while (XEventsQueued (display, QueuedAlready) > 0)
			{
				XEvent next;
				XPeekEvent (display, &next);
				if (next.type != MotionNotify || next.xmotion.window != window)
					break;
				XNextEvent (display, &event);
			}
			CPoint where (event.xmotion.x, event.xmotion.y);
			callback->platformOnMouseMoved (where,
			                                CButtonState (buttonsOf (event.xmotion.state) | modifiersOf (event.xmotion.state)));
			break;
		}
		case LeaveNotify:
		{
			if (event.xcrossing.mode != NotifyNormal)
				break;
			CPoint where (event.xcrossing.x, event.xcrossing.y);
			callback->platformOnMouseExited (where, CButtonState (modifiersOf (event.xcrossing.state)));
			break;
		}
		case KeyPress: handleKey (event.xkey, true); break;
		case KeyRelease: handleKey (event.xkey, false); break;
		case FocusIn:
		case FocusOut:
			// Only real moves of the focus to or from our window count: not
			// grabs, not the focus passing to a child, and not the pointer
			// focus our window had before a click gave it the real one.
			if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
			    event.xfocus.detail != NotifyInferior && event.xfocus.detail <= NotifyNonlinearVirtual)
				callback->platformOnActivate (event.type == FocusIn);
			break;
		case DestroyNotify:
			if (event.xdestroywindow.window == window)
			{
				// The host destroyed its window (and ours with it) before
				// removing the view.
				windowGone = true;
				unregisterAll ();
				// Last: it may tell the frame a drag ended.
				if (dropTarget)
					dropTarget->windowGone ();
			}
			break;
		case ReparentNotify:
			if (event.xreparent.window == window && dropTarget)
				dropTarget->parentChanged ();
			break;
		case ClientMessage:
			if (event.xclient.message_type == wakeAtom)
				wakeRequested = false;
			break;
		default: break;
	}
}

void X11PlatformFrame::Impl::handleButton (XButtonEvent& event, bool press)
{
	CPoint where (event.x, event.y);
	const int32 modifiers = modifiersOf (event.state);
	// Wheel buttons: 4 up, 5 down, 6 left, 7 right; only the press counts.
	if (event.button >= 4 && event.button <= 7)
	{
		if (press)
		{
			const bool vertical = event.button <= 5;
			const float distance = (event.button == 4 || event.button == 7) ? 1.f : -1.f;
			callback->platformOnMouseWheel (where, vertical ? kMouseWheelAxisY : kMouseWheelAxisX, distance,
			                                CButtonState (buttonsOf (event.state) | modifiers));
		}
		return;
	}
	const int32 button = buttonBit (event.button);
	if (!button)
		return;
	if (press)
	{
		// Keys follow the panel once it is clicked.
		XSetInputFocus (display, window, RevertToParent, event.time);
		int32 state = (buttonsOf (event.state) | button | modifiers);
		if (event.button == lastPressButton && event.time - lastPressTime < 400 && std::abs (event.x - lastPressX) <= 4 &&
		    std::abs (event.y - lastPressY) <= 4)
		{
			state |= kDoubleClick;
			lastPressTime = 0;
		}
		else
		{
			lastPressTime = event.time;
		}
		lastPressButton = event.button;
		lastPressX = event.x;
		lastPressY = event.y;
		callback->platformOnMouseDown (where, CButtonState (state));
	}
	else
	{
		callback->platformOnMouseUp (where, CButtonState (button | modifiers));
	}
}

void X11PlatformFrame::Impl::handleKey (XKeyEvent& event, bool press)
{
	auto token = alive;
	VstKeyCode code = toKeyCode (event);
	const int32 used = press ? callback->platformOnKeyDown (code) : callback->platformOnKeyUp (code);
	if (!*token || used == 1 || windowGone)
		return;
	// Keys the panel does not use belong to the host (its shortcuts).
	XEvent forward {};
	forward.xkey = event;
	forward.xkey.window = parent;
	forward.xkey.subwindow = None;
	XSendEvent (display, parent, True, press ? KeyPressMask : KeyReleaseMask, &forward);
}

void X11PlatformFrame::Impl::flush ()
{
	if (!usable () || !backSurface)
		return;
	X11ErrorTrap trap (display);
	const CRect all (0, 0, width, height);
	CRect paintArea (dirty);
	paintArea.bound (all);
	dirty = CRect ();
	if (!exposed.isEmpty () && !backBufferValid)
		paintArea.unite (all);
	if (!paintArea.isEmpty ())
	{
		// Whole pixels, so the copy covers every pixel the paint touched.
		paintArea = CRect (std::floor (paintArea.left), std::floor (paintArea.top), std::ceil (paintArea.right),
		                   std::ceil (paintArea.bottom));
		cairo_t* cr = cairo_create (backSurface);
		cairo_rectangle (cr, paintArea.left, paintArea.top, paintArea.getWidth (), paintArea.getHeight ());
		cairo_clip (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
		cairo_set_source_rgb (cr, 0, 0, 0);
		cairo_paint (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_OVER);
		{
			CCairoDrawContext context (cr, all);
			if (callback)
				callback->platformDrawRect (&context, paintArea);
		}
		cairo_destroy (cr);
		cairo_surface_flush (backSurface);
		if (paintArea == all)
			backBufferValid = true;
		copyToWindow (paintArea);
	}
	if (!exposed.isEmpty ())
	{
		CRect area (exposed);
		exposed = CRect ();
		area.bound (all);
		if (backBufferValid)
			copyToWindow (area);
	}
	XFlush (display);
}

void X11PlatformFrame::Impl::copyToWindow (const CRect& area)
{
	if (area.isEmpty ())
		return;
	if (backImage)
	{
		const int x = static_cast<int> (area.left);
		const int y = static_cast<int> (area.top);
		XPutImage (display, window, gc, backImage, x, y, x, y, static_cast<unsigned> (area.getWidth ()),
		           static_cast<unsigned> (area.getHeight ()));
		return;
	}
	if (!windowSurface)
		return;
	cairo_t* cr = cairo_create (windowSurface);
	cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_surface (cr, backSurface, 0, 0);
	cairo_rectangle (cr, area.left, area.top, area.getWidth (), area.getHeight ());
	cairo_fill (cr);
	cairo_destroy (cr);
	cairo_surface_flush (windowSurface);
}

void X11PlatformFrame::Impl::requestWake ()
{
	if (wakeRequested || dispatching || !usable ())
		return;
	X11ErrorTrap trap (display);
	XEvent event {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = wakeAtom;
	event.xclient.format = 32;
	XSendEvent (display, window, False, NoEventMask, &event);
	XFlush (display);
	wakeRequested = true;
}

void X11PlatformFrame::Impl::connectionLost ()
{
	broken = true;
	unregisterAll ();
}

void X11PlatformFrame::Impl::unregisterAll ()
{
	if (!runLoop)
		return;
	if (eventHandlerRegistered)
	{
		runLoop->unregisterEventHandler (eventHandler);
		eventHandlerRegistered = false;
	}
	if (timerRegistered)
	{
		runLoop->unregisterTimer (timerHandler);
		timerRegistered = false;
	}
	if (dropTimerRegistered)
	{
		runLoop->unregisterTimer (dropTimerHandler);
		dropTimerRegistered = false;
	}
}

// ---------------------------------------------------------------------------

std::unique_ptr<X11PlatformFrame> X11PlatformFrame::create (IPlatformFrameCallback* callback, const CRect& size,
                                                            uint32_t parentWindow, Linux::IRunLoop* runLoop)
{
	const bool sizeOk = size.getWidth () >= 1 && size.getHeight () >= 1 && size.getWidth () <= kMaxSize &&
	                    size.getHeight () <= kMaxSize;
	if (!callback || !runLoop || !parentWindow || !sizeOk)
		return nullptr;
	auto impl = std::make_unique<Impl> ();
	impl->callback = callback;
	impl->runLoop = runLoop;
	impl->parent = parentWindow;
	impl->display = XOpenDisplay (nullptr);
	if (!impl->display)
		return nullptr;
	X11ErrorTrap::watchConnection (impl->display, &impl->broken);
	if (!impl->createWindow (CRect (0, 0, std::round (size.getWidth ()), std::round (size.getHeight ()))))
		return nullptr;

	impl->dropTarget = std::make_unique<X11DropTarget> (impl->display, impl->window, callback);
	impl->eventHandler = Steinberg::owned (new EventHandler (impl.get ()));
	impl->timerHandler = Steinberg::owned (new TimerHandler (impl.get (), &Impl::onTimer));
	impl->dropTimerHandler = Steinberg::owned (new TimerHandler (impl.get (), &Impl::onDropTimer));
	if (runLoop->registerEventHandler (impl->eventHandler, ConnectionNumber (impl->display)) != kResultTrue)
		return nullptr;
	impl->eventHandlerRegistered = true;
	return std::unique_ptr<X11PlatformFrame> (new X11PlatformFrame (std::move (impl)));
}

X11PlatformFrame::X11PlatformFrame (std::unique_ptr<Impl> i) : impl (std::move (i)) {}

X11PlatformFrame::~X11PlatformFrame () = default;

bool X11PlatformFrame::getSize (CRect& size) const
{
	size = CRect (0, 0, impl->width, impl->height);
	return true;
}

bool X11PlatformFrame::setSize (const CRect& newSize)
{
	const int w = static_cast<int> (std::round (newSize.getWidth ()));
	const int h = static_cast<int> (std::round (newSize.getHeight ()));
	if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize)
		return false;
	if (w == impl->width && h == impl->height)
		return true;
	if (!impl->usable ())
		return false;
	X11ErrorTrap trap (impl->display);
	impl->destroyBackBuffer ();
	impl->width = w;
	impl->height = h;
	XResizeWindow (impl->display, impl->window, static_cast<unsigned> (w), static_cast<unsigned> (h));
	const bool ok = impl->createBackBuffer ();
	impl->requestWake ();
	return ok;
}

bool X11PlatformFrame::invalidRect (const CRect& rect)
{
	CRect r (rect);
	r.bound (CRect (0, 0, impl->width, impl->height));
	if (r.isEmpty ())
		return true;
	impl->dirty.unite (r);
	impl->requestWake ();
	return true;
}

bool X11PlatformFrame::startTimer (uint32 intervalMs)
{
	if (!impl->runLoop || !impl->usable ())
		return false;
	if (impl->timerRegistered)
		impl->runLoop->unregisterTimer (impl->timerHandler);
	impl->timerRegistered =
	    impl->runLoop->registerTimer (impl->timerHandler, intervalMs ? intervalMs : 1) == kResultTrue;
	return impl->timerRegistered;
}

void X11PlatformFrame::stopTimer ()
{
	if (impl->timerRegistered)
	{
		impl->runLoop->unregisterTimer (impl->timerHandler);
		impl->timerRegistered = false;
	}
}

void* X11PlatformFrame::getPlatformRepresentation () const
{
	return reinterpret_cast<void*> (static_cast<uintptr_t> (impl->window));
}

uint32_t X11PlatformFrame::getWindow () const
{
	return static_cast<uint32_t> (impl->window);
}

bool X11PlatformFrame::isConnectionBroken () const
{
	return impl->broken;
}

} // namespace VSTGUI
