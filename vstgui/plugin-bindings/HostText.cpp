#include "HostText.h"

namespace VSTGUI {
namespace HostText {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kUnits = 128;

// Decodes one code point at text[i], advancing i; malformed sequences,
// overlong forms and surrogates give U+FFFD and skip one byte.
char32_t decodeUtf8 (const std::string& text, size_t& i)
{
	auto byte = [&] (size_t k) { return static_cast<unsigned char> (text[k]); };
	const unsigned char lead = byte (i);
	int length = 0;
	char32_t cp = 0;
	if (lead < 0x80)
	{
		++i;
		return lead;
	}
	if ((lead & 0xE0) == 0xC0)
	{
		length = 2;
		cp = lead & 0x1F;
	}
	else if ((lead & 0xF0) == 0xE0)
	{
		length = 3;
		cp = lead & 0x0F;
	}
	else if ((lead & 0xF8) == 0xF0)
	{
		length = 4;
		cp = lead & 0x07;
	}
	else
	{
		++i;
		return kReplacement;
	}
	if (i + static_cast<size_t> (length) > text.size ())
	{
		++i;
		return kReplacement;
	}
	for (int k = 1; k < length; ++k)
	{
		const unsigned char c = byte (i + static_cast<size_t> (k));
		if ((c & 0xC0) != 0x80)
		{
			++i;
			return kReplacement;
		}
		cp = (cp << 6) | (c & 0x3F);
	}
	static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
	if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
	{
		++i;
		return kReplacement;
	}
	i += static_cast<size_t> (length);
	return cp;
}

void appendUtf8 (std::string& out, char32_t cp)
{
	if (cp < 0x80)
		out += static_cast<char> (cp);
	else if (cp < 0x800)
	{
		out += static_cast<char> (0xC0 | (cp >> 6));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
	else if (cp < 0x10000)
	{
		out += static_cast<char> (0xE0 | (cp >> 12));
		out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
	else
	{
		out += static_cast<char> (0xF0 | (cp >> 18));
		out += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
		out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (cp & 0x3F));
	}
}

} // namespace

void toString128 (const std::string& utf8, Steinberg::Vst::String128 out)
{
	int n = 0;
	size_t i = 0;
	while (i < utf8.size ())
	{
		const char32_t cp = decodeUtf8 (utf8, i);
		if (cp == 0)
			break;
		const int needed = cp >= 0x10000 ? 2 : 1;
		if (n + needed > kUnits - 1)
			break;
		if (cp >= 0x10000)
		{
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
		appendUtf8 (out, cp);
	}
	return out;
}

} // namespace HostText
} // namespace VSTGUI
