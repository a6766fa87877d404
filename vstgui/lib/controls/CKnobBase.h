#pragma once
// The mouse handling of rotary knobs. Three modes, chosen by the editor's
// knob mode: circular (the value follows the pointer's angle around the
// centre), relative circular (the value moves by the angle the pointer turns
// through) and linear (the value moves with the distance dragged up or to
// the right). Holding the zoom modifier divides the movement by the zoom
// factor for fine adjustment; a click with the default-value modifier sets
// the default value.

#include "../VSTGUIEditorInterface.h"
#include "CControl.h"

namespace VSTGUI {

class CKnobBase : public CControl
{
public:
	// Pixels of straight drag that sweep the whole range in linear mode.
	static constexpr CCoord kLinearRange = 200.;

	CKnobBase (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background);
	CKnobBase (const CKnobBase& other) = default;

	// Angles in degrees, 0 at three o'clock, clockwise on screen.
	void setStartAngle (double degrees);
	double getStartAngle () const { return startAngle; }
	void setRangeAngle (double degrees);
	double getRangeAngle () const { return rangeAngle; }
	void setZoomFactor (double f);
	double getZoomFactor () const { return zoomFactor; }
	void setInsetValue (CCoord v) { inset = v; }
	CCoord getInsetValue () const { return inset; }

	// The value the angle of a point gives, or NaN near the centre.
	float valueFromPoint (const CPoint& where) const;

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;

protected:
	int32 currentKnobMode () const;
	double angleOf (const CPoint& where) const;

	double startAngle {135.};
	double rangeAngle {270.};
	double zoomFactor {1.5};
	CCoord inset {0};

	struct MouseState
	{
		CPoint firstPoint;
		CPoint lastPoint;
		float entryValue {0.f};
		double coef {0.};
		int32 modifiers {0};
		int32 mode {kCircularMode};
		bool active {false};
	} mouse;
};

} // namespace VSTGUI
