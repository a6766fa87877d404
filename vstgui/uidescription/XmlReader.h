// A small XML reader for the panel description: UTF-8 bytes in, a tree of
// elements with their attributes out, or the byte offset and a short
// description of the first fault.
//
// It keeps what the description reader needs and nothing more: element
// names, attributes in document order (values with references decoded and
// white space normalised) and child elements. Text, comments, CDATA
// sections, processing instructions and the document type declaration are
// checked for well-formedness and then dropped.
//
// Descriptions are untrusted input, so the reader never recurses and never
// throws: the parse keeps its open elements on an explicit stack, and the
// tree lives in flat tables (elements linked by index), so neither reading
// nor destroying a document depends on how deeply it nests. Memory grows
// linearly with the input; the caller bounds the input's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI {

class XmlDocument;

struct XmlAttribute
{
    std::string_view name;
    std::string_view value;
};

// A handle to one element of a document; valid while the document lives
// and is not parsed again. A default-constructed handle is "no element".
class XmlElement
{
public:
    XmlElement() = default;
    explicit operator bool() const { return document != nullptr; }

    std::string_view name() const;

    size_t attributeCount() const;
    XmlAttribute attributeAt(size_t position) const;
    // The value of the first attribute of that name; a repeated attribute
    // is not well-formed XML, but documents written by hand have them.
    std::optional<std::string_view> attribute(std::string_view attributeName) const;

    XmlElement firstChild() const;
    XmlElement nextSibling() const;

    class ChildIterator;
    class AttributeIterator;
    template <typename Iterator>
    struct Range
    {
        Iterator first;
        Iterator last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };

    // The child elements in document order.
    Range<ChildIterator> children() const;
    // The attributes in document order.
    Range<AttributeIterator> attributes() const;

    bool operator==(const XmlElement& other) const
    {
        return document == other.document && (document == nullptr || index == other.index);
    }
    bool operator!=(const XmlElement& other) const { return !(*this == other); }

private:
    friend class XmlDocument;
    XmlElement(const XmlDocument* owner, uint32_t at) : document(owner), index(at) {}

    const XmlDocument* document = nullptr;
    uint32_t index = 0;
};

class XmlElement::ChildIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = XmlElement;
    using difference_type = std::ptrdiff_t;
    using pointer = const XmlElement*;
    using reference = const XmlElement&;

    explicit ChildIterator(XmlElement at) : current(at) {}
    const XmlElement& operator*() const { return current; }
    const XmlElement* operator->() const { return &current; }
    ChildIterator& operator++()
    {
        current = current.nextSibling();
        return *this;
    }
    bool operator==(const ChildIterator& other) const { return current == other.current; }
    bool operator!=(const ChildIterator& other) const { return !(*this == other); }

private:
    XmlElement current;
};

class XmlElement::AttributeIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = XmlAttribute;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = XmlAttribute;

    AttributeIterator(XmlElement owner, size_t at) : element(owner), position(at) {}
    XmlAttribute operator*() const { return element.attributeAt(position); }
    AttributeIterator& operator++()
    {
        ++position;
        return *this;
    }
    bool operator==(const AttributeIterator& other) const { return position == other.position; }
    bool operator!=(const AttributeIterator& other) const { return !(*this == other); }

private:
    XmlElement element;
    size_t position;
};

inline XmlElement::Range<XmlElement::ChildIterator> XmlElement::children() const
{
    return {ChildIterator(firstChild()), ChildIterator(XmlElement())};
}

inline XmlElement::Range<XmlElement::AttributeIterator> XmlElement::attributes() const
{
    return {AttributeIterator(*this, 0), AttributeIterator(*this, attributeCount())};
}

class XmlDocument
{
public:
    // Reads a whole document, replacing what the last parse left. Zero bytes
    // at the end of the input are not part of it (a C terminator, resource
    // padding); any other NUL is an error, as XML allows none. On failure
    // the document is empty and errorOffset / errorDescription say where the
    // fault was found and what it is.
    bool parse(const void* data, size_t size);

    // The root element; no element before a successful parse.
    XmlElement root() const;

    size_t errorOffset() const { return errorAt; }
    const char* errorDescription() const { return errorText; }

private:
    friend class XmlElement;
    struct Parser;

    static constexpr uint32_t kNone = UINT32_MAX;

    // Names and values are slices of `text`; elements are stored in
    // document order, so the root is element 0.
    struct ElementRecord
    {
        uint32_t nameOffset;
        uint32_t nameLength;
        uint32_t firstAttribute;
        uint32_t attributeCount;
        uint32_t firstChild;
        uint32_t nextSibling;
    };
    struct AttributeRecord
    {
        uint32_t nameOffset;
        uint32_t nameLength;
        uint32_t valueOffset;
        uint32_t valueLength;
    };

    std::string_view slice(uint32_t offset, uint32_t length) const { return {text.data() + offset, length}; }

    std::string text;
    std::vector<ElementRecord> elements;
    std::vector<AttributeRecord> attributeTable;
    size_t errorAt = 0;
    const char* errorText = "";
};

} // namespace VSTGUI
