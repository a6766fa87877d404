/*
 * Invalid areas are clipped to the frame and united until paint hands them to the callback.
 */
#include "NullPlatformFrame.h"

namespace VSTGUI {

NullPlatformFrame::NullPlatformFrame (IPlatformFrameCallback* cb, const CRect& s) : callback (cb), size (s) {}

bool NullPlatformFrame::getSize (CRect& s) const
{
	s = size;
	return true;
}

bool NullPlatformFrame::setSize (const CRect& newSize)
{
	size = newSize;
	return true;
}

bool NullPlatformFrame::invalidRect (const CRect& rect)
{
	CRect r (rect);
	r.bound (CRect (0, 0, size.getWidth (), size.getHeight ()));
	invalid.unite (r);
	return true;
}

bool NullPlatformFrame::startTimer (uint32 intervalMs)
{
	// An interval of 0 would read as stopped, so it becomes 1.
	timerInterval = intervalMs ? intervalMs : 1;
	return true;
}

void NullPlatformFrame::stopTimer ()
{
	timerInterval = 0;
}

void NullPlatformFrame::paint (CDrawContext* context, bool fullRepaint)
{
	CRect area = fullRepaint ? CRect (0, 0, size.getWidth (), size.getHeight ()) : invalid;
	// Cleared before drawing, so areas invalidated during the draw wait for the next paint.
	invalid = CRect ();
	if (context && callback && !area.isEmpty ())
		callback->platformDrawRect (context, area);
}

void NullPlatformFrame::fireTimer ()
{
	if (timerInterval && callback)
		callback->platformOnTimer ();
}

} // namespace VSTGUI
