/*
 * Turns pointer drags into knob values. A press records the starting point, value, modifiers and
 * mode in the mouse state, and each move derives a new value in one of three ways. Every real
 * change is reported to the listener and redrawn, and the release closes the edit gesture.
 */
#include "CKnobBase.h"

#include "../CFrame.h"

#include <cmath>

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

CKnobBase::CKnobBase (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap) : CControl (r, l, t, bitmap) {}

void CKnobBase::setStartAngle (double degrees)
{
	// std::fmod keeps the sign, so -90 stays -90; valueFromPoint adds 720 before wrapping, so
	// negative start angles still work.
	if (std::isfinite (degrees))
		startAngle = std::fmod (degrees, 360.);
	setDirty ();
}

void CKnobBase::setRangeAngle (double degrees)
{
	if (std::isfinite (degrees) && degrees > 0.)
		rangeAngle = degrees > 360. ? 360. : degrees;
	setDirty ();
}

void CKnobBase::setZoomFactor (double f)
{
	if (std::isfinite (f) && f >= 1.)
		zoomFactor = f > 1000. ? 1000. : f;
}

int32 CKnobBase::currentKnobMode () const
{
	auto frame = getFrame ();
	// Without a frame, and for any mode other than the two named ones, the knob behaves as
	// circular.
	int32 mode = frame ? frame->getKnobMode () : kCircularMode;
	return (mode == kRelativCircularMode || mode == kLinearMode) ? mode : kCircularMode;
}

double CKnobBase::angleOf (const CPoint& where) const
{
	CPoint c = size.getCenter ();
	// The screen's y grows downward, so a point straight below the centre gives +90 degrees,
	// matching the clockwise convention.
	return std::atan2 (where.y - c.y, where.x - c.x) * 180. / kPi;
}

float CKnobBase::valueFromPoint (const CPoint& where) const
{
	CPoint c = size.getCenter ();
	// Within 2 pixels of the centre the angle is meaningless; the NaN result is left to setValue,
	// which ignores it.
	if (std::hypot (where.x - c.x, where.y - c.y) < 2.)
		return NAN;
	// Example with start 135 and range 270: a point at 0 degrees gives a = 225 and norm 0.833. A
	// point at 90 degrees gives a = 315, which is in the gap.
	double a = std::fmod (angleOf (where) - startAngle + 720., 360.);
	double norm;
	if (a <= rangeAngle)
		norm = a / rangeAngle;
	else // in the gap below the knob: the nearer end
		norm = (a - rangeAngle) < (360. - rangeAngle) / 2. ? 1. : 0.;
	return static_cast<float> (static_cast<double> (vmin) + norm * static_cast<double> (getRange ()));
}

CMouseEventResult CKnobBase::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	if (checkDefaultValue (buttons))
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;

	beginEdit ();
	mouse.active = true;
	mouse.firstPoint = mouse.lastPoint = where;
	mouse.entryValue = value;
	mouse.modifiers = buttons.getModifierState ();
	// The mode is fixed for the whole drag, so a change of the frame's knob mode mid-drag has no
	// effect until the next press.
	mouse.mode = currentKnobMode ();
	// Example: a range of 1 gives 0.005 per pixel in linear mode, so dragging 100 pixels up moves
	// the value by half the range.
	mouse.coef = static_cast<double> (getRange ()) / kLinearRange;
	if (buttons & kZoomModifier)
		mouse.coef /= zoomFactor;

	// A plain click in circular mode jumps straight to the pointer's angle. A fine drag starts
	// from the current value instead.
	if (mouse.mode == kCircularMode && !(buttons & kZoomModifier))
	{
		float v = valueFromPoint (where);
		float old = value;
		setValue (v);
		if (value != old)
		{
			valueChanged ();
			invalid ();
		}
	}
	return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!mouse.active || !buttons.isLeftButton ())
		return kMouseEventNotHandled;

	float old = value;
	bool fine = (buttons & kZoomModifier) != 0;
	if (buttons.getModifierState () != mouse.modifiers)
	{
		// The modifiers changed mid-drag: continue from here.
		mouse.modifiers = buttons.getModifierState ();
		mouse.firstPoint = where;
		mouse.entryValue = value;
		mouse.coef = static_cast<double> (getRange ()) / kLinearRange;
		if (fine)
			mouse.coef /= zoomFactor;
	}

	if (mouse.mode == kLinearMode)
	{
		// Up and right both count as increases, so a diagonal up-right drag counts double.
		CCoord diff = (mouse.firstPoint.y - where.y) + (where.x - mouse.firstPoint.x);
		setValue (static_cast<float> (static_cast<double> (mouse.entryValue) + diff * mouse.coef));
	}
	else if (mouse.mode == kRelativCircularMode || fine)
	{
		double delta = angleOf (where) - angleOf (mouse.lastPoint);
		// Wraps the turn into -180..180 so crossing the ±180 line of atan2 does not read as a full
		// turn.
		if (delta > 180.)
			delta -= 360.;
		else if (delta < -180.)
			delta += 360.;
		// Example: with a range angle of 270, a turn of 27 degrees moves the value by a tenth of
		// the range.
		double step = delta / rangeAngle * static_cast<double> (getRange ());
		if (fine)
			step /= zoomFactor;
		setValue (static_cast<float> (static_cast<double> (value) + step));
	}
	else
	{
		float v = valueFromPoint (where);
		// Never jump across the gap between the two ends.
		if (!std::isnan (v) && std::fabs (v - value) <= getRange () / 2.f)
			setValue (v);
	}
	// The relative mode measures each move from the previous point, so lastPoint must be updated
	// on every move, whatever the mode.
	mouse.lastPoint = where;
	if (value != old)
	{
		valueChanged ();
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!mouse.active)
		return kMouseEventNotHandled;
	mouse.active = false;
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
