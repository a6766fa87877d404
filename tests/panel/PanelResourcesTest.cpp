// The panel's resources compiled into the library and registered with
// VSTGUI's resource lookup: the description, exactly the bitmaps it names,
// and those bitmaps again at 1.5x, 2x and 3x, each found by its name with
// its own bytes.
#include "PanelTestSupport.h"

#include "resources/panel/PanelResources.h"
#include "vstgui/platform/ResourceLookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

} // namespace

TEST(PanelResources, TheDescriptionFirstThenItsBitmapsThenTheirScaledSets)
{
    const auto& resources = zelvar::panelResources();
    ASSERT_EQ(resources.size(), 1u + 4u * 11u);
    EXPECT_STREQ(resources.front().name, "vexa.uidesc");
    EXPECT_STREQ(zelvar::kPanelDescriptionResource, "vexa.uidesc");
    EXPECT_TRUE(startsWith(resources.front().data, resources.front().size, "<?xml", 5));

    std::set<std::string> names;
    for (size_t i = 1; i < 12; ++i)
    {
        const auto& r = resources[i];
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(names.insert(r.name).second) << "listed twice";
        EXPECT_TRUE(startsWith(r.data, r.size, "\x89PNG\r\n\x1a\n", 8));
    }
    // Exactly the bitmaps the description names, by their paths.
    std::set<std::string> paths;
    for (const auto& bitmap : panelDescription().getBitmapNames())
        paths.insert(*panelDescription().getBitmapPath(bitmap));
    EXPECT_EQ(names, paths);

    // Then the same bitmaps, in the same order, at each scale.
    const char* const suffixes[] = {"@1.5x.png", "@2x.png", "@3x.png"};
    for (size_t set = 0; set < 3; ++set)
        for (size_t i = 1; i < 12; ++i)
        {
            const auto& r = resources[set * 11 + 11 + i];
            std::string expected = resources[i].name;
            expected.replace(expected.size() - 4, 4, suffixes[set]);
            EXPECT_EQ(r.name, expected);
            EXPECT_TRUE(startsWith(r.data, r.size, "\x89PNG\r\n\x1a\n", 8)) << r.name;
        }
}

TEST(PanelResources, RegisteredResourcesAreFoundByName)
{
    zelvar::registerPanelResources();
    zelvar::registerPanelResources(); // twice changes nothing
    for (const auto& resource : zelvar::panelResources())
    {
        SCOPED_TRACE(resource.name);
        const auto found = VSTGUI::lookupResource(resource.name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->size(), resource.size);
        EXPECT_TRUE(*found == std::vector<uint8_t>(resource.data, resource.data + resource.size));
    }
    // The editor's path: the description parsed from the lookup, and every
    // bitmap it names found through the lookup by its path.
    VSTGUI::UIDescription description;
    ASSERT_TRUE(description.parseResource("vexa.uidesc", VSTGUI::lookupResource)) << description.getErrorMessage();
    for (const auto& bitmap : description.getBitmapNames())
        EXPECT_TRUE(VSTGUI::lookupResource(*description.getBitmapPath(bitmap)).has_value()) << bitmap;

    // Names are whole and case-sensitive; the Windows spellings are not
    // the names here.
    for (const char* other : {"VEXA.UIDESC", "chickenhead2", "CHICKENHEAD2.PNG", "knob.png", ""})
        EXPECT_FALSE(VSTGUI::lookupResource(other).has_value()) << other;
}
