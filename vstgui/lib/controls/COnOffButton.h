#pragma once
// A two-position switch drawn from a two-frame bitmap (off above on). A
// click toggles between minimum and maximum as one gesture.

#include "CControl.h"

namespace VSTGUI {

class COnOffButton : public CControl
{
public:
	COnOffButton (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
	              CBitmap* background = nullptr);
	COnOffButton (const COnOffButton& other) = default;

	// Height of one frame; 0 uses half the bitmap's height.
	void setHeightOfOneImage (CCoord h) { heightOfOneImage = (h > 0 && h < kMaxCoord) ? h : 0; }
	CCoord getHeightOfOneImage () const;
	void setBackgroundOffset (const CPoint& p) { offset = p; }
	bool isOn () const { return getValueNormalized () >= 0.5f; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	int32 onKeyDown (VstKeyCode& key) override;
	CView* newCopy () const override { return new COnOffButton (*this); }

private:
	void toggle ();

	CPoint offset;
	CCoord heightOfOneImage {0};
};

} // namespace VSTGUI
