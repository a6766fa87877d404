#pragma once
// A stand-in for a host's top-level window in drag-and-drop tests: a
// window at a chosen place on the screen (so that root and window
// coordinates differ), the parent of the plug-in's window. When it takes
// drops it carries XdndAware, as a GTK host's window does, and answers as
// GTK answers for a window whose widgets take drops: an XdndStatus for each
// XdndPosition, and for an XdndDrop it fetches the data from the
// XdndSelection with the drop's time stamp, then sends XdndFinished. It
// records what reached it. It is never part of the plug-in; it lives here
// because only this folder may speak X11.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class X11DropHost
{
public:
	// A mapped top-level of the given size at x, y on the display named by
	// 'displayName' (or $DISPLAY); with XdndAware when 'takesDrops'.
	X11DropHost (int x, int y, int width, int height, bool takesDrops, const char* displayName = nullptr);
	~X11DropHost ();
	X11DropHost (const X11DropHost&) = delete;
	X11DropHost& operator= (const X11DropHost&) = delete;

	bool isValid () const;
	// The window as IPlugView::attached wants it for "X11EmbedWindowID".
	void* getParentHandle () const;
	uint32_t getWindow () const;

	// Whether its statuses accept the drag (they do unless told).
	void setAccepts (bool accept);
	// The window's XdndProxy (0 without one), and putting one there.
	uint32_t getProxy () const;
	void setProxy (uint32_t window);

	// Makes 'window' (the plug-in's) a child of this one, as a host moving
	// an editor to another of its windows does.
	void adopt (uint32_t window);

	// Handles what arrived: answers XDND messages, takes the data.
	void poll ();

	struct Message
	{
		std::string type;
		// data.l[0]: the window named as the source.
		uint32_t source;
		long data[5];
	};
	const std::vector<Message>& messages () const;
	// The message types in order ("XdndEnter", "XdndPosition", ...).
	std::vector<std::string> messageTypes () const;
	// The types the last XdndEnter offered (read from the named source's
	// XdndTypeList when it said there were more than three).
	const std::vector<std::string>& offeredTypes () const;
	// The data a drop brought.
	const std::vector<std::string>& droppedData () const;
	void clear ();

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace VSTGUI
