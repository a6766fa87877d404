// The front panel's resources on Windows: compiled into the library by the
// resource compiler (the description as type "DATA", each bitmap as type
// "PNG", each under its name in upper case, with '$' for the '@' of a
// scaled bitmap's name) and found through the module handle that DllMain
// recorded.
#include "resources/panel/PanelResources.h"

#include "sdk/ModuleHandle.h"
#include "vstgui/platform/ResourceLookup.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

// zelvar::panel_data::kNames: every resource's name, generated from the
// resource list.
#include "PanelResourceNames.inc"

namespace zelvar {

namespace {

// The name a resource has in the module.
std::string moduleName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return c == '@' ? '$' : static_cast<char>(std::toupper(c));
    });
    return name;
}

// The resource type a name is kept under: bitmaps by their extension,
// everything else as plain data.
const char* resourceType(const std::string& upperName)
{
    const std::string png = ".PNG";
    if (upperName.size() > png.size() && upperName.compare(upperName.size() - png.size(), png.size(), png) == 0)
        return "PNG";
    return "DATA";
}

// The resource's bytes inside the loaded module, or nothing. Resource data
// stays mapped for as long as the module is loaded.
std::optional<PanelResource> findInModule(const char* name)
{
    auto* module = static_cast<HMODULE>(Steinberg::getModuleHandle());
    if (module == nullptr || name == nullptr)
        return std::nullopt;
    const std::string upper = moduleName(name);
    HRSRC info = FindResourceA(module, upper.c_str(), resourceType(upper));
    if (info == nullptr)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0)
        return std::nullopt;
    return PanelResource{name, static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

} // namespace

const std::vector<PanelResource>& panelResources()
{
    static const std::vector<PanelResource> resources = [] {
        std::vector<PanelResource> list;
        for (const char* name : panel_data::kNames)
            if (auto found = findInModule(name))
                list.push_back(*found);
        return list;
    }();
    return resources;
}

void registerPanelResources()
{
    // Looked up when asked for, so a name outside the list (a description
    // naming a bitmap the library lacks) is simply not found.
    VSTGUI::setResourceProvider([](const std::string& name) -> std::optional<VSTGUI::ResourceBytes> {
        auto found = findInModule(name.c_str());
        if (!found)
            return std::nullopt;
        return VSTGUI::ResourceBytes(found->data, found->data + found->size);
    });
}

} // namespace zelvar
