// The element tree of a parsed document as one text: an indented line per
// element with its attributes in document order, bytes outside printable
// ASCII escaped. Two readers that built the same tree give the same text,
// so the tests and the fuzzer compare our reader with pugixml through it.
// Walks with an explicit stack: the trees under test may nest millions deep.
#pragma once

#include "vstgui/uidescription/XmlReader.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace XmlTreeText {

inline void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\')
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        }
        else
            out += c;
    }
}

// Visits elements depth first in document order: firstChild(e) gives the
// first child element, nextSibling(e) the next sibling element, and
// emit(e, depth) is called once per element.
template <typename Element, typename FirstChild, typename NextSibling, typename Emit>
void walk(Element first, FirstChild firstChild, NextSibling nextSibling, Emit emit)
{
    std::vector<Element> parents;
    Element element = first;
    while (element)
    {
        emit(element, parents.size());
        if (const auto child = firstChild(element))
        {
            parents.push_back(element);
            element = child;
            continue;
        }
        while (true)
        {
            if (const auto next = nextSibling(element))
            {
                element = next;
                break;
            }
            if (parents.empty())
            {
                element = Element();
                break;
            }
            element = parents.back();
            parents.pop_back();
        }
    }
}

inline void appendLine(std::string& out, size_t depth, std::string_view name)
{
    out.append(2 * depth, ' ');
    appendEscaped(out, name);
}

inline void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    appendEscaped(out, name);
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
}

inline std::string of(const VSTGUI::XmlDocument& document)
{
    using VSTGUI::XmlElement;
    std::string out;
    walk(
        document.root(), [](const XmlElement& e) { return e.firstChild(); },
        [](const XmlElement& e) { return e.nextSibling(); },
        [&out](const XmlElement& e, size_t depth) {
            appendLine(out, depth, e.name());
            for (const auto attribute : e.attributes())
                appendAttribute(out, attribute.name, attribute.value);
            out += '\n';
        });
    return out;
}

} // namespace XmlTreeText

#ifdef PUGIXML_VERSION
namespace XmlTreeText {

inline pugi::xml_node elementFrom(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

// Every top-level element, so a document with two roots shows both.
inline std::string of(const pugi::xml_document& document)
{
    std::string out;
    walk(
        elementFrom(document.first_child()), [](pugi::xml_node e) { return elementFrom(e.first_child()); },
        [](pugi::xml_node e) { return elementFrom(e.next_sibling()); },
        [&out](pugi::xml_node e, size_t depth) {
            appendLine(out, depth, e.name());
            for (const auto& attribute : e.attributes())
                appendAttribute(out, attribute.name(), attribute.value());
            out += '\n';
        });
    return out;
}

} // namespace XmlTreeText
#endif
