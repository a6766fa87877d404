/*
 * Plays a host's top-level window in drag-and-drop tests, on a display connection of its own: a
 * mapped override-redirect window that may carry XdndAware version 5 and an XdndProxy, and that
 * can adopt the plug-in's window as a child. poll reads what arrived and hands client messages to
 * handle. handle records each message, remembers the source and offered types on XdndEnter,
 * answers XdndPosition with XdndStatus, and answers XdndDrop by converting XdndSelection into
 * HOST_DROP_DATA on this window. The SelectionNotify that follows brings the data, which is stored
 * before XdndFinished goes back. messages, offeredTypes and droppedData expose the record until
 * clear.
 */
#include "X11DropHost.h"

#include "X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace VSTGUI {

struct X11DropHost::Impl
{
	Display* display {nullptr};
	Window window {0};
	bool broken {false};
	// Read at each XdndPosition, so changing it mid-drag affects only the next status.
	bool accepts {true};
	// Every client message received, in order, whatever its type or sender.
	std::vector<Message> messages;
	std::vector<std::string> offered;
	std::vector<std::string> dropped;
	// The window named as the source of the drag in progress.
	Window source {0};

	Atom atom (const char* name) const { return XInternAtom (display, name, False); }
	std::string nameOf (Atom a) const
	{
		if (a == None)
			return {};
		X11ErrorTrap trap (display);
		char* name = XGetAtomName (display, a);
		std::string out = name ? name : "";
		if (name)
			XFree (name);
		return out;
	}
	// Sent to the remembered source with this window in l[0]; poll's closing XSync pushes it out.
	void reply (const char* type, long l1, long l2, long l3, long l4)
	{
		XEvent event {};
		event.xclient.type = ClientMessage;
		event.xclient.window = source;
		event.xclient.message_type = atom (type);
		event.xclient.format = 32;
		event.xclient.data.l[0] = static_cast<long> (window);
		event.xclient.data.l[1] = l1;
		event.xclient.data.l[2] = l2;
		event.xclient.data.l[3] = l3;
		event.xclient.data.l[4] = l4;
		XSendEvent (display, source, False, NoEventMask, &event);
	}
	void handle (const XClientMessageEvent& message);
};

X11DropHost::X11DropHost (int x, int y, int width, int height, bool takesDrops, const char* displayName)
: impl (std::make_unique<Impl> ())
{
	impl->display = XOpenDisplay (displayName);
	if (!impl->display)
		return;
	X11ErrorTrap::watchConnection (impl->display, &impl->broken);
	X11ErrorTrap trap (impl->display);
	const int screen = DefaultScreen (impl->display);
	XSetWindowAttributes attributes {};
	attributes.background_pixel = WhitePixel (impl->display, screen);
	// No window manager on a test display; make sure none would move it.
	attributes.override_redirect = True;
	impl->window = XCreateWindow (impl->display, RootWindow (impl->display, screen), x, y,
	                              static_cast<unsigned> (width), static_cast<unsigned> (height), 0, CopyFromParent,
	                              InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
	if (takesDrops)
	{
		// Version 5, stored as one long because format-32 property data is passed as longs.
		const long version = 5;
		XChangeProperty (impl->display, impl->window, impl->atom ("XdndAware"), XA_ATOM, 32, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (&version), 1);
	}
	// XSync makes errors from creating, marking and mapping the window arrive before hadError is
	// asked; on error, window is 0 and the host is invalid.
	XMapRaised (impl->display, impl->window);
	XSync (impl->display, False);
	if (trap.hadError ())
		impl->window = 0;
}

X11DropHost::~X11DropHost ()
{
	if (!impl->display)
		return;
	X11ErrorTrap trap (impl->display);
	if (impl->window && !impl->broken)
		XDestroyWindow (impl->display, impl->window);
	XCloseDisplay (impl->display);
}

bool X11DropHost::isValid () const
{
	return impl->display && !impl->broken && impl->window;
}

void* X11DropHost::getParentHandle () const
{
	return reinterpret_cast<void*> (static_cast<uintptr_t> (impl->window));
}

uint32_t X11DropHost::getWindow () const
{
	return static_cast<uint32_t> (impl->window);
}

void X11DropHost::setAccepts (bool accept)
{
	impl->accepts = accept;
}

uint32_t X11DropHost::getProxy () const
{
	if (!isValid ())
		return 0;
	X11ErrorTrap trap (impl->display);
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	uint32_t proxy = 0;
	// Reads one 32-bit item; the result is 0 when the property is missing or has another format.
	if (XGetWindowProperty (impl->display, impl->window, impl->atom ("XdndProxy"), 0, 1, False, AnyPropertyType, &type,
	                        &format, &count, &after, &data) == Success &&
	    data && format == 32 && count == 1)
		proxy = static_cast<uint32_t> (*reinterpret_cast<const unsigned long*> (data));
	if (data)
		XFree (data);
	return proxy;
}

void X11DropHost::setProxy (uint32_t proxy)
{
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	const long value = static_cast<long> (proxy);
	XChangeProperty (impl->display, impl->window, impl->atom ("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (&value), 1);
	XSync (impl->display, False);
}

void X11DropHost::adopt (uint32_t child)
{
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	// The child is placed at this window's top-left corner, 0, 0.
	XReparentWindow (impl->display, child, impl->window, 0, 0);
	XSync (impl->display, False);
}

void X11DropHost::Impl::handle (const XClientMessageEvent& message)
{
	const std::string type = nameOf (message.message_type);
	// Each message is recorded before it is handled, including those from sources the host
	// ignores.
	Message m {type, static_cast<uint32_t> (message.data.l[0]), {}};
	for (int i = 0; i < 5; ++i)
		m.data[i] = message.data.l[i];
	messages.push_back (m);
	const auto l = message.data.l;
	if (type == "XdndEnter")
	{
		source = static_cast<Window> (l[0]);
		offered.clear ();
		// Bit 0 of l[1] means more than three types, read from the source's XdndTypeList (up to
		// 1024 atoms); otherwise the nonzero atoms in l[2] to l[4] are the types.
		if (l[1] & 1)
		{
			Atom actual = None;
			int format = 0;
			unsigned long count = 0, after = 0;
			unsigned char* data = nullptr;
			if (XGetWindowProperty (display, source, atom ("XdndTypeList"), 0, 1024, False, XA_ATOM, &actual, &format,
			                        &count, &after, &data) == Success &&
			    data && format == 32)
				for (unsigned long i = 0; i < count; ++i)
					offered.push_back (nameOf (static_cast<Atom> (reinterpret_cast<const unsigned long*> (data)[i])));
			if (data)
				XFree (data);
		}
		else
		{
			for (int i = 2; i < 5; ++i)
				if (l[i])
					offered.push_back (nameOf (static_cast<Atom> (l[i])));
		}
	}
	else if (type == "XdndPosition" && static_cast<Window> (l[0]) == source)
	{
		// Accepting sends 3 (bit 0 accepted, bit 1 send positions) with XdndActionCopy; refusing
		// sends 2 and no action.
		reply ("XdndStatus", accepts ? 3 : 2, 0, 0, accepts ? static_cast<long> (atom ("XdndActionCopy")) : None);
	}
	else if (type == "XdndDrop" && static_cast<Window> (l[0]) == source)
	{
		// Asks for the first offered type, or text/uri-list when none was offered, with the drop's
		// time stamp from l[2].
		const Atom wanted = offered.empty () ? atom ("text/uri-list") : atom (offered.front ().c_str ());
		XConvertSelection (display, atom ("XdndSelection"), wanted, atom ("HOST_DROP_DATA"), window,
		                   static_cast<Time> (l[2]));
	}
	else if (type == "XdndLeave")
	{
		// With source 0, a late SelectionNotify is ignored and no XdndFinished is sent.
		source = 0;
	}
}

void X11DropHost::poll ()
{
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	while (!impl->broken && XPending (impl->display) > 0)
	{
		XEvent event;
		XNextEvent (impl->display, &event);
		if (event.type == ClientMessage && event.xclient.format == 32)
			impl->handle (event.xclient);
		else if (event.type == SelectionNotify && impl->source)
		{
			std::string data;
			if (event.xselection.property != None)
			{
				Atom type = None;
				int format = 0;
				unsigned long count = 0, after = 0;
				unsigned char* bytes = nullptr;
				// The property is deleted as it is read (True); up to 1 << 16 units of 32 bits,
				// 262144 bytes, are read in one call.
				if (XGetWindowProperty (impl->display, impl->window, event.xselection.property, 0, 1 << 16, True,
				                        AnyPropertyType, &type, &format, &count, &after, &bytes) == Success &&
				    bytes && format == 8)
					data.assign (reinterpret_cast<const char*> (bytes), count);
				if (bytes)
					XFree (bytes);
			}
			// A failed conversion stores an empty string, so droppedData has one entry per
			// answered drop.
			impl->dropped.push_back (data);
			const bool ok = !data.empty ();
			// The finish reports success, with XdndActionCopy in l[2], only when bytes arrived.
			impl->reply ("XdndFinished", ok ? 1 : 0, ok ? static_cast<long> (impl->atom ("XdndActionCopy")) : None, 0, 0);
			impl->source = 0;
		}
	}
	XSync (impl->display, False);
}

const std::vector<X11DropHost::Message>& X11DropHost::messages () const
{
	return impl->messages;
}

std::vector<std::string> X11DropHost::messageTypes () const
{
	std::vector<std::string> out;
	for (const auto& m : impl->messages)
		out.push_back (m.type);
	return out;
}

const std::vector<std::string>& X11DropHost::offeredTypes () const
{
	return impl->offered;
}

const std::vector<std::string>& X11DropHost::droppedData () const
{
	return impl->dropped;
}

// The offered types and the remembered source survive clear.
void X11DropHost::clear ()
{
	impl->messages.clear ();
	impl->dropped.clear ();
}

} // namespace VSTGUI
