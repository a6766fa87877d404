/*
 * Pointer positions are mapped to pad coordinates, limited to 0..1 and packed into the value by
 * calculateValue. draw unpacks the value with calculateXY and puts the handle disc there.
 */
#include "CXYPad.h"

#include <cmath>

namespace VSTGUI {

namespace {

float clamp01 (float v)
{
	return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

} // namespace

CXYPad::CXYPad (const CRect& r) : CParamDisplay (r)
{
	// x + y / 10000 reaches just above 1.
	setMax (2.f);
}

float CXYPad::calculateValue (float x, float y)
{
	// x keeps three decimals, and y's three decimals go four places further: x 0.25 and y 0.5 give
	// 0.25 + 0.00005 = 0.25005.
	double xq = std::floor (static_cast<double> (x) * 1000. + 0.5) * 0.001;
	double yq = std::floor (static_cast<double> (y) * 1000. + 0.5) * 0.0000001;
	return static_cast<float> (xq + yq);
}

void CXYPad::calculateXY (float value, float& x, float& y)
{
	double v = value;
	double xq = std::floor (v * 1000. + 0.5) * 0.001;
	// The x part is rounded away first: 0.25005 - 0.25 = 0.00005, and times 10000000 that is 500,
	// so y is 0.5.
	double yq = std::floor ((v - xq) * 10000000. + 0.5) * 0.001;
	x = static_cast<float> (xq);
	y = static_cast<float> (yq);
}

void CXYPad::pointToXY (const CPoint& where, float& x, float& y) const
{
	CCoord r = roundRectRadius;
	CCoord w = getWidth () - r;
	CCoord h = getHeight () - r;
	// Removing half the radius and dividing by the size less the radius makes the handle centre
	// follow the pointer: with width 100 and radius 20, a pointer at left + 10 gives 0 and one at
	// left + 90 gives 1.
	x = w > 0 ? static_cast<float> ((where.x - size.left - r / 2.) / w) : 0.f;
	y = h > 0 ? static_cast<float> ((where.y - size.top - r / 2.) / h) : 0.f;
}

void CXYPad::drawHandle (CDrawContext* context, float x, float y)
{
	CCoord r = roundRectRadius;
	if (!(r > 0))
		return;
	CRect handle (0, 0, r, r);
	handle.offset (size.left + static_cast<double> (x) * (getWidth () - r),
	               size.top + static_cast<double> (y) * (getHeight () - r));
	context->setFillColor (fontColor);
	context->setAntialias (true);
	context->drawEllipse (handle, kDrawFilled);
}

void CXYPad::draw (CDrawContext* context)
{
	drawBack (context);
	float x, y;
	calculateXY (value, x, y);
	drawHandle (context, clamp01 (x), clamp01 (y));
	setDirty (false);
}

CMouseEventResult CXYPad::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	lastMouseChangePoint = where;
	beginEdit ();
	// Moves the value to the clicked point at once.
	onMouseMoved (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton () || !isEditing ())
		return kMouseEventNotHandled;
	if (stopTrackingOnMouseExit && !size.pointInside (where))
	{
		endEdit ();
		return kMouseMoveEventHandledButDontNeedMoreEvents;
	}
	float x, y;
	pointToXY (where, x, y);
	float old = value;
	setValue (calculateValue (clamp01 (x), clamp01 (y)));
	lastMouseChangePoint = where;
	// The listener is told only when the quantised value actually changes.
	if (value != old)
	{
		valueChanged ();
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	// The drag may already have ended when the pointer left the pad.
	if (isEditing ())
		endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
