// The editor repaints its whole panel on every 50 ms tick, so one full
// repaint of a panel like ours must stay far below a frame's worth of the
// UI thread: an 855 x 325 frame with a background picture, a dozen
// 80-frame filmstrip knobs, four 20-LED meters and forty labels, drawn
// off-screen.
//
// Also the cost of decoding the panel's bitmaps when a panel opens: the 1x
// set against the 2x set that a panel opened at 2x decodes in addition.
// The PNGs are read from the folder in ZELVAR_PANEL_BITMAPS_DIR (the build
// tree's resources/panel/bitmaps).

#include "GuiBenchmarkScene.h"

#include "vstgui/platform/IPlatformBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace GuiBenchmarkScene;

void BM_FullPanelRepaint (benchmark::State& state)
{
	Panel panel;
	COffscreenContext offscreen (855, 325);
	int t = 0;
	for (auto _ : state)
	{
		GuiBenchmarkScene::tick (panel, t++);
		offscreen.paintFrame (panel.frame);
		benchmark::ClobberMemory ();
	}
	state.counters["knobs"] = static_cast<double> (panel.allKnobs.size ());
	state.counters["meters"] = static_cast<double> (panel.meters.size ());
	state.counters["labels"] = panel.labelCount;
}
BENCHMARK (BM_FullPanelRepaint)->Unit (benchmark::kMillisecond);

// Argument: 1 for the 1x set, 2 for the 2x set.
void BM_DecodePanelBitmaps (benchmark::State& state)
{
	const char* directory = std::getenv ("ZELVAR_PANEL_BITMAPS_DIR");
	if (!directory)
	{
		state.SkipWithError ("set ZELVAR_PANEL_BITMAPS_DIR to the panel's bitmap folder");
		return;
	}
	const char* names[] = {"container_brandek_amp", "chickenhead2", "chickenhead3", "blackplastic",
	                       "fxknob", "whitedust", "vsbackshort56", "vshandsmall56",
	                       "medtoggleswitch", "vuledon", "vuledoff"};
	const std::string suffix = state.range (0) == 1 ? ".png" : "@" + std::to_string (state.range (0)) + "x.png";
	std::vector<std::vector<uint8_t>> files;
	size_t bytes = 0;
	for (const char* name : names)
	{
		std::ifstream in (std::string (directory) + "/" + name + suffix, std::ios::binary);
		files.emplace_back ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
		if (files.back ().empty ())
		{
			state.SkipWithError ("a bitmap is missing");
			return;
		}
		bytes += files.back ().size ();
	}
	for (auto _ : state)
		for (const auto& f : files)
		{
			auto decoded = VSTGUI::IPlatformBitmap::createFromPNG (f.data (), f.size ());
			benchmark::DoNotOptimize (decoded.get ());
		}
	state.counters["pngBytes"] = static_cast<double> (bytes);
}
BENCHMARK (BM_DecodePanelBitmaps)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN ();
