// Opening the amplifier's panel at the scales of real screens: the editor
// made by the controller, told the host's scale, opened (the description
// read, the views built, the bitmaps of that scale decoded) and painted
// once in full at its device size into a surface of that size, as into a
// window's back buffer; then closed. The
// in-memory platform frame stands in for the window, so the figure is the
// plug-in's own cost, without a window system. The argument is the scale
// in percent; 100 is the baseline.
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/COffscreenContext.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

using namespace Steinberg;

// The controller's editor, told the host's `scale` and opened in the
// in-memory frame; nullptr, with the benchmark skipped, when a step fails.
// `view` keeps it alive.
static Sock2VST3::VST3EditorKV* openEditor(zelvar::host::PluginInstance& instance, double scale,
                                           IPtr<IPlugView>& view, benchmark::State& state)
{
    view = instance.ok() ? owned(instance.controller()->createView("editor")) : nullptr;
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    FUnknownPtr<IPlugViewContentScaleSupport> contentScale(view);
    if (!editor || !contentScale)
    {
        state.SkipWithError("no editor");
        return nullptr;
    }
    contentScale->setContentScaleFactor(static_cast<IPlugViewContentScaleSupport::ScaleFactor>(scale));
    if (!editor->open(nullptr, VSTGUI::PlatformType::kNull))
    {
        state.SkipWithError("the editor did not open");
        return nullptr;
    }
    return editor;
}

static void BM_EditorOpenAndFirstPaint(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    zelvar::host::Module module(&GetPluginFactory);
    zelvar::host::PluginInstance instance(module);
    if (!instance.ok())
    {
        state.SkipWithError("no instance");
        return;
    }
    for (auto _ : state)
    {
        IPtr<IPlugView> view;
        auto* editor = openEditor(instance, scale, view, state);
        if (!editor)
            return;
        // The first paint, into a surface of the window's size as a
        // window's back buffer.
        const VSTGUI::CRect device = editor->getFrame()->getDeviceSize();
        VSTGUI::COffscreenContext surface(static_cast<int32_t>(device.getWidth()),
                                          static_cast<int32_t>(device.getHeight()));
        surface.paintFrame(editor->getFrame());
        benchmark::ClobberMemory();
        editor->close();
    }
}
// The bitmaps are decoded on several threads: the wall time is what counts.
BENCHMARK(BM_EditorOpenAndFirstPaint)->Arg(100)->Arg(125)->Arg(150)->Arg(200)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// The panel repaints itself in full on every tick of its timer (20 times a
// second) while it is open, so that the meters move: one such repaint at
// each scale, with the bitmaps already decoded.
static void BM_EditorFullRepaint(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    zelvar::host::Module module(&GetPluginFactory);
    zelvar::host::PluginInstance instance(module);
    IPtr<IPlugView> view;
    auto* editor = openEditor(instance, scale, view, state);
    if (!editor)
        return;
    const VSTGUI::CRect device = editor->getFrame()->getDeviceSize();
    VSTGUI::COffscreenContext offscreen(static_cast<int32_t>(device.getWidth()), static_cast<int32_t>(device.getHeight()));
    offscreen.paintFrame(editor->getFrame());
    for (auto _ : state)
    {
        offscreen.paintFrame(editor->getFrame());
        benchmark::ClobberMemory();
    }
    editor->close();
}
BENCHMARK(BM_EditorFullRepaint)->Arg(100)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
