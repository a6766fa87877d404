// Malformed, truncated and hostile descriptions: refused with a message when
// the document itself is broken, partly read with warnings when only some
// entries are, and never a crash, a hang or an unbounded model.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace VSTGUI;

namespace {

// True when any warning contains text as a substring, so checks can match a fragment without
// repeating the whole message.
bool mentions(const std::vector<std::string>& warnings, const std::string& text)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&text](const std::string& w) { return w.find(text) != std::string::npos; });
}

// name labels the trace, text is the whole document handed to parse, and message is a fragment the
// error message must contain.
struct RefusedCase
{
    const char* name;
    std::string text;
    const char* message;
};

// Each case first parses the good panel, so the later checks prove that a failed parse discards
// the earlier model instead of keeping it.
TEST(UIDescriptionBadInput, BrokenDocumentsAreRefusedWithAMessageAndLeaveNoModel)
{
    // The UTF-16 case is built with an explicit length of 6 so its zero bytes stay in the string;
    // built from the literal alone, it would stop at the first zero.
    const RefusedCase cases[] = {
        {"empty", "", "empty"},
        {"not XML", "this is not a panel", "not well-formed"},
        {"wrong root", "<panel version=\"1\"/>", "root element is not <vstgui-ui-description>"},
        {"no version", "<vstgui-ui-description><bitmaps/></vstgui-ui-description>", "no version"},
        {"later version", "<vstgui-ui-description version=\"2\"/>", "version \"2\""},
        {"truncated", "<vstgui-ui-description version=\"1\">\n<bitmaps>\n<bitmap name=\"a\" pa", "line 3, column"},
        {"mismatched tags", "<vstgui-ui-description version=\"1\"><fonts></colors></vstgui-ui-description>",
         "not well-formed"},
        {"bad attribute", "<vstgui-ui-description version=1/>", "not well-formed"},
        {"UTF-16 byte-order mark", std::string("\xFF\xFE<\0v\0", 6), "not"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIDescription description;
        ASSERT_TRUE(description.parse(readFixture("panel.uidesc")));
        EXPECT_FALSE(description.parse(bytesOf(c.text)));
        EXPECT_FALSE(description.isValid());
        EXPECT_NE(description.getErrorMessage().find(c.message), std::string::npos) << description.getErrorMessage();
        EXPECT_TRUE(description.getTemplateNames().empty());
        // -1 is getTagForName's answer for an unknown name, so this shows the panel's tags are
        // gone.
        EXPECT_EQ(description.getTagForName("Gain"), -1);
        EXPECT_FALSE(description.createTree("Editor"));
    }
    UIDescription description;
    // A null buffer with a nonzero length must be refused rather than read.
    EXPECT_FALSE(description.parse(nullptr, 10));
}

// Cuts the panel at every length from 0 to one byte short of its size. Only cuts that keep the
// whole closing root tag may parse; every shorter one must fail and leave a message.
TEST(UIDescriptionBadInput, EveryTruncationOfAPanelIsRefusedCleanly)
{
    const auto panel = readFixture("panel.uidesc");
    const std::string text(panel.begin(), panel.end());
    // rfind finds the last closing root tag, and adding its length gives the first length that
    // holds the tag whole.
    const auto complete = text.rfind("</vstgui-ui-description>") + std::strlen("</vstgui-ui-description>");
    for (size_t length = 0; length < panel.size(); ++length)
    {
        UIDescription description;
        const bool ok = description.parse(panel.data(), length);
        EXPECT_EQ(ok, length >= complete) << "at " << length;
        if (!ok)
        {
            EXPECT_FALSE(description.getErrorMessage().empty());
        }
    }
}

// One document mixes usable and unusable entries in every section. parse must still succeed,
// keeping the good entries, dropping or defaulting the bad ones and warning about each.
TEST(UIDescriptionBadInput, UnreadableEntriesAreSkippedAndTheRestKept)
{
    UIDescription description;
    ASSERT_TRUE(description.parse(bytesOf(document(R"(
        <sprites><sprite name="x"/></sprites>
        <bitmaps>
          <bitmap name="knob" path="knob.png" height-of-one-image="42"/>
          <bitmap name="knob" path="other.png"/>
          <bitmap path="anonymous.png"/>
          <bitmap name="nopath"/>
          <image name="img" path="img.png"/>
        </bitmaps>
        <fonts>
          <font name="Huge" font-name="Verdana" size="1e9"/>
          <font name="NaN" font-name="Verdana" size="nan" bold="yes"/>
          <font name="Negative" font-name="Verdana" size="-3" italic="true"/>
        </fonts>
        <colors>
          <color name="Brown" rgba="#8E601Cff"/>
          <color name="Brown" rgba="#000000ff"/>
          <color name="Bad" rgba="#12"/>
          <color name="Missing"/>
        </colors>
        <control-tags>
          <control-tag name="Gain" tag="0"/>
          <control-tag name="Gain" tag="7"/>
          <control-tag name="Words" tag="abc"/>
          <control-tag name="Negative" tag="-5"/>
          <control-tag name="Huge" tag="100000000000000000000"/>
          <control-tag name="Fraction" tag="1.5"/>
          <control-tag tag="3"/>
        </control-tags>
        <template name="Editor" class="CViewContainer" size="99999999, 99999999">
          <view class="CMysteryView" origin="nan, inf" size="-5, 1e300"/>
          <view origin="0, 0"/>
          <widget class="CTextLabel"/>
          <view class="CTextLabel" title="kept"/>
        </template>
        <template class="CViewContainer"/>
        <template name="Editor" class="CTextLabel"/>)"))))
        << description.getErrorMessage();
    const auto& warnings = description.getWarnings();

    EXPECT_TRUE(mentions(warnings, "<sprites>"));
    // For a name defined twice the first definition wins, so knob keeps knob.png.
    EXPECT_EQ(*description.getBitmapPath("knob"), "knob.png");
    EXPECT_TRUE(mentions(warnings, "bitmap \"knob\" is defined twice"));
    EXPECT_TRUE(mentions(warnings, "has no name"));
    EXPECT_EQ(description.getBitmap("nopath"), nullptr);
    // An entry without a path and an <image> element are both dropped, so knob is the only bitmap
    // left.
    EXPECT_EQ(description.getBitmap("img"), nullptr);
    EXPECT_EQ(description.getBitmapNames().size(), 1u);

    // An unusable font size falls back to 12 while the font itself is kept. An unreadable bold
    // flag reads as false, and a good italic flag survives beside a bad size.
    EXPECT_EQ(description.getFont("Huge")->size, 12.0);
    EXPECT_EQ(description.getFont("NaN")->size, 12.0);
    EXPECT_FALSE(description.getFont("NaN")->bold);
    EXPECT_EQ(description.getFont("Negative")->size, 12.0);
    EXPECT_TRUE(description.getFont("Negative")->italic);
    EXPECT_TRUE(mentions(warnings, "font \"NaN\" has an unusable size (not a finite number)"));

    EXPECT_EQ(description.getColor("Brown"), (UIColorValue{0x8E, 0x60, 0x1C, 0xFF}));
    // Unlike fonts, a colour with a malformed or missing rgba is dropped entirely.
    EXPECT_FALSE(description.getColor("Bad"));
    EXPECT_FALSE(description.getColor("Missing"));

    // The first Gain, with tag 0, wins; the later one with 7 is ignored.
    EXPECT_EQ(description.getTagForName("Gain"), 0);
    // Words, negatives, values past the integer range and fractions are each refused as tags and
    // named in a warning.
    for (const char* skipped : {"Words", "Negative", "Huge", "Fraction"})
    {
        EXPECT_EQ(description.getTagForName(skipped), -1) << skipped;
        EXPECT_TRUE(mentions(warnings, std::string("control tag \"") + skipped + "\"")) << skipped;
    }

    // Absurd view attributes stay text (the view factory reads them with
    // the attribute readers, which refuse them); classless views and
    // unknown elements are gone; the first "Editor" wins.
    EXPECT_EQ(description.getTemplateNames(), std::vector<std::string>{"Editor"});
    // Only the first Editor template is kept, so this tree is the CViewContainer version.
    const auto tree = description.createTree("Editor");
    ASSERT_TRUE(tree);
    // The 99999999 size is kept as text on the root and only fails when read through parseSize.
    EXPECT_FALSE(parseSize(tree->attributeOr("size")));
    // Of the four children, the classless view and the <widget> element are dropped, leaving the
    // mystery class and the titled label in order.
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_EQ(tree->children[0].className, "CMysteryView");
    EXPECT_EQ(parsePoint(tree->children[0].attributeOr("origin")).status, UIValueStatus::notFinite);
    EXPECT_EQ(tree->children[1].attributeOr("title"), "kept");
    EXPECT_TRUE(mentions(warnings, "without \"class\" or \"template\""));
    EXPECT_TRUE(mentions(warnings, "unknown element <widget>"));
}

// Invalid UTF-8 does not refuse the document: bad sequences become the replacement character in
// names and attribute values alike, and valid multi-byte letters pass unchanged.
TEST(UIDescriptionBadInput, InvalidUtf8BecomesReplacementCharacters)
{
    // A stray continuation byte, an overlong slash, a surrogate, a lone lead
    // byte at the end, and a valid two-byte letter that must survive.
    const std::string body = "<control-tags><control-tag name=\"Gain\x80\" tag=\"1\"/></control-tags>"
                             "<template name=\"E\" class=\"CViewContainer\">"
                             "<view class=\"CTextLabel\" title=\"a\xC0\xAF b\xED\xA0\x80 c\xC3\xA9 d\xE2\x82\"/>"
                             "</template>";
    UIDescription description;
    ASSERT_TRUE(description.parse(bytesOf(document(body)))) << description.getErrorMessage();
    // The tag is found only under the repaired name, so lookups see the replaced text and not the
    // raw bytes.
    EXPECT_EQ(description.getTagForName("Gain\xEF\xBF\xBD"), 1);
    const auto tree = description.createTree("E");
    ASSERT_TRUE(tree);
    // The expected title has two replacements for the overlong slash, three for the surrogate and
    // two for the cut-off sequence at the end, while the valid letter is unchanged.
    EXPECT_EQ(tree->children.at(0).attributeOr("title"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD c\xC3\xA9 d\xEF\xBF\xBD\xEF\xBF\xBD");
}

// 100000 levels of unknown elements, once inside <custom> and once at top level, must be read
// through. The 1000 nested views must be cut at kMaxViewDepth with a warning.
TEST(UIDescriptionBadInput, DeepNestingIsReadWithoutRecursingIntoIt)
{
    const int depth = 100000;
    std::string unknown;
    for (int i = 0; i < depth; ++i)
        unknown += "<x>";
    for (int i = 0; i < depth; ++i)
        unknown += "</x>";
    std::string views = "<template name=\"Deep\" class=\"CViewContainer\">";
    for (int i = 0; i < 1000; ++i)
        views += "<view class=\"CViewContainer\">";
    for (int i = 0; i < 1000; ++i)
        views += "</view>";
    views += "</template>";

    UIDescription description;
    ASSERT_TRUE(description.parse(bytesOf(document("<custom>" + unknown + "</custom>" + unknown + views))))
        << description.getErrorMessage();
    EXPECT_TRUE(mentions(description.getWarnings(), "nested deeper than 64 levels in template \"Deep\""));
    const auto tree = description.createTree("Deep");
    ASSERT_TRUE(tree);
    size_t levels = 0;
    // Follows the first child down, counting the template's root plus each nested view under it.
    for (const auto* node = &*tree; node; node = node->children.empty() ? nullptr : &node->children[0])
        ++levels;
    // The root plus kMaxViewDepth nested views; everything deeper was cut.
    EXPECT_EQ(levels, static_cast<size_t>(UIDescription::kMaxViewDepth) + 1);
}

// The padding leaves the root unclosed, so getting the "at most" message rather than an XML error
// shows the size is checked before parsing.
TEST(UIDescriptionBadInput, OversizedDocumentsAreRefusedBeforeParsing)
{
    std::string text = document("<custom>");
    text.resize(UIDescription::kMaxDescriptionBytes + 1, ' ');
    UIDescription description;
    EXPECT_FALSE(description.parse(bytesOf(text)));
    EXPECT_NE(description.getErrorMessage().find("at most"), std::string::npos);
}

// 10000 unknown elements inside <bitmaps> would each earn a warning. Only kMaxWarnings are kept,
// followed by one summary line.
TEST(UIDescriptionBadInput, WarningsStayFewWhateverTheDocumentHolds)
{
    std::string body = "<bitmaps>";
    for (int i = 0; i < 10000; ++i)
        body += "<junk/>";
    body += "</bitmaps>";
    UIDescription description;
    ASSERT_TRUE(description.parse(bytesOf(document(body))));
    const auto& warnings = description.getWarnings();
    EXPECT_EQ(warnings.size(), UIDescription::kMaxWarnings + 1);
    // The summary counts every warning not kept: 10000 minus kMaxWarnings.
    EXPECT_EQ(warnings.back(), std::to_string(10000 - UIDescription::kMaxWarnings) + " further warnings suppressed");
}

} // namespace
