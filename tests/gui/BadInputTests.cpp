/*
 * Checks that views, controls, offscreen rendering and the UTF-8 helpers survive hostile input:
 * non-finite numbers, inverted or zero-sized rectangles, missing or empty bitmaps, invalid UTF-8
 * and a view removed during its own mouse handler. Most tests feed the bad value and then only
 * require that a later render gives a valid image, or that the value lands on a documented limit.
 * The controls are added to a TestFrame, which owns them from then on, so the test never deletes
 * them.
 */
#include "GuiTestSupport.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/Utf8.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/CKickButton.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/COptionMenu.h"
#include "vstgui/lib/controls/CSlider.h"
#include "vstgui/lib/controls/CTextEdit.h"
#include "vstgui/lib/controls/CVuMeter.h"
#include "vstgui/lib/controls/CXYPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN ();
const float kInf = std::numeric_limits<float>::infinity ();

} // namespace

TEST (BadInput, AbsurdViewRectanglesAreLimited)
{
	// Each edge is expected to be treated differently: NaN left becomes 0, -1e300 top becomes
	// -kMaxCoord, and both the 1e300 right and the infinite bottom become kMaxCoord.
	CView v (CRect (std::nan (""), -1e300, 1e300, std::numeric_limits<double>::infinity ()));
	const CRect& r = v.getViewSize ();
	EXPECT_EQ (r.left, 0);
	EXPECT_EQ (r.top, -CView::kMaxCoord);
	EXPECT_EQ (r.right, CView::kMaxCoord);
	EXPECT_EQ (r.bottom, CView::kMaxCoord);
	// Left and right are swapped here (50 > 10), so the view is expected to be empty with a width
	// that is not negative, rather than a width of -40.
	CView inverted (CRect (50, 50, 10, 10));
	EXPECT_TRUE (inverted.getViewSize ().isEmpty ());
	EXPECT_GE (inverted.getWidth (), 0);
}

TEST (BadInput, NonFiniteValuesAndRangesLeaveControlsSane)
{
	CControl c (CRect (0, 0, 10, 10));
	// The NaN that follows must leave this 0.25 in place, while the infinities are expected to
	// snap to the ends of the default 0..1 range.
	c.setValue (0.25f);
	c.setValue (kNaN);
	EXPECT_EQ (c.getValue (), 0.25f);
	c.setValue (kInf);
	EXPECT_EQ (c.getValue (), 1.f);
	c.setValue (-kInf);
	EXPECT_EQ (c.getValue (), 0.f);
	// Neither a NaN minimum nor an infinite maximum is accepted, so the range stays 0..1 and the
	// normalized NaN that follows is expected to give 0.
	c.setMin (kNaN);
	c.setMax (kInf);
	EXPECT_EQ (c.getMin (), 0.f);
	EXPECT_EQ (c.getMax (), 1.f);
	c.setValueNormalized (kNaN);
	EXPECT_EQ (c.getValue (), 0.f);
	c.setMin (5.f); // above the maximum: the two swap
	EXPECT_EQ (c.getMin (), 1.f);
	EXPECT_EQ (c.getMax (), 5.f);
	// With min and max both 1 the span is zero, and the normalized value is expected to be 0
	// instead of a quotient by zero.
	c.setMax (1.f); // an empty range
	EXPECT_EQ (c.getValueNormalized (), 0.f);
}

TEST (BadInput, EveryControlDrawsWithNaNValuesMissingBitmapsAndOddSizes)
{
	TestFrame frame (300, 200);
	SharedPointer<CBitmap> missing = owned (new CBitmap ("no-such-bitmap.png"));
	SharedPointer<CBitmap> empty = owned (new CBitmap (nullptr, 0));
	auto strip = makeFilmstrip (3, 10, 10, frameColor);

	std::vector<CControl*> controls;
	// Each of these controls breaks some assumption: a knob whose bitmap never loaded, a knob
	// claiming 80 frames of a 3-frame strip, and a knob of zero size.
	auto knob = new CAnimKnob (CRect (0, 0, 42, 42), nullptr, 0, missing.get ());
	knob->setHeightOfOneImage (42);
	controls.push_back (knob);
	auto knob2 = new CAnimKnob (CRect (50, 0, 92, 42), nullptr, 0, strip.get ());
	knob2->setNumSubPixmaps (80); // claims more frames than the strip holds
	controls.push_back (knob2);
	auto knob3 = new CAnimKnob (CRect (100, 0, 100, 0), nullptr, 0, strip.get ()); // zero size
	controls.push_back (knob3);
	controls.push_back (new CSlider (CRect (0, 50, 12, 93), nullptr, 0, missing.get (), empty.get ()));
	controls.push_back (new CSlider (CRect (20, 50, 32, 55), nullptr, 0, strip.get (), nullptr)); // shorter than its handle
	controls.push_back (new COnOffButton (CRect (40, 50, 82, 92), nullptr, 0, empty.get ()));
	controls.push_back (new CKickButton (CRect (90, 50, 120, 80), nullptr, 0, missing.get ()));
	controls.push_back (new CVuMeter (CRect (130, 50, 147, 135), missing.get (), empty.get (), 0));
	controls.push_back (new CVuMeter (CRect (150, 50, 167, 135), strip.get (), nullptr, 20, kHorizontal));
	auto menu = new COptionMenu (CRect (170, 50, 230, 70), nullptr, 0);
	controls.push_back (menu);
	controls.push_back (new CXYPad (CRect (170, 80, 170, 80)));
	auto label = new CTextEdit (CRect (240, 50, 300, 70), nullptr, 0, "bad \xff\xfe utf-8 \xc3");
	controls.push_back (label);
	for (auto c : controls)
		frame->addView (c);

	// Every control takes each bad value in turn, and each full render afterwards must still
	// produce a valid image.
	for (float v : {kNaN, kInf, -kInf, 1e30f, -1e30f, 0.5f})
	{
		for (auto c : controls)
			c->setValue (v);
		auto image = frame.render ();
		EXPECT_TRUE (image.isValid ());
	}
	// Nothing is drawn for the missing bitmap.
	knob->setValue (0.f);
	// (21, 21) is the centre of the 42 x 42 knob at the origin, so a black pixel there means the
	// missing bitmap left the background untouched.
	EXPECT_EQ (frame.render ().getColor (21, 21), kBlackCColor);
	// The menu without items opens nothing.
	frame.click (180, 60);
	EXPECT_FALSE (menu->isPopupOpen ());
	// Drawing continues to work after the invalid UTF-8 text.
	auto solid = makeSolid (10, 10, kGreenCColor);
	auto after = new COnOffButton (CRect (0, 150, 10, 160), nullptr, 0, solid.get ());
	after->setHeightOfOneImage (10);
	frame->addView (after);
	// (5, 155) lies inside the 10 x 10 button at (0, 150), whose single-frame green bitmap must
	// still be drawn after the earlier invalid text.
	EXPECT_EQ (frame.render ().getColor (5, 155), kGreenCColor);
	// Mouse on the degenerate views does nothing harmful.
	frame.drag (CPoint (26, 52), CPoint (26, 500));
	frame.drag (CPoint (170, 80), CPoint (171, 81));
}

TEST (BadInput, OffscreenRenderingRefusesAbsurdSizes)
{
	// A zero width, a negative height and a width of 1 << 20 (1048576) are all expected to yield
	// an invalid context.
	EXPECT_FALSE (COffscreenContext (0, 100).isValid ());
	EXPECT_FALSE (COffscreenContext (100, -1).isValid ());
	EXPECT_FALSE (COffscreenContext (1 << 20, 100).isValid ());
	COffscreenContext invalid (0, 0);
	// Painting into the invalid context must do nothing, and its snapshot must stay invalid.
	invalid.paintView (nullptr);
	EXPECT_FALSE (invalid.snapshot ().isValid ());

	// A 1e9 x 1e9 frame is too large to render and a 0 x 0 frame has nothing to render; both are
	// expected to give an invalid image.
	auto huge = new CFrame (CRect (0, 0, 1e9, 1e9));
	EXPECT_FALSE (renderFrame (huge).isValid ());
	huge->forget ();
	auto none = new CFrame (CRect (0, 0, 0, 0));
	EXPECT_FALSE (renderFrame (none).isValid ());
	none->forget ();
	EXPECT_TRUE (encodePNG (0, 0, nullptr).empty ());
}

TEST (BadInput, RemovingTheClickedViewDuringItsOwnHandlerIsSafe)
{
	// A view that takes itself off the panel when clicked.
	class SelfRemoving : public CView
	{
	public:
		using CView::CView;
		CMouseEventResult onMouseDown (CPoint&, const CButtonState&) override
		{
			// The view detaches itself while the frame is still dispatching this mouse-down, so
			// the move and up that follow must be routed without it.
			getParentView ()->removeView (this);
			return kMouseEventHandled;
		}
	};
	TestFrame frame;
	frame->addView (new SelfRemoving (CRect (0, 0, 20, 20)));
	frame.down (5, 5);
	frame.move (6, 6);
	frame.up (6, 6);
	EXPECT_EQ (frame->getNbViews (), 0);
}

TEST (BadInput, Utf8SequencesAreCheckedAtEveryEdge)
{
	struct Case
	{
		const char* name;
		std::string bytes;
		size_t length; // of the sequence at the start, 0 when it is not one
		uint32_t codePoint;
	};
	const Case cases[] = {
	    {"ASCII", "A", 1, 0x41},
	    {"two bytes", "\xC3\xA9", 2, 0xE9},
	    {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
	    {"four bytes, the last scalar value", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
	    {"stray continuation byte", "\x80", 0, 0},
	    {"overlong two-byte form", "\xC0\x80", 0, 0},
	    {"overlong three-byte form", "\xE0\x9F\xBF", 0, 0},
	    {"overlong four-byte form", "\xF0\x8F\xBF\xBF", 0, 0},
	    {"surrogate", "\xED\xA0\x80", 0, 0},
	    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
	    {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
	    {"truncated", "\xE2\x82", 0, 0},
	    {"continuation replaced by ASCII", "\xE2" "A\xAC", 0, 0},
	};
	for (const auto& c : cases)
	{
		const auto* bytes = reinterpret_cast<const unsigned char*> (c.bytes.data ());
		// Returns the length of the sequence starting at offset 0, bounded by the buffer size, or
		// 0 when the bytes there do not form a valid sequence.
		const size_t length = utf8SequenceLength (bytes, 0, c.bytes.size ());
		EXPECT_EQ (length, c.length) << c.name;
		// Only a sequence accepted with the expected length is decoded and then re-encoded; the
		// round trip through appendUtf8 must reproduce the exact input bytes.
		if (length > 0 && length == c.length)
		{
			EXPECT_EQ (utf8CodePoint (bytes, length), c.codePoint) << c.name;
			std::string encoded;
			appendUtf8 (encoded, c.codePoint);
			EXPECT_EQ (encoded, c.bytes) << c.name;
		}
	}
	// What is not a scalar value is never written.
	for (uint32_t notScalar : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu})
	{
		std::string encoded;
		appendUtf8 (encoded, notScalar);
		EXPECT_TRUE (encoded.empty ()) << std::hex << notScalar;
	}
}
