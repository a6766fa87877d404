#pragma once
// A stand-in for a file manager dragging files, for tests: the source side
// of XDND on a connection of its own. It finds the window a drag talks to
// as GTK's sources do, sends the drag's messages, owns XdndSelection and
// hands over the data it offers when asked, and records the answers. Tests
// drive it step by step and let it handle what arrived with poll(). It is
// never part of the plug-in; it lives here because only this folder may
// speak X11.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

class X11DragSource
{
public:
	// A window of its own on the display named by 'displayName' (or
	// $DISPLAY), never mapped, as file managers' drag windows are.
	explicit X11DragSource (const char* displayName = nullptr);
	~X11DragSource ();
	X11DragSource (const X11DragSource&) = delete;
	X11DragSource& operator= (const X11DragSource&) = delete;

	bool isValid () const;
	uint32_t getWindow () const;

	// What the drag carries: MIME types, each with the bytes it hands over.
	// More than three go to the XdndTypeList property, as the protocol has
	// it.
	void offer (const std::vector<std::pair<std::string, std::string>>& typesAndData);
	// False: requests for the data are never answered (a source that hung).
	void setAnswersRequests (bool answer);

	// The window a drag at a root point talks to, found as GTK's sources
	// find it: the top-level under the point (the root's child: the test
	// display has no window manager; into 'topLevel'), its XdndProxy when
	// it has one, and whether that carries XdndAware (its version into
	// 'version'). 0 when nothing there takes drops.
	uint32_t findTarget (int rootX, int rootY, uint32_t* topLevel = nullptr, int* version = nullptr) const;

	// The drag's messages to 'target', naming 'windowField' as their window
	// (0: the target itself; GTK's and Qt's sources name the top-level a
	// proxy stands for). 'version' goes into XdndEnter; 'time' is the
	// drop's time stamp.
	void enter (uint32_t target, uint32_t windowField = 0, int version = 5);
	void position (int rootX, int rootY, const char* action = "XdndActionCopy", unsigned long time = 0);
	void leave ();
	void drop (unsigned long time = 0);
	// Any 32-bit client message to the current target (for broken sources).
	void sendMessage (const char* type, long l0, long l1, long l2, long l3, long l4);

	// Handles what arrived: data requests, statuses, finishes.
	void poll ();

	struct StatusMessage
	{
		uint32_t target;
		bool accepted;
		bool wantsPositions;
		std::string action;
	};
	struct FinishedMessage
	{
		uint32_t target;
		bool accepted;
		std::string action;
	};
	struct Request
	{
		uint32_t requestor;
		std::string type;
		unsigned long time;
	};
	const std::vector<StatusMessage>& statuses () const;
	const std::vector<FinishedMessage>& finishes () const;
	const std::vector<Request>& requests () const;
	void clear ();

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
