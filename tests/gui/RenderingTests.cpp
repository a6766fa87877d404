/*
 * Checks what controls and containers actually put on screen. Each test builds a small view tree
 * in a TestFrame, renders it to an image and compares the colours at chosen pixels with the
 * colours the test gave its bitmaps. Filmstrips come from makeFilmstrip, which gives each frame
 * its own colour, so the colour at a pixel tells which frame was drawn. sameRgb compares only red,
 * green and blue, so blending that changes alpha does not fail a check.
 */
#include "GuiTestSupport.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/CParamDisplay.h"
#include "vstgui/lib/controls/CTextLabel.h"
#include "vstgui/lib/controls/CVuMeter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// The panel's knob filmstrip layout: 80 frames of 42 x 42.
SharedPointer<CBitmap> knobStrip ()
{
	// 80 frames of 42 rows stack to 80 × 42 = 3360 rows, which the first test asserts before
	// drawing.
	return makeFilmstrip (80, 42, 42, frameColor);
}

bool sameRgb (const CColor& a, const CColor& b, int tolerance = 2)
{
	// Each channel may differ by up to tolerance, 2 by default, so small rounding in blending
	// still matches; pass 0 to demand an exact match.
	return std::abs (a.red - b.red) <= tolerance && std::abs (a.green - b.green) <= tolerance &&
	       std::abs (a.blue - b.blue) <= tolerance;
}

} // namespace

TEST (Rendering, KnobShowsFirstAndLastFilmstripFrameAtTheEnds)
{
	auto strip = knobStrip ();
	// With any other height every frame offset would be wrong, so the test stops here instead of
	// reporting misleading colours.
	ASSERT_EQ (strip->getHeight (), 3360);
	TestFrame frame (200, 200);
	auto knob = new CAnimKnob (CRect (50, 60, 92, 102), nullptr, 0, strip.get ());
	// The frame height and count tell the knob where each frame starts in the strip: frame i
	// begins at row 42 × i.
	knob->setHeightOfOneImage (42);
	knob->setNumSubPixmaps (80);
	frame->addView (knob);

	struct Case
	{
		float value;
		int32_t frame;
	};
	// The expected indices fit value × 79 rounded down. 0.5 × 79 = 39.5 gives 39, and 0.999 × 79 ≈
	// 78.9 gives 78, so only a value of exactly 1 reaches the last frame.
	for (const Case& c : {Case {0.f, 0}, Case {1.f, 79}, Case {0.5f, 39}, Case {0.999f, 78}})
	{
		knob->setValue (c.value);
		EXPECT_EQ (knob->getFrameIndex (), c.frame);
		// (50, 60) and (91, 101) are the first and last pixels inside the 42-pixel knob, and (71,
		// 81) is its middle. (50, 102) is the row just below the knob.
		auto image = frame.render ();
		// The knob's corners and centre all show the frame's colour.
		for (auto p : {CPoint (50, 60), CPoint (91, 101), CPoint (71, 81)})
			EXPECT_TRUE (sameRgb (image.getColor (int32_t (p.x), int32_t (p.y)), frameColor (c.frame)))
			    << "value " << c.value << " at " << p.x << "," << p.y;
		// Nothing of the strip leaks outside the view: the frame's own
		// background shows.
		EXPECT_EQ (image.getColor (50, 102), kBlackCColor);
	}
}

TEST (Rendering, OnOffButtonShowsItsTwoFrames)
{
	// Frame 0 is red and frame 1 green, so a value of 1 must switch the colour at the button's
	// centre from red to green.
	auto strip = makeFilmstrip (2, 42, 42, [] (int32_t i) { return i ? kGreenCColor : kRedCColor; });
	TestFrame frame (100, 100);
	auto button = new COnOffButton (CRect (10, 10, 52, 52), nullptr, 0, strip.get ());
	frame->addView (button);
	EXPECT_TRUE (sameRgb (frame.render ().getColor (30, 30), kRedCColor));
	button->setValue (1.f);
	EXPECT_TRUE (sameRgb (frame.render ().getColor (30, 30), kGreenCColor));
}

TEST (Rendering, LedMeterLitHeightMatchesItsLedCount)
{
	// The panel's meter pictures: 17 x 85, twenty LEDs.
	auto on = makeSolid (17, 85, kGreenCColor);
	auto off = makeSolid (17, 85, kRedCColor);
	TestFrame frame (100, 120);
	// 85 pixels split among 20 LEDs gives 4.25 pixels per LED, so most LED boundaries fall inside
	// a pixel.
	auto meter = new CVuMeter (CRect (10, 10, 27, 95), on.get (), off.get (), 20, kVertical);
	meter->setDecreaseStepValue (1.f); // no fall limit in this test
	frame->addView (meter);

	for (int leds : {0, 1, 7, 13, 20})
	{
		meter->setValue (leds / 20.f);
		auto image = frame.render ();
		int lit = 0, unlit = 0;
		for (int y = 10; y < 95; ++y)
		{
			// Column 18 lies inside the meter, which spans x 10 to 26, and every row of it must
			// show either the on picture or the off picture.
			CColor c = image.getColor (18, y);
			lit += sameRgb (c, kGreenCColor);
			unlit += sameRgb (c, kRedCColor);
		}
		// The lit height is rounded. 7 LEDs give 85 × 7 / 20 = 29.75, so 30 rows, and 13 give
		// 55.25, so 55. The check allows one row either way.
		int expected = static_cast<int> (85. * leds / 20. + 0.5);
		EXPECT_NEAR (lit, expected, 1) << leds << " LEDs";
		EXPECT_EQ (lit + unlit, 85);
		// The lit part is at the bottom.
		if (leds > 0)
		{
			// Row 94 is the meter's bottom row of pixels.
			EXPECT_TRUE (sameRgb (image.getColor (18, 94), kGreenCColor));
		}
	}
}

TEST (Rendering, MeterFallsByTheDecreaseStepPerDraw)
{
	auto on = makeSolid (17, 85, kGreenCColor);
	auto off = makeSolid (17, 85, kRedCColor);
	TestFrame frame (40, 100);
	auto meter = new CVuMeter (CRect (0, 0, 17, 85), on.get (), off.get (), 20, kVertical);
	frame->addView (meter);
	// A full value drawn once sets the shown value to 1 before the drop begins.
	meter->setValue (1.f);
	frame.render ();
	// No decrease step is set here, and the expected values fit a drop of 0.1 per render: 0.9
	// after the first, 0.5 after the fifth, and 0 from the tenth on, held there through the
	// twelfth.
	meter->setValue (0.f);
	std::vector<float> shown;
	for (int i = 0; i < 12; ++i)
	{
		frame.render ();
		shown.push_back (meter->getShownValue ());
	}
	EXPECT_NEAR (shown[0], 0.9f, 1e-5);
	EXPECT_NEAR (shown[4], 0.5f, 1e-5);
	EXPECT_EQ (shown[11], 0.f);
}

TEST (Rendering, LabelsDrawTheirTextInsideThemselvesOnly)
{
	TestFrame frame (200, 60);
	auto back = new CViewContainer (CRect (0, 0, 200, 60));
	back->setBackgroundColor (kWhiteCColor);
	frame->addView (back);
	auto label = new CTextLabel (CRect (50, 20, 150, 36), "Gain");
	label->setFont (kNormalFontSmaller);
	label->setFontColor (kBlackCColor);
	// The label is transparent so the white container shows around the text, which the pixel scan
	// depends on.
	label->setTransparency (true);
	back->addView (label);

	auto image = frame.render ();
	int inside = 0, outside = 0;
	for (int y = 0; y < 60; ++y)
		for (int x = 0; x < 200; ++x)
		{
			// Tolerance 0 counts every pixel that differs at all from white, antialiased edge
			// pixels included.
			bool text = !sameRgb (image.getColor (x, y), kWhiteCColor, 0);
			if (label->getViewSize ().pointInside (CPoint (x, y)))
				inside += text;
			else
				outside += text;
		}
	// More than 20 ink pixels shows the text was drawn. A single ink pixel outside the label's 100
	// × 16 rectangle fails the test.
	EXPECT_GT (inside, 20);
	EXPECT_EQ (outside, 0);

	// A text too long for the label is cut at its edges.
	label->setText ("A label text that is much wider than one hundred pixels");
	image = frame.render ();
	int beyond = 0;
	for (int y = 0; y < 60; ++y)
		for (int x = 0; x < 200; ++x)
			if (!label->getViewSize ().pointInside (CPoint (x, y)))
				beyond += !sameRgb (image.getColor (x, y), kWhiteCColor, 0);
	EXPECT_EQ (beyond, 0);
}

TEST (Rendering, ContainerBackgroundBitmapIsClippedToTheContainer)
{
	// The panel's main container: an 818 x 298 picture in an 815 x 295 view.
	auto picture = makeSolid (818, 298, kBlueCColor);
	TestFrame frame (855, 325);
	auto editor = new CViewContainer (CRect (0, 0, 855, 325));
	editor->setBackgroundColor (kGreyCColor);
	frame->addView (editor);
	// The view spans 20..835 by 15..310, which is 815 × 295, three pixels narrower and shorter
	// than the picture. Without clipping, the picture's last columns and rows would spill past it.
	auto main = new CViewContainer (CRect (20, 15, 835, 310));
	main->setBackground (picture.get ());
	editor->addView (main);

	auto image = frame.render ();
	EXPECT_TRUE (sameRgb (image.getColor (20, 15), kBlueCColor));
	EXPECT_TRUE (sameRgb (image.getColor (834, 309), kBlueCColor));
	// (834, 309) is the view's last pixel. One step right or down from it, or one step before its
	// origin at (19, 14), must show the grey editor background.
	EXPECT_TRUE (sameRgb (image.getColor (835, 309), kGreyCColor));
	EXPECT_TRUE (sameRgb (image.getColor (834, 310), kGreyCColor));
	EXPECT_TRUE (sameRgb (image.getColor (19, 14), kGreyCColor));
}

TEST (Rendering, TransparentContainerShowsWhatIsBelow)
{
	TestFrame frame (100, 100);
	auto below = new CViewContainer (CRect (0, 0, 100, 100));
	below->setBackgroundColor (kYellowCColor);
	frame->addView (below);
	auto group = new CViewContainer (CRect (10, 10, 60, 60));
	group->setBackgroundColor (kBlackCColor);
	// A transparent container skips its own background, so the yellow beneath shows at (30, 30);
	// turning transparency off brings the black back.
	group->setTransparency (true);
	below->addView (group);
	EXPECT_TRUE (sameRgb (frame.render ().getColor (30, 30), kYellowCColor));
	group->setTransparency (false);
	EXPECT_TRUE (sameRgb (frame.render ().getColor (30, 30), kBlackCColor));
}

TEST (Rendering, SavedPngReadsBackAtTheFrameSize)
{
	TestFrame frame (120, 80);
	auto back = new CViewContainer (CRect (0, 0, 120, 80));
	back->setBackgroundColor (kCyanCColor);
	frame->addView (back);
	// The PNG is written to the test temp directory, read back whole and decoded from memory, so
	// the check covers the file's content and not just the return value.
	std::string path = testing::TempDir () + "gui_frame.png";
	ASSERT_TRUE (saveFrameAsPNG (frame.get (), path));
	std::ifstream in (path, std::ios::binary);
	std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
	CBitmap decoded (bytes.data (), bytes.size ());
	EXPECT_EQ (decoded.getSize (), CPoint (120, 80));
	std::remove (path.c_str ());
	// The second save targets a directory that does not exist and must report this by returning
	// false.
	EXPECT_FALSE (saveFrameAsPNG (frame.get (), "/nonexistent-directory/frame.png"));
}

TEST (Rendering, ParamDisplayFormatsAndAlignsItsValue)
{
	CParamDisplay display (CRect (0, 0, 100, 20));
	display.setValue (0.5f);
	// Default formatting shows two decimals here.
	EXPECT_EQ (display.getValueText (display.getValue ()), "0.50");
	display.setPrecision (0);
	// With precision 0, the value 0.75 rounds to "1" rather than being cut to "0".
	EXPECT_EQ (display.getValueText (0.75f), "1");
	display.setPrecision (99);
	// Precision is capped at 15, so 99 is stored as 15.
	EXPECT_EQ (display.getPrecision (), 15);
	// Returning false hands the value back to the built-in formatting, which still uses the
	// precision of 15 set just before. So 0 prints as "0." followed by fifteen zeros.
	display.setValueToStringFunction ([] (float v, std::string& out, CParamDisplay*) {
		if (v < 0.1f)
			return false; // default formatting
		// 0.5 × 100 = 50 gives "50 %".
		out = std::to_string (static_cast<int> (v * 100)) + " %";
		return true;
	});
	EXPECT_EQ (display.getValueText (0.5f), "50 %");
	EXPECT_EQ (display.getValueText (0.f), "0.000000000000000");

	// Text pixels sit at the side the alignment asks for.
	auto inkColumns = [] (CHoriTxtAlign align) {
		TestFrame frame (200, 20);
		auto d = new CParamDisplay (CRect (0, 0, 200, 20));
		d->setBackColor (kBlackCColor);
		d->setFontColor (kWhiteCColor);
		d->setStyle (kNoFrame);
		d->setHoriAlign (align);
		d->setValue (0.25f);
		frame->addView (d);
		auto image = frame.render ();
		// first and last become the leftmost and rightmost columns holding any pixel whose red
		// exceeds 128, that is, the white text on black. Both stay -1 if nothing was drawn.
		int first = -1, last = -1;
		for (int x = 0; x < 200; ++x)
			for (int y = 0; y < 20; ++y)
				if (image.getColor (x, y).red > 128)
				{
					if (first < 0)
						first = x;
					last = x;
				}
		return std::make_pair (first, last);
	};
	auto left = inkColumns (kLeftText);
	auto center = inkColumns (kCenterText);
	auto right = inkColumns (kRightText);
	// Without any ink the alignment checks below would mean nothing, so the test stops.
	ASSERT_GE (left.first, 0);
	EXPECT_LT (left.first, 4);
	EXPECT_GT (right.second, 195);
	// The midpoint of the centred text's ink must lie within 3 pixels of column 100. Left-aligned
	// ink must start within the first 4 columns, and right-aligned ink must end within the last 4.
	EXPECT_NEAR ((center.first + center.second) / 2., 100., 3.);
}
