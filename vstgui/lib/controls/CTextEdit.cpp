/*
 * While the view has the focus it edits a separate buffer: takeFocus copies the text into it, keys
 * change it, and Return or focus loss commit it through commit(), framed by beginEdit and endEdit.
 * Escape restores the buffer without committing, and draw shows the buffer with a caret while
 * editing.
 */
#include "CTextEdit.h"

#include "../CFrame.h"
#include "../Utf8.h"

#include <cmath>

namespace VSTGUI {

namespace {

// Pops continuation bytes (10xxxxxx) until a lead byte has been popped, so one whole UTF-8
// character goes: for é (C3 A9), A9 and then C3 are removed.
void eraseLastUtf8 (std::string& s)
{
	while (!s.empty ())
	{
		auto c = static_cast<unsigned char> (s.back ());
		s.pop_back ();
		if ((c & 0xC0) != 0x80)
			break;
	}
}

} // namespace

CTextEdit::CTextEdit (const CRect& r, IControlListener* l, int32 t, const std::string& txt, CBitmap* bitmap, int32 s)
: CTextLabel (r, txt, bitmap, s)
{
	setListener (l);
	setTag (t);
	setWantsFocus (true);
}

CTextEdit::CTextEdit (const CTextEdit& o) : CTextLabel (o), stringToValue (o.stringToValue) {}

CMouseEventResult CTextEdit::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	if (auto frame = getFrame ())
	{
		if (frame->getFocusView () != this)
			frame->setFocusView (this);
	}
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus ()
{
	editText = text;
	editingText = true;
	invalid ();
}

void CTextEdit::looseFocus ()
{
	// Return and Escape clear editingText before they drop the focus, so the focus loss that
	// follows does not commit a second time.
	if (editingText)
		commit ();
}

void CTextEdit::commit ()
{
	// Cleared first, so a focus loss caused during the commit finds nothing left to commit.
	editingText = false;
	beginEdit ();
	setText (editText);
	// Starts from the current value, so a hook that answers false leaves the value unchanged.
	float v = value;
	if (stringToValue && stringToValue (text, v, this))
		setValue (v);
	valueChanged ();
	endEdit ();
	invalid ();
}

int32 CTextEdit::onKeyDown (VstKeyCode& key)
{
	if (!editingText)
		return -1;
	switch (key.virt)
	{
		case VKEY_RETURN:
		case VKEY_ENTER:
		{
			commit ();
			if (auto frame = getFrame ())
				frame->setFocusView (nullptr);
			return 1;
		}
		case VKEY_ESCAPE:
		{
			editingText = false;
			editText = text;
			invalid ();
			if (auto frame = getFrame ())
				frame->setFocusView (nullptr);
			return 1;
		}
		case VKEY_BACK:
			eraseLastUtf8 (editText);
			invalid ();
			return 1;
		default: break;
	}
	// Control characters and DEL are refused, and Ctrl or Command combinations are returned unused
	// for shortcuts; when the buffer is full the key is still swallowed.
	if (key.character >= 0x20 && key.character != 0x7F && (key.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) == 0)
	{
		if (editText.size () < kMaxTextLength)
		{
			appendUtf8 (editText, static_cast<uint32_t> (key.character));
			invalid ();
		}
		return 1;
	}
	return -1;
}

void CTextEdit::draw (CDrawContext* context)
{
	if (!editingText)
	{
		CTextLabel::draw (context);
		return;
	}
	drawBack (context);
	drawPlatformText (context, editText);
	// The caret after the last character.
	context->setFont (font);
	CCoord width = context->getStringWidth (editText);
	CRect r (size);
	r.inset (textInset.x, textInset.y);
	CCoord x = r.left;
	// Centred text starts at left + (w - textWidth)/2, so it ends at left + (w + textWidth)/2: a
	// width of 100 and text 40 wide put the caret at left + 70.
	if (horiAlign == kCenterText)
		x = r.left + (r.getWidth () + width) / 2.;
	else if (horiAlign == kRightText)
		x = r.right - 1;
	else
		x = r.left + width;
	// Putting the 1-pixel line on a pixel centre keeps it one pixel wide.
	x = std::floor (x) + 0.5;
	context->setFrameColor (fontColor);
	context->setLineWidth (1);
	context->drawLine (CPoint (x, r.top + 2), CPoint (x, r.bottom - 2));
	setDirty (false);
}

} // namespace VSTGUI
