/*
 * Converts text between UTF-8 and UTF-16 through one decoding loop. forEachCodePoint walks the
 * bytes with the library's sequence-length and code-point functions, and validUtf8 and
 * utf16FromUtf8 differ only in how each code point is written out. utf8FromUtf16 pairs surrogates
 * itself and then encodes with the same append function.
 */
#include "filedialog/Utf8Text.h"

#include "vstgui/lib/Utf8.h"

namespace zelvar::filedialog {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Calls `emit` with each code point of `text`, malformed bytes as U+FFFD.
template <class Emit>
void forEachCodePoint(const std::string& text, Emit emit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        // A length of 0 marks a byte that starts no valid sequence. Skipping just that one byte
        // lets decoding pick up again at the next byte.
        const size_t length = VSTGUI::utf8SequenceLength(bytes, i, text.size());
        if (length == 0)
        {
            emit(kReplacement);
            ++i;
            continue;
        }
        emit(VSTGUI::utf8CodePoint(bytes + i, length));
        i += length;
    }
}

} // namespace

std::string validUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](uint32_t c) { VSTGUI::appendUtf8(out, c); });
    return out;
}

std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](uint32_t c) {
        if (c < 0x10000)
        {
            out += static_cast<char16_t>(c);
            return;
        }
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    });
    return out;
}

std::string utf8FromUtf16(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint32_t unit = text[i];
        // A high surrogate counts only when a low one follows it; a lone or reversed surrogate
        // falls to the next branch and becomes U+FFFD.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            VSTGUI::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        }
        else if (unit >= 0xD800 && unit < 0xE000)
            VSTGUI::appendUtf8(out, kReplacement);
        else
            VSTGUI::appendUtf8(out, unit);
    }
    return out;
}

} // namespace zelvar::filedialog
