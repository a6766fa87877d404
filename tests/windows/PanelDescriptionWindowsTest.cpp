// The panel description read by the Windows build of the description
// reader: the same tables and templates the Linux panel tests expect, and a
// tree that expands without a warning. (The XML reader's own cases run in
// this executable too.)
#include "PanelExpectations.h"
#include "vstgui/uidescription/UIDescription.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Reads the description file whole and parses it; failures are recorded as non-fatal expectations,
// so a description is still returned and the caller's validity check decides whether to stop.
UIDescription readPanel()
{
    // Binary mode hands the parser the file's exact bytes, with no CRLF translation on Windows.
    std::ifstream file(ZELVAR_PANEL_DESCRIPTION, std::ios::binary);
    EXPECT_TRUE(file) << ZELVAR_PANEL_DESCRIPTION;
    // If the file did not open, this vector is empty and parse() reports the error.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    UIDescription description;
    EXPECT_TRUE(description.parse(bytes)) << description.getErrorMessage();
    return description;
}

TEST(PanelDescriptionOnWindows, TablesAndTemplatesAreThoseOfTheLinuxBuild)
{
    using namespace PanelExpectations;
    const auto description = readPanel();
    // Stops here because every lookup below needs a parsed description.
    ASSERT_TRUE(description.isValid());
    for (const auto& warning : description.getWarnings())
        ADD_FAILURE() << warning;

    EXPECT_EQ(description.getTemplateNames().size(), kTemplates);

    EXPECT_EQ(description.getBitmapNames().size(), std::size(kBitmaps));
    for (const auto& bitmap : kBitmaps)
    {
        const auto* entry = description.getBitmap(bitmap.name);
        ASSERT_NE(entry, nullptr) << bitmap.name;
        EXPECT_EQ(entry->path, std::string(bitmap.name) + ".png");
    }

    // Each control tag equals its index in kControlTagNames, for tags 0 to 57.
    for (int32_t tag = 0; tag < 58; ++tag)
        EXPECT_EQ(description.getTagForName(kControlTagNames[tag]), tag) << kControlTagNames[tag];
    for (const auto& reserved : kReservedTags)
        EXPECT_EQ(description.getTagForName(reserved.name), reserved.tag) << reserved.name;
    for (const auto& entry : kHostParameterTags)
        EXPECT_EQ(description.getTagForName(entry.name), entry.tag) << entry.name;
    // Tab tags run consecutively: TAB_CTRL_0 maps to kFirstTabTag, TAB_CTRL_3 to kFirstTabTag + 3.
    for (int i = 0; i < kTabTags; ++i)
        EXPECT_EQ(description.getTagForName("TAB_CTRL_" + std::to_string(i)), kFirstTabTag + i);

    std::vector<std::string> expansionWarnings;
    const auto tree = description.createTree("Editor", &expansionWarnings);
    ASSERT_TRUE(tree);
    // The streamed front() is only evaluated when the check fails, which means the vector is not
    // empty.
    EXPECT_TRUE(expansionWarnings.empty()) << expansionWarnings.front();
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].attributeOr("custom-view-name"), "AmpControls");
}

} // namespace
