// Building view trees from templates: overriding, nesting, and the bounds
// that keep self-including or multiplying templates from running away.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VSTGUI;

namespace {

// Wraps body in a version 1 document and parses it. A failure is recorded without a fatal stop,
// with the error message, so the helper still returns the description by value.
UIDescription parsed(const std::string& body)
{
    UIDescription description;
    EXPECT_TRUE(description.parse(bytesOf(document(body)))) << description.getErrorMessage();
    return description;
}

// True when any warning contains text as a substring.
bool mentions(const std::vector<std::string>& warnings, const std::string& text)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&text](const std::string& w) { return w.find(text) != std::string::npos; });
}

// Counts a node plus every node below it.
size_t countViews(const UIViewNode& node)
{
    size_t count = 1;
    for (const auto& child : node.children)
        count += countViews(child);
    return count;
}

// Levels from this node down to its deepest leaf, counting both ends; a leaf alone is 1.
size_t depthOf(const UIViewNode& node)
{
    size_t deepest = 0;
    for (const auto& child : node.children)
        deepest = std::max(deepest, depthOf(child));
    return 1 + deepest;
}

// A view naming a template takes the template's class, attributes and children. Its own attributes
// override the template's, and its own children come after the template's children.
TEST(UIDescriptionTemplates, NamingViewOverridesAttributesAndAddsItsChildrenAfterTheTemplates)
{
    const auto description = parsed(R"(
        <template name="Group" class="CViewContainer" size="75, 64" transparent="true" background-color="~ BlackCColor">
          <view class="CTextLabel" title="from template"/>
        </template>
        <template name="Main" class="CViewContainer" size="200, 100">
          <view class="CRowColumnView" template="Group" size="75, 62" background-color="~ GreyCColor" sub-controller="Joystick_X3_Y4">
            <view class="CTextLabel" title="own child"/>
          </view>
        </template>)");
    const auto tree = description.createTree("Main");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 1u);
    const auto& group = tree->children[0];
    // The template decides the class.
    EXPECT_EQ(group.className, "CViewContainer");
    EXPECT_EQ(group.attributeOr("class"), "CViewContainer");
    // size and background-color come from the naming view, while transparent comes only from the
    // template.
    EXPECT_EQ(group.attributeOr("size"), "75, 62");
    EXPECT_EQ(group.attributeOr("background-color"), "~ GreyCColor");
    EXPECT_EQ(group.attributeOr("transparent"), "true");
    EXPECT_EQ(group.subControllerName(), "Joystick_X3_Y4");
    // Here isCustom holds through the sub-controller alone, since there is no custom view name.
    EXPECT_TRUE(group.isCustom());
    EXPECT_EQ(group.customViewName(), "");
    // The template's child comes first and the naming view's own child second.
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].attributeOr("title"), "from template");
    EXPECT_EQ(group.children[1].attributeOr("title"), "own child");
}

TEST(UIDescriptionTemplates, TemplatesNestAndMayBeUsedMoreThanOnce)
{
    const auto description = parsed(R"(
        <template name="Knob" class="CAnimKnob" size="42, 42" bitmap="chickenhead2"/>
        <template name="KnobGroup" class="CViewContainer" size="75, 64">
          <view class="CAnimKnob" template="Knob" origin="16, 22"/>
        </template>
        <template name="BigKnob" template="Knob" size="60, 60"/>
        <template name="Editor" class="CViewContainer" size="855, 325">
          <view class="CViewContainer" template="KnobGroup" origin="440, 60"/>
          <view class="CViewContainer" template="KnobGroup" origin="250, 60"/>
          <view class="CAnimKnob" template="BigKnob" origin="1, 2"/>
        </template>)");
    std::vector<std::string> warnings;
    const auto tree = description.createTree("Editor", &warnings);
    ASSERT_TRUE(tree);
    // front() is streamed only when the list is non-empty, because the message is built only on
    // failure.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(tree->children.size(), 3u);
    // Both views naming KnobGroup get the same knob content, each with the template's origin of
    // 16, 22.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(tree->children[i].children.size(), 1u);
        const auto& knob = tree->children[i].children[0];
        EXPECT_EQ(knob.className, "CAnimKnob");
        EXPECT_EQ(knob.attributeOr("bitmap"), "chickenhead2");
        EXPECT_EQ(knob.attributeOr("origin"), "16, 22");
    }
    EXPECT_EQ(tree->children[0].attributeOr("origin"), "440, 60");
    EXPECT_EQ(tree->children[1].attributeOr("origin"), "250, 60");
    // A template made from another template.
    const auto& big = tree->children[2];
    // The class and bitmap match Knob's, the size comes from BigKnob and the origin from the
    // naming view, so three layers are merged.
    EXPECT_EQ(big.className, "CAnimKnob");
    EXPECT_EQ(big.attributeOr("size"), "60, 60");
    EXPECT_EQ(big.attributeOr("bitmap"), "chickenhead2");
    EXPECT_EQ(big.attributeOr("origin"), "1, 2");
}

// A classless template takes the class of the view that names it. A view with no class of its own
// is dropped with a warning, and the classless template cannot be built as a root.
TEST(UIDescriptionTemplates, ClassOfTheNamingViewStandsInOnlyWhenTheTemplateHasNone)
{
    const auto description = parsed(R"(
        <template name="Bare" size="10, 10"/>
        <template name="Main" class="CViewContainer">
          <view class="CTextLabel" template="Bare"/>
          <view template="Bare"/>
        </template>)");
    std::vector<std::string> warnings;
    const auto tree = description.createTree("Main", &warnings);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].className, "CTextLabel");
    EXPECT_TRUE(mentions(warnings, "\"Bare\" has no class"));
    EXPECT_FALSE(description.createTree("Bare"));
}

struct CycleCase
{
    // Labels the trace for the case.
    const char* name;
    const char* body;
    // Template handed to createTree.
    const char* root;
    bool builds;         // the root template still yields a tree
    size_t views;        // views in it when it does
};

// Each case must warn that a template includes itself. Only the including view is cut, so Loop
// keeps its root and label (2 views), A keeps A, B and B's label (3), and Deep keeps the root and
// its two containers (3). When a root names itself, directly or through another root, there is no
// tree at all.
TEST(UIDescriptionTemplates, TemplatesThatIncludeThemselvesAreCutOff)
{
    const CycleCase cases[] = {
        {"direct",
         R"(<template name="Loop" class="CViewContainer"><view class="CTextLabel"/><view template="Loop"/></template>)",
         "Loop", true, 2},
        {"through another",
         R"(<template name="A" class="CViewContainer"><view template="B"/></template>
            <template name="B" class="CViewContainer"><view template="A"/><view class="CTextLabel"/></template>)",
         "A", true, 3},
        {"root names itself", R"(<template name="Self" template="Self" class="CViewContainer"/>)", "Self", false, 0},
        {"roots name each other",
         R"(<template name="P" template="Q" class="CViewContainer"/><template name="Q" template="P"/>)", "P", false,
         0},
        {"inside a deep view",
         R"(<template name="Deep" class="CViewContainer"><view class="CViewContainer"><view class="CViewContainer">
              <view template="Deep"/></view></view></template>)",
         "Deep", true, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto description = parsed(c.body);
        std::vector<std::string> warnings;
        const auto tree = description.createTree(c.root, &warnings);
        EXPECT_EQ(bool(tree), c.builds);
        if (tree)
        {
            EXPECT_EQ(countViews(*tree), c.views);
        }
        // Every case warns, whether or not a tree was built.
        EXPECT_TRUE(mentions(warnings, "includes itself"));
    }
}

// Template Ti holds a view naming T(i+1), up to a label in T40, so the chain is 41 templates long.
TEST(UIDescriptionTemplates, LongTemplateChainsStopAtTheDepthLimit)
{
    std::string body;
    const int chain = 40;
    for (int i = 0; i < chain; ++i)
        body += "<template name=\"T" + std::to_string(i) + "\" class=\"CViewContainer\"><view template=\"T" +
                std::to_string(i + 1) + "\"/></template>";
    body += "<template name=\"T" + std::to_string(chain) + "\" class=\"CTextLabel\"/>";
    const auto description = parsed(body);
    std::vector<std::string> warnings;
    const auto tree = description.createTree("T0", &warnings);
    ASSERT_TRUE(tree);
    // The tree stops at kMaxTemplateDepth levels, so the label at the end of the chain is never
    // reached.
    EXPECT_EQ(depthOf(*tree), static_cast<size_t>(UIDescription::kMaxTemplateDepth));
    EXPECT_TRUE(mentions(warnings, "deeper than 16"));
}

// Ten levels of ten template uses would be far too many views, and the 100000-character title at
// the bottom makes each leaf large. Building must stop within kMaxTreeViews and warn that a limit
// was exceeded.
TEST(UIDescriptionTemplates, MultiplyingTemplatesAreBoundedInViewsAndBytes)
{
    // Ten levels of ten uses each would be 10^10 views.
    std::string body;
    for (int level = 0; level < 10; ++level)
    {
        body += "<template name=\"L" + std::to_string(level) + "\" class=\"CViewContainer\">";
        for (int use = 0; use < 10; ++use)
            body += "<view template=\"L" + std::to_string(level + 1) + "\"/>";
        body += "</template>";
    }
    body += "<template name=\"L10\" class=\"CTextLabel\" title=\"" + std::string(100000, 'x') + "\"/>";
    const auto description = parsed(body);
    std::vector<std::string> warnings;
    const auto tree = description.createTree("L0", &warnings);
    ASSERT_TRUE(tree);
    EXPECT_LE(countViews(*tree), UIDescription::kMaxTreeViews);
    EXPECT_TRUE(mentions(warnings, "exceeds"));

    // Without the long title only the view limit is reached.
    body.replace(body.find(std::string(100000, 'x')), 100000, "x");
    const auto small = parsed(body);
    const auto smallTree = small.createTree("L0");
    ASSERT_TRUE(smallTree);
    // With short titles the tree grows past a quarter of kMaxTreeViews and no further than the
    // whole limit.
    EXPECT_GT(countViews(*smallTree), UIDescription::kMaxTreeViews / 4);
    EXPECT_LE(countViews(*smallTree), UIDescription::kMaxTreeViews);
}

// Four templates of 40 nested containers each would reach over 160 levels; the tree must stop at
// kMaxViewDepth views below the root, even though the nesting crosses template boundaries.
TEST(UIDescriptionTemplates, NestingAcrossTemplatesKeepsToTheViewDepthLimit)
{
    // Each template nests 40 views and places the next template inside.
    std::string body;
    for (int t = 0; t < 4; ++t)
    {
        body += "<template name=\"N" + std::to_string(t) + "\" class=\"CViewContainer\">";
        for (int d = 0; d < 40; ++d)
            body += "<view class=\"CViewContainer\">";
        // Each of the first three templates places the next one at its innermost level, and the
        // last places a label there.
        body += t < 3 ? "<view template=\"N" + std::to_string(t + 1) + "\"/>" : "<view class=\"CTextLabel\"/>";
        for (int d = 0; d < 40; ++d)
            body += "</view>";
        body += "</template>";
    }
    const auto description = parsed(body);
    std::vector<std::string> warnings;
    const auto tree = description.createTree("N0", &warnings);
    ASSERT_TRUE(tree);
    EXPECT_EQ(depthOf(*tree), static_cast<size_t>(UIDescription::kMaxViewDepth) + 1);
    EXPECT_TRUE(mentions(warnings, "nests deeper"));
}

// A view naming an unknown template is dropped with a warning while its siblings are kept; an
// unknown root gives no tree and its own warning.
TEST(UIDescriptionTemplates, UnknownTemplatesAreLeftOut)
{
    const auto description = parsed(R"(
        <template name="Main" class="CViewContainer">
          <view class="CViewContainer" template="Nowhere"/>
          <view class="CTextLabel" title="kept"/>
        </template>)");
    std::vector<std::string> warnings;
    const auto tree = description.createTree("Main", &warnings);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].attributeOr("title"), "kept");
    EXPECT_TRUE(mentions(warnings, "unknown template \"Nowhere\""));

    warnings.clear();
    // An unknown root name yields no tree and adds its warning to the given vector.
    EXPECT_FALSE(description.createTree("Missing", &warnings));
    EXPECT_TRUE(mentions(warnings, "no template \"Missing\""));
}

} // namespace
