/*
 * Each draw advances a falling shown level, then paints the off picture over the unlit part and
 * the on picture over the lit part. Both parts are snapped to whole LEDs, and the lit span is
 * recorded.
 */
#include "CVuMeter.h"

#include <cmath>

namespace VSTGUI {

CVuMeter::CVuMeter (const CRect& r, CBitmap* onBitmap, CBitmap* off, int32 n, int32 s)
: CControl (r, nullptr, -1, onBitmap), offBitmap (off), style (s)
{
	setNbLed (n);
	setWantsFocus (false);
}

void CVuMeter::setOffBitmap (CBitmap* bitmap)
{
	offBitmap.reset (bitmap);
	setDirty ();
}

void CVuMeter::setNbLed (int32 n)
{
	// Out-of-range counts are clamped: 0 becomes 1, and 20000 becomes 10000.
	nbLed = n < 1 ? 1 : (n > 10000 ? 10000 : n);
	setDirty ();
}

void CVuMeter::setDecreaseStepValue (float step)
{
	// A NaN, infinite or negative step is ignored, and the old step stays.
	if (std::isfinite (step) && step >= 0.f)
		decreaseValue = step;
}

float CVuMeter::nextFallLimitedValue ()
{
	bounceValue ();
	float n = shownValue - decreaseValue;
	// A rise is shown at once, but a fall goes by at most the step: with shown 0.8, step 0.1 and
	// value 0.3, the result is 0.7, then 0.6.
	if (n < value || std::isnan (n))
		n = value;
	shownValue = n;
	return n;
}

void CVuMeter::drawLeds (CDrawContext* context, float level, bool inverted)
{
	CBitmap* onBitmap = getBackground ();
	if (!onBitmap)
		return;
	CRect onRect (size);
	CRect offRect (size);
	CPoint onOffset;
	CPoint offOffset;
	auto leds = static_cast<double> (nbLed);
	auto span = [&] (double q) {
		// Snaps to the nearest LED, then to the nearest pixel: 10 LEDs, q 0.34 and a 200-pixel
		// picture give 3 LEDs, so 60 pixels.
		double t = std::trunc (q * leds + 0.5) / leds;
		double extent = isHorizontal () ? onBitmap->getWidth () : onBitmap->getHeight ();
		double p = std::trunc (extent * t + 0.5);
		return p < 1. ? 0. : p;
	};
	if (isHorizontal ())
	{
		if (!inverted)
		{
			double p = span (vmin + level);
			offOffset.x = p;
			offRect.left += p;
			onRect.right = onRect.left + p;
			litSpan = p;
		}
		else
		{
			double p = span (vmax - level);
			onOffset.x = p;
			onRect.left += p;
			offRect.right = offRect.left + p;
			litSpan = size.getWidth () - p;
		}
	}
	else
	{
		if (!inverted)
		{
			double p = span (vmax - level);
			onOffset.y = p;
			offRect.bottom = offRect.top + p;
			onRect.top += p;
			litSpan = size.getHeight () - p;
		}
		else
		{
			double p = span (level);
			offOffset.y = p;
			onRect.bottom = onRect.top + p;
			offRect.top += p;
			litSpan = p;
		}
	}
	// Each picture gets the offset of its own rectangle, so each shows its own part of the column.
	if (offBitmap && !offRect.isEmpty ())
		offBitmap->draw (context, offRect, offOffset, 1.f);
	if (!onRect.isEmpty ())
		onBitmap->draw (context, onRect, onOffset, 1.f);
}

void CVuMeter::draw (CDrawContext* context)
{
	if (getBackground ())
		drawLeds (context, nextFallLimitedValue (), false);
	setDirty (false);
}

} // namespace VSTGUI
