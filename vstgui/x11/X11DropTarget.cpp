/*
 * Lets the frame's X11 window take files dropped from other applications through XDND. The
 * constructor marks the window XdndAware, and when its top-level has no XdndProxy it sets one
 * naming our window, so sources address us for the whole top-level. handleEvent routes XDND client
 * messages and the selection reply into a per-drag state machine. Positions over the frame ask the
 * callback whether it wants files; positions elsewhere are passed on to the host's top-level,
 * which answers through us. A drop over the frame fetches text/uri-list, turns it into local paths
 * and calls platformOnDropFiles; each callback may destroy this object, so the alive flag is
 * checked after every one.
 */
#include "X11DropTarget.h"

#include "UriList.h"
#include "X11ErrorTrap.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace VSTGUI {

namespace {

// Guards against absurd window trees and property lengths.
constexpr int kMaxTreeDepth = 64;
// Property lengths in XGetWindowProperty count 32-bit units, so this reads up to 1024 atoms.
constexpr long kMaxAtoms = 1024;

// XDND's flags: XdndEnter's "more than three types", XdndStatus's
// "accepted" and "send me positions", XdndFinished's "accepted".
constexpr long kMoreTypes = 1;
constexpr long kAccept = 1;
constexpr long kWantPositions = 2;

// The version is the top byte of XdndEnter's l[1]: 0x05000001 gives 5, and the low bit is the
// more-types flag.
int versionOf (const XClientMessageEvent& message)
{
	return static_cast<int> ((static_cast<unsigned long> (message.data.l[1]) >> 24) & 0xFF);
}

} // namespace

X11DropTarget::X11DropTarget (Display* d, Window w, IPlatformFrameCallback* c)
: display (d), window (w), callback (c), hostName (localHostName ())
{
	X11ErrorTrap trap (display);
	// In the order of Atoms' members.
	static const char* names[] = {"XdndAware",      "XdndProxy",     "XdndEnter",         "XdndPosition",
	                              "XdndStatus",     "XdndLeave",     "XdndDrop",          "XdndFinished",
	                              "XdndSelection",  "XdndTypeList",  "XdndActionList",    "XdndActionCopy",
	                              "XdndActionLink", "XdndActionPrivate", "text/uri-list", "WM_STATE",
	                              "INCR",           "ZELVAR_DROP_DATA"};
	constexpr int count = sizeof (names) / sizeof (names[0]);
	// Atoms must hold only Atom members, in the order of names, because it is filled by copying
	// over its bytes.
	static_assert (count == sizeof (Atoms) / sizeof (Atom), "one name per atom");
	Atom found[count] = {};
	// One round trip interns every name; with only-if-exists False, each name gets an atom.
	XInternAtoms (display, const_cast<char**> (names), count, False, found);
	std::copy (found, found + count, reinterpret_cast<Atom*> (&atoms));

	const long version = kVersion;
	XChangeProperty (display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (&version), 1);
	// A proxy names itself too: sources check that before trusting it.
	const long self = static_cast<long> (window);
	XChangeProperty (display, window, atoms.proxy, XA_WINDOW, 32, PropModeReplace,
	                 reinterpret_cast<const unsigned char*> (&self), 1);
	installProxy ();
}

X11DropTarget::~X11DropTarget ()
{
	*alive = false;
	X11ErrorTrap trap (display);
	if (active)
	{
		// The source would otherwise wait for an answer that never comes.
		if (drag.phase != Phase::kDragging)
			sendFinished (false, None);
		else if (drag.hostEntered)
			leaveHost ();
	}
	removeProxy ();
	XFlush (display);
}

void X11DropTarget::installProxy ()
{
	X11ErrorTrap trap (display);
	topLevel = findTopLevel ();
	// Only a top-level other than our own window, and only one without XdndProxy; a proxy already
	// there is left alone, and proxyInstalled stays false.
	if (topLevel && topLevel != window && !hasProperty (topLevel, atoms.proxy))
	{
		const long self = static_cast<long> (window);
		XChangeProperty (display, topLevel, atoms.proxy, XA_WINDOW, 32, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (&self), 1);
		proxyInstalled = true;
	}
	XSync (display, False);
	// After an error, proxyInstalled stays true only if the property really is there.
	if (trap.hadError ())
		proxyInstalled = proxyInstalled && hasProperty (topLevel, atoms.proxy);
}

Window X11DropTarget::findTopLevel ()
{
	// Our ancestors up to the root's child; the top-level a source sees is
	// the outermost with WM_STATE (the client window under a window
	// manager), or the root's child.
	std::vector<Window> ancestors;
	Window current = window;
	for (int depth = 0; depth < kMaxTreeDepth; ++depth)
	{
		Window rootReturn = 0, parent = 0;
		Window* children = nullptr;
		unsigned int count = 0;
		// A failed query gives 0: no top-level, so no proxy is set and nothing is passed on to a
		// host.
		if (!XQueryTree (display, current, &rootReturn, &parent, &children, &count))
			return 0;
		if (children)
			XFree (children);
		// root is kept for isOverFrame's coordinate translation.
		root = rootReturn;
		if (!parent || parent == rootReturn)
			break;
		ancestors.push_back (parent);
		current = parent;
	}
	// Searched from the outermost inward, so the outermost window with WM_STATE wins. Without one,
	// the root's child at the back of the list is returned; with no ancestors at all (we are the
	// root's child), the result is 0.
	for (auto it = ancestors.rbegin (); it != ancestors.rend (); ++it)
		if (hasProperty (*it, atoms.wmState))
			return *it;
	return ancestors.empty () ? 0 : ancestors.back ();
}

void X11DropTarget::removeProxy ()
{
	if (!proxyInstalled)
		return;
	proxyInstalled = false;
	// Only our own: someone may have replaced it since.
	const auto value = readAtoms (topLevel, atoms.proxy);
	if (value.size () == 1 && value[0] == window)
		XDeleteProperty (display, topLevel, atoms.proxy);
}

bool X11DropTarget::hasProperty (Window w, Atom property)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	// A length of 0 reads only the type, and type None means the property is absent.
	const int status = XGetWindowProperty (display, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
	                                       &after, &data);
	if (data)
		XFree (data);
	return status == Success && type != None;
}

std::vector<Atom> X11DropTarget::readAtoms (Window w, Atom property)
{
	std::vector<Atom> out;
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty (display, w, property, 0, kMaxAtoms, False, AnyPropertyType, &type, &format, &count,
	                        &after, &data) == Success &&
	    data && format == 32 && (type == XA_ATOM || type == XA_WINDOW))
	{
		// Format 32 comes as longs, whatever their size.
		const auto values = reinterpret_cast<const unsigned long*> (data);
		out.assign (values, values + count);
	}
	if (data)
		XFree (data);
	return out;
}

// ---------------------------------------------------------------------------

bool X11DropTarget::handleEvent (const XEvent& event)
{
	if (event.type == SelectionNotify)
	{
		// A false result leaves the event to the caller.
		if (event.xselection.requestor != window || event.xselection.selection != atoms.selection)
			return false;
		onSelectionNotify (event.xselection);
		return true;
	}
	if (event.type != ClientMessage || event.xclient.format != 32)
		return false;
	const auto& message = event.xclient;
	const Atom type = message.message_type;
	if (type == atoms.enter)
		onEnter (message);
	else if (type == atoms.position)
		onPosition (message);
	else if (type == atoms.leave)
		onLeave (message);
	else if (type == atoms.drop)
		onDrop (message);
	else if (type == atoms.status)
		onHostStatus (message);
	else if (type == atoms.finished)
		onHostFinished (message);
	else
		return false;
	return true;
}

void X11DropTarget::onEnter (const XClientMessageEvent& message)
{
	// A new drag ends whatever the last one left behind (its source may
	// have died without a leave).
	if (!abandonDrag ())
		return;
	// Stale state is already gone here: abandonDrag reset drag, so types start empty.
	const int version = versionOf (message);
	const Window source = static_cast<Window> (message.data.l[0]);
	// Older sources lack what we rely on; newer ones would not talk to a
	// version 5 target.
	if (version < 3 || version > kVersion || !source)
		return;
	active = true;
	drag.source = source;
	// The window the source named, either ours or the top-level we proxy for; replies put it in
	// l[0] so the source matches them to its target.
	drag.addressedAs = message.window;
	drag.version = version;
	std::copy (message.data.l, message.data.l + 5, drag.enterData);
	// Over three types are read from the source's XdndTypeList; otherwise the nonzero atoms in
	// l[2] to l[4]. Only text/uri-list matters, through offersFiles.
	if (message.data.l[1] & kMoreTypes)
		drag.types = readAtoms (source, atoms.typeList);
	else
		for (int i = 2; i < 5; ++i)
			if (message.data.l[i])
				drag.types.push_back (static_cast<Atom> (message.data.l[i]));
	drag.offersFiles = std::find (drag.types.begin (), drag.types.end (), atoms.uriList) != drag.types.end ();
}

void X11DropTarget::onPosition (const XClientMessageEvent& message)
{
	const Window source = static_cast<Window> (message.data.l[0]);
	if (!active || source != drag.source || drag.phase != Phase::kDragging)
	{
		// A source we do not follow still gets its answer.
		send (source, source, atoms.status, static_cast<long> (message.window), kWantPositions, 0, 0, None);
		XFlush (display);
		return;
	}
	drag.addressedAs = message.window;
	// x is in the high 16 bits of l[2] and y in the low: 19661000 gives 300 and 200.
	const auto packed = static_cast<unsigned long> (message.data.l[2]);
	const int rootX = static_cast<int> ((packed >> 16) & 0xFFFF);
	const int rootY = static_cast<int> (packed & 0xFFFF);
	CPoint where;
	if (isOverFrame (rootX, rootY, where))
	{
		// Coming from the host's area onto the frame, the host gets XdndLeave first.
		if (drag.hostEntered)
			leaveHost ();
		drag.over = Over::kFrame;
		bool wanted = false;
		// A drag without text/uri-list is refused without asking the frame. A false askFrame means
		// the callback destroyed us, so nothing more is done.
		if (drag.offersFiles && !askFrame (where, wanted))
			return;
		// Files are only ever read: a move would have the file manager
		// delete the original.
		const Atom suggested = static_cast<Atom> (message.data.l[4]);
		const bool harmless = suggested == atoms.copy || suggested == atoms.link || suggested == atoms.actionPrivate;
		drag.accepted = wanted;
		// An accepted drag keeps a suggested copy, link or private action; anything else, such as
		// a move, becomes copy.
		drag.action = wanted ? (harmless ? suggested : atoms.copy) : None;
		drag.where = where;
		sendStatus (drag.accepted, drag.action);
	}
	else
	{
		// This ends the frame's drag session if it was asked; false means platformOnDragLeave
		// destroyed us.
		if (!leaveFrame ())
			return;
		drag.accepted = false;
		drag.action = None;
		// The host is entered once per stay outside the frame; enterHost fails unless our proxy is
		// on the top-level and that top-level is XdndAware.
		if (drag.hostEntered || enterHost ())
		{
			drag.over = Over::kHost;
			// The host answers the source through us (onHostStatus).
			send (topLevel, topLevel, atoms.position, static_cast<long> (window), 0, message.data.l[2],
			      message.data.l[3], message.data.l[4]);
		}
		else
		{
			drag.over = Over::kNothing;
			sendStatus (false, None);
		}
	}
	XFlush (display);
}

void X11DropTarget::onLeave (const XClientMessageEvent& message)
{
	// Only the followed drag, and only while still dragging; after a drop, a leave changes
	// nothing.
	if (!active || static_cast<Window> (message.data.l[0]) != drag.source || drag.phase != Phase::kDragging)
		return;
	if (drag.hostEntered)
		leaveHost ();
	if (!leaveFrame ())
		return;
	reset ();
	XFlush (display);
}

void X11DropTarget::onDrop (const XClientMessageEvent& message)
{
	const Window source = static_cast<Window> (message.data.l[0]);
	if (!active || source != drag.source)
	{
		// A drop from a source not followed gets a refusing XdndFinished.
		send (source, source, atoms.finished, static_cast<long> (message.window), 0, None, 0, 0);
		XFlush (display);
		return;
	}
	// One drop per drag; a repeated one is answered with the first.
	if (drag.phase != Phase::kDragging)
		return;
	drag.addressedAs = message.window;
	drag.dropTime = static_cast<Time> (message.data.l[2]);
	// The deadline for the host's finish or the data; checkTimeout gives up after it.
	drag.deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (kTimeoutMs);
	// Where the last position fell decides: the drop is passed to the host, fetched for the frame,
	// or refused.
	if (drag.over == Over::kHost && drag.hostEntered)
	{
		drag.phase = Phase::kAwaitingHost;
		send (topLevel, topLevel, atoms.drop, static_cast<long> (window), 0, message.data.l[2], 0, 0);
	}
	else if (drag.over == Over::kFrame && drag.accepted)
	{
		// The data comes as a SelectionNotify; the time stamp is the drop's,
		// as the protocol asks.
		drag.phase = Phase::kAwaitingData;
		// Any leftover data property is deleted first, so the reply carries only this conversion's
		// data.
		XDeleteProperty (display, window, atoms.data);
		XConvertSelection (display, atoms.selection, atoms.uriList, atoms.data, window, drag.dropTime);
	}
	else
	{
		sendFinished (false, None);
		if (!leaveFrame ())
			return;
		reset ();
	}
	XFlush (display);
}

void X11DropTarget::onSelectionNotify (const XSelectionEvent& event)
{
	if (!active || drag.phase != Phase::kAwaitingData)
	{
		// Late data of a drop given up: not ours to keep.
		if (event.property != None)
			XDeleteProperty (display, window, event.property);
		return;
	}
	std::string list;
	bool ok = false;
	// Only our data property with the uri-list target counts; a failed conversion comes with
	// property None.
	if (event.property == atoms.data && event.target == atoms.uriList)
	{
		Atom type = None;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		// Reads at most kMaxDataBytes (the length is in 32-bit units). INCR transfers, other
		// formats and data left unread (after above 0) are refused rather than assembled.
		if (XGetWindowProperty (display, window, atoms.data, 0, kMaxDataBytes / 4, False, AnyPropertyType, &type,
		                        &format, &count, &after, &data) == Success &&
		    data && type != atoms.incr && format == 8 && after == 0)
		{
			list.assign (reinterpret_cast<const char*> (data), count);
			ok = true;
		}
		if (data)
			XFree (data);
	}
	// The property is deleted whether the data was taken or not.
	if (event.property != None)
		XDeleteProperty (display, window, event.property);
	if (!ok)
	{
		sendFinished (false, None);
		if (!leaveFrame ())
			return;
		reset ();
		XFlush (display);
		return;
	}
	deliver (list);
}

void X11DropTarget::deliver (const std::string& uriList)
{
	// A list with no local files ends like a refused drop: the frame's session ends and the finish
	// reports refusal.
	const auto paths = localPathsOfUriList (uriList, hostName);
	auto token = alive;
	bool taken = false;
	if (paths.empty ())
	{
		if (!leaveFrame ())
			return;
	}
	else
	{
		drag.phase = Phase::kDelivering;
		// The drop ends the frame's drag session, so no platformOnDragLeave follows it.
		drag.frameAsked = false;
		// If the callback destroyed us, the destructor already sent a refusing finish, since phase
		// is kDelivering.
		taken = callback->platformOnDropFiles (drag.where, paths);
		if (!*token)
			return;
	}
	// A taken drop reports the action agreed at the last position.
	sendFinished (taken, taken ? drag.action : None);
	reset ();
	XFlush (display);
}

void X11DropTarget::onHostStatus (const XClientMessageEvent& message)
{
	// Only the host's answers to what we passed on are forwarded.
	if (!active || !drag.hostEntered || drag.phase != Phase::kDragging ||
	    static_cast<Window> (message.data.l[0]) != topLevel)
		return;
	// Kept for the finish when the host's own XdndFinished carries no outcome (versions below 5).
	drag.hostAccepted = (message.data.l[1] & kAccept) != 0;
	drag.hostAction = drag.hostAccepted ? static_cast<Atom> (message.data.l[4]) : None;
	// No rectangle to stay quiet in: the source must tell us when the
	// pointer reaches our window.
	send (drag.source, drag.source, atoms.status, static_cast<long> (drag.addressedAs),
	      (drag.hostAccepted ? kAccept : 0) | kWantPositions, 0, 0, static_cast<long> (drag.hostAction));
	XFlush (display);
}

void X11DropTarget::onHostFinished (const XClientMessageEvent& message)
{
	if (!active || drag.phase != Phase::kAwaitingHost || static_cast<Window> (message.data.l[0]) != topLevel)
		return;
	bool accepted = drag.hostAccepted;
	Atom action = drag.hostAction;
	// hostVersion is the lower of the host's and the source's versions; only from 5 does
	// XdndFinished carry accept and action, otherwise the last status's values are used.
	if (drag.hostVersion >= 5)
	{
		accepted = (message.data.l[1] & kAccept) != 0;
		action = accepted ? static_cast<Atom> (message.data.l[2]) : None;
	}
	sendFinished (accepted, action);
	reset ();
	XFlush (display);
}

void X11DropTarget::pointerEvent ()
{
	// A drag still in the dragging phase ends here as if the source had left: the host gets
	// XdndLeave and the frame its leave callback.
	if (!active || drag.phase != Phase::kDragging)
		return;
	if (drag.hostEntered)
		leaveHost ();
	if (!leaveFrame ())
		return;
	reset ();
	XFlush (display);
}

// Ends any active drag: after a drop, the source hears it failed; before one, the host gets
// XdndLeave. False only when platformOnDragLeave destroyed us.
bool X11DropTarget::abandonDrag ()
{
	if (!active)
		return true;
	if (drag.phase != Phase::kDragging)
		sendFinished (false, None);
	else if (drag.hostEntered)
		leaveHost ();
	if (!leaveFrame ())
		return false;
	reset ();
	return true;
}

void X11DropTarget::windowGone ()
{
	if (!abandonDrag ())
		return;
	// The host's window may live on without us: a proxy naming a window
	// that is gone would make sources refuse all of it.
	removeProxy ();
	XFlush (display);
}

void X11DropTarget::parentChanged ()
{
	// The proxy moves with us to the new top-level.
	if (!abandonDrag ())
		return;
	removeProxy ();
	installProxy ();
	XFlush (display);
}

bool X11DropTarget::isWaiting () const
{
	return active && (drag.phase == Phase::kAwaitingData || drag.phase == Phase::kAwaitingHost);
}

void X11DropTarget::checkTimeout ()
{
	if (!isWaiting () || std::chrono::steady_clock::now () < drag.deadline)
		return;
	// leaveFrame is needed only after a data wait; waiting on the host means the pointer had left
	// the frame, which ended its session.
	const bool hadData = drag.phase == Phase::kAwaitingData;
	sendFinished (false, None);
	if (hadData && !leaveFrame ())
		return;
	reset ();
	XFlush (display);
}

// ---------------------------------------------------------------------------

bool X11DropTarget::isOverFrame (int rootX, int rootY, CPoint& where)
{
	int x = 0, y = 0;
	Window child = None;
	// Translation from root gives our window's coordinates; root stays 0 until findTopLevel has
	// queried the tree.
	if (!root || !XTranslateCoordinates (display, root, window, rootX, rootY, &x, &y, &child))
		return false;
	XWindowAttributes attributes {};
	// An unmapped or hidden frame takes nothing.
	if (!XGetWindowAttributes (display, window, &attributes) || attributes.map_state != IsViewable)
		return false;
	// Inside means 0 <= x < width: on a 400-pixel-wide window, x 400 is outside.
	if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height)
		return false;
	where = CPoint (x, y);
	return true;
}

bool X11DropTarget::askFrame (const CPoint& where, bool& wanted)
{
	auto token = alive;
	drag.frameAsked = true;
	wanted = callback->platformOnDragFilesOver (where);
	// False when the callback destroyed us.
	return *token;
}

bool X11DropTarget::leaveFrame ()
{
	if (!drag.frameAsked)
		return true;
	drag.frameAsked = false;
	auto token = alive;
	callback->platformOnDragLeave ();
	return *token;
}

int X11DropTarget::hostAwareVersion ()
{
	const auto version = readAtoms (topLevel, atoms.aware);
	// The first value of the top-level's XdndAware, or 0 without one.
	return version.empty () ? 0 : static_cast<int> (version[0]);
}

bool X11DropTarget::enterHost ()
{
	// Only a top-level we stand in front of, and that takes drops itself.
	if (!proxyInstalled || !topLevel)
		return false;
	const int hostVersion = hostAwareVersion ();
	if (hostVersion < 3)
		return false;
	// For example, host 5 and source 4 give 4, sent in XdndEnter so the host speaks what the
	// source understands.
	drag.hostVersion = std::min (hostVersion, drag.version);
	drag.hostAccepted = false;
	drag.hostAction = None;
	// The host reads the source's lists from the window named as the
	// source: ours.
	long flags = drag.enterData[1] & kMoreTypes;
	if (flags)
		XChangeProperty (display, window, atoms.typeList, XA_ATOM, 32, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (drag.types.data ()),
		                 static_cast<int> (drag.types.size ()));
	// The action list is copied over too, because the host reads it from the window named as the
	// source.
	const auto actions = readAtoms (drag.source, atoms.actionList);
	if (!actions.empty ())
		XChangeProperty (display, window, atoms.actionList, XA_ATOM, 32, PropModeReplace,
		                 reinterpret_cast<const unsigned char*> (actions.data ()), static_cast<int> (actions.size ()));
	flags |= static_cast<long> (drag.hostVersion) << 24;
	send (topLevel, topLevel, atoms.enter, static_cast<long> (window), flags, drag.enterData[2], drag.enterData[3],
	      drag.enterData[4]);
	drag.hostEntered = true;
	return true;
}

void X11DropTarget::leaveHost ()
{
	send (topLevel, topLevel, atoms.leave, static_cast<long> (window), 0, 0, 0, 0);
	drag.hostEntered = false;
	drag.hostAccepted = false;
	drag.hostAction = None;
}

void X11DropTarget::sendStatus (bool accept, Atom action)
{
	send (drag.source, drag.source, atoms.status, static_cast<long> (drag.addressedAs),
	      (accept ? kAccept : 0) | kWantPositions, 0, 0, static_cast<long> (action));
}

void X11DropTarget::sendFinished (bool accepted, Atom action)
{
	// Whether the drop was taken, and how, is version 5's.
	const bool five = drag.version >= 5;
	// Below version 5, l[1] and l[2] are 0 whatever the outcome.
	send (drag.source, drag.source, atoms.finished, static_cast<long> (drag.addressedAs),
	      five && accepted ? kAccept : 0, five && accepted ? static_cast<long> (action) : None, 0, 0);
}

void X11DropTarget::send (Window to, Window windowField, Atom type, long l0, long l1, long l2, long l3, long l4)
{
	// Without a window to send to, nothing is sent.
	if (!to)
		return;
	XEvent event {};
	event.xclient.type = ClientMessage;
	event.xclient.display = display;
	// Every caller here passes the destination as the window field too.
	event.xclient.window = windowField;
	event.xclient.message_type = type;
	event.xclient.format = 32;
	event.xclient.data.l[0] = l0;
	event.xclient.data.l[1] = l1;
	event.xclient.data.l[2] = l2;
	event.xclient.data.l[3] = l3;
	event.xclient.data.l[4] = l4;
	XSendEvent (display, to, False, NoEventMask, &event);
}

void X11DropTarget::reset ()
{
	// Checked before drag is replaced, since the flag lives in it; our XdndTypeList copy exists
	// only when the source had more than three types.
	if (drag.enterData[1] & kMoreTypes)
		XDeleteProperty (display, window, atoms.typeList);
	XDeleteProperty (display, window, atoms.actionList);
	active = false;
	drag = Drag ();
}

} // namespace VSTGUI
