/*
 * Routes platform events into the view tree and converts between device pixels and frame units at
 * the frame's zoom. Each platform callback holds a reference to the frame for the call, converts
 * positions with deviceToFrame and calls the frame-unit handler. That handler sends the event to
 * the modal view when one is set, otherwise keys go to the focus view and mouse events to the
 * container. Invalid areas build up in invalidArea until platformDrawRect clears it, and reach the
 * platform frame scaled by frameToDevice. The focus, modal and drop-handler pointers are raw, so
 * onViewRemoved clears them when their view leaves.
 */
#include "CFrame.h"

#include "CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CFrame::CFrame (const CRect& r, VSTGUIEditorInterface* e) : CViewContainer (CRect (0, 0, r.getWidth (), r.getHeight ())), editor (e)
{
}

CFrame::~CFrame ()
{
	// The timer is stopped while the platform frame still exists, so the stop reaches it before
	// the reset below destroys it.
	stopTimer ();
	focusView = nullptr;
	modalView = nullptr;
	fileDropHandler = nullptr;
	removeAll ();
	platformFrame.reset ();
}

bool CFrame::open (void* parent, PlatformType type)
{
	auto pf = createPlatformFrame (type, this, getDeviceSize (), parent);
	if (!pf)
		return false;
	attachPlatformFrame (std::move (pf));
	return true;
}

void CFrame::attachPlatformFrame (std::unique_ptr<IPlatformFrame> pf)
{
	// Moves a running timer from the old platform frame to the new one, so replacing the platform
	// frame keeps the tick going.
	if (platformFrame && timerInterval)
		platformFrame->stopTimer ();
	platformFrame = std::move (pf);
	if (platformFrame && timerInterval)
		platformFrame->startTimer (timerInterval);
	invalid ();
}

void CFrame::close ()
{
	stopTimer ();
	setFocusView (nullptr);
	setModalView (nullptr);
	setFileDropHandler (nullptr);
	screenScaleHandler = nullptr;
	removeAll ();
	platformFrame.reset ();
	forget ();
}

int32 CFrame::getKnobMode () const
{
	int32 mode = editor ? editor->getKnobMode () : -1;
	// No editor, or a negative mode from it, falls back to circular mode.
	return mode < 0 ? kCircularMode : mode;
}

void CFrame::setZoom (double z)
{
	if (!std::isfinite (z))
		return;
	// A request of 5 becomes 3.0 and one of 0.5 becomes 0.75.
	zoom = std::clamp (z, kMinZoom, kMaxZoom);
	if (platformFrame)
		platformFrame->setSize (getDeviceSize ());
	invalid ();
}

CRect CFrame::getDeviceSize () const
{
	if (zoom == 1.0)
		return CRect (0, 0, getWidth (), getHeight ());
	// A 301 x 200 frame at zoom 1.25 gives 376.25 x 250, which rounds to 376 x 250.
	return CRect (0, 0, std::round (getWidth () * zoom), std::round (getHeight () * zoom));
}

CPoint CFrame::deviceToFrame (const CPoint& device) const
{
	if (zoom == 1.0)
		return device;
	// At zoom 1.5 the device point (150, 75) becomes frame point (100, 50).
	return CPoint (device.x / zoom, device.y / zoom);
}

CRect CFrame::frameToDevice (const CRect& rect) const
{
	if (zoom == 1.0)
		return rect;
	// Antialiased edges reach into the pixel beyond a fractional border.
	CRect device (std::floor (rect.left * zoom) - 1, std::floor (rect.top * zoom) - 1,
	              std::ceil (rect.right * zoom) + 1, std::ceil (rect.bottom * zoom) + 1);
	// At zoom 1.5, frame rect (10, 10, 20, 20) becomes (14, 14, 31, 31) before this bound.
	device.bound (getDeviceSize ());
	return device;
}

void CFrame::invalidRect (const CRect& rect)
{
	CRect r (rect);
	// Areas outside the frame are cut off, and an area left empty triggers no repaint.
	r.bound (CRect (0, 0, getWidth (), getHeight ()));
	if (r.isEmpty ())
		return;
	invalidArea.unite (r);
	if (platformFrame)
		platformFrame->invalidRect (frameToDevice (r));
}

void CFrame::setViewSize (const CRect& rect, bool invalidate)
{
	// The frame's origin is forced to 0, 0, and only the width and height of 'rect' are kept.
	CViewContainer::setViewSize (CRect (0, 0, rect.getWidth (), rect.getHeight ()), invalidate);
	if (platformFrame)
		platformFrame->setSize (getDeviceSize ());
}

void CFrame::setFocusView (CView* view)
{
	if (view == focusView)
		return;
	CView* old = focusView;
	// Updated before the old view hears of it, so getFocusView inside looseFocus already returns
	// the new view.
	focusView = view;
	if (old)
		old->looseFocus ();
	// looseFocus may itself have moved the focus.
	if (focusView == view && view)
		view->takeFocus ();
}

bool CFrame::setModalView (CView* view)
{
	if (modalView)
	{
		CView* old = modalView;
		// Cleared before removeView, so while the old view is being removed, events and
		// onViewRemoved no longer treat it as modal.
		modalView = nullptr;
		modalHasMouse = false;
		removeView (old, true);
	}
	if (!view)
		return true;
	// If adding fails, the frame is left with no modal view, because any earlier one has already
	// been removed.
	if (!addView (view))
		return false;
	modalView = view;
	return true;
}

void CFrame::onViewRemoved (CView* view)
{
	// Walks from the focus view up through its parents, so removing any ancestor container of the
	// focus view also clears the focus.
	for (CView* v = focusView; v; v = v->getParentView ())
	{
		if (v == view)
		{
			focusView = nullptr;
			break;
		}
	}
	for (CView* v = modalView; v; v = v->getParentView ())
	{
		if (v == view)
		{
			modalView = nullptr;
			modalHasMouse = false;
			break;
		}
	}
	// Only the removed view itself is compared here, not its ancestors as with focus and modality.
	if (fileDropHandler && dynamic_cast<IFileDropHandler*> (view) == fileDropHandler)
		setFileDropHandler (nullptr);
}

void CFrame::setFileDropHandler (IFileDropHandler* handler)
{
	fileDropHandler = handler;
	// A handler set in the middle of a drag hears of it from its next move.
	dragOffered = false;
}

bool CFrame::startTimer (uint32 intervalMs, std::function<void ()> onTick)
{
	timerCallback = std::move (onTick);
	// An interval of 0 becomes 1 ms. A nonzero timerInterval marks the timer as running, so
	// without a platform frame this returns false but attachPlatformFrame starts the timer later.
	timerInterval = intervalMs ? intervalMs : 1;
	return platformFrame ? platformFrame->startTimer (timerInterval) : false;
}

void CFrame::stopTimer ()
{
	if (platformFrame && timerInterval)
		platformFrame->stopTimer ();
	timerInterval = 0;
	timerCallback = nullptr;
}

CMouseEventResult CFrame::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (modalView)
	{
		// The guard holds the modal view for the call, since the view may end modality and remove
		// itself from inside its own handler.
		SharedPointer<CView> guard (modalView);
		CPoint p (where);
		CMouseEventResult result = modalView->onMouseDown (p, buttons);
		// True only when the modal view handled the down and is still the modal view afterwards;
		// onMouseUp forwards the up only in that case.
		modalHasMouse = result == kMouseEventHandled && modalView == guard.get ();
		return result;
	}
	// A click anywhere but on the focus view ends its editing.
	if (focusView)
	{
		CView* target = getViewAt (where, true);
		if (target != focusView)
			setFocusView (nullptr);
	}
	return CViewContainer::onMouseDown (where, buttons);
}

CMouseEventResult CFrame::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (modalView)
	{
		SharedPointer<CView> guard (modalView);
		CPoint p (where);
		return modalView->onMouseMoved (p, buttons);
	}
	return CViewContainer::onMouseMoved (where, buttons);
}

CMouseEventResult CFrame::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (modalView)
	{
		// An up whose down the modal view did not take is swallowed, so it reaches neither the
		// modal view nor the views beneath it.
		if (!modalHasMouse)
			return kMouseEventHandled;
		modalHasMouse = false;
		SharedPointer<CView> guard (modalView);
		CPoint p (where);
		return modalView->onMouseUp (p, buttons);
	}
	return CViewContainer::onMouseUp (where, buttons);
}

bool CFrame::onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
	if (modalView)
	{
		SharedPointer<CView> guard (modalView);
		return modalView->onWheel (where, axis, distance, buttons);
	}
	return CViewContainer::onWheel (where, axis, distance, buttons);
}

int32 CFrame::onKeyDown (VstKeyCode& key)
{
	// Modal view first, then the focus view; with neither, -1 reports the key as not handled, as
	// CView's defaults do.
	CView* target = modalView ? modalView : focusView;
	if (!target)
		return -1;
	SharedPointer<CView> guard (target);
	return target->onKeyDown (key);
}

int32 CFrame::onKeyUp (VstKeyCode& key)
{
	CView* target = modalView ? modalView : focusView;
	if (!target)
		return -1;
	SharedPointer<CView> guard (target);
	return target->onKeyUp (key);
}

void CFrame::platformDrawRect (CDrawContext* context, const CRect& rect)
{
	if (!context)
		return;
	SharedPointer<CFrame> guard (this);
	// Cleared before drawing, so areas invalidated during the paint are kept for the next one.
	invalidArea = CRect ();
	if (zoom == 1.0)
	{
		drawRect (context, rect);
		return;
	}
	// The frame units that cover the device area, whole units outward; the
	// context's clip keeps the drawing inside the area.
	CRect area (std::floor (rect.left / zoom), std::floor (rect.top / zoom), std::ceil (rect.right / zoom),
	            std::ceil (rect.bottom / zoom));
	// At zoom 1.5, device rect (15, 15, 31, 31) becomes frame area (10, 10, 21, 21).
	area.bound (CRect (0, 0, getWidth (), getHeight ()));
	if (area.isEmpty ())
		return;
	// Saving and restoring keeps the zoom scale from staying on the caller's context after this
	// paint.
	context->saveGlobalState ();
	context->scaleBy (zoom);
	drawRect (context, area);
	context->restoreGlobalState ();
}

CMouseEventResult CFrame::platformOnMouseDown (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	where = deviceToFrame (where);
	return onMouseDown (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	where = deviceToFrame (where);
	return onMouseMoved (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	where = deviceToFrame (where);
	return onMouseUp (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseExited (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	where = deviceToFrame (where);
	return onMouseExited (where, buttons);
}

bool CFrame::platformOnMouseWheel (const CPoint& where, CMouseWheelAxis axis, float distance,
                                   const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	return onWheel (deviceToFrame (where), axis, distance, buttons);
}

int32 CFrame::platformOnKeyDown (VstKeyCode& key)
{
	SharedPointer<CFrame> guard (this);
	return onKeyDown (key);
}

int32 CFrame::platformOnKeyUp (VstKeyCode& key)
{
	SharedPointer<CFrame> guard (this);
	return onKeyUp (key);
}

void CFrame::platformOnActivate (bool active)
{
	// Deactivating the window drops the focus, which ends any editing in the focus view.
	if (!active)
		setFocusView (nullptr);
}

bool CFrame::platformOnDragFilesOver (const CPoint& where)
{
	if (!fileDropHandler)
		return false;
	SharedPointer<CFrame> guard (this);
	// Marks this drag as one the handler was asked about, so it later hears of the drop or of
	// dragLeft.
	dragOffered = true;
	return fileDropHandler->wantsFilesAt (deviceToFrame (where));
}

bool CFrame::platformOnDropFiles (const CPoint& where, const std::vector<std::string>& paths)
{
	// Cleared even when the drop is refused, so a later drag leave does not report this drag
	// again.
	dragOffered = false;
	if (!fileDropHandler || paths.empty ())
		return false;
	SharedPointer<CFrame> guard (this);
	return fileDropHandler->dropFiles (deviceToFrame (where), paths);
}

void CFrame::platformOnDragLeave ()
{
	if (!fileDropHandler || !dragOffered)
		return;
	SharedPointer<CFrame> guard (this);
	dragOffered = false;
	fileDropHandler->dragLeft ();
}

void CFrame::platformOnScreenScaleChanged (double scale)
{
	if (!screenScaleHandler || !std::isfinite (scale) || scale <= 0)
		return;
	SharedPointer<CFrame> guard (this);
	// Called through a copy, so the handler stays valid even if it replaces itself with
	// setScreenScaleHandler during the call.
	auto handler = screenScaleHandler;
	handler (scale);
}

void CFrame::platformOnTimer ()
{
	SharedPointer<CFrame> guard (this);
	if (timerCallback)
	{
		// Called through a copy, because stopTimer or startTimer inside the callback would replace
		// timerCallback while it runs.
		auto callback = timerCallback;
		callback ();
	}
}

} // namespace VSTGUI
