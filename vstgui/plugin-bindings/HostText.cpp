/*
 * Converts between UTF-8 and the host's fixed 128-unit UTF-16 buffers. Encoding decodes one code
 * point at a time and writes surrogate pairs above U+FFFF; decoding joins valid pairs back and
 * turns lone surrogates into U+FFFD.
 */
#include "HostText.h"

#include "../lib/Utf8.h"

namespace VSTGUI {
namespace HostText {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kUnits = 128;

// Decodes one code point at text[i], advancing i; malformed sequences,
// overlong forms and surrogates give U+FFFD and skip one byte.
char32_t decodeUtf8 (const std::string& text, size_t& i)
{
	const auto* bytes = reinterpret_cast<const unsigned char*> (text.data ());
	const size_t length = utf8SequenceLength (bytes, i, text.size ());
	if (length == 0)
	{
		++i;
		return kReplacement;
	}
	const char32_t cp = utf8CodePoint (bytes + i, length);
	i += length;
	return cp;
}

} // namespace

void toString128 (const std::string& utf8, Steinberg::Vst::String128 out)
{
	int n = 0;
	size_t i = 0;
	while (i < utf8.size ())
	{
		const char32_t cp = decodeUtf8 (utf8, i);
		// An embedded NUL ends the text, because the output is NUL-terminated.
		if (cp == 0)
			break;
		const int needed = cp >= 0x10000 ? 2 : 1;
		// Keeps one unit free for the terminator; a pair that would cross the limit is dropped
		// whole rather than split.
		if (n + needed > kUnits - 1)
			break;
		if (cp >= 0x10000)
		{
			// Example: U+1F600 gives v = 0xF600, high unit 0xD800 + 0x3D = 0xD83D, low unit 0xDC00
			// + 0x200 = 0xDE00.
			const char32_t v = cp - 0x10000;
			out[n++] = static_cast<Steinberg::Vst::TChar> (0xD800 + (v >> 10));
			out[n++] = static_cast<Steinberg::Vst::TChar> (0xDC00 + (v & 0x3FF));
		}
		else
		{
			out[n++] = static_cast<Steinberg::Vst::TChar> (cp);
		}
	}
	out[n] = 0;
}

std::string fromString128 (const Steinberg::Vst::String128 text)
{
	std::string out;
	for (int i = 0; i < kUnits && text[i] != 0; ++i)
	{
		char32_t cp = static_cast<char16_t> (text[i]);
		if (cp >= 0xD800 && cp < 0xDC00)
		{
			if (i + 1 < kUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
			{
				cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t> (text[i + 1]) - 0xDC00);
				++i;
			}
			else
			{
				cp = kReplacement;
			}
		}
		else if (cp >= 0xDC00 && cp < 0xE000)
		{
			cp = kReplacement;
		}
		appendUtf8 (out, static_cast<uint32_t> (cp));
	}
	return out;
}

} // namespace HostText
} // namespace VSTGUI
