/*
 * Extends the stock XY pad with a track-pad mode bounded by a diamond, and with a y flip between
 * the value sent to the host and the value the pad keeps. A press opens the edit gesture and runs
 * the move handler. Each move reports the flipped value and then stores the unflipped one for
 * drawing. While `dragging` is set, setValue passes straight through. Otherwise it treats the
 * value as coming from the host: it flips it back and clamps it or rejects it.
 */
#include "CXYPadKV.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CXYPadKV::CXYPadKV (const CRect& r) : CXYPad (r) {}

bool CXYPadKV::onlyLeftButton (const CButtonState& buttons)
{
	// Any extra button or a Shift or Control modifier makes the pad ignore the event.
	return buttons.isLeftButton () && !(buttons & (kMButton | kRButton | kShift | kControl));
}

bool CXYPadKV::insideDiamond (float x, float y) const
{
	// Crossing number: count the edges a ray to the right of the point
	// crosses.
	bool inside = false;
	// j trails i and starts at 3, so the edge from the last vertex to the first closes the
	// diamond. The point (0.1, 0.1) crosses edges at x 0.4 and 0.6, toggles twice and is outside.
	for (int i = 0, j = 3; i < 4; j = i++)
	{
		if ((diamondY[i] > y) != (diamondY[j] > y))
		{
			float crossX = (diamondX[j] - diamondX[i]) * (y - diamondY[i]) / (diamondY[j] - diamondY[i]) + diamondX[i];
			if (x < crossX)
				inside = !inside;
		}
	}
	return inside;
}

CMouseEventResult CXYPadKV::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!onlyLeftButton (buttons))
		return kMouseEventNotHandled;
	CCoord r = roundRectRadius;
	lastMouseChangePoint = CPoint (where.x - (size.left + r / 2.), where.y - (size.top + r / 2.));
	dragging = true;
	// The gesture opens before the first report, so the host sees the
	// change inside it.
	if (!isEditing ())
		beginEdit ();
	// Sets the value at the press point at once, not only on the first move.
	onMouseMoved (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CXYPadKV::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!onlyLeftButton (buttons))
	{
		dragging = false;
		return kMouseEventNotHandled;
	}
	if (stopTrackingOnMouseExit && !size.pointInside (where))
	{
		if (isEditing ())
			endEdit ();
		return kMouseMoveEventHandledButDontNeedMoreEvents;
	}
	float x, y;
	pointToXY (where, x, y);
	if (!trackPadMode)
	{
		x = std::clamp (x, 0.f, 1.f);
		y = std::clamp (y, 0.f, 1.f);
	}
	else if (insideDiamond (x, y))
	{
		x = std::clamp (x, 0.f, 1.f);
		y = std::clamp (y, 0.f, 1.f);
		lastX = x;
		lastY = y;
	}
	else
	{
		// Outside the diamond the handle holds at the last inside point.
		x = lastX;
		y = lastY;
	}
	if (dragging)
	{
		// The host gets y flipped and is told only when the value changed. The second setValue
		// leaves the pad's own y in `value` without another report.
		float sent = calculateValue (x, 1.f - y);
		float old = value;
		setValue (sent);
		if (value != old)
			valueChanged ();
		setValue (calculateValue (x, y));
	}
	invalid ();
	dragging = true;
	lastMouseChangePoint = where;
	return kMouseEventHandled;
}

CMouseEventResult CXYPadKV::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	dragging = false;
	return CXYPad::onMouseUp (where, buttons);
}

void CXYPadKV::setValue (float v)
{
	if (dragging)
	{
		CXYPad::setValue (v);
		return;
	}
	if (std::isnan (v))
		return;
	float x, y;
	// From here `v` is treated as a host value: y is flipped back into pad space before it is
	// tested or clamped.
	calculateXY (v, x, y);
	y = 1.f - y;
	if (trackPadMode)
	{
		if (!insideDiamond (x, y))
			return;
	}
	else
	{
		x = std::clamp (x, 0.f, 1.f);
		y = std::clamp (y, 0.f, 1.f);
	}
	CXYPad::setValue (calculateValue (x, y));
}

void CXYPadKV::draw (CDrawContext* context)
{
	if (!trackPadMode)
	{
		CXYPad::draw (context);
		return;
	}
	CPoint c = size.getCenter ();
	// The first vertex is repeated so the outline is closed.
	std::vector<CPoint> diamond {{size.left, c.y}, {c.x, size.top}, {size.right, c.y}, {c.x, size.bottom}, {size.left, c.y}};
	context->setAntialias (true);
	context->setFillColor (backColor);
	context->setFrameColor (frameColor);
	context->setLineWidth (2);
	context->drawPolygon (diamond, kDrawFilledAndStroked);
	context->setLineWidth (1);
	context->drawLine (CPoint (c.x, size.top), CPoint (c.x, size.bottom));
	context->drawLine (CPoint (size.left, c.y), CPoint (size.right, c.y));
	float x, y;
	calculateXY (value, x, y);
	drawHandle (context, std::clamp (x, 0.f, 1.f), std::clamp (y, 0.f, 1.f));
	setDirty (false);
}

} // namespace VSTGUI
