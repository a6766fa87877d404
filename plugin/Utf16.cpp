/*
 * Converts between UTF-8 and UTF-16 through one decoder. decodeUtf8 turns bytes into code points,
 * and forEachUnit splits each one into one or two 16-bit units for a sink. The two utf8ToUtf16
 * overloads differ only in that sink: a bounded buffer or a growing string. utf16ToUtf8 goes the
 * other way, joining surrogate pairs and encoding each code point into one to four bytes.
 */
#include "plugin/Utf16.h"

namespace Sock2VST3 {

namespace {

// Decodes one code point starting at text[i]; advances i.
char32_t decodeUtf8(const unsigned char* text, size_t& i)
{
    const unsigned char lead = text[i];
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    // The lead byte's high bits give the number of continuation bytes and its payload bits; a
    // stray continuation byte or a lead of 0xF8 and up becomes U+FFFD and is skipped alone.
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = lead & 0x07;
    }
    else
    {
        ++i;
        return 0xFFFD;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j)
    {
        if ((text[j] & 0xC0) != 0x80) // also stops at the terminator
        {
            i = j;
            return 0xFFFD;
        }
        cp = (cp << 6) | (text[j] & 0x3F);
    }
    i = j;
    // Overlong forms, values past U+10FFFF and surrogates are rejected only after their bytes are
    // consumed: C0 80 decodes to 0, below the two-byte minimum 0x80, so it yields U+FFFD.
    static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

template <typename Sink>
void forEachUnit(const char* text, Sink&& sink)
{
    if (!text)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (bytes[i] != 0)
    {
        const char32_t cp = decodeUtf8(bytes, i);
        if (cp >= 0x10000)
        {
            // U+1F600 gives v = 0xF600, so the pair is 0xD83D, 0xDE00.
            const char32_t v = cp - 0x10000;
            if (!sink(static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))))
                return;
        }
        else if (!sink(static_cast<char16_t>(cp), char16_t(0)))
            return;
    }
}

} // namespace

void utf8ToUtf16(const char* text, Steinberg::char16* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return;
    int32_t n = 0;
    forEachUnit(text, [&](char16_t a, char16_t b) {
        const int32_t needed = b ? 2 : 1;
        // One unit is kept for the terminator, and a surrogate pair that does not fully fit ends
        // the text rather than leaving half a pair; with capacity 4, "ab" followed by U+1F600
        // gives "ab".
        if (n + needed > capacity - 1)
            return false;
        out[n++] = static_cast<Steinberg::char16>(a);
        if (b)
            out[n++] = static_cast<Steinberg::char16>(b);
        return true;
    });
    out[n] = 0;
}

std::u16string utf8ToUtf16(const char* text)
{
    std::u16string result;
    forEachUnit(text, [&](char16_t a, char16_t b) {
        result.push_back(a);
        if (b)
            result.push_back(b);
        return true;
    });
    return result;
}

std::string utf16ToUtf8(const Steinberg::char16* text, int32_t maxUnits)
{
    std::string out;
    if (!text)
        return out;
    for (int32_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        char32_t cp = static_cast<char16_t>(text[i]);
        // A high surrogate joins only a low one that lies inside maxUnits; any other surrogate
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace Sock2VST3
