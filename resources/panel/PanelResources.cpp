#include "resources/panel/PanelResources.h"

#include "vstgui/platform/ResourceLookup.h"

// zelvar::panel_data::kBounds: every resource's name and the symbols the
// assembler put around its bytes, generated from the resource list.
#include "PanelResourceTable.inc"

namespace zelvar {

const std::vector<PanelResource>& panelResources()
{
    static const std::vector<PanelResource> resources = [] {
        std::vector<PanelResource> list;
        for (const auto& bounds : panel_data::kBounds)
        {
            // The two symbols bound separate objects as far as C++ knows,
            // so their distance is taken as addresses.
            const auto size = reinterpret_cast<uintptr_t>(bounds.end) - reinterpret_cast<uintptr_t>(bounds.start);
            list.push_back({bounds.name, bounds.start, static_cast<size_t>(size)});
        }
        return list;
    }();
    return resources;
}

void registerPanelResources()
{
    for (const auto& resource : panelResources())
        VSTGUI::registerResource(resource.name, resource.data, resource.size);
}

} // namespace zelvar
