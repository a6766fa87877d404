// The panel description as compiled into the library: it parses cleanly,
// its tables (bitmaps, font, colour, control tags, custom section) hold
// the panel's entries, and the "Editor" template expands into the window,
// the main container and every group, control, label and menu with the
// places and attributes the panel needs.
#include "PanelExpectations.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace VSTGUI;

namespace {

// Yields the one view the expanded "Editor" window holds. It returns null when the window holds
// zero views or more than one, so callers can ASSERT on null instead of reading the wrong child.
const UIViewNode* mainContainer()
{
    const auto& tree = panelEditorTree();
    // The size check keeps front() from running on an empty child list.
    return tree.children.size() == 1 ? &tree.children.front() : nullptr;
}

// The group view built from a template, by the template's name.
const UIViewNode* groupView(const std::string& templateName)
{
    // Searches only the main container's direct children, so a container nested deeper is never
    // returned. The first child whose "template" attribute matches the name wins. It returns null
    // when the main container is missing or no child matches.
    const auto* main = mainContainer();
    if (!main)
        return nullptr;
    for (const auto& child : main->children)
        if (attributeOf(child, "template") == templateName)
            return &child;
    return nullptr;
}

} // namespace

// Checks parsing and template expansion separately, because a description can be valid yet still
// report warnings while "Editor" expands.
TEST(PanelDescription, ParsesWithoutWarnings)
{
    const auto& description = panelDescription();
    // Uses ASSERT rather than EXPECT because the later calls on an invalid description would only
    // add noise. The parser's error message is printed with the failure.
    ASSERT_TRUE(description.isValid()) << description.getErrorMessage();
    // Turns each warning into its own failure, so every warning shows up in one run instead of
    // only the first.
    for (const auto& warning : description.getWarnings())
        ADD_FAILURE() << warning;
    // createTree fills this vector during expansion. An empty optional means the expansion failed
    // outright; a filled one can still come with warnings.
    std::vector<std::string> expansionWarnings;
    ASSERT_TRUE(description.createTree("Editor", &expansionWarnings).has_value());
    for (const auto& warning : expansionWarnings)
        ADD_FAILURE() << warning;
}

// Checks three kinds of tag names: positional amplifier controls, host parameters listed with
// explicit tags, and reserved names. A name that does not match, even by a trailing space or by
// letter case, must give -1.
TEST(PanelDescription, EveryControlTagNameResolvesToItsParameter)
{
    using namespace PanelExpectations;
    const auto& description = panelDescription();
    // Control tags are positional. kControlTagNames[i] must resolve to i for i from 0 to 57, so
    // reordering that array changes every tag after the moved entry.
    for (int32_t tag = 0; tag < 58; ++tag)
        EXPECT_EQ(description.getTagForName(kControlTagNames[tag]), tag) << '"' << kControlTagNames[tag] << '"';
    for (const auto& entry : kHostParameterTags)
        EXPECT_EQ(description.getTagForName(entry.name), entry.tag) << entry.name;

    // Collects the reserved names in a map. A name listed twice keeps only its last tag, and the
    // names are then checked in sorted order.
    std::map<std::string, int32_t> reserved;
    for (const auto& entry : kReservedTags)
        reserved[entry.name] = entry.tag;
    // Generates the tab names: TAB_CTRL_0 maps to kFirstTabTag, TAB_CTRL_1 to kFirstTabTag + 1,
    // and so on up to kTabTags - 1. Because "TAB_CTRL_32" must resolve to -1 below, kTabTags can
    // be at most 32.
    for (int i = 0; i < kTabTags; ++i)
        reserved["TAB_CTRL_" + std::to_string(i)] = kFirstTabTag + i;
    for (const auto& [name, tag] : reserved)
        EXPECT_EQ(description.getTagForName(name), tag) << name;

    // Names match whole, with their spaces and case.
    for (const char* near : {"Cab Vol L ", "cab vol l", "CabVolL", "NG2Threshold", "VintMod  Sw", "VintModSw",
                             "TAB_CTRL_32", "JOYSTICK_Z", ""})
        EXPECT_EQ(description.getTagForName(near), -1) << '"' << near << '"';
}

// Checks every expected bitmap with its file and kind, the single named font, and the one named
// colour.
TEST(PanelDescription, BitmapFontAndColourTables)
{
    const auto& description = panelDescription();
    // Keyed by bitmap name, so a name repeated in kBitmaps is counted once. Its last kind wins in
    // the size comparison at the next check.
    std::map<std::string, std::string> kinds;
    for (const auto& bitmap : PanelExpectations::kBitmaps)
        kinds[bitmap.name] = bitmap.kind;
    // Comparing counts catches bitmaps the description has but the expectations do not list. The
    // loop below only catches the reverse case.
    EXPECT_EQ(description.getBitmapNames().size(), kinds.size());
    for (const auto& [name, kind] : kinds)
    {
        const auto* bitmap = description.getBitmap(name);
        ASSERT_NE(bitmap, nullptr) << name;
        // Each bitmap's file path is its name plus ".png", e.g. "vuledon" must point at
        // "vuledon.png".
        EXPECT_EQ(bitmap->path, name + ".png");
        // A bitmap without a "vexatype" attribute reads as "", so a kBitmaps entry with an empty
        // kind passes only when the attribute is missing or empty.
        EXPECT_EQ(bitmap->attributes.count("vexatype") ? bitmap->attributes.at("vexatype") : "", kind) << name;
    }

    // Looked up by the font's full entry name. The fields checked are family, point size and each
    // style flag on its own.
    const auto* font = description.getFont("Verdana 14 bold ital");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "Verdana");
    EXPECT_EQ(font->size, 14.0);
    EXPECT_TRUE(font->bold);
    EXPECT_TRUE(font->italic);
    EXPECT_FALSE(font->underline);

    // The colour is compared as one value, so a change in any one of the four components fails the
    // check.
    EXPECT_EQ(description.getColor("Brown"), (UIColorValue{0x8E, 0x60, 0x1C, 0xFF}));
}

// The description keeps custom attribute groups beyond the view tree. This test reads the editor
// settings group, checks that the grid group exists, and reads the template registry.
TEST(PanelDescription, CustomSectionKeepsTheAuthoringState)
{
    const auto& description = panelDescription();
    const auto* editor = description.getCustomAttributes("UIEditController");
    ASSERT_NE(editor, nullptr);
    // Testing count first avoids at() throwing on a missing key. A missing "KnobMode" therefore
    // fails as a mismatch against "" instead of aborting the test.
    EXPECT_EQ(editor->count("KnobMode") ? editor->at("KnobMode") : "", "2");
    // Only the presence of this group is required; its contents are not checked.
    EXPECT_NE(description.getCustomAttributes("UIGridController"), nullptr);

    const auto* registry = description.getCustomAttributes("VexaTemplateRegistry");
    ASSERT_NE(registry, nullptr);
    // Every template but "Editor" is registered with its kind.
    const auto& names = description.getTemplateNames();
    // The template count includes "Editor", even though the loop skips it.
    EXPECT_EQ(names.size(), PanelExpectations::kTemplates);
    for (const auto& name : names)
    {
        if (name == "Editor")
            continue;
        // Registry keys are template names with spaces replaced by underscores, e.g. "Vexa
        // KnobGroup 0" becomes "Vexa_KnobGroup_0".
        std::string key = name;
        for (auto& c : key)
            if (c == ' ')
                c = '_';
        // The kind is chosen by the first substring that matches, defaulting to
        // "userViewContainer". For example "Vexa MeterGroup 3" gives "metergroup", and "User
        // ViewContainer 1" falls through to "userViewContainer".
        std::string kind = "userViewContainer";
        if (name.find("KnobGroup") != std::string::npos)
            kind = "knobgroup";
        else if (name.find("MeterGroup") != std::string::npos)
            kind = "metergroup";
        else if (name.find("SliderGroup") != std::string::npos)
            kind = "slidergroup";
        else if (name.find("2-StateSwitchGroup") != std::string::npos)
            kind = "twostateswitchgroup";
        // A missing key reads as "<absent>", which equals no kind, so every unregistered template
        // fails with its name.
        EXPECT_EQ(registry->count(key) ? registry->at(key) : "<absent>", kind) << name;
    }
}

// Checks the window itself, then the single main container inside it and that container's
// template.
TEST(PanelDescription, EditorIsAFixed855By325WindowHoldingTheMainContainer)
{
    const auto& editor = panelEditorTree();
    EXPECT_EQ(editor.className, "CViewContainer");
    // Giving size, minSize and maxSize the same value pins the window at 855 by 325.
    EXPECT_EQ(attributeOf(editor, "size"), "855, 325");
    EXPECT_EQ(attributeOf(editor, "minSize"), "855, 325");
    EXPECT_EQ(attributeOf(editor, "maxSize"), "855, 325");
    EXPECT_EQ(attributeOf(editor, "background-color"), "~ GreyCColor");
    EXPECT_EQ(attributeOf(editor, "background-color-draw-style"), "filled and stroked");
    EXPECT_EQ(attributeOf(editor, "transparent"), "false");
    // Either an empty bitmap or no bitmap attribute at all is accepted for the window.
    EXPECT_TRUE(attributeOf(editor, "bitmap") == "" || attributeOf(editor, "bitmap") == "<absent>");

    const auto* main = mainContainer();
    // The message fires when the window holds zero views or more than one.
    ASSERT_NE(main, nullptr) << "the window holds one view";
    EXPECT_EQ(main->className, "CViewContainer");
    EXPECT_EQ(attributeOf(*main, "template"), "User ViewContainer 1");
    // The origin and size leave equal margins: 20 + 815 + 20 = 855 horizontally and 15 + 295 + 15
    // = 325 vertically.
    EXPECT_EQ(attributeOf(*main, "origin"), "20, 15");
    EXPECT_EQ(attributeOf(*main, "size"), "815, 295");
    EXPECT_EQ(attributeOf(*main, "custom-view-name"), "AmpControls");
    EXPECT_EQ(attributeOf(*main, "bitmap"), "container_brandek_amp");
    EXPECT_EQ(attributeOf(*main, "transparent"), "false");
    // The view's own colour wins over its template's.
    EXPECT_EQ(attributeOf(*main, "background-color"), "~ GreyCColor");
    // Reading the template directly shows it still declares black. The grey seen on the view
    // therefore comes from the view overriding its template.
    const auto* mainTemplate = panelDescription().getTemplate("User ViewContainer 1");
    ASSERT_NE(mainTemplate, nullptr);
    EXPECT_EQ(attributeOf(*mainTemplate, "background-color"), "~ BlackCColor");
}

// Children are drawn in list order, so this list fixes which views paint over which.
TEST(PanelDescription, MainContainerChildrenComeInDrawingOrder)
{
    const auto* main = mainContainer();
    ASSERT_NE(main, nullptr);
    // Groups by template name, free labels by title, menus by control tag.
    const std::vector<std::string> expected = {
        "Vexa KnobGroup 0",      "Vexa KnobGroup 1",          "Vexa KnobGroup 2",          "Vexa MeterGroup 1",
        "Vexa MeterGroup 2",     "Vexa MeterGroup 0",         "Vexa MeterGroup 3",         "Vexa KnobGroup 4",
        "Vexa KnobGroup 5",      "Vexa KnobGroup 6",          "label Zelvar V0.0.3.0",     "Vexa KnobGroup 7",
        "Vexa KnobGroup 8",      "Vexa SliderGroup 0",        "label Guitar",              "Vexa 2-StateSwitchGroup 0",
        "label Off",             "label On",                  "label Orvessa",             "Vexa 2-StateSwitchGroup 1",
        "Vexa SliderGroup 3",    "Vexa KnobGroup 3",          "Vexa 2-StateSwitchGroup 2", "Vexa 2-StateSwitchGroup 3",
        "label Mode/Source",     "label L",                   "label R",                   "menu Cab",
        "label Cab Model",       "menu TSModel",              "label Tonestack Model",     "menu Microphone",
        "menu MicDistance",      "menu MicPosition",          "Vexa 2-StateSwitchGroup 4", "label Vintage",
        "label Modern",          "label Quality",             "menu Quality",              "Vexa KnobGroup 9",
        "Vexa KnobGroup 10",     "menu GSModel",              "menu MicEnvironment",       "menu Session",
        "custom UserIrStrip",
    };
    std::vector<std::string> actual;
    for (const auto& child : main->children)
    {
        // Each child becomes one string, so the whole order can be compared at once. Anything of
        // an unlisted kind becomes "unexpected <class>" and makes the comparison fail.
        if (child.className == "CViewContainer")
            actual.push_back(attributeOf(child, "template"));
        else if (child.className == "CTextLabel")
            actual.push_back("label " + attributeOf(child, "title"));
        else if (child.className == "COptionMenu")
            actual.push_back("menu " + attributeOf(child, "control-tag"));
        else if (!attributeOf(child, "custom-view-name").empty())
            actual.push_back("custom " + attributeOf(child, "custom-view-name"));
        else
            actual.push_back("unexpected " + child.className);
    }
    // Comparing the vectors whole reports both lists, so a swap, an insertion or a missing child
    // all show up in one message. The list holds 22 groups, 13 free labels, 9 menus and 1 custom
    // strip.
    EXPECT_EQ(actual, expected);
}

// Expected layout for one group and its single control. Every value is compared as literal
// attribute text, so "16, 22" must match exactly, spacing included.
struct GroupRow
{
    const char* templateName;
    const char* origin;
    const char* size;
    const char* controlClass;
    const char* controlOrigin;
    const char* controlSize;
    const char* bitmap;
    const char* controlTag;
};

// One row per group, listed in drawing order. Lookup goes by template name through groupView, so
// the row order here is not itself checked.
constexpr GroupRow kGroups[] = {
    {"Vexa KnobGroup 0", "440, 60", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead2", "Bass"},
    {"Vexa KnobGroup 1", "250, 60", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead2", "Treble"},
    {"Vexa KnobGroup 2", "630, 60", "75, 85", "CAnimKnob", "16, 22", "42, 42", "blackplastic", "Volume"},
    {"Vexa MeterGroup 1", "30, 50", "31, 100", "CVuMeter", "7, 0", "17, 85", "vuledon", "InL"},
    {"Vexa MeterGroup 2", "715, 50", "30, 100", "CVuMeter", "4, 0", "17, 85", "vuledon", "OutL"},
    {"Vexa MeterGroup 0", "75, 50", "31, 100", "CVuMeter", "7, 0", "17, 85", "vuledon", "InR"},
    {"Vexa MeterGroup 3", "755, 50", "31, 100", "CVuMeter", "7, 0", "17, 85", "vuledon", "OutR"},
    {"Vexa KnobGroup 4", "535, 160", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead3", "Cab Vol L"},
    {"Vexa KnobGroup 5", "620, 160", "75, 62", "CAnimKnob", "15, 20", "42, 42", "chickenhead3", "Cab Vol R"},
    {"Vexa KnobGroup 6", "440, 160", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead3", "Width"},
    {"Vexa KnobGroup 7", "345, 60", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead2", "Mids"},
    {"Vexa KnobGroup 8", "130, 60", "75, 85", "CAnimKnob", "16, 22", "42, 42", "chickenhead2", "Gain"},
    {"Vexa SliderGroup 0", "190, 75", "75, 68", "CSlider", "33, 4", "12, 43", "vsbackshort56", "SlopeShift"},
    {"Vexa 2-StateSwitchGroup 0", "513, 80", "89, 60", "COnOffButton", "26, 3", "42, 42", "medtoggleswitch",
     "GuitarType"},
    {"Vexa 2-StateSwitchGroup 1", "715, 170", "77, 56", "COnOffButton", "15, 5", "42, 42", "medtoggleswitch",
     "Cab Sw"},
    {"Vexa SliderGroup 3", "30, 70", "75, 85", "CSlider", "30, 15", "12, 43", "vsbackshort56", "Trim"},
    {"Vexa KnobGroup 3", "30, 160", "75, 64", "CAnimKnob", "16, 22", "42, 42", "fxknob", "OverDrive"},
    {"Vexa 2-StateSwitchGroup 2", "15, 215", "53, 50", "COnOffButton", "5, 5", "44, 36", "medtoggleswitch",
     "StereoMono"},
    {"Vexa 2-StateSwitchGroup 3", "55, 215", "60, 45", "COnOffButton", "13, 3", "48, 42", "medtoggleswitch",
     "LeftRight"},
    {"Vexa 2-StateSwitchGroup 4", "360, 170", "74, 55", "COnOffButton", "14, 3", "42, 42", "medtoggleswitch",
     "VintMod Sw"},
    {"Vexa KnobGroup 9", "155, 205", "75, 64", "CAnimKnob", "16, 22", "42, 42", "whitedust", "NG2 Threshold"},
    {"Vexa KnobGroup 10", "575, 105", "75, 64", "CAnimKnob", "16, 22", "42, 42", "chickenhead3", "PA Push"},
};

// For each group, checks its place and size, that its template has the same size, and the one
// non-label control with its place, bitmap, tag and position among its siblings.
TEST(PanelDescription, GroupsPlaceTheirControlsAtTheirPlaces)
{
    const auto& description = panelDescription();
    for (const auto& row : kGroups)
    {
        SCOPED_TRACE(row.templateName);
        const auto* group = groupView(row.templateName);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->className, "CViewContainer");
        EXPECT_EQ(attributeOf(*group, "origin"), row.origin);
        EXPECT_EQ(attributeOf(*group, "size"), row.size);
        // The template is as large as the group that uses it.
        const auto* groupTemplate = description.getTemplate(row.templateName);
        ASSERT_NE(groupTemplate, nullptr);
        // A template whose size differs from the group that uses it fails here, even when the
        // group itself is right.
        EXPECT_EQ(attributeOf(*groupTemplate, "size"), row.size);

        std::vector<const UIViewNode*> controls;
        // Records the index of the last non-label child. Once exactly one control is asserted,
        // that index is the control's position.
        size_t controlIndex = 0;
        for (size_t i = 0; i < group->children.size(); ++i)
            if (group->children[i].className != "CTextLabel")
            {
                controls.push_back(&group->children[i]);
                controlIndex = i;
            }
        // This also guarantees the group has at least one child, so children.size() - 1 below
        // cannot wrap around.
        ASSERT_EQ(controls.size(), 1u);
        const auto& control = *controls.front();
        EXPECT_EQ(control.className, row.controlClass);
        EXPECT_EQ(attributeOf(control, "origin"), row.controlOrigin);
        EXPECT_EQ(attributeOf(control, "size"), row.controlSize);
        EXPECT_EQ(attributeOf(control, "bitmap"), row.bitmap);
        EXPECT_EQ(attributeOf(control, "control-tag"), row.controlTag);
        // Meters and switches come before their labels, the rest after.
        const std::string cls = row.controlClass;
        // Meters and switches must be the first child, with their labels after them. Knobs and
        // sliders must be the last child. For example, KnobGroup 0 has two children, so its knob
        // must sit at index 1.
        const size_t expectedIndex = (cls == "CVuMeter" || cls == "COnOffButton") ? 0u : group->children.size() - 1;
        EXPECT_EQ(controlIndex, expectedIndex);
    }
}

// Expected text for one label inside a group. An empty title or alignment means the attribute's
// text must be empty.
struct LabelRow
{
    const char* templateName;
    const char* origin;
    const char* size;
    const char* title;
    const char* font;
    const char* fontColour;
    const char* alignment;
};

// Rows for one template are listed in the order its labels appear among the group's children. A
// group can have several rows; 2-StateSwitchGroup 2 has three.
constexpr LabelRow kGroupLabels[] = {
    {"Vexa KnobGroup 0", "0, 5", "75, 15", "Bass", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 1", "0, 5", "75, 15", "Treble", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 2", "0, 5", "75, 15", "Volume", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa MeterGroup 1", "0, 86", "31, 14", "InL", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa MeterGroup 2", "-1, 86", "31, 14", "OutL", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa MeterGroup 0", "0, 86", "31, 14", "InR", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa MeterGroup 3", "0, 86", "31, 14", "OutR", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 4", "0, 5", "75, 15", "Cab Vol L", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa KnobGroup 5", "0, 5", "75, 15", "Cab Vol R", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa KnobGroup 6", "0, 5", "75, 15", "Spkr Width", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa KnobGroup 7", "0, 5", "75, 15", "Mids", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 8", "0, 5", "75, 15", "Gain", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa SliderGroup 0", "0, 53", "75, 15", "SlopeShift", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa 2-StateSwitchGroup 0", "20, 45", "56, 16", "Bass", "~ NormalFontSmall", "~ BlackCColor", "center"},
    {"Vexa 2-StateSwitchGroup 0", "42, 30", "74, 15", "", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa 2-StateSwitchGroup 1", "0, 35", "74, 24", "CabSw", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa SliderGroup 3", "0, 70", "75, 15", "Trim", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 3", "0, 5", "75, 15", "OverDrive", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa 2-StateSwitchGroup 2", "-10, 47", "74, 8", "", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa 2-StateSwitchGroup 2", "35, 10", "27, 16", "S", "~ NormalFont", "~ WhiteCColor", "center"},
    {"Vexa 2-StateSwitchGroup 2", "40, 30", "17, 16", "M", "~ NormalFont", "~ WhiteCColor", "center"},
    {"Vexa 2-StateSwitchGroup 3", "10, 30", "15, 15", "", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa 2-StateSwitchGroup 4", "0, 40", "74, 15", "TS Placement", "~ NormalFontSmaller", "Brown", ""},
    {"Vexa KnobGroup 9", "0, 5", "75, 15", "Noisegate Th", "~ NormalFontSmaller", "~ BlackCColor", ""},
    {"Vexa KnobGroup 10", "0, 5", "75, 15", "PA Push", "~ NormalFontSmaller", "~ BlackCColor", ""},
};

TEST(PanelDescription, GroupLabelsInOrderWithTheirPlacesFontsAndColours)
{
    // Buckets rows by template name while keeping their listed order, which is the order labels
    // are compared in.
    std::map<std::string, std::vector<const LabelRow*>> expected;
    for (const auto& row : kGroupLabels)
        expected[row.templateName].push_back(&row);
    for (const auto& group : kGroups)
    {
        SCOPED_TRACE(group.templateName);
        const auto* view = groupView(group.templateName);
        ASSERT_NE(view, nullptr);
        std::vector<const UIViewNode*> labels;
        for (const auto& child : view->children)
            if (child.className == "CTextLabel")
                labels.push_back(&child);
        // operator[] yields an empty list for a group with no rows, so such a group must contain
        // no labels.
        const auto& rows = expected[group.templateName];
        // The counts must match before the loop, which keeps labels[i] in range.
        ASSERT_EQ(labels.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // An empty title shows in the trace as label "".
            SCOPED_TRACE(std::string("label \"") + rows[i]->title + "\"");
            EXPECT_EQ(attributeOf(*labels[i], "origin"), rows[i]->origin);
            EXPECT_EQ(attributeOf(*labels[i], "size"), rows[i]->size);
            EXPECT_EQ(attributeOf(*labels[i], "title"), rows[i]->title);
            EXPECT_EQ(attributeOf(*labels[i], "font"), rows[i]->font);
            EXPECT_EQ(attributeOf(*labels[i], "font-color"), rows[i]->fontColour);
            EXPECT_EQ(attributeOf(*labels[i], "text-alignment"), rows[i]->alignment);
        }
    }
}

// Expected text for one non-container child of the main container. A null title marks a view that
// is not a label, and a null controlTag marks a view without a tag.
struct FreeViewRow
{
    const char* viewClass;
    const char* origin;
    const char* size;
    const char* title; // labels only
    const char* font;
    const char* fontColour;
    const char* alignment;
    const char* controlTag; // menus only
};

// Rows must follow the order of the main container's non-container children. They total 13 labels,
// 9 menus and the strip, 23 in all, matching the drawing-order list.
constexpr FreeViewRow kFreeViews[] = {
    {"CTextLabel", "435, 260", "110, 16", "Zelvar V0.0.3.0", "~ NormalFont", "~ BlackCColor", "center", nullptr},
    {"CTextLabel", "510, 65", "100, 16", "Guitar", "~ NormalFontSmall", "~ BlackCColor", "center", nullptr},
    {"CTextLabel", "700, 220", "100, 16", "Off", "~ NormalFontSmaller", "Brown", "center", nullptr},
    {"CTextLabel", "700, 160", "100, 16", "On", "~ NormalFontSmaller", "Brown", "center", nullptr},
    {"CTextLabel", "575, 255", "143, 22", "Orvessa", "Verdana 14 bold ital", "~ BlackCColor", "center", nullptr},
    {"CTextLabel", "30, 260", "87, 16", "Mode/Source", "~ NormalFontSmall", "~ WhiteCColor", "center", nullptr},
    {"CTextLabel", "100, 225", "22, 16", "L", "~ NormalFont", "~ WhiteCColor", "center", nullptr},
    {"CTextLabel", "100, 245", "24, 16", "R", "~ NormalFont", "~ WhiteCColor", "center", nullptr},
    {"COptionMenu", "265, 155", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "Cab"},
    {"CTextLabel", "245, 135", "100, 16", "Cab Model", "~ NormalFontSmaller", "Brown", "center", nullptr},
    {"COptionMenu", "150, 185", "79, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "TSModel"},
    {"CTextLabel", "140, 165", "100, 16", "Tonestack Model", "~ NormalFontSmaller", "Brown", "center", nullptr},
    {"COptionMenu", "265, 175", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "Microphone"},
    {"COptionMenu", "265, 195", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "MicDistance"},
    {"COptionMenu", "265, 215", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "MicPosition"},
    {"CTextLabel", "345, 155", "100, 16", "Vintage", "~ NormalFontSmall", "Brown", "center", nullptr},
    {"CTextLabel", "345, 225", "100, 16", "Modern", "~ NormalFontSmall", "Brown", "center", nullptr},
    // The shell's "Quality" parameter, not a control of the amplifier.
    {"CTextLabel", "345, 247", "100, 16", "Quality", "~ NormalFontSmaller", "Brown", "center", nullptr},
    {"COptionMenu", "363, 264", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "Quality"},
    {"COptionMenu", "135, 130", "63, 20", nullptr, "~ NormalFontSmaller", "~ WhiteCColor", "", "GSModel"},
    {"COptionMenu", "265, 235", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "MicEnvironment"},
    {"COptionMenu", "265, 255", "64, 20", nullptr, "~ NormalFontSmaller", "~ YellowCColor", "", "Session"},
    // The player's impulse: the shell's "User IR" parameter and its strip.
    {"CView", "446, 229", "252, 20", nullptr, "~ NormalFontSmall", "<absent>", "<absent>", "User IR"},
};

// Compares each free view of the main container, in order, against its row.
TEST(PanelDescription, FreeLabelsAndMenusOfTheMainContainer)
{
    const auto* main = mainContainer();
    ASSERT_NE(main, nullptr);
    // Keeps drawing order and skips only the groups, so index i here lines up with kFreeViews[i].
    std::vector<const UIViewNode*> free;
    for (const auto& child : main->children)
        if (child.className != "CViewContainer")
            free.push_back(&child);
    // The counts must match before indexing, so both sides can be walked together with one index.
    ASSERT_EQ(free.size(), std::size(kFreeViews));
    for (size_t i = 0; i < free.size(); ++i)
    {
        const auto& row = kFreeViews[i];
        const auto& view = *free[i];
        // Each row sets either a title or a control tag, so the trace always names the view.
        SCOPED_TRACE(row.title ? row.title : row.controlTag);
        EXPECT_EQ(view.className, row.viewClass);
        EXPECT_EQ(attributeOf(view, "origin"), row.origin);
        EXPECT_EQ(attributeOf(view, "size"), row.size);
        EXPECT_EQ(attributeOf(view, "font"), row.font);
        EXPECT_EQ(attributeOf(view, "font-color"), row.fontColour);
        EXPECT_EQ(attributeOf(view, "text-alignment"), row.alignment);
        if (row.title)
        {
            EXPECT_EQ(attributeOf(view, "title"), row.title);
            // A label with a title must not also carry a control tag.
            EXPECT_FALSE(view.hasAttribute("control-tag"));
        }
        if (row.controlTag)
        {
            EXPECT_EQ(attributeOf(view, "control-tag"), row.controlTag);
        }
    }
}

// Checks that every view of a class carries the same listed attribute values. It also checks the
// per-class counts over the whole tree under the main container.
TEST(PanelDescription, ViewsOfAClassShareTheirAttributes)
{
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    // Attributes shared by labels and menus. They are appended to both classes' lists below
    // instead of being repeated in each.
    const Attributes labelAndMenu = {
        {"back-color", "~ BlackCColor"}, {"frame-color", "~ BlackCColor"}, {"frame-width", "1"},
        {"round-rect-radius", "6"},      {"shadow-color", "~ RedCColor"},  {"style-3D-in", "false"},
        {"style-3D-out", "false"},       {"style-no-draw", "false"},       {"style-no-text", "false"},
        {"style-shadow-text", "false"},  {"font-antialias", "true"},       {"text-inset", "0, 0"},
        {"value-precision", "2"},        {"min-value", "0"},               {"default-value", "0.5"},
        {"wheel-inc-value", "0.1"},      {"mouse-enabled", "true"},        {"custom-view-name", ""},
    };
    // Expected attribute text per class, checked on every view of that class. A class missing from
    // this map stops the test.
    std::map<std::string, Attributes> shared = {
        {"CAnimKnob",
         {{"size", "42, 42"},
          {"height-of-one-image", "42"},
          {"sub-pixmaps", "80"},
          {"angle-start", "135"},
          {"angle-range", "270"},
          {"value-inset", "0"},
          {"zoom-factor", "1.5"},
          {"min-value", "0"},
          {"max-value", "1"},
          {"default-value", "0.5"},
          {"wheel-inc-value", "0.1"},
          {"circle-drawing", "false"},
          {"corona-drawing", "false"},
          {"corona-from-center", "false"},
          {"corona-inverted", "false"},
          {"corona-outline", "false"},
          {"corona-dash-dot", "false"},
          {"corona-inset", "0"},
          {"corona-color", "~ WhiteCColor"},
          {"handle-color", "~ WhiteCColor"},
          {"handle-shadow-color", "~ GreyCColor"},
          {"handle-line-width", "1"},
          {"background-offset", "0, 0"},
          {"mouse-enabled", "true"},
          {"transparent", "false"},
          {"tooltip", ""},
          {"custom-view-name", ""}}},
        {"CSlider",
         {{"size", "12, 43"},
          {"bitmap", "vsbackshort56"},
          {"handle-bitmap", "vshandsmall56"},
          {"handle-offset", "-1, 0"},
          {"bitmap-offset", "0, 0"},
          {"orientation", "vertical"},
          {"reverse-orientation", "false"},
          {"mode", "free click"},
          {"zoom-factor", "10"},
          {"min-value", "0"},
          {"max-value", "1"},
          {"default-value", "0"},
          {"wheel-inc-value", "0.1"},
          {"draw-back", "false"},
          {"draw-frame", "false"},
          {"draw-value", "false"},
          {"draw-value-from-center", "false"},
          {"draw-value-inverted", "false"},
          {"draw-back-color", "~ WhiteCColor"},
          {"draw-frame-color", "~ WhiteCColor"},
          {"draw-value-color", "~ WhiteCColor"},
          {"transparent-handle", "true"},
          {"transparent", "false"},
          {"mouse-enabled", "true"},
          {"custom-view-name", ""}}},
        {"COnOffButton",
         {{"bitmap", "medtoggleswitch"},
          {"min-value", "0"},
          {"max-value", "1"},
          {"default-value", "0"},
          {"wheel-inc-value", "0.1"},
          {"background-offset", "0, 0"},
          {"transparent", "false"},
          {"mouse-enabled", "true"},
          {"custom-view-name", ""}}},
        {"CVuMeter",
         {{"custom-view-name", "MeterView"},
          {"bitmap", "vuledon"},
          {"off-bitmap", "vuledoff"},
          {"num-led", "20"},
          {"orientation", "vertical"},
          {"decrease-step-value", "0.1"},
          {"min-value", "0"},
          {"max-value", "1"},
          {"default-value", "0.5"},
          {"wheel-inc-value", "0.1"},
          {"mouse-enabled", "false"},
          {"transparent", "false"}}},
        {"COptionMenu",
         {{"style-round-rect", "true"},
          {"style-no-frame", "true"},
          {"menu-check-style", "false"},
          {"menu-popup-style", "false"},
          {"max-value", ""},
          {"transparent", "false"}}},
        {"CTextLabel",
         {{"style-round-rect", "false"},
          {"style-no-frame", "false"},
          {"max-value", "1"},
          {"transparent", "true"},
          {"vexalabel-type", ""}}},
        {"CView",
         {{"custom-view-name", "UserIrStrip"},
          {"bank-control-tags", "Cab, Microphone, MicDistance, MicPosition, MicEnvironment, Session"},
          {"transparent", "true"},
          {"mouse-enabled", "true"}}},
        {"CViewContainer",
         {{"bitmap", ""},
          {"background-color", ""},
          {"background-color-draw-style", "filled and stroked"},
          {"transparent", "true"},
          {"mouse-enabled", "true"},
          {"custom-view-name", ""}}},
    };
    // Appends after each class's own entries. Neither class's own list repeats a key from
    // labelAndMenu, so no key is checked twice.
    for (const char* cls : {"COptionMenu", "CTextLabel"})
        shared[cls].insert(shared[cls].end(), labelAndMenu.begin(), labelAndMenu.end());

    const auto* main = mainContainer();
    ASSERT_NE(main, nullptr);
    std::map<std::string, int> counts;
    // Visits every view in the tree under the main container, so the labels inside groups are
    // checked too.
    for (const auto* view : descendantsOf(*main))
    {
        ++counts[view->className];
        const auto it = shared.find(view->className);
        // ASSERT stops at the first view of an unlisted class, since it has no attribute list to
        // compare.
        ASSERT_NE(it, shared.end()) << "unexpected class " << view->className;
        // Each failure names the view by class plus whichever of control-tag, title and template
        // it has, followed by the key that differed.
        for (const auto& [key, value] : it->second)
            EXPECT_EQ(attributeOf(*view, key), value)
                << view->className << " " << attributeOf(*view, "control-tag") << attributeOf(*view, "title")
                << attributeOf(*view, "template") << ": " << key;
        if (view->className == "COnOffButton")
        {
            // Every switch names its frame height except "VintMod Sw".
            const bool vintMod = attributeOf(*view, "control-tag") == "VintMod Sw";
            // Every switch must name a 42-pixel frame height except "VintMod Sw". That one must
            // have no "height-of-one-image" attribute at all, not merely an empty one.
            EXPECT_EQ(attributeOf(*view, "height-of-one-image"), vintMod ? "<absent>" : "42")
                << attributeOf(*view, "control-tag");
        }
        if (view->className == "CViewContainer")
        {
            // Every container must carry "vexatemplate-type", though its value is not checked.
            EXPECT_NE(attributeOf(*view, "vexatemplate-type"), "<absent>");
        }
    }
    // Compared as a whole map, so a new class or a changed count fails. For example, 38 labels are
    // the 13 free labels plus the 25 rows of kGroupLabels, and 11 knobs are the 11 KnobGroup rows.
    const std::map<std::string, int> expectedCounts = {{"CAnimKnob", 11},   {"CSlider", 2},     {"COnOffButton", 5},
                                                       {"CVuMeter", 4},     {"COptionMenu", 9}, {"CTextLabel", 38},
                                                       {"CViewContainer", 22}, {"CView", 1}};
    EXPECT_EQ(counts, expectedCounts);
}

// Each tag name used anywhere under the main container must resolve either to an amplifier control
// tag from 0 to 57 or to one of the two shell parameters at their fixed tags.
TEST(PanelDescription, EveryControlTagAViewUsesIsAControlOfTheAmplifierOrAHostParameter)
{
    const auto* main = mainContainer();
    ASSERT_NE(main, nullptr);
    // A set, so a tag name used by two views counts once. Reaching 32 therefore requires every
    // tagged view to use its own name.
    std::set<std::string> used;
    for (const auto* view : descendantsOf(*main))
        if (const auto* tag = view->attribute("control-tag"))
        {
            used.insert(*tag);
            const int32_t value = panelDescription().getTagForName(*tag);
            // "Quality" and "User IR" lie outside the control range, so they are checked against
            // their fixed tags and skipped by the range check.
            if (*tag == "Quality" || *tag == "User IR")
            {
                EXPECT_EQ(value, *tag == "Quality" ? 2057 : 2058);
                continue;
            }
            // This is the same 0 to 57 range the positional names test covers, so any other name
            // must be one of kControlTagNames.
            EXPECT_GE(value, 0) << *tag;
            EXPECT_LE(value, 57) << *tag;
        }
    // Eleven knobs, two sliders, five switches, four meters, nine menus
    // and the IR strip.
    EXPECT_EQ(used.size(), 32u);
}
