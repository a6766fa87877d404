#pragma once
// UTF-8 checking shared by everything that turns outside text into
// something a drawing library or a parser of ours takes: a malformed
// sequence must become a replacement, never reach cairo (which refuses
// all further text) or a wide-character conversion.

#include <cstddef>
#include <cstdint>
#include <string>

namespace VSTGUI {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there
// are not one (stray continuation bytes, overlong forms, surrogates, code
// points above U+10FFFF, truncated sequences).
inline size_t utf8SequenceLength (const unsigned char* text, size_t i, size_t size)
{
	const unsigned char c = text[i];
	if (c < 0x80)
		return 1;
	size_t length = 0;
	unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
	if (c >= 0xC2 && c <= 0xDF)
		length = 2;
	else if (c >= 0xE0 && c <= 0xEF)
	{
		length = 3;
		if (c == 0xE0)
			low = 0xA0; // overlong
		else if (c == 0xED)
			high = 0x9F; // surrogates
	}
	else if (c >= 0xF0 && c <= 0xF4)
	{
		length = 4;
		if (c == 0xF0)
			low = 0x90; // overlong
		else if (c == 0xF4)
			high = 0x8F; // beyond U+10FFFF
	}
	else
		return 0;
	if (i + length > size)
		return 0;
	if (text[i + 1] < low || text[i + 1] > high)
		return 0;
	for (size_t k = 2; k < length; ++k)
		if (text[i + k] < 0x80 || text[i + k] > 0xBF)
			return 0;
	return length;
}

// The code point of a sequence utf8SequenceLength accepted with 'length'.
inline uint32_t utf8CodePoint (const unsigned char* sequence, size_t length)
{
	static const unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
	uint32_t codePoint = sequence[0] & leadMask[length];
	for (size_t k = 1; k < length; ++k)
		codePoint = (codePoint << 6) | (sequence[k] & 0x3F);
	return codePoint;
}

// Appends the UTF-8 form of a Unicode scalar value; a surrogate or a value
// above U+10FFFF appends nothing, so the result is always valid UTF-8.
inline void appendUtf8 (std::string& out, uint32_t codePoint)
{
	if (codePoint < 0x80)
		out += static_cast<char> (codePoint);
	else if (codePoint < 0x800)
	{
		out += static_cast<char> (0xC0 | (codePoint >> 6));
		out += static_cast<char> (0x80 | (codePoint & 0x3F));
	}
	else if (codePoint < 0x10000)
	{
		if (codePoint >= 0xD800 && codePoint < 0xE000)
			return;
		out += static_cast<char> (0xE0 | (codePoint >> 12));
		out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (codePoint & 0x3F));
	}
	else if (codePoint <= 0x10FFFF)
	{
		out += static_cast<char> (0xF0 | (codePoint >> 18));
		out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3F));
		out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (codePoint & 0x3F));
	}
}

} // namespace VSTGUI
