/*
 * Implements the base view: geometry, visibility, transparency and background state, with event
 * handlers that report nothing handled. Invalidation travels up through the parent views and is
 * dropped for a hidden view or a view without a parent. attached and removed maintain the parent
 * link, and removed tells the frame first, while getFrame can still reach it through the parents.
 */
#include "CView.h"

#include "CFrame.h"
#include "CViewContainer.h"

#include <cmath>

namespace VSTGUI {

namespace {

CCoord sane (CCoord v)
{
	if (std::isnan (v))
		return 0;
	// NaN becomes 0, and values beyond plus or minus kMaxCoord are clamped to it.
	return v < -CView::kMaxCoord ? -CView::kMaxCoord : (v > CView::kMaxCoord ? CView::kMaxCoord : v);
}

} // namespace

CView::CView (const CRect& r)
{
	setViewSize (r, false);
}

CView::CView (const CView& o)
: CBaseObject (o)
, size (o.size)
, background (o.background)
, disabledBackground (o.disabledBackground)
, attributes (o.attributes)
, alphaValue (o.alphaValue)
, mouseEnabled (o.mouseEnabled)
, transparent (o.transparent)
, visible (o.visible)
, wantsFocus (o.wantsFocus)
{
}

CView::~CView () = default;

void CView::draw (CDrawContext* context)
{
	if (auto bitmap = getDrawBackground ())
		bitmap->draw (context, size);
	setDirty (false);
}

void CView::drawRect (CDrawContext* context, const CRect& updateRect)
{
	draw (context);
}

void CView::invalidRect (const CRect& rect)
{
	if (parentView && visible)
		parentView->invalidRect (rect);
}

CMouseEventResult CView::onMouseDown (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

bool CView::onWheel (const CPoint&, CMouseWheelAxis, float, const CButtonState&)
{
	return false;
}

int32 CView::onKeyDown (VstKeyCode&)
{
	return -1;
}

int32 CView::onKeyUp (VstKeyCode&)
{
	return -1;
}

bool CView::hitTest (const CPoint& where, const CButtonState&)
{
	return size.pointInside (where);
}

void CView::setViewSize (const CRect& r, bool invalidate)
{
	CRect n (sane (r.left), sane (r.top), sane (r.right), sane (r.bottom));
	// A reversed rectangle collapses to zero width or height; (10, 0, 5, 8) becomes (10, 0, 10,
	// 8).
	if (n.right < n.left)
		n.right = n.left;
	if (n.bottom < n.top)
		n.bottom = n.top;
	// An unchanged size returns early, so nothing is invalidated.
	if (n == size)
		return;
	// Invalidated both before and after the change, so both the old area and the new one repaint.
	if (invalidate)
		invalid ();
	size = n;
	if (invalidate)
		invalid ();
}

CPoint& CView::localToFrame (CPoint& point) const
{
	// Adds the left and top of each ancestor up to the topmost one; frameToLocal below subtracts
	// the same offsets.
	for (const CView* c = parentView; c; c = c->parentView)
		point.offset (c->size.left, c->size.top);
	return point;
}

CPoint& CView::frameToLocal (CPoint& point) const
{
	for (const CView* c = parentView; c; c = c->parentView)
		point.offset (-c->size.left, -c->size.top);
	return point;
}

void CView::setTransparency (bool state)
{
	if (transparent != state)
	{
		transparent = state;
		invalid ();
	}
}

void CView::setVisible (bool state)
{
	if (visible == state)
		return;
	// When hiding, invalidates while still visible, because invalidRect ignores hidden views; when
	// showing, invalidates after the change.
	if (visible)
		invalid ();
	visible = state;
	if (visible)
		invalid ();
}

void CView::setAlphaValue (float alpha)
{
	if (std::isnan (alpha))
		return;
	// Clamped to 0..1, so 1.5 becomes 1 and -0.2 becomes 0; NaN leaves the value unchanged.
	alphaValue = alpha < 0.f ? 0.f : (alpha > 1.f ? 1.f : alpha);
	invalid ();
}

void CView::setBackground (CBitmap* bitmap)
{
	background.reset (bitmap);
	setDirty ();
}

void CView::setDisabledBackground (CBitmap* bitmap)
{
	disabledBackground.reset (bitmap);
	setDirty ();
}

CBitmap* CView::getDrawBackground () const
{
	// The disabled background replaces the normal one only while mouse input is disabled and such
	// a bitmap is set.
	if (!mouseEnabled && disabledBackground)
		return disabledBackground.get ();
	return background.get ();
}

bool CView::getAttribute (const std::string& name, std::string& value) const
{
	auto it = attributes.find (name);
	if (it == attributes.end ())
		return false;
	value = it->second;
	return true;
}

void CView::attached (CViewContainer* parent)
{
	parentView = parent;
}

void CView::removed (CViewContainer* parent)
{
	// Runs before parentView is cleared, because getFrame finds the frame by walking up through
	// the parents.
	if (auto frame = getFrame ())
		frame->onViewRemoved (this);
	parentView = nullptr;
}

CFrame* CView::getFrame () const
{
	const CView* v = this;
	while (v->parentView)
		v = v->parentView;
	// Null when the topmost view is not a CFrame, for example a view not yet placed in a frame.
	return dynamic_cast<CFrame*> (const_cast<CView*> (v));
}

} // namespace VSTGUI
