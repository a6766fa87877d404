/*
 * Holds a control's value within [vmin, vmax] and reports user changes to its listener: beginEdit,
 * valueChanged and endEdit bracket a change, and editing counts the open brackets. Non-finite
 * bounds and defaults are ignored, so the range and the default stay finite.
 */
#include "CControl.h"

#include <cmath>
#include <limits>

namespace VSTGUI {

namespace {

float finiteOr (float v, float fallback)
{
	return std::isfinite (v) ? v : fallback;
}

} // namespace

CControl::CControl (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap) : CView (r), listener (l), tag (t)
{
	if (bitmap)
		setBackground (bitmap);
	setWantsFocus (true);
}

CControl::CControl (const CControl& o)
: CView (o)
, listener (o.listener)
, tag (o.tag)
, value (o.value)
, oldValue (o.oldValue)
, vmin (o.vmin)
, vmax (o.vmax)
, defaultValue (o.defaultValue)
, wheelInc (o.wheelInc)
{
}

void CControl::setValue (float v)
{
	if (std::isnan (v))
		return;
	// NaN is dropped above; infinities clamp to the bounds, and only a real change marks the view
	// dirty.
	if (v < vmin)
		v = vmin;
	else if (v > vmax)
		v = vmax;
	if (v != value)
	{
		value = v;
		setDirty ();
	}
}

float CControl::getValueNormalized () const
{
	float range = getRange ();
	if (!(range > 0.f))
		return 0.f;
	float n = (value - vmin) / range;
	return n < 0.f ? 0.f : (n > 1.f ? 1.f : n);
}

void CControl::setValueNormalized (float normalized)
{
	if (std::isnan (normalized))
		return;
	normalized = normalized < 0.f ? 0.f : (normalized > 1.f ? 1.f : normalized);
	setValue (vmin + normalized * getRange ());
}

void CControl::setMin (float v)
{
	vmin = finiteOr (v, vmin);
	// Crossed bounds are swapped: with 0..1, setMin(2) gives 1..2, and bounceValue then pulls the
	// value into that range.
	if (vmin > vmax)
		std::swap (vmin, vmax);
	bounceValue ();
}

void CControl::setMax (float v)
{
	vmax = finiteOr (v, vmax);
	if (vmin > vmax)
		std::swap (vmin, vmax);
	bounceValue ();
}

void CControl::setDefaultValue (float v)
{
	defaultValue = finiteOr (v, defaultValue);
}

void CControl::bounceValue ()
{
	if (value > vmax)
		value = vmax;
	else if (value < vmin || std::isnan (value))
		value = vmin;
}

void CControl::valueChanged ()
{
	if (listener)
		listener->valueChanged (this);
}

void CControl::beginEdit ()
{
	++editing;
	if (listener)
		listener->controlBeginEdit (this);
}

void CControl::endEdit ()
{
	if (editing > 0)
		--editing;
	if (listener)
		listener->controlEndEdit (this);
}

bool CControl::checkDefaultValue (const CButtonState& buttons)
{
	// Only a left click with exactly kDefaultValueModifier, and no other modifier, resets to the
	// default; the edit brackets are sent even when the value already equals the default.
	if (!buttons.isLeftButton () || (buttons.getModifierState () != kDefaultValueModifier))
		return false;
	float old = value;
	beginEdit ();
	setValue (defaultValue);
	if (value != old)
		valueChanged ();
	endEdit ();
	if (isDirty ())
		invalid ();
	return true;
}

bool CControl::onWheel (const CPoint&, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
	if (!getMouseEnabled () || std::isnan (distance) || distance == 0.f)
		return false;
	if (buttons & kMouseWheelInverted)
		distance = -distance;
	// For example, a wheelInc of 0.1 on a range of 2 gives a step of 0.2 per unit of distance, or
	// 0.02 with kZoomModifier.
	float step = wheelInc * getRange ();
	if (buttons & kZoomModifier)
		step *= 0.1f;
	float old = value;
	setValue (value + distance * step);
	if (value != old)
	{
		beginEdit ();
		valueChanged ();
		endEdit ();
		invalid ();
	}
	// Returns true even at a limit, so a container stops offering the wheel to the views below.
	return true;
}

void CControl::draw (CDrawContext* context)
{
	CView::draw (context);
}

} // namespace VSTGUI
