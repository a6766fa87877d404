#pragma once
// An LED level meter drawn from two pictures of the same size: the lit
// column (the view's background) and the unlit one. The shown level snaps
// to whole LEDs and falls by at most the decrease step per draw.

#include "CControl.h"

namespace VSTGUI {

class CVuMeter : public CControl
{
public:
	CVuMeter (const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed, int32 style = kVertical);
	CVuMeter (const CVuMeter& other) = default;

	void setOnBitmap (CBitmap* bitmap) { setBackground (bitmap); }
	CBitmap* getOnBitmap () const { return getBackground (); }
	void setOffBitmap (CBitmap* bitmap);
	CBitmap* getOffBitmap () const { return offBitmap.get (); }
	// At least 1, at most 10000.
	void setNbLed (int32 n);
	int32 getNbLed () const { return nbLed; }
	void setDecreaseStepValue (float step);
	float getDecreaseStepValue () const { return decreaseValue; }
	void setStyle (int32 s) { style = s; setDirty (); }
	int32 getStyle () const { return style; }
	bool isHorizontal () const { return (style & kHorizontal) != 0; }

	// The level last drawn (after the fall limit).
	float getShownValue () const { return shownValue; }
	// The lit span of the last draw, in pixels along the meter.
	CCoord getLitSpan () const { return litSpan; }

	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CVuMeter (*this); }

protected:
	// The value limited to the range, falling by at most the decrease step
	// since the last call; remembered for the next one.
	float nextFallLimitedValue ();
	// Draws the on and off pictures for a level, snapped to whole LEDs.
	// 'inverted' lights a vertical meter from the top and a horizontal one
	// from the right.
	void drawLeds (CDrawContext* context, float level, bool inverted);

	SharedPointer<CBitmap> offBitmap;
	int32 nbLed;
	int32 style;
	float decreaseValue {0.1f};
	float shownValue {0.f};
	CCoord litSpan {0};
};

} // namespace VSTGUI
