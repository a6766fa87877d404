// The front panel's resources in the Windows library: under their
// upper-case names, the description as "DATA" and the bitmaps as "PNG",
// byte for byte the files they were made from, and found by the GUI
// layer's lookup through the module handle.
#include "resources/panel/PanelResources.h"
#include "sdk/ModuleHandle.h"
#include "vstgui/platform/ResourceLookup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Expected
{
    const char* name;     // as the editor asks for it
    const char* resource; // in the library
    const char* type;
};

// The whole list, spelled out: a resource missing from the generated script
// fails here by name.
const Expected kResources[] = {
    {"vexa.uidesc", "VEXA.UIDESC", "DATA"},
    {"container_brandek_amp.png", "CONTAINER_BRANDEK_AMP.PNG", "PNG"},
    {"chickenhead2.png", "CHICKENHEAD2.PNG", "PNG"},
    {"chickenhead3.png", "CHICKENHEAD3.PNG", "PNG"},
    {"blackplastic.png", "BLACKPLASTIC.PNG", "PNG"},
    {"fxknob.png", "FXKNOB.PNG", "PNG"},
    {"whitedust.png", "WHITEDUST.PNG", "PNG"},
    {"vsbackshort56.png", "VSBACKSHORT56.PNG", "PNG"},
    {"vshandsmall56.png", "VSHANDSMALL56.PNG", "PNG"},
    {"medtoggleswitch.png", "MEDTOGGLESWITCH.PNG", "PNG"},
    {"vuledon.png", "VULEDON.PNG", "PNG"},
    {"vuledoff.png", "VULEDOFF.PNG", "PNG"},
};

std::vector<uint8_t> fileBytes(const std::string& name)
{
    const std::string path = name == "vexa.uidesc" ? std::string(ZELVAR_PANEL_SOURCE_DIR) + "/" + name
                                                   : std::string(ZELVAR_PANEL_BITMAP_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> resourceBytes(HMODULE module, const char* name, const char* type)
{
    HRSRC info = FindResourceA(module, name, type);
    if (info == nullptr)
        return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, info)));
    return data ? std::vector<uint8_t>(data, data + SizeofResource(module, info)) : std::vector<uint8_t>{};
}

TEST(WindowsPanelResources, TheLibraryCarriesEachResourceByteForByte)
{
    const std::string library = std::string(ZELVAR_BUNDLE) + "/Contents/x86_64-win/Zelvar.vst3";
    HMODULE module = LoadLibraryA(library.c_str());
    ASSERT_NE(module, nullptr) << library;
    for (const Expected& e : kResources)
    {
        const std::vector<uint8_t> bytes = resourceBytes(module, e.resource, e.type);
        ASSERT_FALSE(bytes.empty()) << e.resource;
        EXPECT_EQ(bytes, fileBytes(e.name)) << e.resource;
    }
    // Only under the upper-case name and its own type.
    EXPECT_EQ(FindResourceA(module, "VEXA.UIDESC", "PNG"), nullptr);
    EXPECT_EQ(FindResourceA(module, "VEXA.UIDESC", MAKEINTRESOURCEA(10)), nullptr);
    FreeLibrary(module);
}

TEST(WindowsPanelResources, TheLookupFindsThemThroughTheModuleHandle)
{
    // This executable carries the same resource objects; it stands in for
    // the library whose DllMain records its handle.
    Steinberg::setModuleHandle(GetModuleHandleA(nullptr));
    zelvar::registerPanelResources();
    for (const Expected& e : kResources)
    {
        const auto bytes = VSTGUI::lookupResource(e.name);
        ASSERT_TRUE(bytes.has_value()) << e.name;
        EXPECT_EQ(*bytes, fileBytes(e.name)) << e.name;
    }
    EXPECT_FALSE(VSTGUI::lookupResource("missing.png").has_value());
    EXPECT_FALSE(VSTGUI::lookupResource("").has_value());

    const auto& list = zelvar::panelResources();
    // The bitmaps again at 1.5x, 2x and 3x ("name@2x.png", kept as
    // "NAME$2X.PNG" in the library), found by their names too.
    ASSERT_EQ(list.size(), std::size(kResources) + 3 * (std::size(kResources) - 1));
    for (const char* scaled : {"chickenhead2@1.5x.png", "vuledon@2x.png", "container_brandek_amp@3x.png"})
        EXPECT_TRUE(VSTGUI::lookupResource(scaled).has_value()) << scaled;
    EXPECT_STREQ(list.front().name, zelvar::kPanelDescriptionResource);
    VSTGUI::setResourceProvider({});
    Steinberg::setModuleHandle(nullptr);
}

} // namespace
