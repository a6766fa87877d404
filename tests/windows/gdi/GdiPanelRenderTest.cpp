// The amplifier's real panel drawn off-screen on GDI, under Wine: built
// in-process from the description and bitmaps that this executable carries
// as Windows resources, saved as a picture beside the test, compared with
// the Linux build's picture of the same panel (docs/editor.png, drawn on
// cairo) region by region, both at 2x. (bench/GdiBenchmark.cpp times its
// repaint.)
#include "TestWav.h"
#include "editor/CVuMeterKV.h"
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/Processor.h"
#include "sdk/ModuleHandle.h"
#include "vstgui/lib/CBitmap.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/COffscreenContext.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory ();

using namespace Steinberg;
using namespace VSTGUI;
using namespace zelvar::host;

namespace {

void collect (CView* view, std::vector<CView*>& views)
{
	views.push_back (view);
	if (auto* container = dynamic_cast<CViewContainer*> (view))
		for (int32 i = 0; i < container->getNbViews (); ++i)
			collect (container->getView (i), views);
}

// The view's rectangle in frame coordinates.
CRect frameRect (CView* view)
{
	CRect r = view->getViewSize ();
	for (CView* p = view->getParentView (); p; p = p->getParentView ())
		r.offset (p->getViewSize ().left, p->getViewSize ().top);
	return r;
}

COffscreenImage decodeFile (const std::string& path)
{
	std::ifstream in (path, std::ios::binary);
	std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
	CBitmap bitmap (bytes.data (), bytes.size ());
	if (!bitmap.isLoaded ())
		return {};
	COffscreenContext offscreen (static_cast<int32_t> (bitmap.getWidth ()), static_cast<int32_t> (bitmap.getHeight ()));
	offscreen.getDrawContext ()->drawBitmap (&bitmap, CRect (CPoint (), bitmap.getSize ()));
	return offscreen.snapshot ();
}

} // namespace

TEST (GdiPanel, TheAmplifierPanelRendersLikeTheLinuxBuild)
{
	// This executable carries the panel's resources, as the library does.
	setModuleHandle (GetModuleHandleA (nullptr));
	Module module (&GetPluginFactory);
	ASSERT_TRUE (module.ok ()) << module.error ();
	PluginInstance instance (module);
	ASSERT_TRUE (instance.ok ()) << instance.error ();
	IPtr<IPlugView> view = Steinberg::owned (instance.controller ()->createView ("editor"));
	auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*> (view.get ());
	ASSERT_NE (editor, nullptr);
	ASSERT_TRUE (editor->open (nullptr, PlatformType::kNull));
	CFrame* frame = editor->getFrame ();
	ASSERT_EQ (frame->getWidth (), 855);
	ASSERT_EQ (frame->getHeight (), 325);

	// As in the Linux picture: a player's impulse loaded and playing, so
	// that the IR strip shows its name and the bank's menus are greyed.
	auto* processor = dynamic_cast<Sock2VST3::Processor*> (instance.controller ());
	ASSERT_NE (processor, nullptr);
	char folder[MAX_PATH] = {};
	ASSERT_GT (GetTempPathA (MAX_PATH, folder), 0u);
	const std::string ir = std::string (folder) + "Closed 4x12 V30 SM57 cap edge.wav";
	std::vector<float> samples (3000);
	for (size_t i = 0; i < samples.size (); ++i)
		samples[i] = static_cast<float> (std::exp (-0.003 * static_cast<double> (i)) * std::cos (0.07 * static_cast<double> (i)));
	ASSERT_TRUE (testwav::writeFile (ir, testwav::floatWav ({samples}, 48000)));
	std::string error;
	ASSERT_TRUE (processor->loadUserIr (ir, error)) << error;
	DeleteFileA (ir.c_str ());
	instance.controller ()->setParamNormalized (2058, 1.0);
	editor->notify (nullptr, VSTGUIEditor::kMsgTimer);

	// At 2x, as the Linux picture is drawn: the 2x artwork, and text and
	// shapes drawn at the device's resolution by GDI.
	frame->setZoom (2.0);
	COffscreenContext offscreen (1710, 650);
	offscreen.paintFrame (frame);
	COffscreenImage image = offscreen.snapshot ();
	EXPECT_TRUE (image.savePNG (ZELVAR_GDI_TEST_OUTPUT "/amplifier-panel-gdi.png"));

	// The panel is opaque everywhere.
	int translucent = 0;
	for (uint32_t p : image.getPixels ())
		translucent += (p >> 24) != 255;
	EXPECT_EQ (translucent, 0);

	// Against the Linux picture: the mean colour of each 30 x 30 cell (15 x 15 panel units),
	// leaving out the meters (the picture shows them lit by a test tone).
	COffscreenImage linux = decodeFile (ZELVAR_LINUX_PANEL_PICTURE);
	ASSERT_TRUE (linux.isValid ()) << ZELVAR_LINUX_PANEL_PICTURE;
	ASSERT_EQ (linux.getWidth (), 1710);
	ASSERT_EQ (linux.getHeight (), 650);
	std::vector<CView*> views;
	collect (frame, views);
	std::vector<CRect> meters;
	for (CView* v : views)
		if (dynamic_cast<CVuMeterKV*> (v))
		{
			CRect m = frameRect (v);
			meters.push_back (CRect (m.left * 2, m.top * 2, m.right * 2, m.bottom * 2));
		}
	ASSERT_EQ (meters.size (), 4u);

	const int cell = 30;
	int cells = 0, close = 0;
	double worst = 0;
	CPoint worstAt;
	for (int y0 = 0; y0 + cell <= 650; y0 += cell)
		for (int x0 = 0; x0 + cell <= 1710; x0 += cell)
		{
			CRect r (x0, y0, x0 + cell, y0 + cell);
			bool onMeter = false;
			for (const CRect& m : meters)
				onMeter = onMeter || m.rectOverlap (r);
			if (onMeter)
				continue;
			double sum[2][3] = {};
			for (int y = y0; y < y0 + cell; ++y)
				for (int x = x0; x < x0 + cell; ++x)
				{
					CColor a = image.getColor (x, y), b = linux.getColor (x, y);
					sum[0][0] += a.red, sum[0][1] += a.green, sum[0][2] += a.blue;
					sum[1][0] += b.red, sum[1][1] += b.green, sum[1][2] += b.blue;
				}
			double diff = 0;
			for (int c = 0; c < 3; ++c)
				diff = std::max (diff, std::fabs (sum[0][c] - sum[1][c]) / (cell * cell));
			++cells;
			close += diff <= 6;
			if (diff > worst)
			{
				worst = diff;
				worstAt = CPoint (x0, y0);
			}
		}
	std::cout << "[ compare ] " << close << " of " << cells << " cells within 6 levels of the Linux picture; worst "
	          << worst << " at " << worstAt.x << "," << worstAt.y << "\n";
	// Bitmaps are the same pixels on both back ends; only text (GDI's and
	// cairo's rasterisers of the same font) and the few shapes differ.
	EXPECT_GE (close, cells * 95 / 100);
	EXPECT_LT (worst, 40);

	editor->close ();
	view = nullptr;
	setModuleHandle (nullptr);
}
