/*
 * Draws a control's value as text. The setters store the style and colours and mark the view
 * dirty. draw paints the background with drawBack and then the text that getValueText produces,
 * and the option menu and other subclasses reuse drawBack and drawPlatformText with their own
 * text.
 */
#include "CParamDisplay.h"

#include <cmath>
#include <cstdio>

namespace VSTGUI {

CParamDisplay::CParamDisplay (const CRect& r, CBitmap* bitmap, int32 s) : CControl (r, nullptr, -1, bitmap), style (s)
{
	setWantsFocus (false);
}

void CParamDisplay::setFont (const CFontDesc& f)
{
	font = f;
	setDirty ();
}

void CParamDisplay::setFontColor (const CColor& c)
{
	fontColor = c;
	setDirty ();
}

void CParamDisplay::setBackColor (const CColor& c)
{
	backColor = c;
	setDirty ();
}

void CParamDisplay::setFrameColor (const CColor& c)
{
	frameColor = c;
	setDirty ();
}

void CParamDisplay::setShadowColor (const CColor& c)
{
	shadowColor = c;
	setDirty ();
}

void CParamDisplay::setHoriAlign (CHoriTxtAlign a)
{
	horiAlign = a;
	setDirty ();
}

void CParamDisplay::setTextInset (const CPoint& inset)
{
	// Non-finite insets are dropped, but the view is still marked dirty.
	if (std::isfinite (inset.x) && std::isfinite (inset.y))
		textInset = inset;
	setDirty ();
}

void CParamDisplay::setStyle (int32 s)
{
	style = s;
	setDirty ();
}

void CParamDisplay::setPrecision (int32 p)
{
	// Example: -3 gives 0 and 20 gives 15, keeping the %.*f format within the 64-byte buffer for
	// typical values.
	precision = p < 0 ? 0 : (p > 15 ? 15 : p);
	setDirty ();
}

void CParamDisplay::setRoundRectRadius (CCoord r)
{
	if (std::isfinite (r) && r >= 0)
		roundRectRadius = r > kMaxCoord ? kMaxCoord : r;
	setDirty ();
}

void CParamDisplay::setFrameWidth (CCoord w)
{
	if (std::isfinite (w) && w >= 0)
		frameWidth = w > 1000 ? 1000 : w;
	setDirty ();
}

std::string CParamDisplay::getValueText (float v)
{
	std::string text;
	// A hook that returns false falls through to the default text, and whatever it wrote into text
	// is discarded.
	if (valueToString && valueToString (v, text, this))
		return text;
	char buffer[64];
	// Example: precision 2 turns 0.5 into "0.50".
	std::snprintf (buffer, sizeof (buffer), "%.*f", static_cast<int> (precision), static_cast<double> (v));
	return buffer;
}

void CParamDisplay::draw (CDrawContext* context)
{
	if (!(style & kNoDrawStyle))
	{
		drawBack (context);
		drawPlatformText (context, getValueText (value));
	}
	setDirty (false);
}

void CParamDisplay::drawBack (CDrawContext* context)
{
	if (auto bitmap = getDrawBackground ())
	{
		bitmap->draw (context, size);
		// A background bitmap replaces the colour, frame and 3D edges entirely.
		return;
	}
	if (transparent)
		return;
	context->setAntialias (antialias);
	context->setFillColor (backColor);
	context->setFrameColor (frameColor);
	context->setLineWidth (frameWidth);
	bool frame = !(style & kNoFrame) && frameWidth > 0;
	CRect r (size);
	if (frame)
	{
		// Stroke inside the view: the line is centred on the rectangle.
		CCoord half = frameWidth / 2.;
		r.inset (half, half);
	}
	CDrawStyle drawStyle = frame ? kDrawFilledAndStroked : kDrawFilled;
	if (style & kRoundRectStyle)
		context->drawRoundRect (r, roundRectRadius, drawStyle);
	else
		context->drawRect (r, drawStyle);
	// k3DOut draws light top and left edges with dark bottom and right edges; k3DIn swaps the
	// colours to look sunken.
	if (style & (k3DIn | k3DOut))
	{
		CColor light = kWhiteCColor, dark = kBlackCColor;
		if (style & k3DIn)
			std::swap (light, dark);
		CRect b (size);
		b.inset (0.5, 0.5);
		context->setLineWidth (1);
		context->setFrameColor (light);
		context->drawLine (b.getBottomLeft (), b.getTopLeft ());
		context->drawLine (b.getTopLeft (), b.getTopRight ());
		context->setFrameColor (dark);
		context->drawLine (b.getTopRight (), b.getBottomRight ());
		context->drawLine (b.getBottomRight (), b.getBottomLeft ());
	}
}

void CParamDisplay::drawPlatformText (CDrawContext* context, const std::string& text, const CRect& rect)
{
	if ((style & kNoTextStyle) || text.empty ())
		return;
	CRect r (rect);
	r.inset (textInset.x, textInset.y);
	// A text inset larger than the rectangle leaves nothing to draw into, so nothing is drawn.
	if (r.isEmpty ())
		return;
	context->setFont (font);
	context->setAntialias (antialias);
	if (style & kShadowText)
	{
		CRect shadow (r);
		// The shadow goes 1 pixel down and right and is drawn first, so the main text covers it.
		shadow.offset (1, 1);
		context->setFontColor (shadowColor);
		context->drawString (text, shadow, horiAlign);
	}
	context->setFontColor (fontColor);
	context->drawString (text, r, horiAlign);
}

} // namespace VSTGUI
