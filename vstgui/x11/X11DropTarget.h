#pragma once
// Files dropped on a frame's X11 window, through the XDND protocol (version
// 5) that file managers speak: the window is a drop target for
// "text/uri-list", whose local file URIs reach the frame as paths
// (IPlatformFrameCallback's drag callbacks).
//
// Finding us. Drag sources look for XdndAware on the top-level window under
// the pointer (the window with WM_STATE, or the root's child without a
// window manager), never on the windows inside it, and ours is a child of
// the host's. So besides marking our own window, the target puts an
// XdndProxy on the host's top-level that names our window: sources then
// send us every drag over that top-level. It is only put there when the
// top-level carries no proxy already, and it is taken off again when the
// frame closes or its window is destroyed, and moved when the host gives
// our window another parent. Sources that look into child windows (or a
// frame that is itself a top-level) reach us directly.
//
// Over our window the drag is ours: drags without a file list are refused
// in the XdndStatus (the source shows a refusing cursor), files are
// accepted only where the frame wants them. Elsewhere over the host's
// top-level:
// - a top-level that takes drops itself (XdndAware, as a GTK host's window
//   does) still gets them: we pass the drag on to it as its source would,
//   with our window standing in for the source's, and hand its answers
//   back to the source. The data goes straight from the source to the host
//   (the XdndSelection is the source's), so the host's drops work as
//   before;
// - a plain top-level took no drops before and is refused as before.
//
// Nothing waits. The data of a drop is asked for (ConvertSelection of
// XdndSelection with the drop's time stamp) and arrives later as a
// SelectionNotify; a drop whose data, or whose host's answer, does not
// come within kTimeoutMs is finished as refused. Every XdndPosition gets
// one XdndStatus and every XdndDrop one XdndFinished, also from sources we
// do not follow, so that no source hangs on us. Data in increments (INCR)
// or above kMaxDataBytes is refused.
//
// All calls come from the frame on the UI thread inside an X11ErrorTrap,
// except the constructor and destructor, which set their own.

#include "../platform/IPlatformFrame.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class X11DropTarget
{
public:
	// The protocol version we speak (XdndAware).
	static constexpr int kVersion = 5;
	// How long a drop waits for its data or for the host's answer.
	static constexpr int kTimeoutMs = 3000;
	// The largest file list taken.
	static constexpr long kMaxDataBytes = 1 << 20;

	// Makes 'window' a drop target and, where it can, the proxy of its
	// top-level.
	X11DropTarget (Display* display, Window window, IPlatformFrameCallback* callback);
	// Takes the proxy off, finishes a drop in progress as refused and gives
	// the host back a drag passed on to it. No callback is made.
	~X11DropTarget ();
	X11DropTarget (const X11DropTarget&) = delete;
	X11DropTarget& operator= (const X11DropTarget&) = delete;

	// Handles an XDND message or a SelectionNotify of a drop (whatever
	// window its window field names); false for any other event.
	bool handleEvent (const XEvent& event);
	// A pointer event reached our window: no source holds the pointer, so
	// a drag still recorded was abandoned (its source died).
	void pointerEvent ();
	// The frame's window was destroyed from outside.
	void windowGone ();
	// The frame's window got another parent (ReparentNotify).
	void parentChanged ();
	// Whether a deadline runs; checkTimeout() must then be called now and
	// then.
	bool isWaiting () const;
	void checkTimeout ();

	// The top-level our proxy is on (0 when none).
	Window getProxiedTopLevel () const { return proxyInstalled ? topLevel : 0; }

private:
	enum class Over
	{
		kNothing,
		kFrame,
		kHost
	};
	enum class Phase
	{
		kDragging,
		kAwaitingData,
		kDelivering,
		kAwaitingHost
	};
	struct Drag
	{
		Window source {0};
		// The window field of the source's messages, given back as the
		// target in our answers: a source following a proxy names the
		// top-level the proxy stands for, others name our window.
		Window addressedAs {0};
		int version {0};
		// XdndEnter's flags and three types as the source sent them, and
		// the full list when it has more than three.
		long enterData[5] {};
		std::vector<Atom> types;
		bool offersFiles {false};
		Over over {Over::kNothing};
		Phase phase {Phase::kDragging};
		// The frame was asked during this drag (so it hears how it ends).
		bool frameAsked {false};
		// Our last answer over the frame, and where that was.
		bool accepted {false};
		Atom action {None};
		CPoint where;
		Time dropTime {CurrentTime};
		// The host's part: whether it was entered, its version, its last
		// answer.
		bool hostEntered {false};
		int hostVersion {0};
		bool hostAccepted {false};
		Atom hostAction {None};
		std::chrono::steady_clock::time_point deadline;
	};

	void onEnter (const XClientMessageEvent& message);
	void onPosition (const XClientMessageEvent& message);
	void onLeave (const XClientMessageEvent& message);
	void onDrop (const XClientMessageEvent& message);
	void onHostStatus (const XClientMessageEvent& message);
	void onHostFinished (const XClientMessageEvent& message);
	void onSelectionNotify (const XSelectionEvent& event);
	void deliver (const std::string& uriList);

	// Whether a root point is over our window (viewable), and where in it.
	bool isOverFrame (int rootX, int rootY, CPoint& where);
	// The frame's answer; false when it destroyed the frame (and us).
	bool askFrame (const CPoint& where, bool& wanted);
	// Tells the frame the drag left, if it was asked; false when that
	// destroyed the frame (and us).
	bool leaveFrame ();
	// Passes the drag's messages on to the host's top-level.
	// Ends the drag in progress as a leave (and a refused drop); false when
	// telling the frame destroyed it (and us).
	bool abandonDrag ();
	bool enterHost ();
	void leaveHost ();
	int hostAwareVersion ();

	void sendStatus (bool accept, Atom action);
	void sendFinished (bool accepted, Atom action);
	void send (Window to, Window windowField, Atom type, long l0, long l1, long l2, long l3, long l4);
	// Forgets the drag (and the source's lists copied to our window).
	void reset ();
	std::vector<Atom> readAtoms (Window window, Atom property);
	bool hasProperty (Window window, Atom property);
	Window findTopLevel ();
	void installProxy ();
	void removeProxy ();

	Display* display;
	Window window;
	IPlatformFrameCallback* callback;
	Window root {0};
	Window topLevel {0};
	bool proxyInstalled {false};
	std::string hostName;
	bool active {false};
	Drag drag;
	// Cleared when the target is destroyed, so that a callback that closed
	// the frame stops us at once.
	std::shared_ptr<bool> alive {std::make_shared<bool> (true)};

	struct Atoms
	{
		Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionList, copy,
		    link, actionPrivate, uriList, wmState, incr, data;
	} atoms {};
};

} // namespace VSTGUI
