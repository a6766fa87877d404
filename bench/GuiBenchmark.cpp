// The editor repaints its whole panel on every 50 ms tick, so one full
// repaint of a panel like ours must stay far below a frame's worth of the
// UI thread: an 855 x 325 frame with a background picture, a dozen
// 80-frame filmstrip knobs, four 20-LED meters and forty labels, drawn
// off-screen.

#include "GuiBenchmarkScene.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN ();
