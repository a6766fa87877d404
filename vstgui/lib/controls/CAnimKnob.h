#pragma once
// A knob drawn from a filmstrip: the frames are stacked vertically, frame 0
// shows the minimum and the last frame the maximum.

#include "CKnobBase.h"

namespace VSTGUI {

class CAnimKnob : public CKnobBase
{
public:
	CAnimKnob (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
	           const CPoint& offset = CPoint ());
	CAnimKnob (const CAnimKnob& other) = default;

	// Height of one frame; 0 uses the view's height.
	void setHeightOfOneImage (CCoord h);
	CCoord getHeightOfOneImage () const;
	// Number of frames; 0 counts them from the bitmap's height.
	void setNumSubPixmaps (int32 n) { subPixmaps = n < 0 ? 0 : n; }
	int32 getNumSubPixmaps () const;
	void setInverseBitmap (bool state) { inverseBitmap = state; }
	void setBackgroundOffset (const CPoint& p) { offset = p; }
	const CPoint& getBackgroundOffset () const { return offset; }
	// The frame the current value shows, or -1 without a usable bitmap.
	int32 getFrameIndex () const;

	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CAnimKnob (*this); }

private:
	CPoint offset;
	CCoord heightOfOneImage {0};
	int32 subPixmaps {0};
	bool inverseBitmap {false};
};

} // namespace VSTGUI
