/*
 * A linear slider. The handle's position comes from the normalised value over the travel, the free
 * length left after the handle and twice the handle offset. A press records an anchor point,
 * anchor value and grab offset in the mouse state. Moves then either map the pointer back through
 * normalizedFromPoint, which mirrors getHandleRect, or add a pixel distance scaled by travel.
 * Changes are reported and redrawn, and the release closes the edit gesture.
 */
#include "CSlider.h"

#include <cmath>

namespace VSTGUI {

CSlider::CSlider (const CRect& r, IControlListener* l, int32 t, CBitmap* h, CBitmap* bitmap, int32 s)
: CControl (r, l, t, bitmap), handle (h), style (s)
{
}

void CSlider::setStyle (int32 s)
{
	style = s;
	setDirty ();
}

void CSlider::setHandle (CBitmap* bitmap)
{
	handle.reset (bitmap);
	setDirty ();
}

void CSlider::setOffsetHandle (const CPoint& p)
{
	if (std::isfinite (p.x) && std::isfinite (p.y))
		offsetHandle = p;
	setDirty ();
}

void CSlider::setZoomFactor (double f)
{
	if (std::isfinite (f) && f >= 1.)
		zoomFactor = f > 1000. ? 1000. : f;
}

CPoint CSlider::handleSize () const
{
	if (handle && handle->isLoaded ())
		return handle->getSize ();
	// No handle picture: a bar across the slider.
	return isVertical () ? CPoint (getWidth (), std::min<CCoord> (8, getHeight ()))
	                     : CPoint (std::min<CCoord> (8, getWidth ()), getHeight ());
}

CCoord CSlider::travel () const
{
	CPoint hs = handleSize ();
	// Example: height 100, a handle 8 high and offset y 2 give a travel of 100 - 8 - 4 = 88.
	CCoord t = isVertical () ? getHeight () - hs.y - 2 * offsetHandle.y : getWidth () - hs.x - 2 * offsetHandle.x;
	return t > 0 ? t : 0;
}

CRect CSlider::getHandleRect () const
{
	CPoint hs = handleSize ();
	double norm = static_cast<double> (getValueNormalized ());
	CCoord t = travel ();
	CRect r;
	if (isVertical ())
	{
		// By default a vertical slider has its maximum at the top, so norm 1 gives pos 0. kTop
		// puts the minimum at the top.
		CCoord pos = (style & kTop) ? norm * t : (1. - norm) * t;
		r.left = size.left + offsetHandle.x;
		// Rounded to whole pixels so the handle bitmap is not drawn between pixels.
		r.top = size.top + offsetHandle.y + std::floor (pos + 0.5);
	}
	else
	{
		// Horizontal sliders have the minimum at the left unless kRight is set.
		CCoord pos = (style & kRight) ? (1. - norm) * t : norm * t;
		r.left = size.left + offsetHandle.x + std::floor (pos + 0.5);
		r.top = size.top + offsetHandle.y;
	}
	r.setWidth (hs.x);
	r.setHeight (hs.y);
	return r;
}

float CSlider::normalizedFromPoint (const CPoint& where, CCoord grab) const
{
	CCoord t = travel ();
	// With no travel every point would divide by zero, so the value stays where it is.
	if (!(t > 0))
		return getValueNormalized ();
	// grab is the pointer's distance from the handle's leading edge, so the handle keeps its place
	// under the pointer instead of snapping its edge to it.
	CCoord pos = isVertical () ? where.y - size.top - offsetHandle.y - grab
	                           : where.x - size.left - offsetHandle.x - grab;
	double norm = pos / t;
	// Example: vertical, default style, travel 88, top 0, offset 2, grab 4 and pointer y 28 give
	// pos 22 and 0.25, inverted to 0.75.
	if (isVertical () ? !(style & kTop) : (style & kRight) != 0)
		norm = 1. - norm;
	return static_cast<float> (norm < 0. ? 0. : (norm > 1. ? 1. : norm));
}

void CSlider::draw (CDrawContext* context)
{
	if (drawStyle & kDrawBack)
	{
		context->setFillColor (backColor);
		context->drawRect (size, kDrawFilled);
	}
	if (auto bitmap = getDrawBackground ())
		bitmap->draw (context, size, offset);
	if (drawStyle & kDrawValue)
	{
		CRect handleRect = getHandleRect ();
		CRect v (size);
		// The value bar ends at the handle's centre, not at its edge.
		CCoord mid = isVertical () ? handleRect.getCenter ().y : handleRect.getCenter ().x;
		bool fromMaxEnd = (drawStyle & kDrawInverted) != 0;
		if (isVertical ())
		{
			bool minAtTop = (style & kTop) != 0;
			// From-centre mode fills between the view's middle and the handle, on whichever side
			// the handle is.
			if (drawStyle & kDrawValueFromCenter)
			{
				v.top = std::min (mid, size.getCenter ().y);
				v.bottom = std::max (mid, size.getCenter ().y);
			}
			else if (minAtTop != fromMaxEnd)
				v.bottom = mid;
			else
				v.top = mid;
		}
		else
		{
			bool minAtRight = (style & kRight) != 0;
			if (drawStyle & kDrawValueFromCenter)
			{
				v.left = std::min (mid, size.getCenter ().x);
				v.right = std::max (mid, size.getCenter ().x);
			}
			else if (minAtRight != fromMaxEnd)
				v.left = mid;
			else
				v.right = mid;
		}
		context->setFillColor (valueColor);
		context->drawRect (v, kDrawFilled);
	}
	if (drawStyle & kDrawFrame)
	{
		CRect f (size);
		f.inset (0.5, 0.5);
		context->setFrameColor (frameColor);
		context->setLineWidth (1);
		context->drawRect (f, kDrawStroked);
	}
	// The handle is drawn last, on top of the value bar and the frame.
	if (handle && handle->isLoaded ())
		handle->draw (context, getHandleRect ());
	setDirty (false);
}

CMouseEventResult CSlider::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	if (checkDefaultValue (buttons))
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;

	CRect handleRect = getHandleRect ();
	CPoint hs = handleSize ();
	// In touch mode a press off the handle is consumed without starting an edit.
	if (mode == kTouchMode && !handleRect.pointInside (where))
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;

	beginEdit ();
	mouse.active = true;
	mouse.modifiers = buttons.getModifierState ();
	mouse.anchorPoint = where;
	mouse.anchorValue = value;
	// A fine adjustment starts where the handle is, even in free-click mode.
	if (mode == kFreeClickMode && !(buttons & kZoomModifier))
	{
		// Free click centres the handle on the pointer, so the value jumps there at once.
		mouse.grab = (isVertical () ? hs.y : hs.x) / 2.;
		float old = value;
		setValueNormalized (normalizedFromPoint (where, mouse.grab));
		mouse.anchorValue = value;
		if (value != old)
		{
			valueChanged ();
			invalid ();
		}
	}
	else
		mouse.grab = isVertical () ? where.y - handleRect.top : where.x - handleRect.left;
	return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!mouse.active || !buttons.isLeftButton ())
		return kMouseEventNotHandled;
	if (buttons.getModifierState () != mouse.modifiers)
	{
		// The modifiers changed mid-drag: continue from here.
		mouse.modifiers = buttons.getModifierState ();
		mouse.anchorPoint = where;
		mouse.anchorValue = value;
	}
	float old = value;
	CCoord t = travel ();
	bool fine = (buttons & kZoomModifier) != 0;
	if (mode == kRelativeTouchMode || fine)
	{
		if (t > 0)
		{
			CCoord d = isVertical () ? where.y - mouse.anchorPoint.y : where.x - mouse.anchorPoint.x;
			bool invert = isVertical () ? !(style & kTop) : (style & kRight) != 0;
			// Example: travel 88 and a 44-pixel drag upward on a default vertical slider add half
			// the range. With the zoom modifier and factor 1.5 they add a third.
			double delta = (invert ? -d : d) / t;
			if (fine)
				delta /= zoomFactor;
			setValue (static_cast<float> (static_cast<double> (mouse.anchorValue) + delta * static_cast<double> (getRange ())));
		}
	}
	else
		setValueNormalized (normalizedFromPoint (where, mouse.grab));
	if (value != old)
	{
		valueChanged ();
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!mouse.active)
		return kMouseEventNotHandled;
	mouse.active = false;
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
