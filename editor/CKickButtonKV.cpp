/*
 * Overrides the kick button's press and release so that sendMode decides whether the listener
 * hears the press, the release or both, while beginEdit on press and endEdit on release always
 * bracket the gesture.
 */
#include "CKickButtonKV.h"

namespace VSTGUI {

CKickButtonKV::CKickButtonKV (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap, const CPoint& o)
: CKickButton (r, l, t, bitmap, o)
{
}

CMouseEventResult CKickButtonKV::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	setValue (1.f);
	entryState = 1.f;
	pressed = true;
	beginEdit ();
	if (sendMode == kSendOnPressAndRelease || sendMode == kSendOnPress)
	{
		valueChanged ();
		if (isDirty ())
			invalid ();
	}
	return CKickButton::onMouseMoved (where, buttons);
}

CMouseEventResult CKickButtonKV::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	// A release without a recorded left-button press is swallowed without changing the value or
	// ending an edit.
	if (!pressed)
		return kMouseEventHandled;
	pressed = false;
	setValue (vmin);
	if (sendMode == kSendOnPressAndRelease || sendMode == kSendOnRelease)
		valueChanged ();
	if (isDirty ())
		invalid ();
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
