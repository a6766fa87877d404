/*
 * Plays the source side of an XDND drag on a display connection of its own, with an unmapped 1x1
 * window that names the source and owns XdndSelection. A test calls offer, then findTarget to pick
 * the window for a root point, then enter, position, and drop or leave, calling poll between
 * steps. poll answers data requests from the offered bytes and records XdndStatus and XdndFinished
 * replies, which statuses, finishes and requests return until clear. Each X call runs under an
 * X11ErrorTrap, and once watchConnection flags the connection as broken, isValid is false and the
 * methods that talk to the server return early.
 */
#include "X11DragSource.h"

#include "X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace VSTGUI {

struct X11DragSource::Impl
{
	Display* display {nullptr};
	Window window {0};
	// Set through watchConnection when the connection fails; once it is true no X call is made,
	// not even XDestroyWindow in the destructor.
	bool broken {false};
	// When false, answer still records each request but sends no SelectionNotify.
	bool answers {true};
	std::vector<std::pair<std::string, std::string>> offered;
	Window target {0};
	// The window written into each message's window field; 0 means the target itself (see send).
	Window windowField {0};
	std::vector<StatusMessage> statuses;
	std::vector<FinishedMessage> finishes;
	std::vector<Request> requests;

	Atom atom (const char* name) const { return XInternAtom (display, name, False); }
	// None gives an empty name; a failing lookup runs under the trap and also gives an empty name.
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
	void send (const char* type, long l0, long l1, long l2, long l3, long l4)
	{
		X11ErrorTrap trap (display);
		XEvent event {};
		event.xclient.type = ClientMessage;
		event.xclient.window = windowField ? windowField : target;
		event.xclient.message_type = atom (type);
		event.xclient.format = 32;
		event.xclient.data.l[0] = l0;
		event.xclient.data.l[1] = l1;
		event.xclient.data.l[2] = l2;
		event.xclient.data.l[3] = l3;
		event.xclient.data.l[4] = l4;
		// The event is delivered to target while naming windowField, as a source talking through a
		// proxy does; XSync makes it reach the server before the test's next step.
		XSendEvent (display, target, False, NoEventMask, &event);
		XSync (display, False);
	}
	void answer (const XSelectionRequestEvent& request);
};

X11DragSource::X11DragSource (const char* displayName) : impl (std::make_unique<Impl> ())
{
	impl->display = XOpenDisplay (displayName);
	if (!impl->display)
		return;
	X11ErrorTrap::watchConnection (impl->display, &impl->broken);
	X11ErrorTrap trap (impl->display);
	// An off-screen 1x1 window at -10, -10, never mapped; it only names the drag's source and owns
	// the selection.
	impl->window = XCreateSimpleWindow (impl->display, DefaultRootWindow (impl->display), -10, -10, 1, 1, 0, 0, 0);
	// XSync makes any creation error arrive before hadError is asked; on error, window stays 0 and
	// isValid is false.
	XSync (impl->display, False);
	if (trap.hadError ())
		impl->window = 0;
}

X11DragSource::~X11DragSource ()
{
	if (!impl->display)
		return;
	X11ErrorTrap trap (impl->display);
	if (impl->window && !impl->broken)
		XDestroyWindow (impl->display, impl->window);
	XCloseDisplay (impl->display);
}

bool X11DragSource::isValid () const
{
	return impl->display && !impl->broken && impl->window;
}

uint32_t X11DragSource::getWindow () const
{
	return static_cast<uint32_t> (impl->window);
}

void X11DragSource::offer (const std::vector<std::pair<std::string, std::string>>& typesAndData)
{
	// Stored before the validity check, so offered always holds the last call's data.
	impl->offered = typesAndData;
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	std::vector<long> types;
	for (const auto& t : typesAndData)
		types.push_back (static_cast<long> (impl->atom (t.first.c_str ())));
	// Every type goes into XdndTypeList, whatever their count; enter decides whether the target is
	// told to read it.
	XChangeProperty (impl->display, impl->window, impl->atom ("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (types.data ()), static_cast<int> (types.size ()));
	XSync (impl->display, False);
}

void X11DragSource::setAnswersRequests (bool answer)
{
	impl->answers = answer;
}

uint32_t X11DragSource::findTarget (int rootX, int rootY, uint32_t* topLevelOut, int* version) const
{
	if (!isValid ())
		return 0;
	X11ErrorTrap trap (impl->display);
	const Window root = DefaultRootWindow (impl->display);
	int x = 0, y = 0;
	Window topLevel = None;
	// Translating root to root yields, as topLevel, the root's direct child under the point; with
	// nothing there the result is 0.
	if (!XTranslateCoordinates (impl->display, root, root, rootX, rootY, &x, &y, &topLevel) || !topLevel)
		return 0;
	auto readLong = [&] (Window w, const char* property, long& value) {
		Atom type = None;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		// Only the first 32-bit item is read; format-32 data is handed back as longs in memory,
		// hence the long read.
		const bool ok = XGetWindowProperty (impl->display, w, impl->atom (property), 0, 1, False, AnyPropertyType,
		                                    &type, &format, &count, &after, &data) == Success &&
		                data && format == 32 && count == 1;
		if (ok)
			value = *reinterpret_cast<const long*> (data);
		if (data)
			XFree (data);
		return ok;
	};
	long proxy = 0, aware = 0;
	// A nonzero XdndProxy replaces the top-level as the window to question and address; XdndAware
	// is then read on the proxy.
	const Window target = readLong (topLevel, "XdndProxy", proxy) && proxy ? static_cast<Window> (proxy) : topLevel;
	// Versions below 3 count as not taking drops.
	if (!readLong (target, "XdndAware", aware) || aware < 3)
		return 0;
	if (version)
		*version = static_cast<int> (aware);
	if (topLevelOut)
		*topLevelOut = static_cast<uint32_t> (topLevel);
	return static_cast<uint32_t> (target);
}

void X11DragSource::enter (uint32_t target, uint32_t windowField, int version)
{
	if (!isValid ())
		return;
	impl->target = target;
	impl->windowField = windowField;
	{
		X11ErrorTrap trap (impl->display);
		// Owning XdndSelection makes the target's XConvertSelection reach this connection as a
		// SelectionRequest, which poll answers.
		XSetSelectionOwner (impl->display, impl->atom ("XdndSelection"), impl->window, CurrentTime);
	}
	const auto& offered = impl->offered;
	// The version sits in the top byte of l[1]: version 5 gives 5 << 24 = 0x05000000. Bit 0 means
	// more than three types; the type slots then stay 0 and the target reads XdndTypeList.
	long flags = static_cast<long> (version) << 24;
	long types[3] = {};
	if (offered.size () > 3)
		flags |= 1;
	else
		for (size_t i = 0; i < offered.size (); ++i)
			types[i] = static_cast<long> (impl->atom (offered[i].first.c_str ()));
	impl->send ("XdndEnter", static_cast<long> (impl->window), flags, types[0], types[1], types[2]);
}

void X11DragSource::position (int rootX, int rootY, const char* action, unsigned long time)
{
	if (!isValid ())
		return;
	// Root coordinates are packed into one long, x high and y low: 300, 200 give (300 << 16) | 200
	// = 19661000.
	impl->send ("XdndPosition", static_cast<long> (impl->window), 0, (static_cast<long> (rootX) << 16) | (rootY & 0xFFFF),
	            static_cast<long> (time), static_cast<long> (impl->atom (action)));
}

void X11DragSource::leave ()
{
	if (isValid ())
		impl->send ("XdndLeave", static_cast<long> (impl->window), 0, 0, 0, 0);
}

void X11DragSource::drop (unsigned long time)
{
	if (isValid ())
		impl->send ("XdndDrop", static_cast<long> (impl->window), 0, static_cast<long> (time), 0, 0);
}

void X11DragSource::sendMessage (const char* type, long l0, long l1, long l2, long l3, long l4)
{
	if (isValid ())
		impl->send (type, l0, l1, l2, l3, l4);
}

void X11DragSource::Impl::answer (const XSelectionRequestEvent& request)
{
	const std::string type = nameOf (request.target);
	// Every request is recorded first, whether it is answered or not.
	requests.push_back ({static_cast<uint32_t> (request.requestor), type, request.time});
	if (!answers)
		return;
	XEvent reply {};
	reply.xselection.type = SelectionNotify;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	// A reply with property None tells the requestor the conversion failed. It stays None unless
	// an offered type matches the requested name and the requestor gave a property.
	reply.xselection.property = None;
	for (const auto& t : offered)
	{
		if (t.first != type || request.property == None)
			continue;
		// The bytes are stored as format 8, typed with the requested target atom.
		XChangeProperty (display, request.requestor, request.property, request.target, 8, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (t.second.data ()), static_cast<int> (t.second.size ()));
		reply.xselection.property = request.property;
		break;
	}
	XSendEvent (display, request.requestor, False, NoEventMask, &reply);
}

void X11DragSource::poll ()
{
	if (!isValid ())
		return;
	X11ErrorTrap trap (impl->display);
	// broken is checked on each pass because an error raised inside the loop can set it.
	while (!impl->broken && XPending (impl->display) > 0)
	{
		XEvent event;
		XNextEvent (impl->display, &event);
		if (event.type == SelectionRequest)
			impl->answer (event.xselectionrequest);
		else if (event.type == ClientMessage && event.xclient.format == 32)
		{
			const auto& l = event.xclient.data.l;
			const std::string type = impl->nameOf (event.xclient.message_type);
			// For a status: l[0] is the target, bit 0 of l[1] means accepted, bit 1 means it wants
			// positions, and l[4] is the action. For a finish: bit 0 of l[1] means accepted and
			// l[2] is the action.
			if (type == "XdndStatus")
				impl->statuses.push_back ({static_cast<uint32_t> (l[0]), (l[1] & 1) != 0, (l[1] & 2) != 0,
				                           impl->nameOf (static_cast<Atom> (l[4]))});
			else if (type == "XdndFinished")
				impl->finishes.push_back (
				    {static_cast<uint32_t> (l[0]), (l[1] & 1) != 0, impl->nameOf (static_cast<Atom> (l[2]))});
		}
	}
	// XSync pushes out the replies and property changes made while answering.
	XSync (impl->display, False);
}

const std::vector<X11DragSource::StatusMessage>& X11DragSource::statuses () const
{
	return impl->statuses;
}

const std::vector<X11DragSource::FinishedMessage>& X11DragSource::finishes () const
{
	return impl->finishes;
}

const std::vector<X11DragSource::Request>& X11DragSource::requests () const
{
	return impl->requests;
}

// Only the records are cleared; the offered data and the current target stay, so a drag can go on.
void X11DragSource::clear ()
{
	impl->statuses.clear ();
	impl->finishes.clear ();
	impl->requests.clear ();
}

} // namespace VSTGUI
