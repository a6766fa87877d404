/*
 * Draws the background and the text unless kNoDrawStyle is set; setText marks the view dirty only
 * when the text actually changes.
 */
#include "CTextLabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel (const CRect& r, const std::string& t, CBitmap* bitmap, int32 s) : CParamDisplay (r, bitmap, s), text (t)
{
}

void CTextLabel::setText (const std::string& t)
{
	if (text == t)
		return;
	text = t;
	setDirty ();
}

void CTextLabel::draw (CDrawContext* context)
{
	if (!(style & kNoDrawStyle))
	{
		drawBack (context);
		drawPlatformText (context, text);
	}
	setDirty (false);
}

} // namespace VSTGUI
