/*
 * Converts UTF-8 to UTF-16 one sequence at a time; each byte that does not start a valid sequence
 * becomes one '?'.
 */
#include "GdiText.h"

#include "../lib/Utf8.h"

#include <cstdint>

namespace VSTGUI {

void utf8ToUtf16 (const std::string& s, std::wstring& out)
{
	static_assert (sizeof (wchar_t) == 2, "Windows wide characters are UTF-16 units");
	out.clear ();
	out.reserve (s.size ());
	const auto* bytes = reinterpret_cast<const unsigned char*> (s.data ());
	size_t i = 0;
	while (i < s.size ())
	{
		// NUL counts as invalid, so it shows as '?' and does not cut the wide string short.
		const size_t len = bytes[i] == 0 ? 0 : utf8SequenceLength (bytes, i, s.size ());
		if (len == 0)
		{
			out += L'?';
			++i;
			continue;
		}
		uint32_t cp = utf8CodePoint (bytes + i, len);
		// U+1F600 gives 0xF600, then the pair 0xD83D, 0xDE00.
		if (cp >= 0x10000)
		{
			cp -= 0x10000;
			out += static_cast<wchar_t> (0xD800 + (cp >> 10));
			out += static_cast<wchar_t> (0xDC00 + (cp & 0x3FF));
		}
		else
			out += static_cast<wchar_t> (cp);
		i += len;
	}
}

} // namespace VSTGUI
