// zelvar-panel-legend: opens the amplifier's real panel in-process (the
// in-memory platform, the product's effect), draws it at 2x with a numbered
// marker beside every control bound to a host parameter, and prints
// "number<TAB>title" for each, in the order of the numbers. docs/controls.md
// lists the controls under the same numbers.
//
//   zelvar-panel-legend [PNG]        default: controls.png
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "tools/panel-legend/PanelLegend.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

using namespace Steinberg;

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)))
    {
        std::fprintf(argc > 2 ? stderr : stdout,
                     "usage: zelvar-panel-legend [PNG]\n"
                     "Draws the front panel at 2x with a numbered marker beside each control into PNG\n"
                     "(default controls.png) and prints the numbers with the controls' parameter titles.\n");
        return argc > 2 ? 2 : 0;
    }
    const std::string path = argc == 2 ? argv[1] : "controls.png";

    zelvar::host::Module module(&GetPluginFactory);
    if (!module.ok())
    {
        std::fprintf(stderr, "zelvar-panel-legend: %s\n", module.error().c_str());
        return 1;
    }
    int status = 0;
    {
        zelvar::host::PluginInstance instance(module);
        if (!instance.ok())
        {
            std::fprintf(stderr, "zelvar-panel-legend: %s\n", instance.error().c_str());
            return 1;
        }
        IPtr<IPlugView> view = owned(instance.controller()->createView("editor"));
        auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
        if (!editor || !editor->open(nullptr, VSTGUI::PlatformType::kNull))
        {
            std::fprintf(stderr, "zelvar-panel-legend: the panel does not open\n");
            return 1;
        }
        const auto entries = panel_legend::collectLegend(editor->getFrame(), instance.controller());
        if (entries.empty())
        {
            std::fprintf(stderr, "zelvar-panel-legend: the panel has no bound controls\n");
            status = 1;
        }
        else if (!panel_legend::drawLegend(editor->getFrame(), entries, 2.0, path))
        {
            std::fprintf(stderr, "zelvar-panel-legend: cannot write '%s'\n", path.c_str());
            status = 1;
        }
        else
        {
            for (const auto& entry : entries)
                std::printf("%d\t%s\n", entry.number, entry.title.c_str());
        }
        editor->close();
    }
    return status;
}
