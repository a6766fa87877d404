/*
 * Keeps the drawing state in the base class and updates it before passing each change to a
 * platform hook.
 */
#include "CDrawContext.h"

#include <cmath>

namespace VSTGUI {

void CDrawContext::saveGlobalState ()
{
	stack.push_back (state);
	platformSave ();
}

void CDrawContext::restoreGlobalState ()
{
	// A restore without a matching save changes nothing.
	if (stack.empty ())
		return;
	state = stack.back ();
	stack.pop_back ();
	platformRestore ();
}

void CDrawContext::translate (CCoord dx, CCoord dy)
{
	state.offset.offset (dx, dy);
	platformTranslate (dx, dy);
}

void CDrawContext::scaleBy (CCoord factor)
{
	// A scale that would make user space degenerate or infinite is refused;
	// the bounds are far beyond any zoom a panel uses.
	if (!std::isfinite (factor) || factor <= 0)
		return;
	CCoord scale = state.scale * factor;
	// Written as a negated range so that an overflowed product is refused too.
	if (!(scale >= 1e-6 && scale <= 1e6))
		return;
	state.scale = scale;
	// Dividing the offset keeps device = scale * (user + offset) unchanged: offset 10 at scale 1,
	// scaled by 2, becomes offset 5 at scale 2, and user 0 still maps to 10.
	state.offset.x /= factor;
	state.offset.y /= factor;
	platformScale (factor);
}

void CDrawContext::clipRect (const CRect& r)
{
	CRect device (r);
	device.offset (state.offset);
	if (state.scale != 1)
	{
		device.left *= state.scale;
		device.top *= state.scale;
		device.right *= state.scale;
		device.bottom *= state.scale;
	}
	state.clip.bound (device);
	platformClip (r);
}

CRect CDrawContext::getClipRect () const
{
	CRect r (state.clip);
	// Trimmed to the surface, then mapped back to user space in the reverse order of clipRect.
	r.bound (getSurfaceRect ());
	if (state.scale != 1)
	{
		r.left /= state.scale;
		r.top /= state.scale;
		r.right /= state.scale;
		r.bottom /= state.scale;
	}
	r.offset (-state.offset.x, -state.offset.y);
	return r;
}

} // namespace VSTGUI
