#include "CDrawContext.h"

namespace VSTGUI {

void CDrawContext::saveGlobalState ()
{
	stack.push_back (state);
	platformSave ();
}

void CDrawContext::restoreGlobalState ()
{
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

void CDrawContext::clipRect (const CRect& r)
{
	CRect device (r);
	device.offset (state.offset);
	state.clip.bound (device);
	platformClip (r);
}

CRect CDrawContext::getClipRect () const
{
	CRect r (state.clip);
	r.bound (getSurfaceRect ());
	r.offset (-state.offset.x, -state.offset.y);
	return r;
}

} // namespace VSTGUI
