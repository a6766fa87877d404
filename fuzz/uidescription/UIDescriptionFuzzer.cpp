// Feeds arbitrary bytes to the UI description reader, expands the templates
// it finds and reads every attribute of the trees the way the view factory
// will, checking the bounds the reader promises on the way. The same bytes
// also go through our XML reader and pugixml, which must agree on accepting
// them and on the tree, except where tests/uidescription/
// XmlReaderPugixmlTest.cpp lists an intended difference.
#include "vstgui/uidescription/UIDescription.h"
#include "vstgui/uidescription/XmlReader.h"

#include <pugixml.hpp>

#include "XmlTreeText.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace VSTGUI;

namespace {

// Expanding every template of a document that declares thousands would
// spend the run on a few inputs; a handful shows the same behaviour.
constexpr size_t kTemplatesPerInput = 8;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool validUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                                                       : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

void readValue(const UIDescription& description, const std::string& value)
{
    require(validUtf8(value));
    if (const auto point = parsePoint(value))
        require(std::abs(point.value.x) <= kUIMaxCoordinate && std::abs(point.value.y) <= kUIMaxCoordinate);
    if (const auto size = parseSize(value))
        require(size.value.x >= 0.0 && size.value.y >= 0.0);
    if (const auto number = parseNumber(value))
        require(std::abs(number.value) <= kUIMaxNumber);
    (void)parseInteger(value);
    (void)parseBool(value);
    (void)description.getColor(value);
    (void)description.getFont(value);
    (void)description.getBitmap(value);
    require(description.getTagForName(value) >= -1);
}

size_t walk(const UIDescription& description, const UIViewNode& node, int depth)
{
    require(depth <= UIDescription::kMaxViewDepth);
    require(!node.className.empty());
    for (const auto& [key, value] : node.attributes)
    {
        require(validUtf8(key));
        readValue(description, value);
    }
    (void)node.isCustom();
    size_t views = 1;
    for (const auto& child : node.children)
        views += walk(description, child, depth + 1);
    return views;
}

// A character reference to no character (NUL, a surrogate, beyond
// U+10FFFF or beyond 32 bits): we keep it as written, pugixml writes bytes
// for it, so trees that hold one differ on purpose.
bool referencesNoCharacter(std::string_view text)
{
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2))
    {
        size_t i = at + 2;
        const bool hex = i < text.size() && text[i] == 'x';
        i += hex ? 1 : 0;
        const size_t digits = i;
        uint64_t code = 0;
        for (; i < text.size(); ++i)
        {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'             ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0)
                break;
            code = std::min<uint64_t>(code * (hex ? 16 : 10) + static_cast<uint64_t>(digit), 1ull << 40);
        }
        if (i > digits && i < text.size() && text[i] == ';' &&
            (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            return true;
    }
    return false;
}

// Refusals of documents pugixml reads as fragments; nothing else may make
// us refuse what pugixml accepts.
bool intendedRefusal(const char* description)
{
    for (const char* expected : {"a second root element", "text after the root element", "text before the root element",
                                 "a CDATA section outside the root element", "a NUL byte, which XML does not allow"})
        if (std::strcmp(description, expected) == 0)
            return true;
    return false;
}

void compareWithPugixml(std::string_view raw)
{
    // pugixml checks a document type declaration more loosely than we do;
    // those are left to the reader's own tests.
    if (raw.find("<!DOCTYPE") != std::string_view::npos)
        return;
    XmlDocument ours;
    const bool oursAccepted = ours.parse(raw.data(), raw.size());
    pugi::xml_document reference;
    const bool pugiAccepted = static_cast<bool>(
        reference.load_buffer(raw.data(), raw.size(), pugi::parse_default, pugi::encoding_utf8));
    if (!pugiAccepted)
        require(!oursAccepted);
    else if (!oursAccepted)
        require(intendedRefusal(ours.errorDescription()));
    else if (!referencesNoCharacter(raw))
        require(XmlTreeText::of(ours) == XmlTreeText::of(reference));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers alone, on the raw bytes.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    (void)parsePoint(raw);
    (void)parseNumber(raw);
    (void)parseColorLiteral(raw);
    compareWithPugixml(raw);

    UIDescription description;
    if (!description.parse(data, size))
    {
        require(!description.getErrorMessage().empty());
        return 0;
    }
    require(description.getWarnings().size() <= UIDescription::kMaxWarnings + 1);
    size_t expanded = 0;
    for (const auto& name : description.getTemplateNames())
    {
        if (expanded++ == kTemplatesPerInput)
            break;
        require(description.getTemplate(name) != nullptr);
        std::vector<std::string> warnings;
        if (const auto tree = description.createTree(name, &warnings))
            require(walk(description, *tree, 0) <= UIDescription::kMaxTreeViews);
        require(warnings.size() <= UIDescription::kMaxWarnings + 1);
    }
    return 0;
}
