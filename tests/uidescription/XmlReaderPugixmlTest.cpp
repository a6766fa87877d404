// Our XML reader against pugixml (parse_default, UTF-8), the parser the
// description reader used before: the real panel, every fixture and a set
// of edge cases must give the same element tree and attributes, and where
// the two disagree on purpose the disagreement is spelled out here.
#include <pugixml.hpp>

#include "XmlTreeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Outcome
{
    bool ours = false;
    bool pugi = false;
    std::string oursTree;
    std::string pugiTree;
    std::string oursError;
};

Outcome parseWithBoth(const std::string& text)
{
    Outcome outcome;
    XmlDocument document;
    outcome.ours = document.parse(text.data(), text.size());
    outcome.oursTree = XmlTreeText::of(document);
    outcome.oursError = document.errorDescription();
    pugi::xml_document reference;
    outcome.pugi = static_cast<bool>(
        reference.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
    if (outcome.pugi)
        outcome.pugiTree = XmlTreeText::of(reference);
    return outcome;
}

void expectSameTree(const std::string& text)
{
    const auto outcome = parseWithBoth(text);
    ASSERT_TRUE(outcome.ours) << outcome.oursError;
    ASSERT_TRUE(outcome.pugi);
    EXPECT_EQ(outcome.oursTree, outcome.pugiTree);
}

TEST(XmlReaderAgainstPugixml, ThePanelAndEveryFixtureGiveTheSameTree)
{
    {
        SCOPED_TRACE("vexa.uidesc");
        const auto panel = fileText(ZELVAR_PANEL_DESCRIPTION);
        ASSERT_GT(panel.size(), 10000u);
        expectSameTree(panel);
    }
    size_t fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZELVAR_UIDESC_FIXTURES))
    {
        SCOPED_TRACE(entry.path().filename().string());
        expectSameTree(fileText(entry.path()));
        ++fixtures;
    }
    EXPECT_GT(fixtures, 0u);
}

TEST(XmlReaderAgainstPugixml, EdgeCasesGiveTheSameTree)
{
    const char* const cases[] = {
        "<?xml version=\"1.0\"?><!-- c --><a><?pi x?><!-- -- --><![CDATA[<b/>]]>t&x;]]><c d = 'e' f=\"g\"/></a>",
        "\xEF\xBB\xBF<a/><!-- after --><?pi?>",
        "<a v=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x0043;&#xe9;&#x1F600;&#1;&#xFFFE;&#x10FFFF;\"/>",
        "<a v=\"&#x;&#;&#X41;&#65&#6 5;&foo;&amp&\"/>",
        "<a v=\"a\tb\nc\r\nd\re\r\r\n\"/>",
        "<a v=\"<>\" w='\"' x=\"'\" v=\"second\"/>",
        "<a:b-c.d_1 _e:f.g-2='1'><\xC3\xA9 \xC3\xA9=\"\xFF\"/></a:b-c.d_1>",
        "<a></a \t\r\n>",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        expectSameTree(text);
    }
}

TEST(XmlReaderAgainstPugixml, BothRefuseTheSameBrokenDocuments)
{
    const char* const cases[] = {
        "", "<!-- c -->", "<a>", "<a><b></a></b>", "<a b=\"1\"c=\"2\"/>", "<a b/>", "<a b=1/>", "<a/ >", "< a/>",
        "<1a/>", "<a><!x></a>", "</a>", "<a></a x>", "<a></a", "<!--x", "<a><![CDATA[x</a>", "<? x?><a/>", "<?x",
        "<a><!DOCTYPE x></a>",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        const auto outcome = parseWithBoth(text);
        EXPECT_FALSE(outcome.ours);
        EXPECT_FALSE(outcome.pugi);
    }
}

// pugixml reads fragments leniently; a description is one document, so we
// refuse what XML itself does not allow.
TEST(XmlReaderAgainstPugixml, IntendedDifferences)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* ours; // our error, or null when we accept
    };
    const Case cases[] = {
        {"a second root element (pugixml keeps both)", "<a/><b/>", "a second root element"},
        {"text after the root (pugixml drops it)", "<a/>junk", "text after the root element"},
        {"text before the root (pugixml drops it)", "junk<a/>", "text before the root element"},
        {"CDATA outside the root", "<![CDATA[x]]><a/>", "a CDATA section outside the root element"},
        {"a document type declaration after the root", "<a/><!DOCTYPE a>",
         "a document type declaration is only allowed before the root element"},
        // pugixml takes a NUL for the end of the input and ignores the rest.
        {"NUL after the root", std::string("<a/>\0<", 6), "a NUL byte, which XML does not allow"},
        // References to no character: pugixml writes a NUL (cutting the
        // value short there), CESU bytes for a surrogate, and bytes of no
        // character or of a wrapped-around number beyond U+10FFFF. We keep
        // them as written.
        {"reference to NUL", "<a v=\"x&#0;y\"/>", nullptr},
        {"reference to a surrogate", "<a v=\"&#xD800;\"/>", nullptr},
        {"reference beyond U+10FFFF", "<a v=\"&#x110000;\"/>", nullptr},
        {"reference that wraps around in 32 bits", "<a v=\"&#4294967361;\"/>", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto outcome = parseWithBoth(c.text);
        EXPECT_TRUE(outcome.pugi);
        if (c.ours)
        {
            EXPECT_FALSE(outcome.ours);
            EXPECT_EQ(outcome.oursError, c.ours);
        }
        else
        {
            EXPECT_TRUE(outcome.ours) << outcome.oursError;
            EXPECT_NE(outcome.oursTree, outcome.pugiTree);
            EXPECT_NE(outcome.oursTree.find("&#"), std::string::npos) << outcome.oursTree;
        }
    }
}

} // namespace
