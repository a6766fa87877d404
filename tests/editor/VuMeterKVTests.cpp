/*
 * Tests for CVuMeterKV in LED mode and analog-needle mode. MeterFixture puts a 17 x 85 meter (85 x
 * 17 when horizontal) with solid green on and red off bitmaps into a TestFrame. Lit LEDs are then
 * read either from green pixels or from getLitSpan. The LED tests cover a two-LED threshold,
 * full-scale and -20 dB readings with panel ballistics, the fall limited by both release and
 * decrease step, and the fill direction for each orientation and inversion. Further tests cover
 * filmstrip offsets for a needle with a zero frame, and a meter that has no on bitmap.
 */
#include "CVuMeterKV.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// The panel's meter: 17 x 85 pictures, twenty LEDs.
struct MeterFixture
{
	MeterFixture (int32 leds, bool inverted, int32 style = kVertical)
	: on (makeSolid (17, 85, kGreenCColor)), off (makeSolid (17, 85, kRedCColor)), frame (100, 120)
	{
		CRect r = (style & kHorizontal) ? CRect (0, 0, 85, 17) : CRect (0, 0, 17, 85);
		if (style & kHorizontal)
		{
			// Horizontal meters replace the initial 17 x 85 bitmaps with 85 x 17 ones so the
			// pictures match the view's rectangle.
			on = makeSolid (85, 17, kGreenCColor);
			off = makeSolid (85, 17, kRedCColor);
		}
		meter = new CVuMeterKV (r, on.get (), off.get (), leds, inverted, false, style);
		frame->addView (meter);
	}
	// Panel settings: RMS, dB scale, 10 ms attack, 200 ms release, 20 draws a
	// second, decrease step 0.1.
	void panelBallistics ()
	{
		meter->getDetector ().init (20.f, 10.f, 200.f, false, CEnvelopeDetector::kRMS, true);
		meter->setDecreaseStepValue (0.1f);
	}
	COffscreenImage draw () { return frame.render (); }
	// LEDs lit in the last draw, from the lit span.
	int litLeds () const { return static_cast<int> (std::lround (meter->getLitSpan () / (85. / meter->getNbLed ()))); }

	SharedPointer<CBitmap> on, off;
	TestFrame frame;
	CVuMeterKV* meter;
};

bool isGreen (const CColor& c)
{
	// Loose thresholds let slightly blended edge pixels still count as green or not green.
	return c.green > 200 && c.red < 50;
}

} // namespace

TEST (VuMeterKV, TwoLedMeterSwitchesAtOneHalfWhateverTheDetector)
{
	MeterFixture f (2, false);
	// A detector that would take ages to rise changes nothing.
	f.meter->getDetector ().init (20.f, 100000.f, 100000.f, false, CEnvelopeDetector::kRMS, true);
	struct Case
	{
		float value;
		bool lit;
	};
	// The span is all or nothing (85 or 0). 0.4999 stays unlit, and 0.2 after 1 goes dark at once.
	for (const Case& c : {Case {0.f, false}, Case {0.49f, false}, Case {0.4999f, false}, Case {0.5f, true},
	                      Case {0.75f, true}, Case {1.f, true}, Case {0.2f, false}})
	{
		f.meter->setValue (c.value);
		auto image = f.draw ();
		EXPECT_EQ (f.meter->getLitSpan (), c.lit ? 85 : 0) << c.value;
		EXPECT_EQ (isGreen (image.getColor (8, 1)), c.lit) << c.value;
		EXPECT_EQ (isGreen (image.getColor (8, 83)), c.lit) << c.value;
	}
}

TEST (VuMeterKV, PanelMeterLightsAllLedsAtFullScaleFromTheFirstDraw)
{
	MeterFixture f (20, false);
	f.panelBallistics ();
	f.meter->setValue (1.f);
	auto image = f.draw ();
	// RMS of a full-scale input reaches the top of the decibel scale on the first update, so all
	// 20 LEDs light.
	EXPECT_EQ (f.litLeds (), 20);
	EXPECT_TRUE (isGreen (image.getColor (8, 0)));
	EXPECT_TRUE (isGreen (image.getColor (8, 84)));
}

TEST (VuMeterKV, PanelMeterSettlesAtThirteenLedsForMinusTwentyDecibels)
{
	MeterFixture f (20, false);
	f.panelBallistics ();
	f.meter->setValue (0.1f);
	COffscreenImage image;
	// Forty draws at twenty a second cover two seconds, which is long enough for the 10 ms attack
	// to settle.
	for (int i = 0; i < 40; ++i)
		image = f.draw ();
	// -20 dB is 2/3 of the scale: 2/3 of 20 LEDs is 13.3, so 13 LEDs light, and 13 * 85 / 20 =
	// 55.25 gives 55 pixels.
	EXPECT_EQ (f.litLeds (), 13);
	// Lit from the bottom: 55 of 85 pixels.
	int lit = 0;
	for (int y = 0; y < 85; ++y)
		lit += isGreen (image.getColor (8, y));
	EXPECT_EQ (lit, 55);
	// A vertical, non-inverted meter fills from the bottom, so row 84 is lit and row 0 is not.
	EXPECT_TRUE (isGreen (image.getColor (8, 84)));
	EXPECT_FALSE (isGreen (image.getColor (8, 0)));
}

TEST (VuMeterKV, PanelMeterFallsGraduallyAfterADrop)
{
	// LEDs lit on each draw after a drop from full scale to silence.
	auto fall = [] (float decreaseStep, float attackMs, float releaseMs) {
		MeterFixture f (20, false);
		f.meter->getDetector ().init (20.f, attackMs, releaseMs, false, CEnvelopeDetector::kRMS, true);
		f.meter->setDecreaseStepValue (decreaseStep);
		f.meter->setValue (1.f);
		for (int i = 0; i < 5; ++i)
			f.draw ();
		f.meter->setValue (0.f);
		std::vector<int> leds;
		for (int i = 0; i < 30; ++i)
		{
			f.draw ();
			leds.push_back (f.litLeds ());
		}
		return leds;
	};
	auto panel = fall (0.1f, 10.f, 200.f);
	// Zero times make the detector follow the input, so only the 0.1 step limits the fall. A step
	// of 1 spans the whole 0..1 range, so only the release limits it.
	auto stepOnly = fall (0.1f, 0.f, 0.f);
	auto releaseOnly = fall (1.f, 10.f, 200.f);

	EXPECT_GE (panel[0], 18); // not at once
	EXPECT_EQ (panel.back (), 0);
	bool slowerThanEach = false;
	for (size_t i = 0; i < panel.size (); ++i)
	{
		if (i > 0)
		{
			EXPECT_LE (panel[i], panel[i - 1]) << i;
		}
		// Both limits hold at once, so the meter is never below either alone.
		EXPECT_GE (panel[i], stepOnly[i]) << i;
		EXPECT_GE (panel[i], releaseOnly[i]) << i;
		// This requires at least one draw where the panel meter is strictly above both
		// single-limit runs.
		slowerThanEach |= panel[i] > stepOnly[i] && panel[i] > releaseOnly[i];
	}
	EXPECT_TRUE (slowerThanEach);
}

TEST (VuMeterKV, LedDirectionsByOrientationAndInversion)
{
	struct Case
	{
		int32 style;
		bool inverted;
		CPoint litPixel, unlitPixel;
	};
	// Half scale on a meter without ballistics.
	const Case cases[] = {
	    {kVertical, false, {8, 80}, {8, 4}},   // from the bottom
	    {kVertical, true, {8, 4}, {8, 80}},    // from the top
	    {kHorizontal, false, {4, 8}, {80, 8}}, // from the left
	    {kHorizontal, true, {80, 8}, {4, 8}},  // from the right
	};
	for (const auto& c : cases)
	{
		MeterFixture f (20, c.inverted, c.style);
		f.meter->setValue (0.5f);
		auto image = f.draw ();
		EXPECT_EQ (f.litLeds (), 10) << c.style << c.inverted;
		CColor lit = image.getColor (int32_t (c.litPixel.x), int32_t (c.litPixel.y));
		EXPECT_TRUE (isGreen (lit)) << c.style << c.inverted << " " << lit.toHexString ();
		EXPECT_FALSE (isGreen (image.getColor (int32_t (c.unlitPixel.x), int32_t (c.unlitPixel.y)))) << c.style << c.inverted;
	}
}

TEST (VuMeterKV, AnalogNeedleFrames)
{
	// AnalogMeterView_H65_Z52: 65-pixel frames, zero mark at frame 52.
	auto strip = makeFilmstrip (80, 60, 65, frameColor);
	TestFrame frame (100, 100);
	auto needle = [&] (bool inverted) {
		// The strip is the only bitmap: 80 frames of 65 pixels each, with no off bitmap.
		auto m = new CVuMeterKV (CRect (0, 0, 60, 65), strip.get (), nullptr, 80, inverted, true);
		m->setFrameHeight (65);
		m->setFrameCount (80);
		m->setZeroFrame (52);
		return m;
	};
	auto plain = needle (false);
	frame->addView (plain);
	EXPECT_EQ (plain->analogOffsetFor (0.f), 0);
	// The offset is the frame index times 65. Value 1 gives the last frame, 79, and 0.5 gives
	// floor(79 * 0.5) = 39.
	EXPECT_EQ (plain->analogOffsetFor (1.f), 79 * 65);
	EXPECT_EQ (plain->analogOffsetFor (0.5f), 39 * 65);

	auto inverted = needle (true);
	EXPECT_EQ (inverted->analogOffsetFor (0.f), 51 * 65); // floor (79 * 52 / 80)
	// When inverted, full scale maps to frame 0, and zero maps to the frame just below the zero
	// mark.
	EXPECT_EQ (inverted->analogOffsetFor (1.f), 0);
	EXPECT_LT (inverted->analogOffsetFor (0.5f), 51 * 65);
	// The inverted meter was never added to the frame, so it is released here directly.
	inverted->forget ();

	plain->setValue (1.f);
	auto image = frame.render ();
	CColor c = image.getColor (30, 30);
	EXPECT_EQ (c, frameColor (79));

	// Absurd settings draw without harm.
	plain->setFrameHeight (0.25);
	// A fractional frame height and a huge frame count must still render. A NaN height then gives
	// offset 0.
	plain->setFrameCount (1e300);
	EXPECT_TRUE (frame.render ().isValid ());
	plain->setFrameHeight (std::nan (""));
	EXPECT_EQ (plain->analogOffsetFor (1.f), 0);
}

TEST (VuMeterKV, WithoutOnBitmapNothingIsDrawn)
{
	TestFrame frame (40, 100);
	frame->setBackgroundColor (kBlueCColor);
	auto off = makeSolid (17, 85, kRedCColor);
	auto meter = new CVuMeterKV (CRect (0, 0, 17, 85), nullptr, off.get (), 20, false, false);
	frame->addView (meter);
	meter->setValue (1.f);
	// Without an on bitmap the off bitmap is not drawn either, so the frame's blue background
	// shows through.
	EXPECT_EQ (frame.render ().getColor (8, 40), kBlueCColor);
}
