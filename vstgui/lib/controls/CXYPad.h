#pragma once
// A two-dimensional control. Its one value packs both coordinates (0..1
// each, three decimals): x in the first three decimals and y in the next
// four-to-seven, so a pad can travel through the same paths as any other
// control; PadController splits it into two parameters. y grows downward.

#include "CParamDisplay.h"

namespace VSTGUI {

class CXYPad : public CParamDisplay
{
public:
	explicit CXYPad (const CRect& size);
	CXYPad (const CXYPad& other) = default;

	static float calculateValue (float x, float y);
	static void calculateXY (float value, float& x, float& y);

	// Ends the drag when the pointer leaves the pad.
	void setStopTrackingOnMouseExit (bool state) { stopTrackingOnMouseExit = state; }
	bool getStopTrackingOnMouseExit () const { return stopTrackingOnMouseExit; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CView* newCopy () const override { return new CXYPad (*this); }

protected:
	// The pad coordinates of a point, not limited to 0..1.
	void pointToXY (const CPoint& where, float& x, float& y) const;
	// Draws the handle (a disc of the round-rect radius in the font colour)
	// at pad coordinates.
	void drawHandle (CDrawContext* context, float x, float y);

	CPoint lastMouseChangePoint;
	bool stopTrackingOnMouseExit {false};
};

} // namespace VSTGUI
