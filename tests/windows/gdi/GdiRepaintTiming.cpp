// One full repaint of a panel like ours, off-screen on GDI: the editor
// repaints everything on each 50 ms tick, so this must stay a small part
// of a tick. The scene is the GUI benchmark's (an 855 x 325 frame, a
// background picture, twelve 80-frame knobs, four 20-LED meters, forty
// labels); a plain copy of the back buffer is timed in the same run as a
// baseline, since Wine on a shared machine is noisy.

#include "GuiTestSupport.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/CTextLabel.h"
#include "vstgui/lib/controls/CVuMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

SharedPointer<CBitmap> picture (int32_t width, int32_t height, int32_t frames, uint32_t salt)
{
	std::vector<uint32_t> pixels (static_cast<size_t> (width) * static_cast<size_t> (height * frames));
	for (size_t i = 0; i < pixels.size (); ++i)
	{
		auto v = static_cast<uint32_t> ((i * 2654435761u) ^ salt);
		size_t x = i % static_cast<size_t> (width);
		size_t y = (i / static_cast<size_t> (width)) % static_cast<size_t> (height);
		bool corner = (x < 4 || x + 4 >= static_cast<size_t> (width)) && (y < 4 || y + 4 >= static_cast<size_t> (height));
		pixels[i] = (corner ? 0u : 0xFF000000u) | (v & 0x00FFFFFFu);
	}
	auto png = encodePNG (width, height * frames, pixels.data ());
	return owned (new CBitmap (png.data (), png.size ()));
}

double millisecondsPer (int repeats, const std::function<void (int)>& work)
{
	auto start = std::chrono::steady_clock::now ();
	for (int i = 0; i < repeats; ++i)
		work (i);
	std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now () - start;
	return took.count () / repeats;
}

} // namespace

TEST (GdiRepaint, FullPanelRepaintTime)
{
	SharedPointer<CBitmap> background = picture (818, 298, 1, 1);
	SharedPointer<CBitmap> knobs[5] = {picture (42, 42, 80, 2), picture (42, 42, 80, 3), picture (42, 42, 80, 4),
	                                   picture (42, 42, 80, 5), picture (42, 42, 80, 6)};
	SharedPointer<CBitmap> ledOn = picture (17, 85, 1, 7), ledOff = picture (17, 85, 1, 8);
	TestFrame frame (855, 325);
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
	std::vector<CAnimKnob*> allKnobs;
	std::vector<CVuMeter*> meters;
	for (int i = 0; i < 12; ++i)
	{
		auto group = new CViewContainer (CRect (CPoint (30 + (i % 6) * 130, 40 + (i / 6) * 110), CPoint (75, 64)));
		group->setTransparency (true);
		label (group, CRect (0, 5, 75, 20), "Knob " + std::to_string (i));
		auto knob = new CAnimKnob (CRect (16, 22, 58, 64), nullptr, i, knobs[i % 5].get ());
		knob->setHeightOfOneImage (42);
		knob->setNumSubPixmaps (80);
		knob->setValue (static_cast<float> (i) / 11.f);
		group->addView (knob);
		main->addView (group);
		allKnobs.push_back (knob);
	}
	for (int i = 0; i < 4; ++i)
	{
		auto group = new CViewContainer (CRect (CPoint (30 + i * 200, 190), CPoint (31, 100)));
		group->setTransparency (true);
		auto meter = new CVuMeter (CRect (7, 0, 24, 85), ledOn.get (), ledOff.get (), 20, kVertical);
		meter->setDecreaseStepValue (0.1f);
		group->addView (meter);
		label (group, CRect (0, 86, 31, 100), i % 2 ? "OutL" : "InL");
		main->addView (group);
		meters.push_back (meter);
	}
	while (labels < 40)
		label (main, CRect (CPoint (100 + (labels % 4) * 150, 200 + (labels % 5) * 16), CPoint (100, 16)),
		       "Label " + std::to_string (labels));

	COffscreenContext offscreen (855, 325);
	ASSERT_TRUE (offscreen.isValid ());
	auto tick = [&] (int t) {
		for (size_t m = 0; m < meters.size (); ++m)
			meters[m]->setValue (static_cast<float> ((t + static_cast<int> (m) * 7) % 20) / 20.f);
		allKnobs[static_cast<size_t> (t) % allKnobs.size ()]->setValue (static_cast<float> (t % 80) / 79.f);
		offscreen.paintFrame (frame.get ());
	};
	tick (0); // fonts, the mask and the pens are made on the first paint
	const double repaint = millisecondsPer (200, tick);

	std::vector<uint32_t> from (855 * 325, 0x12345678u), to (855 * 325);
	const double copy = millisecondsPer (2000, [&] (int i) {
		from[static_cast<size_t> (i)] = static_cast<uint32_t> (i);
		std::memcpy (to.data (), from.data (), from.size () * 4);
	});
	std::cout << "[ timing ] full panel repaint on GDI: " << repaint << " ms; copy of the back buffer: " << copy
	          << " ms (" << repaint / copy << "x)\n";
	RecordProperty ("repaint_us", static_cast<int> (repaint * 1000));

	auto image = offscreen.snapshot ();
	image.savePNG (ZELVAR_GDI_TEST_OUTPUT "/repaint-scene.png");
	// Sanity of what was timed: the grey edge, the picture, opaque everywhere.
	EXPECT_EQ (image.getColor (5, 5), kGreyCColor);
	EXPECT_EQ (image.getColor (400, 100).alpha, 255);
	// A generous ceiling that only a pathological regression (a repaint
	// that allocates or converts whole surfaces per primitive) breaks.
	EXPECT_LT (repaint, 25.);
}
