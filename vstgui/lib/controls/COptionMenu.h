#pragma once
// A pop-up menu: shows the chosen item's text and, on a click, opens a list
// of the items drawn inside the frame. Choosing an item sets the value to
// its index (as one gesture). The wheel steps through the items.

#include "CParamDisplay.h"

#include <string>
#include <vector>

namespace VSTGUI {

class COptionMenu : public CParamDisplay
{
public:
	COptionMenu (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
	             CBitmap* background = nullptr, int32 style = 0);
	COptionMenu (const COptionMenu& other) = default;

	// Adds an item at an index (at the end for -1); the maximum follows the
	// item count. Returns the item's index.
	int32 addEntry (const std::string& title, int32 index = -1);
	bool removeEntry (int32 index);
	void removeAllEntry ();
	int32 getNbEntries () const { return static_cast<int32> (entries.size ()); }
	// The item's text, or an empty text out of range.
	std::string getEntry (int32 index) const;
	int32 getCurrentIndex () const;
	bool setCurrent (int32 index);

	// Values are item indexes: they are rounded to the nearest one.
	void setValue (float v) override;

	// Opens the item list in the frame; false when the menu is not in a
	// frame or has no items.
	bool popup ();
	bool isPopupOpen () const;
	// What choosing an item in the list does: sets the index and tells the
	// listener, framed by begin and end edit.
	void chooseEntry (int32 index);

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons) override;
	CView* newCopy () const override { return new COptionMenu (*this); }

	// Height of one row of the open list.
	CCoord getRowHeight () const;

private:
	std::vector<std::string> entries;
};

} // namespace VSTGUI
