/*
 * Keeps a container's children in a vector in drawing order, draws them back to front and routes
 * mouse and wheel events front to back. Points and rectangles passed in are in the parent's
 * coordinates, and each method shifts them by the top-left of size before comparing them with the
 * children's rectangles. mouseDownView captures the child that took a mouse-down, so later moves
 * and the up go to it alone. hoverView remembers the child last hovered, so it can be told when
 * the pointer leaves. removeView and removeAll clear both, so neither points at a released child.
 */
#include "CViewContainer.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer (const CRect& r) : CView (r) {}

CViewContainer::~CViewContainer ()
{
	// removeAll drops the container's reference to every child, so a child that nobody else
	// remembered is deleted along with the container.
	removeAll ();
}

bool CViewContainer::addView (CView* view, CView* before)
{
	if (!view)
		return false;
	// A rejected view still has its reference released, so the caller must not use the pointer
	// afterwards unless it holds another reference.
	if (view->isAttached () || view == this)
	{
		view->forget ();
		return false;
	}
	auto it = std::find (children.begin (), children.end (), before);
	// When before is null or not a child, find yields end, so the view goes on top.
	children.insert (before ? it : children.end (), view);
	view->attached (this);
	view->invalid ();
	return true;
}

bool CViewContainer::removeView (CView* view, bool withForget)
{
	auto it = std::find (children.begin (), children.end (), view);
	if (it == children.end ())
		return false;
	view->invalid ();
	children.erase (it);
	if (mouseDownView == view)
		mouseDownView = nullptr;
	if (hoverView == view)
		hoverView = nullptr;
	view->removed (this);
	if (withForget)
		view->forget ();
	return true;
}

void CViewContainer::removeAll (bool withForget)
{
	mouseDownView = nullptr;
	hoverView = nullptr;
	while (!children.empty ())
	{
		// Children are taken from the top down, and no area is invalidated for them.
		CView* view = children.back ();
		children.pop_back ();
		view->removed (this);
		if (withForget)
			view->forget ();
	}
}

bool CViewContainer::isChild (const CView* view) const
{
	return std::find (children.begin (), children.end (), view) != children.end ();
}

CView* CViewContainer::getView (int32 index) const
{
	if (index < 0 || index >= getNbViews ())
		return nullptr;
	return children[static_cast<size_t> (index)];
}

CView* CViewContainer::getViewAt (const CPoint& where, bool deep) const
{
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		CView* v = *it;
		if (!v->isVisible () || !v->getViewSize ().pointInside (where))
			continue;
		if (deep)
		{
			if (auto container = dynamic_cast<CViewContainer*> (v))
			{
				CPoint local (where);
				local.offset (-v->getViewSize ().left, -v->getViewSize ().top);
				// The point is shifted into the child container's coordinates; if nothing inside
				// it is hit, the container itself is returned.
				if (auto inner = container->getViewAt (local, true))
					return inner;
			}
		}
		return v;
	}
	return nullptr;
}

void CViewContainer::setBackgroundColor (const CColor& color)
{
	backgroundColor = color;
	invalid ();
}

void CViewContainer::setBackgroundColorDrawStyle (CDrawStyle style)
{
	backgroundColorDrawStyle = style;
	invalid ();
}

void CViewContainer::setBackgroundOffset (const CPoint& offset)
{
	backgroundOffset = offset;
	invalid ();
}

void CViewContainer::draw (CDrawContext* context)
{
	drawRect (context, size);
}

void CViewContainer::drawBackgroundRect (CDrawContext* context, const CRect& localRect)
{
	CRect r (0, 0, getWidth (), getHeight ());
	if (!transparent)
	{
		context->setFillColor (backgroundColor);
		context->setFrameColor (backgroundColor);
		context->drawRect (r, backgroundColorDrawStyle);
	}
	if (auto bitmap = getDrawBackground ())
		bitmap->draw (context, r, backgroundOffset);
}

void CViewContainer::drawRect (CDrawContext* context, const CRect& updateRect)
{
	// Example: with size (10,20,110,120) and updateRect (0,0,50,50), bound gives (10,20,50,50) and
	// the offset gives local (0,0,40,30), the space the children's rectangles use.
	CRect local (updateRect);
	local.bound (size);
	if (local.isEmpty ())
		return;
	local.offset (-size.left, -size.top);

	context->saveGlobalState ();
	context->translate (size.left, size.top);
	context->clipRect (local);
	drawBackgroundRect (context, local);
	for (CView* child : children)
	{
		if (!child->isVisible () || !child->getViewSize ().rectOverlap (local))
			continue;
		CRect childArea (child->getViewSize ());
		childArea.bound (local);
		context->saveGlobalState ();
		context->clipRect (childArea);
		// Alpha multiplies down the tree: a child at 0.5 drawn into a context already at 0.5 draws
		// at 0.25.
		if (child->getAlphaValue () < 1.f)
			context->setGlobalAlpha (context->getGlobalAlpha () * child->getAlphaValue ());
		child->drawRect (context, childArea);
		context->restoreGlobalState ();
	}
	context->restoreGlobalState ();
	setDirty (false);
}

void CViewContainer::invalidRect (const CRect& rect)
{
	if (!parentView || !visible)
		return;
	CRect r (rect);
	// Turns a local rectangle into parent coordinates and clips it to this container:
	// (0,0,500,500) in a container at (10,20,110,120) becomes (10,20,110,120). A hidden or
	// unattached container passes nothing up.
	r.offset (size.left, size.top);
	r.bound (size);
	if (!r.isEmpty ())
		parentView->invalidRect (r);
}

CMouseEventResult CViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	CPoint local (where);
	local.offset (-size.left, -size.top);
	// Copy first: a handler may add or remove views.
	std::vector<CView*> order (children.rbegin (), children.rend ());
	for (CView* v : order)
	{
		// isChild skips views that an earlier handler removed, even though the copy still lists
		// them.
		if (!isChild (v) || !v->isVisible () || !v->getMouseEnabled () || !v->hitTest (local, buttons))
			continue;
		// The guard keeps the view alive if its own handler removes it from this container.
		SharedPointer<CView> guard (v);
		CPoint p (local);
		CMouseEventResult result = v->onMouseDown (p, buttons);
		if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented)
			continue;
		// Only a plain handled result captures the mouse, and only while the view is still a
		// child; any other handled result is returned without capture.
		if (result == kMouseEventHandled && isChild (v))
			mouseDownView = v;
		return result;
	}
	return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	CPoint local (where);
	local.offset (-size.left, -size.top);
	if (mouseDownView)
	{
		SharedPointer<CView> guard (mouseDownView);
		CPoint p (local);
		CMouseEventResult result = mouseDownView->onMouseMoved (p, buttons);
		// The captured view can end the capture early through its move result.
		if (result == kMouseMoveEventHandledButDontNeedMoreEvents)
			mouseDownView = nullptr;
		return result;
	}
	// A drag that no view took (or that its view let go of) goes nowhere.
	if (buttons.getButtonState () != 0)
		return kMouseEventNotHandled;
	// Hover: tell the view under the pointer, and the one it left.
	CView* under = nullptr;
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		if ((*it)->isVisible () && (*it)->getMouseEnabled () && (*it)->hitTest (local, buttons))
		{
			under = *it;
			break;
		}
	}
	if (hoverView && hoverView != under)
	{
		SharedPointer<CView> guard (hoverView);
		CPoint p (local);
		hoverView->onMouseExited (p, buttons);
	}
	hoverView = under;
	if (!under)
		return kMouseEventNotHandled;
	SharedPointer<CView> guard (under);
	CPoint p (local);
	return under->onMouseMoved (p, buttons);
}

CMouseEventResult CViewContainer::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CPoint local (where);
	local.offset (-size.left, -size.top);
	SharedPointer<CView> guard (mouseDownView);
	CView* v = mouseDownView;
	// Capture is cleared before the call, so it ends whatever the view answers.
	mouseDownView = nullptr;
	return v->onMouseUp (local, buttons);
}

CMouseEventResult CViewContainer::onMouseExited (CPoint& where, const CButtonState& buttons)
{
	if (hoverView)
	{
		SharedPointer<CView> guard (hoverView);
		CPoint local (where);
		local.offset (-size.left, -size.top);
		hoverView->onMouseExited (local, buttons);
		hoverView = nullptr;
	}
	// Always reports handled, whether or not a child was hovered.
	return kMouseEventHandled;
}

bool CViewContainer::onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
	CPoint local (where);
	local.offset (-size.left, -size.top);
	std::vector<CView*> order (children.rbegin (), children.rend ());
	for (CView* v : order)
	{
		if (!isChild (v) || !v->isVisible () || !v->getMouseEnabled () || !v->hitTest (local, buttons))
			continue;
		SharedPointer<CView> guard (v);
		// The first hit child that accepts the wheel ends the search.
		if (v->onWheel (local, axis, distance, buttons))
			return true;
	}
	return false;
}

} // namespace VSTGUI
