/*
 * picture makes encoded bitmaps. Panel makes its bitmaps in member initializers, which run before
 * its constructor body builds the view tree: frame, editor container, main container, twelve knob
 * groups, four meter groups and labels up to forty. Panel keeps raw pointers to the knobs and
 * meters so that tick can change their values between repaints. The destructor releases the frame.
 */
#pragma once
// A panel like the editor's, for timing full repaints: an 855 x 325 frame
// with a background picture, a dozen 80-frame filmstrip knobs, four 20-LED
// meters and forty labels. Shared by the benchmarks of both drawing back
// ends so their figures are of the same scene.

#include "CVuMeterKV.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/CTextLabel.h"

#include <string>
#include <vector>

namespace GuiBenchmarkScene {

using namespace VSTGUI;

inline SharedPointer<CBitmap> picture (int32_t width, int32_t height, int32_t frames, uint32_t salt)
{
	// All frames are stacked vertically as one image of height * frames rows; 42 x 42 x 80 gives
	// 141120 pixels.
	std::vector<uint32_t> pixels (static_cast<size_t> (width) * static_cast<size_t> (height * frames));
	for (size_t i = 0; i < pixels.size (); ++i)
	{
		// The colour varies per pixel and per salt, so the bitmaps differ from one another.
		auto v = static_cast<uint32_t> ((i * 2654435761u) ^ salt);
		// Opaque in the middle, transparent corners like a round knob.
		size_t x = i % static_cast<size_t> (width);
		// The row is taken within its own frame, so every filmstrip frame gets the same corners.
		size_t y = (i / static_cast<size_t> (width)) % static_cast<size_t> (height);
		// A corner is a 4 x 4 square where both x and y lie within 4 pixels of an edge.
		bool corner = (x < 4 || x + 4 >= static_cast<size_t> (width)) && (y < 4 || y + 4 >= static_cast<size_t> (height));
		// Alpha is 0 in the corners and opaque elsewhere; the low 24 bits hold the colour.
		pixels[i] = (corner ? 0u : 0xFF000000u) | (v & 0x00FFFFFFu);
	}
	auto png = encodePNG (width, height * frames, pixels.data ());
	return owned (new CBitmap (png.data (), png.size ()));
}

struct Panel
{
	Panel ()
	{
		frame = new CFrame (CRect (0, 0, 855, 325));
		auto editor = new CViewContainer (CRect (0, 0, 855, 325));
		editor->setBackgroundColor (kGreyCColor);
		frame->addView (editor);
		auto main = new CViewContainer (CRect (20, 15, 835, 310));
		main->setBackground (background.get ());
		editor->addView (main);

		int labels = 0;
		auto label = [&] (CViewContainer* parent, const CRect& r, const std::string& text) {
			auto l = new CTextLabel (r, text);
			l->setFont (kNormalFontSmaller);
			l->setFontColor (kBlackCColor);
			l->setTransparency (true);
			parent->addView (l);
			++labels;
		};
		for (int i = 0; i < 12; ++i)
		{
			// Two rows of six groups, each 75 x 64: for example, i = 7 gives column 1, row 1, with
			// its origin at (160, 150).
			CRect groupRect (CPoint (30 + (i % 6) * 130, 40 + (i / 6) * 110), CPoint (75, 64));
			auto group = new CViewContainer (groupRect);
			group->setTransparency (true);
			label (group, CRect (0, 5, 75, 20), "Knob " + std::to_string (i));
			// The tag is i, and the twelve knobs cycle through the five knob bitmaps.
			auto knob = new CAnimKnob (CRect (16, 22, 58, 64), nullptr, i, knobs[i % 5].get ());
			// 42 pixels times 80 images matches the 3360-row strip that picture(42, 42, 80, ...)
			// builds.
			knob->setHeightOfOneImage (42);
			knob->setNumSubPixmaps (80);
			knob->setValue (static_cast<float> (i) / 11.f);
			group->addView (knob);
			main->addView (group);
			allKnobs.push_back (knob);
		}
		for (int i = 0; i < 4; ++i)
		{
			CRect groupRect (CPoint (30 + i * 200, 190), CPoint (31, 100));
			auto group = new CViewContainer (groupRect);
			group->setTransparency (true);
			auto meter = new CVuMeterKV (CRect (7, 0, 24, 85), ledOn.get (), ledOff.get (), 20, false, false);
			meter->getDetector ().init (20.f, 10.f, 200.f, false, CEnvelopeDetector::kRMS, true);
			meter->setDecreaseStepValue (0.1f);
			group->addView (meter);
			label (group, CRect (0, 86, 31, 100), i % 2 ? "OutL" : "InL");
			main->addView (group);
			meters.push_back (meter);
		}
		// 16 labels exist by this point, so 24 more are added to main; the first lands at (100,
		// 216).
		while (labels < 40)
			label (main, CRect (CPoint (100 + (labels % 4) * 150, 200 + (labels % 5) * 16), CPoint (100, 16)),
			       "Label " + std::to_string (labels));
		labelCount = labels;
	}
	// Copying is deleted so that the frame is forgotten exactly once.
	~Panel () { frame->forget (); }
	Panel (const Panel&) = delete;
	Panel& operator= (const Panel&) = delete;

	SharedPointer<CBitmap> background {picture (818, 298, 1, 1)};
	SharedPointer<CBitmap> knobs[5] {picture (42, 42, 80, 2), picture (42, 42, 80, 3), picture (42, 42, 80, 4),
	                                 picture (42, 42, 80, 5), picture (42, 42, 80, 6)};
	SharedPointer<CBitmap> ledOn {picture (17, 85, 1, 7)};
	SharedPointer<CBitmap> ledOff {picture (17, 85, 1, 8)};
	CFrame* frame;
	std::vector<CAnimKnob*> allKnobs;
	std::vector<CVuMeterKV*> meters;
	int labelCount {0};
};

// What a timer tick changes: meter levels (and now and then a knob).
inline void tick (Panel& panel, int t)
{
	for (size_t m = 0; m < panel.meters.size (); ++m)
		panel.meters[m]->setValue (static_cast<float> ((t + static_cast<int> (m) * 7) % 20) / 20.f);
	// One knob changes per tick, in turn: t = 13 sets knob 1 to 13 / 79.
	panel.allKnobs[static_cast<size_t> (t) % panel.allKnobs.size ()]->setValue (static_cast<float> (t % 80) / 79.f);
}

} // namespace GuiBenchmarkScene
