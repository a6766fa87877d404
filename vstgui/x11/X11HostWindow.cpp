#include "X11HostWindow.h"

#include "X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace VSTGUI {

struct X11HostWindow::Impl
{
	Display* display {nullptr};
	Window window {0};
	int width {0};
	int height {0};
	bool xtest {false};
	bool broken {false};

	bool usable () const { return display && !broken; }
};

X11HostWindow::X11HostWindow (int width, int height, const char* displayName) : impl (std::make_unique<Impl> ())
{
	impl->display = XOpenDisplay (displayName);
	if (!impl->display)
		return;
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
	impl->xtest = XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor);
	XSync (impl->display, False);
	if (trap.hadError ())
		impl->window = 0;
}

X11HostWindow::~X11HostWindow ()
{
	if (!impl->display)
		return;
	X11ErrorTrap trap (impl->display);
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
	const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (impl->display, keysym);
	if (!keycode)
		return false;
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
	impl->window = 0;
}

COffscreenImage X11HostWindow::screenshot () const
{
	if (!isValid ())
		return {};
	X11ErrorTrap trap (impl->display);
	XImage* image = XGetImage (impl->display, impl->window, 0, 0, static_cast<unsigned> (impl->width),
	                           static_cast<unsigned> (impl->height), AllPlanes, ZPixmap);
	if (!image)
		return {};
	std::vector<uint32_t> pixels (static_cast<size_t> (impl->width) * static_cast<size_t> (impl->height));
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
	for (int y = 0; y < impl->height; ++y)
	{
		for (int x = 0; x < impl->width; ++x)
		{
			const unsigned long p = XGetPixel (image, x, y);
			pixels[static_cast<size_t> (y * impl->width + x)] = 0xFF000000u | (channel (p, image->red_mask) << 16) |
			                                                     (channel (p, image->green_mask) << 8) |
			                                                     channel (p, image->blue_mask);
		}
	}
	XDestroyImage (image);
	return COffscreenImage (impl->width, impl->height, std::move (pixels));
}

bool X11HostWindow::isConnectionBroken () const
{
	return impl->broken;
}

} // namespace VSTGUI
