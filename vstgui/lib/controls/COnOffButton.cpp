/*
 * Two-state switch. A left click, or Return or Space pressed with no modifier, flips the value
 * between the minimum and the maximum, redraws, and reports the change inside its own begin/end
 * edit pair. Drawing picks the bitmap's frame from isOn.
 */
#include "COnOffButton.h"

namespace VSTGUI {

COnOffButton::COnOffButton (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap) : CControl (r, l, t, bitmap) {}

CCoord COnOffButton::getHeightOfOneImage () const
{
	if (heightOfOneImage > 0)
		return heightOfOneImage;
	auto bitmap = getDrawBackground ();
	// Without a set height, each frame is half the bitmap. Without a bitmap the height is 0.
	return bitmap ? bitmap->getHeight () / 2. : 0;
}

void COnOffButton::draw (CDrawContext* context)
{
	if (auto bitmap = getDrawBackground ())
	{
		CPoint where (offset.x, offset.y + (isOn () ? getHeightOfOneImage () : 0));
		bitmap->draw (context, size, where);
	}
	setDirty (false);
}

void COnOffButton::toggle ()
{
	beginEdit ();
	// isOn uses the normalised value's midpoint, so any value in the upper half goes to the
	// minimum.
	setValue (isOn () ? vmin : vmax);
	invalid ();
	valueChanged ();
	endEdit ();
}

CMouseEventResult COnOffButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	toggle ();
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COnOffButton::onKeyDown (VstKeyCode& key)
{
	if (key.modifier == 0 && (key.virt == VKEY_RETURN || key.virt == VKEY_SPACE))
	{
		toggle ();
		return 1;
	}
	// -1 leaves keys other than unmodified Return and Space unhandled.
	return -1;
}

} // namespace VSTGUI
