#pragma once
// Shared by the GUI and editor-control tests: a listener that records what
// controls report, test bitmaps made in memory (through PNG, as the panel's
// own bitmaps are), and a frame on the in-memory platform with helpers for
// synthetic mouse and key events.

#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/CBitmap.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/controls/CControl.h"
#include "vstgui/platform/NullPlatformFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace GuiTest {

using namespace VSTGUI;

struct Event
{
	enum Kind
	{
		kBegin,
		kChanged,
		kEnd
	} kind;
	int32 tag;
	float value;
};

class RecordingListener : public IControlListener
{
public:
	void valueChanged (CControl* c) override { events.push_back ({Event::kChanged, c->getTag (), c->getValue ()}); }
	void controlBeginEdit (CControl* c) override { events.push_back ({Event::kBegin, c->getTag (), c->getValue ()}); }
	void controlEndEdit (CControl* c) override { events.push_back ({Event::kEnd, c->getTag (), c->getValue ()}); }

	std::vector<float> changes () const
	{
		std::vector<float> out;
		for (const auto& e : events)
			if (e.kind == Event::kChanged)
				out.push_back (e.value);
		return out;
	}
	// True when the events are one gesture: a begin, at least one change, an end.
	bool isOneGesture () const
	{
		if (events.size () < 3 || events.front ().kind != Event::kBegin || events.back ().kind != Event::kEnd)
			return false;
		for (size_t i = 1; i + 1 < events.size (); ++i)
			if (events[i].kind != Event::kChanged)
				return false;
		return true;
	}
	void clear () { events.clear (); }

	std::vector<Event> events;
};

inline uint32_t argb (const CColor& c)
{
	return (uint32_t (c.alpha) << 24) | (uint32_t (c.red) << 16) | (uint32_t (c.green) << 8) | c.blue;
}

// A bitmap of 'frames' frames of width x height stacked vertically, frame i
// filled with color(i); decoded from PNG bytes.
inline SharedPointer<CBitmap> makeFilmstrip (int32_t frames, int32_t width, int32_t height,
                                             const std::function<CColor (int32_t)>& color)
{
	std::vector<uint32_t> pixels (static_cast<size_t> (width) * static_cast<size_t> (height * frames));
	for (int32_t f = 0; f < frames; ++f)
		for (int32_t y = 0; y < height; ++y)
			for (int32_t x = 0; x < width; ++x)
				pixels[static_cast<size_t> ((f * height + y) * width + x)] = argb (color (f));
	auto png = encodePNG (width, height * frames, pixels.data ());
	return owned (new CBitmap (png.data (), png.size ()));
}

inline SharedPointer<CBitmap> makeSolid (int32_t width, int32_t height, const CColor& c)
{
	return makeFilmstrip (1, width, height, [c] (int32_t) { return c; });
}

// A distinct, fully opaque colour for each filmstrip frame.
inline CColor frameColor (int32_t i)
{
	return CColor (static_cast<uint8_t> (i * 3), static_cast<uint8_t> (255 - i * 3), static_cast<uint8_t> ((i * 37) % 256), 255);
}

class KnobModeEditor : public VSTGUIEditorInterface
{
public:
	explicit KnobModeEditor (int32 m) : mode (m) {}
	int32 getKnobMode () const override { return mode; }
	int32 mode;
};

// A frame on the in-memory platform.
class TestFrame
{
public:
	TestFrame (CCoord width = 400, CCoord height = 300, VSTGUIEditorInterface* editor = nullptr)
	: frame (new CFrame (CRect (0, 0, width, height), editor))
	{
		frame->open (nullptr, PlatformType::kNull);
	}
	~TestFrame () { frame->forget (); }
	TestFrame (const TestFrame&) = delete;
	TestFrame& operator= (const TestFrame&) = delete;

	CFrame* operator-> () const { return frame; }
	CFrame* get () const { return frame; }
	NullPlatformFrame* platform () const { return static_cast<NullPlatformFrame*> (frame->getPlatformFrame ()); }

	CMouseEventResult down (CCoord x, CCoord y, int32 buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseDown (p, CButtonState (buttons));
	}
	CMouseEventResult move (CCoord x, CCoord y, int32 buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseMoved (p, CButtonState (buttons));
	}
	CMouseEventResult up (CCoord x, CCoord y, int32 buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseUp (p, CButtonState (buttons));
	}
	void click (CCoord x, CCoord y, int32 buttons = kLButton)
	{
		down (x, y, buttons);
		up (x, y, buttons);
	}
	// Press at 'from', move in 'steps' steps to 'to', release there.
	void drag (CPoint from, CPoint to, int32 buttons = kLButton, int steps = 10)
	{
		down (from.x, from.y, buttons);
		for (int i = 1; i <= steps; ++i)
			move (from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, buttons);
		up (to.x, to.y, buttons);
	}
	int32 key (uint8_t virt, int32 character = 0)
	{
		VstKeyCode k;
		k.virt = virt;
		k.character = character;
		return frame->platformOnKeyDown (k);
	}
	void type (const std::string& text)
	{
		for (char c : text)
			key (VKEY_NONE, static_cast<unsigned char> (c));
	}
	COffscreenImage render () const { return renderFrame (frame); }

private:
	CFrame* frame;
};

} // namespace GuiTest
