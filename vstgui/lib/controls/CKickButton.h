#pragma once
// A momentary button: the maximum while it is held down with the pointer
// over it, the minimum otherwise. Drawn from a two-frame bitmap (released
// above pressed). A press that ends over the button reports the maximum and
// then the minimum.

#include "CControl.h"

namespace VSTGUI {

class CKickButton : public CControl
{
public:
	CKickButton (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
	             CBitmap* background = nullptr, const CPoint& offset = CPoint ());
	CKickButton (const CKickButton& other) = default;

	// Height of one frame; 0 uses the view's height.
	void setHeightOfOneImage (CCoord h) { heightOfOneImage = (h > 0 && h < kMaxCoord) ? h : 0; }
	CCoord getHeightOfOneImage () const { return heightOfOneImage > 0 ? heightOfOneImage : getHeight (); }
	void setBackgroundOffset (const CPoint& p) { offset = p; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CView* newCopy () const override { return new CKickButton (*this); }

protected:
	CPoint offset;
	CCoord heightOfOneImage {0};
	float entryState {0.f};
	bool pressed {false};
};

} // namespace VSTGUI
