// The XML reader on its own: which documents it accepts and the tree it
// builds from them, which it refuses and where, and documents nested far
// deeper than any stack would allow a recursive reader.
#include "XmlTreeText.h"

#include "vstgui/uidescription/UIDescription.h"

#include <gtest/gtest.h>

#include <string>

using namespace VSTGUI;

namespace {

// One accepted case. The label goes to SCOPED_TRACE, and the tree is the text XmlTreeText::of
// gives: one line per element, two spaces per level, attributes in document order, and '"', '\\'
// and bytes outside printable ASCII written as \xNN.
struct Accepted
{
    const char* name;
    // A std::string rather than a C string, so that cases built with an explicit length keep their
    // NUL bytes: the zero-padding case is the 8 bytes "<a/>\n" followed by three NULs.
    std::string text;
    const char* tree; // XmlTreeText of the result
};

TEST(XmlReader, WellFormedDocumentsGiveTheirElementTree)
{
    // Worked examples of the rules. "&#x1F600;" becomes the UTF-8 bytes F0 9F 98 80.
    // "a\tb\nc\r\nd\re " becomes "a b c d e ", where CR LF collapses to one space. References to
    // no character, such as &#0; or &#xD800;, and malformed ones stay byte for byte.
    const Accepted cases[] = {
        {"empty element", "<a/>", "a\n"},
        {"prolog and trailing misc",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?pi data?>\n<a></a >\n<!-- after -->\n<?pi?>\n",
         "a\n"},
        {"byte-order mark", "\xEF\xBB\xBF<a/>", "a\n"},
        {"declaration anywhere a PI may be", "<a/><?xml version=\"1.0\"?>", "a\n"},
        {"anything after a PI's target", "<?x!?><?x=\"<a/>\"?><a/>", "a\n"},
        {"doctype with an internal subset",
         "<!DOCTYPE a [<!ENTITY e \"]>\"> <!-- ]> --> <?p ]> ?> <![INCLUDE[ <!ELEMENT a ANY> ]]>]>\n<a/>", "a\n"},
        {"doctype with a quoted system id", "<!DOCTYPE a SYSTEM 'x>y.dtd'><a/>", "a\n"},
        {"doctype with a stray ']'", "<!DOCTYPE a ]><a/>", "a\n"},
        {"children in order; text, comments and CDATA dropped",
         "<r>text &bogus; ]]> > <a/><!-- <x/> --><b><c/></b><![CDATA[<y/>]]><d/></r>", "r\n  a\n  b\n    c\n  d\n"},
        {"names", "<a:b-c.d_1 _e:f.g-2='1'/>", "a:b-c.d_1 _e:f.g-2=\"1\"\n"},
        {"names and values are bytes", "<\xC3\xA9 \xC3\xA9=\"\xFF\xC0\"/>", "\\xC3\\xA9 \\xC3\\xA9=\"\\xFF\\xC0\"\n"},
        {"quotes of either kind, space around '='", "<a x='1\"' y=\"2'\" z = \"3\" />",
         "a x=\"1\\x22\" y=\"2'\" z=\"3\"\n"},
        {"'<' and '>' in a value", "<a v=\"<b>\"/>", "a v=\"<b>\"\n"},
        {"repeated attributes are all kept, in order", "<a b='1' c='0' b='2'/>", "a b=\"1\" c=\"0\" b=\"2\"\n"},
        {"predefined entities", "<a v=\"&lt;&gt;&amp;&apos;&quot;\"/>", "a v=\"<>&'\\x22\"\n"},
        {"character references", "<a v=\"&#65;&#x42;&#x0043;&#00068;&#xe9;&#x1F600;&#1;&#xFFFE;\"/>",
         "a v=\"ABCD\\xC3\\xA9\\xF0\\x9F\\x98\\x80\\x01\\xEF\\xBF\\xBE\"\n"},
        {"references to no character and malformed ones stay as written",
         "<a v=\"&#0;&#xD800;&#x110000;&#4294967361;&#x;&#;&#X41;&#65&#6 5;&foo;&amp&\"/>",
         "a v=\"&#0;&#xD800;&#x110000;&#4294967361;&#x;&#;&#X41;&#65&#6 5;&foo;&amp&\"\n"},
        {"white space in values becomes spaces, CR LF one space", "<a v=\"a\tb\nc\r\nd\re \"/>",
         "a v=\"a b c d e \"\n"},
        {"white space written as references stays", "<a v=\"&#9;&#10;&#13;\"/>", "a v=\"\\x09\\x0A\\x0D\"\n"},
        {"white space around the root", " \r\n\t<a/> \r\n\t", "a\n"},
        {"a C terminator and zero padding", std::string("<a/>\n\0\0\0", 8), "a\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        // The full length is passed, so the reader sees any NULs in the case. The failure message
        // shows why and where the reader stopped.
        ASSERT_TRUE(document.parse(c.text.data(), c.text.size()))
            << document.errorDescription() << " at " << document.errorOffset();
        EXPECT_EQ(XmlTreeText::of(document), c.tree);
    }
}

// attribute(name) returns the first match, so "b" gives "1" and not "2". An empty value ("" for c)
// differs from a missing one, which tests false. attributeAt counts duplicates in document order,
// so index 2 is the second b. Index 3 is past the end and yields an empty name rather than
// failing. A leaf's firstChild tests false.
TEST(XmlReader, AttributeLookupFindsTheFirstOfAName)
{
    const std::string text = "<a b='1' c='' b='2'/>";
    XmlDocument document;
    ASSERT_TRUE(document.parse(text.data(), text.size()));
    const auto root = document.root();
    EXPECT_EQ(root.attribute("b"), "1");
    EXPECT_EQ(root.attribute("c"), "");
    EXPECT_FALSE(root.attribute("d"));
    EXPECT_EQ(root.attributeAt(2).value, "2");
    EXPECT_EQ(root.attributeAt(3).name, "");
    EXPECT_FALSE(root.firstChild());
}

// A refused case: description need only appear as a substring of errorDescription(), while offset
// must equal errorOffset() exactly.
struct Refused
{
    const char* name;
    std::string text;
    const char* description;
    size_t offset;
};

// An offset is either where the fault is found or where the faulty construct starts. "<a
// b=\"1\"c=\"2\"/>" reports 8, the 'c' right after the closing quote, while an unterminated
// comment or tag reports 0, its '<'. An unclosed element reports the '<' of the innermost one
// still open: "<a>\n<b>text" gives 4. Input with no root reports its end: " \n " gives 3.
TEST(XmlReader, MalformedDocumentsAreRefusedWithWhereAndWhy)
{
    const Refused cases[] = {
        {"nothing", "", "no root element", 0},
        {"only white space", " \n ", "no root element", 3},
        {"only a comment", "<!-- c -->", "no root element", 10},
        {"two roots", "<a/><b/>", "second root element", 4},
        {"text after the root", "<a/>junk", "text after the root", 4},
        {"text before the root", "junk<a/>", "text before the root", 0},
        {"byte-order mark after space", " \xEF\xBB\xBF<a/>", "text before the root", 1},
        {"CDATA after the root", "<a/><![CDATA[x]]>", "CDATA section outside", 4},
        {"CDATA before the root", "<![CDATA[x]]><a/>", "CDATA section outside", 0},
        {"doctype inside the root", "<a><!DOCTYPE x></a>", "document type declaration", 3},
        {"doctype after the root", "<a/><!DOCTYPE x>", "document type declaration", 4},
        {"doctype not terminated", "<!DOCTYPE x [<!ENTITY e 'v'>", "not terminated", 0},
        {"attributes without space between", "<a b=\"1\"c=\"2\"/>", "separated", 8},
        {"attribute without value", "<a b/>", "followed by '='", 4},
        {"unquoted value", "<a b=1/>", "not quoted", 5},
        {"value not terminated", "<a b=\"1/>", "value is not terminated", 5},
        {"'/' not closing the tag", "<a/ >", "'/'", 2},
        {"space after '<'", "< a/>", "'<' starts no", 1},
        {"name starting with a digit", "<1a/>", "'<' starts no", 1},
        {"unknown declaration", "<a><!x></a>", "'<' starts no", 4},
        {"attribute name starting with a digit", "<a 1b=\"2\"/>", "not an attribute", 3},
        {"end tag without start", "</a>", "without a start tag", 0},
        {"other end tag", "<a></b>", "does not match", 5},
        {"crossed elements", "<a><b></a></b>", "does not match", 8},
        {"end tag with more than a name", "<a></a x>", "more than the element's name", 7},
        {"end tag not terminated", "<a></a", "end tag is not terminated", 3},
        {"start tag not terminated", "<a b=\"1\"", "start tag is not terminated", 0},
        {"root not closed", "<a>", "not closed", 0},
        {"innermost unclosed element reported", "<a>\n<b>text", "not closed", 4},
        {"comment not terminated", "<!--x--", "comment is not terminated", 0},
        {"CDATA not terminated", "<a><![CDATA[x]]</a>", "CDATA section is not terminated", 3},
        {"PI without target", "<? x?><a/>", "without a target", 2},
        {"PI not terminated", "<?x y", "processing instruction is not terminated", 0},
        {"NUL inside", std::string("<a>\0</a>", 8), "NUL", 3},
        {"NUL after the root", std::string("<a/>\0<", 6), "NUL", 4},
        {"zeros after an unclosed element", std::string("<a>\0\0", 5), "not closed", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        EXPECT_FALSE(document.parse(c.text.data(), c.text.size()));
        EXPECT_NE(std::string(document.errorDescription()).find(c.description), std::string::npos)
            << document.errorDescription();
        EXPECT_EQ(document.errorOffset(), c.offset);
        // Every refusal leaves the document without a root, so no partial tree escapes a failed
        // parse.
        EXPECT_FALSE(document.root());
    }
}

// Each parse discards what the previous one built. A failure after a success leaves no root. A
// later success shows only its own tree and resets errorDescription() to the empty string.
TEST(XmlReader, ParsingAgainReplacesTheDocument)
{
    const std::string good = "<a><b/></a>", bad = "<a>";
    XmlDocument document;
    ASSERT_TRUE(document.parse(good.data(), good.size()));
    EXPECT_FALSE(document.parse(bad.data(), bad.size()));
    EXPECT_FALSE(document.root());
    ASSERT_TRUE(document.parse("<c/>", 4));
    EXPECT_EQ(XmlTreeText::of(document), "c\n");
    EXPECT_STREQ(document.errorDescription(), "");
}

// A reader or a tree that recursed per level would overflow the stack on
// these; the tree's flat tables are built and freed in loops.
TEST(XmlReader, MillionsOfLevelsAreReadAndFreedWithoutRecursion)
{
    // Seven bytes per level, three for "<a>" and four for "</a>", so the string is built without
    // reallocating.
    const size_t levels = 1000000;
    std::string deep;
    deep.reserve(levels * 7);
    for (size_t i = 0; i < levels; ++i)
        deep += "<a>";
    for (size_t i = 0; i < levels; ++i)
        deep += "</a>";
    {
        // Scoped so that the million-level tree is also destroyed here, inside the test, which
        // exercises freeing it without recursion.
        XmlDocument document;
        ASSERT_TRUE(document.parse(deep.data(), deep.size())) << document.errorDescription();
        size_t depth = 0;
        // Each level has exactly one child, so following firstChild down counts every element once
        // and the count must equal levels.
        for (auto element = document.root(); element; element = element.firstChild())
            ++depth;
        EXPECT_EQ(depth, levels);
    }

    // Two million unclosed start tags: reading them must fail without recursion, and the reported
    // element must be the innermost one.
    const size_t unclosed = 2000000;
    std::string open;
    open.reserve(unclosed * 3);
    for (size_t i = 0; i < unclosed; ++i)
        open += "<a>";
    XmlDocument document;
    EXPECT_FALSE(document.parse(open.data(), open.size()));
    EXPECT_STREQ(document.errorDescription(), "an element is not closed");
    // The innermost unclosed element starts at the last "<a>", three bytes before the end. With
    // 2,000,000 tags that is offset 5,999,997.
    EXPECT_EQ(document.errorOffset(), open.size() - 3);

    // The same through the description reader, which reports it as a line
    // and a column.
    UIDescription description;
    // UIDescription::parse reads the same buffer and turns the reader's failure into its own
    // message.
    EXPECT_FALSE(description.parse(open.data(), open.size()));
    // The input holds no newline, so the line is 1. The column is the byte offset plus one: offset
    // open.size() - 3 gives column open.size() - 2, which is 5,999,998.
    EXPECT_EQ(description.getErrorMessage(), "the UI description is not well-formed XML (line 1, column " +
                                                 std::to_string(open.size() - 2) + "): an element is not closed");
}

} // namespace
