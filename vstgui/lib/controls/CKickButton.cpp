/*
 * Momentary button. A left press opens an edit gesture, and moving the pointer sets the maximum
 * inside the view and the minimum outside it. The release reports the result, returns to the
 * minimum and closes the gesture.
 */
#include "CKickButton.h"

namespace VSTGUI {

CKickButton::CKickButton (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap, const CPoint& o)
: CControl (r, l, t, bitmap), offset (o)
{
}

void CKickButton::draw (CDrawContext* context)
{
	if (auto bitmap = getDrawBackground ())
	{
		// Only the maximum of a non-empty range selects the second frame.
		CPoint where (offset.x, offset.y + (value == vmax && vmax != vmin ? getHeightOfOneImage () : 0));
		bitmap->draw (context, size, where);
	}
	setDirty (false);
}

CMouseEventResult CKickButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	entryState = value;
	pressed = true;
	beginEdit ();
	return onMouseMoved (where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!pressed || !buttons.isLeftButton ())
		return kMouseEventNotHandled;
	setValue (size.pointInside (where) ? vmax : vmin);
	if (isDirty ())
		invalid ();
	return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!pressed)
		return kMouseEventNotHandled;
	pressed = false;
	// Released over the button, the listener hears the maximum and then the minimum. Released
	// outside, it hears only the minimum.
	if (value == vmax)
		valueChanged ();
	setValue (vmin);
	valueChanged ();
	if (isDirty ())
		invalid ();
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
