/*
 * Parses an XML byte buffer in one forward pass into flat tables owned by XmlDocument. One text
 * buffer holds every name and decoded attribute value. An element table is linked by
 * firstChild/nextSibling indices, and an attribute table keeps each element's attributes as one
 * contiguous run. The Parser moves a position cursor and keeps a stack of open elements, appending
 * a record for each start tag and linking it after its parent's last child. Text content,
 * comments, CDATA, processing instructions and the document type declaration are skipped. The
 * first error stops parsing, records an offset and a message, and leaves the tables empty.
 */
#include "vstgui/uidescription/XmlReader.h"

#include "vstgui/lib/Utf8.h"

#include <cstring>

namespace VSTGUI {

namespace {

// Only these four bytes count as space; other control bytes are not space here.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names are read as generously as the format's other readers do: ASCII
// letters, '_' and ':' start a name, digits, '-' and '.' may follow, and
// every byte of a multi-byte UTF-8 sequence counts as a name character
// (whether the sequence is valid is the caller's business).
bool isNameStart(char c)
{
    // The unsigned cast makes bytes of 0x80 and above compare as high values rather than as
    // negative chars.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    // A digit, '-' or '.' may continue a name but never start one, so "<1a>" is not a start tag.
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The -1 result ends the digit loop of a character reference.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The highest Unicode code point; a character reference above it is kept as written.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

} // namespace

struct XmlDocument::Parser
{
    // One element whose end tag has not been read yet.
    struct OpenElement
    {
        // The open element's index in document.elements.
        uint32_t element;
        // The index of the element's most recently attached child, or kNone. It lets the next
        // sibling be linked without walking the chain.
        uint32_t lastChild;
        size_t tagOffset; // its '<', for the message when it is never closed
    };

    XmlDocument& document;
    const char* input;
    size_t size;
    size_t pos = 0;
    std::vector<OpenElement> open;
    // Set by the first top-level start tag. After that, a second root or any non-space text at top
    // level is an error.
    bool rootSeen = false;

    Parser(XmlDocument& target, const char* bytes, size_t length) : document(target), input(bytes), size(length) {}

    bool fail(size_t at, const char* what)
    {
        // The offset is clamped to size, so a failure at the very end reports size. Returning
        // false lets callers write "return fail(...)".
        document.errorAt = at < size ? at : size;
        document.errorText = what;
        return false;
    }

    bool startsWith(size_t at, const char* literal) const
    {
        const size_t length = std::strlen(literal);
        // Testing at <= size first keeps size - at from wrapping around.
        return at <= size && size - at >= length && std::memcmp(input + at, literal, length) == 0;
    }

    // The offset of the next `terminator` at or after `from`, or size.
    size_t find(size_t from, const char* terminator) const
    {
        const size_t length = std::strlen(terminator);
        for (size_t at = from; at + length <= size; ++at)
        {
            // Jumps to the next occurrence of the terminator's first byte and compares from there.
            // For example, find(0, "-->") on "a--b-->" tries offsets 1 and 2, then matches at 4
            // and returns 4.
            const void* hit = std::memchr(input + at, terminator[0], size - at);
            if (!hit)
                break;
            at = static_cast<size_t>(static_cast<const char*>(hit) - input);
            if (at + length <= size && std::memcmp(input + at, terminator, length) == 0)
                return at;
        }
        return size;
    }

    bool skipSpace()
    {
        // Reports whether any space was consumed; startTag uses this to demand space before each
        // attribute.
        const size_t start = pos;
        while (pos < size && isSpace(input[pos]))
            ++pos;
        return pos != start;
    }

    // Reads a name at pos into `text`; false when there is none.
    bool readName(uint32_t& offset, uint32_t& length)
    {
        if (pos >= size || !isNameStart(input[pos]))
            return false;
        const size_t start = pos;
        while (pos < size && isNameChar(input[pos]))
            ++pos;
        // The name is copied to the end of document.text and located by offset and length. With 10
        // bytes already in text, reading "width" gives offset 10 and length 5.
        offset = static_cast<uint32_t>(document.text.size());
        length = static_cast<uint32_t>(pos - start);
        document.text.append(input + start, pos - start);
        return true;
    }

    bool run()
    {
        // A UTF-8 byte-order mark says nothing the format does not already.
        if (startsWith(0, "\xEF\xBB\xBF"))
            pos = 3;
        // Outside any element only space may appear; inside an element, text is skipped up to the
        // next '<'.
        while (pos < size)
        {
            if (input[pos] == '<')
            {
                if (!markup())
                    return false;
                continue;
            }
            if (!open.empty())
            {
                // Text inside an element: the description has no use for it.
                const void* next = std::memchr(input + pos, '<', size - pos);
                // With no further '<', pos jumps to the end and the loop ends with the element
                // still open.
                pos = next ? static_cast<size_t>(static_cast<const char*>(next) - input) : size;
                continue;
            }
            if (!isSpace(input[pos]))
                return fail(pos, rootSeen ? "text after the root element" : "text before the root element");
            ++pos;
        }
        // Reports the innermost unclosed element, at its '<'.
        if (!open.empty())
            return fail(open.back().tagOffset, "an element is not closed");
        if (!rootSeen)
            return fail(size, "there is no root element");
        return true;
    }

    bool markup()
    {
        // Dispatches on the bytes after '<'. A '<' followed by anything that none of the forms
        // below accepts, such as a space or a digit, fails at the byte after it.
        const size_t start = pos;
        if (startsWith(start, "<?"))
            return processingInstruction();
        if (startsWith(start, "<!--"))
        {
            // Only "-->" ends a comment. Comments are accepted before, inside and after the root
            // element.
            const size_t end = find(start + 4, "-->");
            if (end == size)
                return fail(start, "a comment is not terminated");
            pos = end + 3;
            return true;
        }
        if (startsWith(start, "<![CDATA["))
        {
            // CDATA content is discarded like other text, so it is only accepted where text is.
            if (open.empty())
                return fail(start, "a CDATA section outside the root element");
            const size_t end = find(start + 9, "]]>");
            if (end == size)
                return fail(start, "a CDATA section is not terminated");
            pos = end + 3;
            return true;
        }
        if (startsWith(start, "<!DOCTYPE"))
        {
            if (!open.empty() || rootSeen)
                return fail(start, "a document type declaration is only allowed before the root element");
            return documentType();
        }
        if (startsWith(start, "</"))
            return endTag();
        // "</" is tested first, so a name after a plain '<' always means a start tag.
        if (start + 1 < size && isNameStart(input[start + 1]))
            return startTag();
        return fail(start + 1, "'<' starts no tag, comment, CDATA section or declaration");
    }

    bool processingInstruction()
    {
        const size_t start = pos;
        pos += 2;
        // The target must start like a name; from there on everything up
        // to "?>" is skipped (leniently: XML wants space after the target).
        if (pos >= size || !isNameStart(input[pos]))
            return fail(pos, "a processing instruction without a target name");
        // The search starts one byte after the target's first character. For example, "<?a?>"
        // finds "?>" at offset 3 and leaves pos at 5. An XML declaration is skipped here too.
        const size_t end = find(pos + 1, "?>");
        if (end == size)
            return fail(start, "a processing instruction is not terminated");
        pos = end + 2;
        return true;
    }

    // Skips the declaration and its internal subset: brackets nest, quoted
    // literals, comments and processing instructions inside them may hold
    // any of the delimiters.
    bool documentType()
    {
        const size_t start = pos;
        pos += 9;
        // Counts '[' against ']' outside quoted literals, and '>' ends the declaration only at
        // depth 0. In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the inner '>' is at depth 1 and is
        // ignored. Comments and processing instructions are only recognised inside the brackets.
        size_t depth = 0;
        while (pos < size)
        {
            const char c = input[pos];
            if (c == '"' || c == '\'')
            {
                // An unclosed quoted literal stops the scan and fails at the declaration's start.
                const void* close = std::memchr(input + pos + 1, c, size - pos - 1);
                if (!close)
                    break;
                pos = static_cast<size_t>(static_cast<const char*>(close) - input) + 1;
                continue;
            }
            if (depth > 0 && startsWith(pos, "<!--"))
            {
                const size_t end = find(pos + 4, "-->");
                if (end == size)
                    break;
                pos = end + 3;
                continue;
            }
            if (depth > 0 && startsWith(pos, "<?"))
            {
                const size_t end = find(pos + 2, "?>");
                if (end == size)
                    break;
                pos = end + 2;
                continue;
            }
            // Advancing first leaves pos just past the closing '>' on return.
            ++pos;
            if (c == '[')
                ++depth;
            else if (c == ']' && depth > 0)
                --depth;
            else if (c == '>' && depth == 0)
                return true;
        }
        return fail(start, "a document type declaration is not terminated");
    }

    bool startTag()
    {
        const size_t tagStart = pos;
        if (open.empty() && rootSeen)
            return fail(tagStart, "a second root element");
        // Keeps every element index below kNone - 1, so kNone stays free as the "no element"
        // marker.
        if (document.elements.size() >= kNone - 1)
            return fail(tagStart, "too many elements");
        ++pos;
        ElementRecord record{};
        // This always finds a name, since markup only calls startTag when the byte after '<'
        // starts one.
        readName(record.nameOffset, record.nameLength);
        record.firstAttribute = static_cast<uint32_t>(document.attributeTable.size());
        record.firstChild = kNone;
        record.nextSibling = kNone;

        const auto index = static_cast<uint32_t>(document.elements.size());
        document.elements.push_back(record);
        if (open.empty())
            rootSeen = true;
        else
        {
            // The first child sets the parent's firstChild, and each later child sets its previous
            // sibling's nextSibling. In "<a><b/><c/></a>", a is 0, b sets a.firstChild = 1, and c
            // sets elements[1].nextSibling = 2.
            auto& parent = open.back();
            if (parent.lastChild == kNone)
                document.elements[parent.element].firstChild = index;
            else
                document.elements[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
        }

        while (true)
        {
            // Measured before each item. "<a b='1'c='2'>" fails at c because no space follows the
            // first value.
            const bool spaced = skipSpace();
            if (pos >= size)
                return fail(tagStart, "a start tag is not terminated");
            const char c = input[pos];
            if (c == '>')
            {
                ++pos;
                // Only '>' opens the element. A "/>" element is already complete, is never pushed,
                // and so never gets children.
                open.push_back({index, kNone, tagStart});
                return true;
            }
            if (c == '/')
            {
                if (pos + 1 >= size)
                    return fail(tagStart, "a start tag is not terminated");
                if (input[pos + 1] != '>')
                    return fail(pos, "'/' in a start tag is not followed by '>'");
                pos += 2;
                return true;
            }
            if (!isNameStart(c))
                return fail(pos, "a start tag holds something that is not an attribute");
            if (!spaced)
                return fail(pos, "an attribute is not separated from what comes before it by space");
            // Attributes are appended while this element is the latest one, which keeps its
            // attributes contiguous from firstAttribute.
            if (!attribute(document.elements[index]))
                return false;
        }
    }

    bool attribute(ElementRecord& element)
    {
        AttributeRecord record{};
        // This always finds a name, since startTag checked the first byte. Duplicate names are all
        // stored.
        readName(record.nameOffset, record.nameLength);
        skipSpace();
        if (pos >= size || input[pos] != '=')
            return fail(pos, "an attribute name is not followed by '='");
        ++pos;
        skipSpace();
        if (pos >= size || (input[pos] != '"' && input[pos] != '\''))
            return fail(pos, "an attribute value is not quoted");
        const size_t quotePos = pos;
        const char quote = input[pos++];
        // The value is decoded straight into document.text; its length is known once the closing
        // quote is found.
        record.valueOffset = static_cast<uint32_t>(document.text.size());
        while (true)
        {
            if (pos >= size)
                return fail(quotePos, "an attribute value is not terminated");
            const char c = input[pos];
            // Only the matching quote ends the value, so the other quote character may appear
            // unescaped.
            if (c == quote)
            {
                ++pos;
                break;
            }
            if (c == '&')
                reference();
            else if (c == '\r')
            {
                // Line ends become one space each, a CR LF pair included.
                document.text += ' ';
                // For example, "a\r\nb" and "a\rb" both become "a b".
                pos += (pos + 1 < size && input[pos + 1] == '\n') ? 2 : 1;
            }
            else
            {
                // Tab and LF also become a space. Every other byte, '<' included, is copied
                // unchanged.
                document.text += (c == '\t' || c == '\n') ? ' ' : c;
                ++pos;
            }
        }
        record.valueLength = static_cast<uint32_t>(document.text.size() - record.valueOffset);
        document.attributeTable.push_back(record);
        ++element.attributeCount;
        return true;
    }

    // Decodes the reference at pos (an '&'). Anything that is not one of the
    // five predefined entities or a character reference to a character XML
    // allows is kept as it was written, the '&' included.
    void reference()
    {
        // The match is exact and case-sensitive, and the semicolon is part of each entity.
        static const struct
        {
            const char* text;
            char character;
        } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        for (const auto& entity : kEntities)
            if (startsWith(pos, entity.text))
            {
                document.text += entity.character;
                pos += std::strlen(entity.text);
                return;
            }

        if (startsWith(pos, "&#"))
        {
            size_t at = pos + 2;
            // Only a lowercase 'x' marks hexadecimal, so "&#X41;" is kept literally.
            const bool hex = at < size && input[at] == 'x';
            if (hex)
                ++at;
            const size_t digitsStart = at;
            uint32_t code = 0;
            bool inRange = true;
            while (at < size)
            {
                const char c = input[at];
                const int digit = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
                if (digit < 0)
                    break;
                // Once the code exceeds kMaxCodePoint it stops growing, but the digits are still
                // consumed, so a long digit run cannot overflow. "&#x110000;" is rejected this
                // way.
                if (inRange)
                {
                    code = code * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
                    inRange = code <= kMaxCodePoint;
                }
                ++at;
            }
            // There must be at least one digit and a ';'. For example, "&#65;" gives code 65, and
            // pos moves past the ';'.
            const bool terminated = at > digitsStart && at < size && input[at] == ';';
            // Zero and the surrogate range 0xD800–0xDFFF are rejected; any other code up to
            // kMaxCodePoint is appended.
            const bool allowed = inRange && code != 0 && !(code >= 0xD800 && code <= 0xDFFF);
            if (terminated && allowed)
            {
                appendUtf8(document.text, code);
                pos = at + 1;
                return;
            }
        }
        // Only the '&' is emitted here; the attribute loop copies the rest, so "&foo;" stays
        // "&foo;".
        document.text += '&';
        ++pos;
    }

    bool endTag()
    {
        const size_t tagStart = pos;
        pos += 2;
        if (open.empty())
            return fail(tagStart, "an end tag without a start tag");
        // The end tag must match the innermost open element's name.
        const auto& element = document.elements[open.back().element];
        const std::string_view expected = document.slice(element.nameOffset, element.nameLength);
        const size_t nameStart = pos;
        // An end tag with no name, as in "</>", reads an empty name, which never equals a start
        // tag's name.
        while (pos < size && isNameChar(input[pos]))
            ++pos;
        if (std::string_view(input + nameStart, pos - nameStart) != expected)
            return fail(nameStart, "an end tag does not match the open element's start tag");
        // Space is allowed between the name and '>', but nothing else.
        skipSpace();
        if (pos >= size)
            return fail(tagStart, "an end tag is not terminated");
        if (input[pos] != '>')
            return fail(pos, "an end tag holds more than the element's name");
        ++pos;
        open.pop_back();
        return true;
    }
};

// Resets every table, so a document can be reused and a failed parse never leaves an earlier
// result behind.
bool XmlDocument::parse(const void* data, size_t size)
{
    text.clear();
    elements.clear();
    attributeTable.clear();
    errorAt = 0;
    errorText = "";

    const auto* bytes = static_cast<const char*>(data);
    // Null data is treated as empty and fails with "there is no root element".
    if (!bytes)
        size = 0;
    // Buffers handed over with their C terminator, or padded with zeros as
    // some resource compilers do, end where the zeros start; a NUL with
    // anything but zeros after it is an error.
    while (size > 0 && bytes[size - 1] == '\0')
        --size;
    // For example, "<a/>\0\0" is trimmed to 4 bytes, while "<a/>\0x" fails with a NUL at offset 4.
    Parser parser(*this, bytes, size);
    bool ok;
    // Keeps every offset and length in the tables within uint32_t.
    if (size >= kNone)
        ok = parser.fail(0, "the document is too large");
    else if (const void* nul = size > 0 ? std::memchr(data, 0, size) : nullptr)
        ok = parser.fail(static_cast<size_t>(static_cast<const char*>(nul) - static_cast<const char*>(data)),
                         "a NUL byte, which XML does not allow");
    else
        ok = parser.run();
    // The swaps free the buffers' capacity, which clear() would keep.
    if (!ok)
    {
        // Give the memory back: a failed document may have been huge.
        std::string().swap(text);
        std::vector<ElementRecord>().swap(elements);
        std::vector<AttributeRecord>().swap(attributeTable);
    }
    return ok;
}

XmlElement XmlDocument::root() const
{
    // The root is always element 0, because run rejects any start tag before the root.
    return elements.empty() ? XmlElement() : XmlElement(this, 0);
}

std::string_view XmlElement::name() const
{
    if (!document)
        return {};
    const auto& record = document->elements[index];
    return document->slice(record.nameOffset, record.nameLength);
}

size_t XmlElement::attributeCount() const
{
    return document ? document->elements[index].attributeCount : 0;
}

XmlAttribute XmlElement::attributeAt(size_t position) const
{
    if (position >= attributeCount())
        return {};
    // An element's attributes are contiguous from firstAttribute, and position was checked against
    // their count.
    const auto& record = document->attributeTable[document->elements[index].firstAttribute + position];
    return {document->slice(record.nameOffset, record.nameLength),
            document->slice(record.valueOffset, record.valueLength)};
}

std::optional<std::string_view> XmlElement::attribute(std::string_view attributeName) const
{
    // A linear scan, so among duplicate names the first one written wins.
    for (size_t i = 0, count = attributeCount(); i < count; ++i)
    {
        const auto found = attributeAt(i);
        if (found.name == attributeName)
            return found.value;
    }
    return std::nullopt;
}

XmlElement XmlElement::firstChild() const
{
    if (!document)
        return {};
    // kNone gives a null element, which ends a child walk.
    const uint32_t child = document->elements[index].firstChild;
    return child == XmlDocument::kNone ? XmlElement() : XmlElement(document, child);
}

XmlElement XmlElement::nextSibling() const
{
    if (!document)
        return {};
    const uint32_t next = document->elements[index].nextSibling;
    return next == XmlDocument::kNone ? XmlElement() : XmlElement(document, next);
}

} // namespace VSTGUI
