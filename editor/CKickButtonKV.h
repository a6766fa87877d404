#pragma once
// A momentary button whose press and release reports are chosen by a send
// mode: on press and release, on release only, or on press only.

#include "vstgui/lib/controls/CKickButton.h"

namespace VSTGUI {

class CKickButtonKV : public CKickButton
{
public:
	enum SendMode : int32
	{
		kSendOnPressAndRelease = 0,
		kSendOnRelease = 1,
		kSendOnPress = 2
	};

	CKickButtonKV (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
	               const CPoint& offset = CPoint ());
	CKickButtonKV (const CKickButtonKV& other) = default;

	void setSendMode (int32 mode) { sendMode = mode; }
	int32 getSendMode () const { return sendMode; }

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CView* newCopy () const override { return new CKickButtonKV (*this); }

	int32 sendMode {kSendOnRelease};
};

} // namespace VSTGUI
