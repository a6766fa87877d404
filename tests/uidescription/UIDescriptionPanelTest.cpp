// The reader on a cut-down amplifier panel: its tables, its lookups and the
// view tree built from its templates, in the real panel's vocabulary.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace VSTGUI;

namespace {

// Each test gets a fresh UIDescription parsed from panel.uidesc; a failed parse stops the test in
// SetUp and prints the error message.
class UIDescriptionPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(description.parse(readFixture("panel.uidesc"))) << description.getErrorMessage();
    }
    UIDescription description;
};

// The panel fixture must read with no error and no warnings at all.
TEST_F(UIDescriptionPanel, ParsesCleanly)
{
    EXPECT_TRUE(description.isValid());
    EXPECT_TRUE(description.getErrorMessage().empty());
    // The streamed front() is evaluated only when the expectation fails, that is when the list is
    // non-empty, so an empty vector is never read.
    EXPECT_TRUE(description.getWarnings().empty()) << description.getWarnings().front();
}

// Besides the path, every other attribute of a bitmap is kept as text, including ones the reader
// does not interpret, such as vexatype and the nine-part offsets. The panel has 7 bitmaps, none
// named chickenhead2, and an empty name finds nothing.
TEST_F(UIDescriptionPanel, BitmapsKeepPathAndEveryAttribute)
{
    const auto* path = description.getBitmapPath("chickenhead3");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, "chickenhead3.png");
    const auto* knob = description.getBitmapAttributes("chickenhead3");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->at("height-of-one-image"), "42");
    EXPECT_EQ(knob->at("vexatype"), "knob");
    EXPECT_EQ(description.getBitmapAttributes("vsbackshort56")->at("nineparttiled-offsets"), "2, 2, 2, 2");
    EXPECT_EQ(description.getBitmapNames().size(), 7u);
    EXPECT_EQ(description.getBitmap("chickenhead2"), nullptr);
    EXPECT_EQ(description.getBitmapPath(""), nullptr);
}

TEST_F(UIDescriptionPanel, FontsAndColoursByName)
{
    // A font entry keeps the font name, size and style flags; flags not given read as false, as
    // underline shows.
    const auto* font = description.getFont("Verdana 14 bold ital");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "Verdana");
    EXPECT_EQ(font->size, 14.0);
    EXPECT_TRUE(font->bold);
    EXPECT_TRUE(font->italic);
    EXPECT_FALSE(font->underline);
    // The built-in fonts belong to the GUI layer.
    EXPECT_EQ(description.getFont("~ NormalFontSmaller"), nullptr);

    // getColor resolves table names and also a literal text such as "#11223344". Names are
    // case-sensitive, and built-in "~ " names and the empty text resolve to nothing.
    EXPECT_EQ(description.getColor("Brown"), (UIColorValue{0x8E, 0x60, 0x1C, 0xFF}));
    EXPECT_EQ(description.getColor("Panel Blue"), (UIColorValue{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(description.getColor("#11223344"), (UIColorValue{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FALSE(description.getColor("~ BlackCColor"));
    EXPECT_FALSE(description.getColor("brown"));
    EXPECT_FALSE(description.getColor(""));
}

TEST_F(UIDescriptionPanel, ControlTagNamesMatchExactly)
{
    // The expected names include spaces and underscores, and the tags include ones above 65535,
    // such as 65567.
    const std::map<std::string, int32_t> expected = {
        {"Gain", 0},           {"Cab", 25},   {"Cab Vol L", 34},      {"Cab Vol R", 35},
        {"NG2 Threshold", 50}, {"VintMod Sw", 47}, {"JOYSTICK_X", 32773}, {"TAB_CTRL_31", 65567},
    };
    for (const auto& [name, tag] : expected)
        EXPECT_EQ(description.getTagForName(name), tag) << name;
    // Matching is exact: a change of case, an added, doubled or missing space, and the empty name
    // all miss.
    for (const char* near : {"cab vol l", "Cab Vol L ", " Cab Vol L", "CabVolL", "Cab  Vol L", "NG2Threshold", ""})
        EXPECT_EQ(description.getTagForName(near), -1) << '"' << near << '"';
}

// Custom entries and variables are looked up by name and give their attributes as a text map; an
// unknown name gives null.
TEST_F(UIDescriptionPanel, CustomEntriesVariablesAndTemplateNames)
{
    const auto* editor = description.getCustomAttributes("UIEditController");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->at("KnobMode"), "2");
    EXPECT_EQ(description.getCustomAttributes("nothing"), nullptr);
    ASSERT_NE(description.getVariable("knob-size"), nullptr);
    EXPECT_EQ(description.getVariable("knob-size")->at("value"), "42");

    const std::vector<std::string> names = {"Editor",           "User ViewContainer 1", "Vexa KnobGroup 5",
                                            "Vexa MeterGroup 2", "Vexa SliderGroup 0",   "Vexa 2-StateSwitchGroup 2"};
    // The expected order is not alphabetical, since "Vexa 2-StateSwitchGroup 2" comes last, so
    // sorting the list would break this check.
    EXPECT_EQ(description.getTemplateNames(), names);
    // As written, a view that names a template has only its own attributes.
    const auto* editorTemplate = description.getTemplate("Editor");
    ASSERT_NE(editorTemplate, nullptr);
    // The editor's single view names a template yet has no children here: getTemplate gives the
    // template as written, and template contents are merged in only by createTree.
    ASSERT_EQ(editorTemplate->children.size(), 1u);
    EXPECT_TRUE(editorTemplate->children[0].children.empty());
}

// The tree test checks merged attributes, child order and custom status down through the panel's
// nested templates.
TEST_F(UIDescriptionPanel, TreeIsBuiltFromNestedTemplatesWithTheViewsOwnAttributesWinning)
{
    std::vector<std::string> warnings;
    // createTree takes an optional vector that receives the warnings raised while building; the
    // panel raises none.
    const auto tree = description.createTree("Editor", &warnings);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(tree->className, "CViewContainer");
    EXPECT_EQ(tree->attributeOr("size"), "855, 325");
    EXPECT_EQ(tree->attributeOr("maxSize"), "855, 325");
    // The root has neither a custom view name nor a sub-controller, so it is not custom.
    EXPECT_FALSE(tree->isCustom());
    ASSERT_EQ(tree->children.size(), 1u);

    // The main container: the template says black, the view says grey.
    const auto& main = tree->children[0];
    EXPECT_EQ(main.className, "CViewContainer");
    EXPECT_EQ(main.attributeOr("background-color"), "~ GreyCColor");
    EXPECT_EQ(main.attributeOr("origin"), "20, 15");
    EXPECT_EQ(main.attributeOr("bitmap"), "container_brandek_amp");
    EXPECT_EQ(main.attributeOr("background-color-draw-style"), "filled and stroked"); // from the template
    // A view that carries a custom view name counts as custom.
    EXPECT_EQ(main.customViewName(), "AmpControls");
    EXPECT_TRUE(main.isCustom());

    // Children keep the order in which they are written, so the class list must match it position
    // by position.
    std::vector<std::string> classes;
    for (const auto& child : main.children)
        classes.push_back(child.className);
    EXPECT_EQ(classes, (std::vector<std::string>{"CViewContainer", "CViewContainer", "CTextLabel", "CViewContainer",
                                                 "CViewContainer", "COptionMenu"}));

    // Meter group: meter first, then its label, which overhangs the group.
    const auto& meterGroup = main.children[0];
    EXPECT_EQ(meterGroup.attributeOr("origin"), "715, 50");
    EXPECT_EQ(meterGroup.attributeOr("size"), "30, 100");
    EXPECT_EQ(meterGroup.attributeOr("transparent"), "true");
    EXPECT_FALSE(meterGroup.isCustom());
    ASSERT_EQ(meterGroup.children.size(), 2u);
    EXPECT_EQ(meterGroup.children[0].className, "CVuMeter");
    EXPECT_EQ(meterGroup.children[0].customViewName(), "MeterView");
    EXPECT_TRUE(meterGroup.children[0].isCustom());
    EXPECT_EQ(meterGroup.children[1].attributeOr("origin"), "-1, 86");
    EXPECT_FALSE(meterGroup.children[1].isCustom());

    // Knob group 5: the group view makes its template two pixels shorter.
    const auto& knobGroup = main.children[1];
    // The template name stays on the built node as an attribute next to the merged ones.
    EXPECT_EQ(knobGroup.attributeOr("size"), "75, 62");
    EXPECT_EQ(knobGroup.attributeOr("template"), "Vexa KnobGroup 5");
    ASSERT_EQ(knobGroup.children.size(), 2u);
    EXPECT_EQ(knobGroup.children[0].attributeOr("title"), "Cab Vol R");
    EXPECT_EQ(knobGroup.children[1].attributeOr("origin"), "15, 20");
    // control-tag holds a name, not a number; it is resolved through the tag table, where Cab Vol
    // R is 35.
    EXPECT_EQ(description.getTagForName(knobGroup.children[1].attributeOr("control-tag")), 35);

    // attributeOr gives its default only for an absent attribute; a present but empty max-value
    // yields "".
    EXPECT_EQ(main.children[5].attributeOr("max-value", "unset"), "");
}

// Every attribute the panel uses, by the kind of value it holds. The test
// fails on an attribute missing here, so each one is checked deliberately.
enum class Kind
{
    point,
    size,
    number,
    // The OrEmpty kinds accept an empty text as well as any valid value of their base kind.
    numberOrEmpty,
    boolean,
    colour,
    colourOrEmpty,
    font,
    bitmap,
    bitmapOrEmpty,
    // A control-tag name that must resolve to a tag of 0 or more.
    tag,
    // Free text, never checked.
    text,
};

// Built once, on the first call, as a function-local static, and shared by checkVocabulary and the
// coverage loop.
const std::map<std::string, Kind>& vocabulary()
{
    static const std::map<std::string, Kind> kinds = {
        {"origin", Kind::point},
        {"size", Kind::size},
        {"minSize", Kind::size},
        {"maxSize", Kind::size},
        {"background-offset", Kind::point},
        {"handle-offset", Kind::point},
        {"bitmap-offset", Kind::point},
        {"text-inset", Kind::point},
        {"height-of-one-image", Kind::number},
        {"sub-pixmaps", Kind::number},
        {"angle-start", Kind::number},
        {"angle-range", Kind::number},
        {"value-inset", Kind::number},
        {"zoom-factor", Kind::number},
        {"min-value", Kind::number},
        {"max-value", Kind::numberOrEmpty},
        {"default-value", Kind::number},
        {"wheel-inc-value", Kind::number},
        {"corona-inset", Kind::number},
        {"handle-line-width", Kind::number},
        {"frame-width", Kind::number},
        {"round-rect-radius", Kind::number},
        {"value-precision", Kind::number},
        {"num-led", Kind::number},
        {"decrease-step-value", Kind::number},
        {"transparent", Kind::boolean},
        {"mouse-enabled", Kind::boolean},
        {"circle-drawing", Kind::boolean},
        {"corona-drawing", Kind::boolean},
        {"corona-from-center", Kind::boolean},
        {"corona-inverted", Kind::boolean},
        {"corona-outline", Kind::boolean},
        {"corona-dash-dot", Kind::boolean},
        {"reverse-orientation", Kind::boolean},
        {"draw-back", Kind::boolean},
        {"draw-frame", Kind::boolean},
        {"draw-value", Kind::boolean},
        {"draw-value-from-center", Kind::boolean},
        {"draw-value-inverted", Kind::boolean},
        {"transparent-handle", Kind::boolean},
        {"style-3D-in", Kind::boolean},
        {"style-3D-out", Kind::boolean},
        {"style-no-draw", Kind::boolean},
        {"style-no-frame", Kind::boolean},
        {"style-no-text", Kind::boolean},
        {"style-round-rect", Kind::boolean},
        {"style-shadow-text", Kind::boolean},
        {"font-antialias", Kind::boolean},
        {"menu-check-style", Kind::boolean},
        {"menu-popup-style", Kind::boolean},
        {"background-color", Kind::colourOrEmpty},
        {"corona-color", Kind::colour},
        {"handle-color", Kind::colour},
        {"handle-shadow-color", Kind::colour},
        {"draw-back-color", Kind::colour},
        {"draw-frame-color", Kind::colour},
        {"draw-value-color", Kind::colour},
        {"back-color", Kind::colour},
        {"frame-color", Kind::colour},
        {"shadow-color", Kind::colour},
        {"font-color", Kind::colour},
        {"font", Kind::font},
        {"bitmap", Kind::bitmapOrEmpty},
        {"handle-bitmap", Kind::bitmap},
        {"off-bitmap", Kind::bitmap},
        {"control-tag", Kind::tag},
        {"class", Kind::text},
        {"name", Kind::text},
        {"template", Kind::text},
        {"title", Kind::text},
        {"tooltip", Kind::text},
        {"text-alignment", Kind::text},
        {"orientation", Kind::text},
        {"mode", Kind::text},
        {"background-color-draw-style", Kind::text},
        {"custom-view-name", Kind::text},
        {"vexatemplate-type", Kind::text},
        {"vexalabel-type", Kind::text},
    };
    return kinds;
}

// True when the name starts with "~ ". rfind from position 0 can only match at the start, so it
// tests just the prefix.
bool builtin(const std::string& name)
{
    return name.rfind("~ ", 0) == 0;
}

// Walks the tree recursively and checks each attribute with the reader or table lookup for its
// kind. seen collects every key met, so the caller can check coverage.
void checkVocabulary(const UIDescription& description, const UIViewNode& node, std::set<std::string>& seen)
{
    for (const auto& [key, value] : node.attributes)
    {
        seen.insert(key);
        const auto kind = vocabulary().find(key);
        // A fatal assertion in this void helper returns only from this call. The failure is still
        // recorded for the test, but this node's later attributes and children go unchecked.
        ASSERT_NE(kind, vocabulary().end()) << "unclassified attribute " << key << " of " << node.className;
        // Text naming the view class and the attribute, streamed with each failure.
        const std::string where = node.className + " " + key + "=\"" + value + "\"";
        switch (kind->second)
        {
        case Kind::point:
            EXPECT_TRUE(parsePoint(value)) << where;
            break;
        case Kind::size:
            EXPECT_TRUE(parseSize(value)) << where;
            break;
        // An empty text is accepted here; anything else falls through and must read as a number.
        case Kind::numberOrEmpty:
            if (value.empty())
                break;
            [[fallthrough]];
        case Kind::number:
            EXPECT_TRUE(parseNumber(value)) << where;
            break;
        case Kind::boolean:
            EXPECT_TRUE(parseBool(value)) << where;
            break;
        case Kind::colourOrEmpty:
            if (value.empty())
                break;
            [[fallthrough]];
        case Kind::colour:
            // Built-ins pass unchecked because the description does not hold them; any other value
            // must resolve through getColor.
            EXPECT_TRUE(builtin(value) || description.getColor(value)) << where;
            break;
        case Kind::font:
            EXPECT_TRUE(builtin(value) || description.getFont(value)) << where;
            break;
        case Kind::bitmapOrEmpty:
            if (value.empty())
                break;
            [[fallthrough]];
        case Kind::bitmap:
            EXPECT_NE(description.getBitmap(value), nullptr) << where;
            break;
        case Kind::tag:
            // getTagForName answers -1 for an unknown name, so 0 or more means the name was found.
            EXPECT_GE(description.getTagForName(value), 0) << where;
            break;
        case Kind::text:
            break;
        }
    }
    for (const auto& child : node.children)
        checkVocabulary(description, child, seen);
}

TEST_F(UIDescriptionPanel, EveryPanelAttributeReadsAsItsKind)
{
    const auto tree = description.createTree("Editor");
    ASSERT_TRUE(tree);
    std::set<std::string> seen;
    // Coverage needs the whole tree, so it is built with createTree rather than read from the raw
    // templates.
    checkVocabulary(description, *tree, seen);
    // The fixture really uses the whole vocabulary.
    for (const auto& entry : vocabulary())
        EXPECT_EQ(seen.count(entry.first), 1u) << "the fixture never uses " << entry.first;
}

TEST(UIDescriptionResource, ReadsThroughTheResourceProvider)
{
    // The provider maps a resource name to its bytes or nullopt. It gives the panel for one name,
    // an unclosed document for another and nothing for any other name.
    const UIDescription::ResourceProvider provider =
        [](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        if (name == "vexa.uidesc")
            return readFixture("panel.uidesc");
        if (name == "broken.uidesc")
            return bytesOf("<vstgui-ui-description version=\"1\"><bitmaps>");
        return std::nullopt;
    };
    UIDescription description;
    EXPECT_TRUE(description.parseResource("vexa.uidesc", provider));
    EXPECT_EQ(description.getTagForName("Cab Vol L"), 34);

    // An unknown name fails with a message quoting it, and also clears the model left by the
    // successful parse above.
    EXPECT_FALSE(description.parseResource("missing.uidesc", provider));
    EXPECT_NE(description.getErrorMessage().find("\"missing.uidesc\" was not found"), std::string::npos)
        << description.getErrorMessage();
    EXPECT_EQ(description.getTagForName("Cab Vol L"), -1) << "a failed parse leaves no stale model";

    EXPECT_FALSE(description.parseResource("broken.uidesc", provider));
    // A parse error from a resource begins with the resource name and ": ".
    EXPECT_EQ(description.getErrorMessage().rfind("broken.uidesc: ", 0), 0u) << description.getErrorMessage();

    // A null provider is refused.
    EXPECT_FALSE(description.parseResource("vexa.uidesc", nullptr));
}

} // namespace
