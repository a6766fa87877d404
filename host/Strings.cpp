/*
 * Converts between the UTF-16 strings of the VST 3 interfaces and UTF-8 by decoding one side into
 * code points and encoding them on the other. Invalid input becomes U+FFFD instead of being passed
 * on: lone surrogates, overlong or truncated UTF-8 sequences, and values past U+10FFFF. Also
 * copies fixed-size char8 fields and names tresult codes.
 */
#include "host/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zelvar::host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp)
{
    // Encodes one code point in 1 to 4 bytes, chosen by range. U+00E9 becomes 0xC3 0xA9: 0xC0 |
    // (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F).
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point starting at text[i]; advances i past it.
char32_t decodeUtf8(const std::string& text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte sets how many continuation bytes follow. Stray continuation bytes and leads
    // above 0xF7 become U+FFFD after consuming just that one byte.
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else return kReplacement;
    for (int k = 0; k < extra; ++k)
    {
        // A missing continuation byte is not consumed, so it is decoded next as a new lead.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // minimum rejects overlong forms: 0xC0 0x80 decodes to 0, which is below 0x80, so it becomes
    // U+FFFD. Surrogate values are not code points and are rejected too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

std::string toUtf8(const Steinberg::char16* text, std::size_t maxUnits)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            // The low half must also lie within maxUnits. D83D DE00 combines to 0x10000 + (0x3D <<
            // 10) + 0x200 = U+1F600.
            const bool havePair = i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (havePair)
            {
                const auto low = static_cast<char32_t>(text[++i]);
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
            appendUtf8(out, kReplacement);
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            appendUtf8(out, kReplacement);
        }
        else
        {
            appendUtf8(out, unit);
        }
    }
    return out;
}

void toUtf16(const std::string& text, Steinberg::char16* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000)
        {
            // Both checks keep one unit free for the terminating NUL and never split a pair. With
            // capacity 4, "aé" fills two units, and a following U+1F600 is dropped because n + 2 =
            // 4.
            if (n + 2 >= capacity)
                break;
            out[n++] = static_cast<Steinberg::char16>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<Steinberg::char16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            if (n + 1 >= capacity)
                break;
            out[n++] = static_cast<Steinberg::char16>(cp);
        }
    }
    out[n] = 0;
}

std::string fromFixed(const Steinberg::char8* text, std::size_t size)
{
    // Copies up to the first NUL, or all size bytes when there is none.
    return std::string(text, std::find(text, text + size, '\0'));
}

std::string resultName(Steinberg::tresult result)
{
    using namespace Steinberg;
    switch (result)
    {
        case kResultOk: return "kResultOk";
        case kResultFalse: return "kResultFalse";
        case kNoInterface: return "kNoInterface";
        case kInvalidArgument: return "kInvalidArgument";
        case kNotImplemented: return "kNotImplemented";
        case kInternalError: return "kInternalError";
        case kNotInitialized: return "kNotInitialized";
        case kOutOfMemory: return "kOutOfMemory";
        default: break;
    }
    // Unknown codes are printed as eight hex digits, which with "0x" and the NUL fit in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(result));
    return text;
}

} // namespace zelvar::host
