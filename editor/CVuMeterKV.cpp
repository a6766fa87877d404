/*
 * Draws the meter once per repaint, advancing the envelope detector by one step each time with the
 * fall-limited value. LED meters go through the base class's LED drawing; analog meters show one
 * filmstrip frame of the background bitmap.
 */
#include "CVuMeterKV.h"

#include <cmath>

namespace VSTGUI {

CVuMeterKV::CVuMeterKV (const CRect& r, CBitmap* onBitmap, CBitmap* off, int32 n, bool inv, bool analog, int32 s)
: CVuMeter (r, onBitmap, off, n, s), inverted (inv), analogStyle (analog)
{
}

CCoord CVuMeterKV::analogOffsetFor (float level) const
{
	if (value < 0.f || !(frameHeight > 0.) || !(frameCount > 0.) || !std::isfinite (frameHeight) ||
	    !std::isfinite (frameCount) || !std::isfinite (zeroFrame))
		return 0;
	double m = static_cast<double> (level);
	if (inverted)
		m = (zeroFrame / frameCount) - static_cast<double> (level) * (zeroFrame / frameCount);
	double y = std::floor ((frameCount - 1.) * frameHeight * m);
	// Keep the integer arithmetic below in range for absurd settings.
	if (!(y > 0.))
		return 0;
	if (y > 1e9)
		y = 1e9;
	auto iy = static_cast<int64_t> (y);
	auto ih = static_cast<int64_t> (frameHeight);
	// Rounds down to the top of a whole frame: 80 frames of 65 with m 0.65 give y 3337 and offset
	// 3315, frame 51.
	return static_cast<CCoord> (ih > 0 ? iy - iy % ih : iy);
}

void CVuMeterKV::draw (CDrawContext* context)
{
	if (!getOnBitmap ())
	{
		setDirty (false);
		return;
	}
	if (!analogStyle)
	{
		float level;
		// A two-LED meter is on or off: the bounced value is split at 0.5 and does not pass
		// through the detector.
		if (nbLed == 2)
		{
			bounceValue ();
			level = value < 0.5f ? 0.f : 1.f;
		}
		else
			level = detector.process (nextFallLimitedValue ());
		drawLeds (context, level, inverted);
	}
	else
	{
		float level = detector.process (nextFallLimitedValue ());
		if (auto filmstrip = getDrawBackground ())
		{
			analogOffset = analogOffsetFor (level);
			filmstrip->draw (context, size, CPoint (0, analogOffset), 1.f);
		}
	}
	setDirty (false);
}

} // namespace VSTGUI
