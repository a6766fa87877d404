/*
 * A menu of text items whose value is the chosen item's index, with the maximum kept at the item
 * count minus one. popup places a COptionMenuPopup as the frame's modal view. The popup reads the
 * menu's items, font and row height, and a choice goes back through chooseEntry, which sets the
 * index and reports it as one gesture. isPopupOpen finds the popup again through the frame's modal
 * view.
 */
#include "COptionMenu.h"

#include "../CFrame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// The open item list. It is the frame's modal view while it is open: a click
// on an item chooses it, a click anywhere else closes the list, the wheel and
// the arrow keys scroll and move the highlight, Return chooses and Escape
// closes.
class COptionMenuPopup : public CView
{
public:
	COptionMenuPopup (const CRect& r, COptionMenu* m, int32 rows) : CView (r), menu (m), visibleRows (rows)
	{
		// popup opens only with items present, so the current index here is a real row; scrollTo
		// brings it into view.
		highlight = menu->getCurrentIndex ();
		scrollTo (highlight);
	}

	void draw (CDrawContext* context) override
	{
		CCoord rowHeight = menu->getRowHeight ();
		context->setFillColor (CColor (32, 32, 32, 255));
		context->drawRect (size, kDrawFilled);
		context->setFont (menu->getFont ());
		for (int32 row = 0; row < visibleRows; ++row)
		{
			int32 index = first + row;
			if (index >= menu->getNbEntries ())
				break;
			CRect r (size.left, size.top + row * rowHeight, size.right, size.top + (row + 1) * rowHeight);
			if (index == highlight)
			{
				context->setFillColor (CColor (70, 110, 170, 255));
				context->drawRect (r, kDrawFilled);
			}
			// Yellow marks the chosen item; the blue fill marks the keyboard and pointer
			// highlight, and the two can differ.
			context->setFontColor (index == menu->getCurrentIndex () ? kYellowCColor : kWhiteCColor);
			r.inset (6, 0);
			context->drawString (menu->getEntry (index), r, kLeftText);
		}
		context->setFrameColor (kGreyCColor);
		context->setLineWidth (1);
		CRect f (size);
		f.inset (0.5, 0.5);
		context->drawRect (f, kDrawStroked);
		setDirty (false);
	}

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override
	{
		int32 index = indexAt (where);
		// A right click on an item does nothing; any click outside the list closes it without a
		// choice.
		if (index >= 0 && buttons.isLeftButton ())
			close (index);
		else if (!size.pointInside (where))
			close (-1);
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}

	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
	{
		int32 index = indexAt (where);
		if (index >= 0 && index != highlight)
		{
			highlight = index;
			invalid ();
		}
		return kMouseEventHandled;
	}

	bool onWheel (const CPoint&, CMouseWheelAxis, float distance, const CButtonState&) override
	{
		if (std::isnan (distance))
			return true;
		// Positive wheel distance scrolls toward the first item, one row per event, whatever the
		// distance.
		first -= distance > 0 ? 1 : (distance < 0 ? -1 : 0);
		clampFirst ();
		invalid ();
		return true;
	}

	int32 onKeyDown (VstKeyCode& key) override
	{
		switch (key.virt)
		{
			case VKEY_ESCAPE: close (-1); return 1;
			case VKEY_RETURN:
			case VKEY_ENTER: close (highlight); return 1;
			case VKEY_UP:
				if (highlight > 0)
					--highlight;
				break;
			case VKEY_DOWN:
				if (highlight + 1 < menu->getNbEntries ())
					++highlight;
				break;
			// Every other key is swallowed while the list is modal, without moving anything.
			default: return 1;
		}
		scrollTo (highlight);
		invalid ();
		return 1;
	}

	const COptionMenu* getMenu () const { return menu.get (); }

private:
	int32 indexAt (const CPoint& where) const
	{
		if (!size.pointInside (where))
			return -1;
		// Example: with 18-pixel rows, y 40 below the top is row 2, so the index is first + 2.
		auto row = static_cast<int32> ((where.y - size.top) / menu->getRowHeight ());
		int32 index = first + row;
		return (row < visibleRows && index < menu->getNbEntries ()) ? index : -1;
	}

	void scrollTo (int32 index)
	{
		if (index < first)
			first = index;
		else if (index >= first + visibleRows)
			first = index - visibleRows + 1;
		clampFirst ();
	}

	void clampFirst ()
	{
		// Example: 10 items and 4 rows allow first values 0..6. With fewer items than rows the
		// result is 0.
		first = std::max (0, std::min (first, menu->getNbEntries () - visibleRows));
	}

	void close (int32 chosen)
	{
		// Keep the menu alive across the frame dropping this popup.
		SharedPointer<COptionMenu> keep (menu.get ());
		// After the modal view is cleared, only the local keep is used, not members of this popup.
		auto frame = getFrame ();
		if (frame)
			frame->setModalView (nullptr); // releases this popup
		if (chosen >= 0)
			keep->chooseEntry (chosen);
	}

	SharedPointer<COptionMenu> menu;
	int32 visibleRows;
	int32 first {0};
	int32 highlight {0};
};

bool COptionMenu::isPopupOpen () const
{
	auto frame = getFrame ();
	auto open = frame ? dynamic_cast<COptionMenuPopup*> (frame->getModalView ()) : nullptr;
	// Only the popup that belongs to this menu counts; another menu's open list does not.
	return open && open->getMenu () == this;
}

COptionMenu::COptionMenu (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap, int32 s)
: CParamDisplay (r, bitmap, s)
{
	setListener (l);
	setTag (t);
	setWantsFocus (true);
	// With no items the range is empty, 0..0.
	vmin = 0.f;
	vmax = 0.f;
}

int32 COptionMenu::addEntry (const std::string& title, int32 index)
{
	if (index < 0 || index > getNbEntries ())
		index = getNbEntries ();
	entries.insert (entries.begin () + index, title);
	// Three items give a maximum of 2, so values 0..2 map to the items.
	setMax (static_cast<float> (entries.size () - 1));
	setDirty ();
	return index;
}

bool COptionMenu::removeEntry (int32 index)
{
	if (index < 0 || index >= getNbEntries ())
		return false;
	entries.erase (entries.begin () + index);
	setMax (entries.empty () ? 0.f : static_cast<float> (entries.size () - 1));
	setDirty ();
	return true;
}

void COptionMenu::removeAllEntry ()
{
	entries.clear ();
	setMax (0.f);
	setDirty ();
}

std::string COptionMenu::getEntry (int32 index) const
{
	if (index < 0 || index >= getNbEntries ())
		return {};
	return entries[static_cast<size_t> (index)];
}

int32 COptionMenu::getCurrentIndex () const
{
	if (entries.empty ())
		return -1;
	// Example: value 1.6 with vmin 0 rounds to 2, which is then clamped to the last item.
	auto index = static_cast<int32> (std::lround (value - vmin));
	return std::max (0, std::min (index, getNbEntries () - 1));
}

bool COptionMenu::setCurrent (int32 index)
{
	if (index < 0 || index >= getNbEntries ())
		return false;
	setValue (static_cast<float> (index));
	return true;
}

void COptionMenu::setValue (float v)
{
	if (std::isnan (v))
		return;
	// Example: 1.6 is stored as 2; NaN is dropped before rounding.
	CParamDisplay::setValue (std::round (v));
}

CCoord COptionMenu::getRowHeight () const
{
	// Example: a 12-point font gives 18-pixel rows.
	return std::ceil (font.getSize () * 1.5);
}

bool COptionMenu::popup ()
{
	auto frame = getFrame ();
	// The list does not open while any other modal view is open.
	if (!frame || entries.empty () || frame->getModalView ())
		return false;
	CCoord rowHeight = getRowHeight ();
	CCoord frameHeight = frame->getHeight ();
	auto maxRows = static_cast<int32> (frameHeight / rowHeight);
	// The list shows at most as many rows as fit in the frame, and at least one; the rest is
	// reached by scrolling.
	int32 rows = std::max (1, std::min (getNbEntries (), maxRows));
	CCoord longest = 0;
	for (const auto& e : entries)
		longest = std::max (longest, static_cast<CCoord> (e.size ()));
	// The width is estimated at 0.6 of the font size per character plus 16 padding. Example: 10
	// characters at 12 points give 88. It never drops below the menu's width.
	CCoord width = std::max (getWidth (), std::min (longest * font.getSize () * 0.6 + 16, frame->getWidth ()));

	// Below the menu if it fits, else above it, else as far down as it fits.
	CPoint topLeft (size.left, size.bottom);
	localToFrame (topLeft);
	CCoord height = rows * rowHeight;
	CPoint menuTop (size.left, size.top);
	localToFrame (menuTop);
	if (topLeft.y + height > frameHeight)
		topLeft.y = menuTop.y - height >= 0 ? menuTop.y - height : std::max<CCoord> (0, frameHeight - height);
	if (topLeft.x + width > frame->getWidth ())
		topLeft.x = std::max<CCoord> (0, frame->getWidth () - width);
	CRect r (topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);

	return frame->setModalView (new COptionMenuPopup (r, this, rows));
}

void COptionMenu::chooseEntry (int32 index)
{
	if (index < 0 || index >= getNbEntries ())
		return;
	beginEdit ();
	setValue (static_cast<float> (index));
	valueChanged ();
	endEdit ();
	invalid ();
}

void COptionMenu::draw (CDrawContext* context)
{
	if (!(style & kNoDrawStyle))
	{
		drawBack (context);
		drawPlatformText (context, getEntry (getCurrentIndex ()));
	}
	setDirty (false);
}

CMouseEventResult COptionMenu::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	popup ();
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::onWheel (const CPoint&, CMouseWheelAxis, float distance, const CButtonState& buttons)
{
	if (!getMouseEnabled () || entries.empty () || std::isnan (distance) || distance == 0.f)
		return false;
	if (buttons & kMouseWheelInverted)
		distance = -distance;
	// Positive distance steps to the previous item. At either end nothing changes, but the event
	// still counts as handled.
	int32 index = getCurrentIndex () + (distance > 0 ? -1 : 1);
	if (index >= 0 && index < getNbEntries ())
		chooseEntry (index);
	return true;
}

} // namespace VSTGUI
