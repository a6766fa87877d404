/*
 * Opens its own X connection and creates a mapped, white, override-redirect window at the root's
 * origin, whose ID can serve as a frame's parent; the other methods query or drive that window.
 * Input is faked through the XTEST extension, pixels are read back with XGetImage, and the root's
 * RESOURCE_MANAGER property can be replaced or removed. Every Xlib call runs inside an
 * X11ErrorTrap. Once the connection's exit handler sets the broken flag, the methods return early.
 */
#include "X11HostWindow.h"

#include "X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace VSTGUI {

struct X11HostWindow::Impl
{
	Display* display {nullptr};
	Window window {0};
	int width {0};
	int height {0};
	bool xtest {false};
	// Set by the exit handler registered in the constructor when the connection is lost. Impl
	// lives until after XCloseDisplay, so the pointer given to watchConnection outlives the
	// connection.
	bool broken {false};

	bool usable () const { return display && !broken; }
};

X11HostWindow::X11HostWindow (int width, int height, const char* displayName) : impl (std::make_unique<Impl> ())
{
	impl->display = XOpenDisplay (displayName);
	if (!impl->display)
		return;
	// Registered before any other call, so a connection lost during creation only sets broken
	// instead of ending the process.
	X11ErrorTrap::watchConnection (impl->display, &impl->broken);
	X11ErrorTrap trap (impl->display);
	impl->width = width;
	impl->height = height;
	const int screen = DefaultScreen (impl->display);
	XSetWindowAttributes attributes {};
	attributes.background_pixel = WhitePixel (impl->display, screen);
	// No window manager on a test display; make sure none would move it.
	attributes.override_redirect = True;
	impl->window = XCreateWindow (impl->display, RootWindow (impl->display, screen), 0, 0,
	                              static_cast<unsigned> (width), static_cast<unsigned> (height), 0, CopyFromParent,
	                              InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
	XMapRaised (impl->display, impl->window);
	int eventBase = 0, errorBase = 0, major = 0, minor = 0;
	// Checked once here; the input methods return false without XTEST rather than sending
	// anything.
	impl->xtest = XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor);
	// XSync collects the asynchronous errors of creating and mapping; any error leaves window at
	// 0, so isValid stays false.
	XSync (impl->display, False);
	if (trap.hadError ())
		impl->window = 0;
}

X11HostWindow::~X11HostWindow ()
{
	if (!impl->display)
		return;
	X11ErrorTrap trap (impl->display);
	// After a lost connection the destroy request is skipped, but XCloseDisplay still runs to
	// release the Display.
	if (impl->window && !impl->broken)
		XDestroyWindow (impl->display, impl->window);
	XCloseDisplay (impl->display);
}

bool X11HostWindow::isValid () const
{
	return impl->usable () && impl->window != 0;
}

bool X11HostWindow::hasXTest () const
{
	return impl->xtest;
}

void* X11HostWindow::getParentHandle () const
{
	return reinterpret_cast<void*> (static_cast<uintptr_t> (impl->window));
}

uint32_t X11HostWindow::getWindow () const
{
	return static_cast<uint32_t> (impl->window);
}

std::vector<uint32_t> X11HostWindow::childWindows () const
{
	std::vector<uint32_t> out;
	if (!isValid ())
		return out;
	X11ErrorTrap trap (impl->display);
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned int count = 0;
	if (XQueryTree (impl->display, impl->window, &root, &parent, &children, &count))
	{
		for (unsigned int i = 0; i < count; ++i)
			out.push_back (static_cast<uint32_t> (children[i]));
		// XQueryTree allocates the child list, which must be released with XFree; an empty list
		// may come back as null.
		if (children)
			XFree (children);
	}
	return out;
}

bool X11HostWindow::isViewable (uint32_t window) const
{
	if (!isValid ())
		return false;
	X11ErrorTrap trap (impl->display);
	XWindowAttributes attributes {};
	// An ID that no longer names a window gives false here, because the trap absorbs the error.
	if (!XGetWindowAttributes (impl->display, window, &attributes) || trap.hadError ())
		return false;
	return attributes.map_state == IsViewable;
}

bool X11HostWindow::movePointer (int x, int y)
{
	if (!isValid () || !impl->xtest)
		return false;
	X11ErrorTrap trap (impl->display);
	// The window sits at the screen's origin.
	XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), x, y, CurrentTime);
	XFlush (impl->display);
	// XFlush waits for no reply, so only a lost connection is reported, not a protocol error.
	return !impl->broken;
}

bool X11HostWindow::pressButton (int button)
{
	if (!isValid () || !impl->xtest)
		return false;
	X11ErrorTrap trap (impl->display);
	XTestFakeButtonEvent (impl->display, static_cast<unsigned> (button), True, CurrentTime);
	XFlush (impl->display);
	return !impl->broken;
}

bool X11HostWindow::releaseButton (int button)
{
	if (!isValid () || !impl->xtest)
		return false;
	X11ErrorTrap trap (impl->display);
	XTestFakeButtonEvent (impl->display, static_cast<unsigned> (button), False, CurrentTime);
	XFlush (impl->display);
	return !impl->broken;
}

bool X11HostWindow::tapKey (const char* keysymName)
{
	if (!isValid () || !impl->xtest || !keysymName)
		return false;
	X11ErrorTrap trap (impl->display);
	const KeySym keysym = XStringToKeysym (keysymName);
	// An unknown name gives NoSymbol, and a keysym with no key in the current mapping gives
	// keycode 0; both return false without sending an event.
	const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (impl->display, keysym);
	if (!keycode)
		return false;
	// A press followed by a release makes one complete tap.
	XTestFakeKeyEvent (impl->display, keycode, True, CurrentTime);
	XTestFakeKeyEvent (impl->display, keycode, False, CurrentTime);
	XFlush (impl->display);
	return !impl->broken;
}

void X11HostWindow::sync ()
{
	if (!impl->usable ())
		return;
	X11ErrorTrap trap (impl->display);
	XSync (impl->display, False);
}

void X11HostWindow::destroyWindow ()
{
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	XDestroyWindow (impl->display, impl->window);
	XSync (impl->display, False);
	// Cleared so that isValid turns false and the destructor does not destroy the window a second
	// time.
	impl->window = 0;
}

COffscreenImage X11HostWindow::screenshot () const
{
	return screenshot (impl->window);
}

COffscreenImage X11HostWindow::screenshot (uint32_t window) const
{
	int width = 0, height = 0;
	if (!isValid () || !windowSize (window, width, height))
		return {};
	X11ErrorTrap trap (impl->display);
	XImage* image = XGetImage (impl->display, window, 0, 0, static_cast<unsigned> (width),
	                           static_cast<unsigned> (height), AllPlanes, ZPixmap);
	if (!image)
		return {};
	std::vector<uint32_t> pixels (static_cast<size_t> (width) * static_cast<size_t> (height));
	// Read through the visual's masks, so any 24- or 32-bit layout works.
	auto channel = [] (unsigned long pixel, unsigned long mask) -> uint32_t {
		if (!mask)
			return 0;
		int shift = 0;
		while (!((mask >> shift) & 1))
			++shift;
		unsigned long value = (pixel & mask) >> shift;
		unsigned long max = mask >> shift;
		return static_cast<uint32_t> (value * 255 / max);
	};
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			const unsigned long p = XGetPixel (image, x, y);
			// Pixels are stored row-major as 0xAARRGGBB, with alpha forced to opaque.
			pixels[static_cast<size_t> (y * width + x)] = 0xFF000000u | (channel (p, image->red_mask) << 16) |
			                                                     (channel (p, image->green_mask) << 8) |
			                                                     channel (p, image->blue_mask);
		}
	}
	XDestroyImage (image);
	return COffscreenImage (width, height, std::move (pixels));
}

bool X11HostWindow::windowSize (uint32_t window, int& width, int& height) const
{
	if (!isValid () || !window)
		return false;
	X11ErrorTrap trap (impl->display);
	XWindowAttributes attributes {};
	if (!XGetWindowAttributes (impl->display, window, &attributes) || trap.hadError ())
		return false;
	width = attributes.width;
	height = attributes.height;
	return true;
}

bool X11HostWindow::resize (int width, int height)
{
	// Sizes below 1 are refused before any request, since an X window cannot have a zero
	// dimension.
	if (!isValid () || width < 1 || height < 1)
		return false;
	X11ErrorTrap trap (impl->display);
	XResizeWindow (impl->display, impl->window, static_cast<unsigned> (width), static_cast<unsigned> (height));
	XSync (impl->display, False);
	// The stored size is updated only after XSync shows that the resize caused no error.
	if (trap.hadError ())
		return false;
	impl->width = width;
	impl->height = height;
	return true;
}

bool X11HostWindow::setDesktopResources (const char* resources)
{
	if (!impl->usable ())
		return false;
	X11ErrorTrap trap (impl->display);
	const Window root = DefaultRootWindow (impl->display);
	// A null argument deletes the property. Otherwise the text replaces it as 8-bit data of strlen
	// bytes, without the terminator.
	if (resources)
		XChangeProperty (impl->display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (resources), static_cast<int> (std::strlen (resources)));
	else
		XDeleteProperty (impl->display, root, XA_RESOURCE_MANAGER);
	XSync (impl->display, False);
	return !trap.hadError ();
}

bool X11HostWindow::isConnectionBroken () const
{
	return impl->broken;
}

} // namespace VSTGUI
