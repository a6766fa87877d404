// Full repaints on the Windows drawing back end (GDI), run under Wine:
// the editor repaints its whole panel on every 50 ms tick. Google Benchmark
// has no Windows build here, so this times by hand, as the median of
// several rounds, and reports each figure next to a baseline measured in
// the same run (a plain copy of an 855 x 325 back buffer), since the
// machines are shared and Wine adds its own noise.
//
//   scripts/wine-run.sh build-win/bench/gdi_bench.exe

#include "GuiBenchmarkScene.h"

#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "sdk/ModuleHandle.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory ();

namespace {

using namespace VSTGUI;

// Milliseconds per call of work: the median of seven rounds, each about
// 0.2 s long.
double millisecondsPer (const std::function<void (int)>& work)
{
	using Clock = std::chrono::steady_clock;
	int calls = 1;
	for (;;)
	{
		const auto start = Clock::now ();
		for (int i = 0; i < calls; ++i)
			work (i);
		if (Clock::now () - start > std::chrono::milliseconds (20) || calls >= (1 << 24))
			break;
		calls *= 2;
	}
	calls *= 10;
	std::vector<double> rounds;
	for (int r = 0; r < 7; ++r)
	{
		const auto start = Clock::now ();
		for (int i = 0; i < calls; ++i)
			work (i);
		const std::chrono::duration<double, std::milli> took = Clock::now () - start;
		rounds.push_back (took.count () / calls);
	}
	std::sort (rounds.begin (), rounds.end ());
	return rounds[rounds.size () / 2];
}

} // namespace

int main ()
{
	std::vector<uint32_t> from (855 * 325, 0x12345678u), to (855 * 325);
	const double copy = millisecondsPer ([&] (int i) {
		from[static_cast<size_t> (i) % from.size ()] = static_cast<uint32_t> (i);
		std::memcpy (to.data (), from.data (), from.size () * sizeof (uint32_t));
	});

	GuiBenchmarkScene::Panel scene;
	COffscreenContext sceneBuffer (855, 325);
	const double sceneRepaint = millisecondsPer ([&] (int i) {
		GuiBenchmarkScene::tick (scene, i);
		sceneBuffer.paintFrame (scene.frame);
	});

	// The amplifier's own panel, from the description and bitmaps this
	// executable carries as resources, as the library does.
	Steinberg::setModuleHandle (GetModuleHandleA (nullptr));
	zelvar::host::Module module (&GetPluginFactory);
	zelvar::host::PluginInstance instance (module);
	if (!module.ok () || !instance.ok ())
	{
		std::fprintf (stderr, "the amplifier did not load\n");
		return 1;
	}
	Steinberg::IPtr<Steinberg::IPlugView> view = Steinberg::owned (instance.controller ()->createView ("editor"));
	auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*> (view.get ());
	if (!editor || !editor->open (nullptr, PlatformType::kNull))
	{
		std::fprintf (stderr, "the amplifier's panel did not open\n");
		return 1;
	}
	COffscreenContext panelBuffer (855, 325);
	const double panelRepaint = millisecondsPer ([&] (int) { panelBuffer.paintFrame (editor->getFrame ()); });
	editor->close ();

	std::printf ("%-44s %9s %10s\n", "full repaint, 855 x 325, off-screen on GDI", "ms", "x baseline");
	std::printf ("%-44s %9.4f %10.1f\n", "copy of the back buffer (baseline)", copy, 1.0);
	std::printf ("%-44s %9.4f %10.1f\n", "scene: 12 knobs, 4 meters, 40 labels", sceneRepaint, sceneRepaint / copy);
	std::printf ("%-44s %9.4f %10.1f\n", "the amplifier's panel", panelRepaint, panelRepaint / copy);
	return 0;
}
