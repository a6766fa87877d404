#include "GdiText.h"

#include <cstdint>

namespace VSTGUI {

void utf8ToUtf16 (const std::string& s, std::wstring& out)
{
	static_assert (sizeof (wchar_t) == 2, "Windows wide characters are UTF-16 units");
	out.clear ();
	out.reserve (s.size ());
	size_t i = 0;
	while (i < s.size ())
	{
		auto c = static_cast<unsigned char> (s[i]);
		size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
		bool ok = len > 0 && i + len <= s.size () && c != 0;
		uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
		for (size_t k = 1; ok && k < len; ++k)
		{
			auto cc = static_cast<unsigned char> (s[i + k]);
			ok = (cc & 0xC0) == 0x80;
			cp = (cp << 6) | (cc & 0x3F);
		}
		if (ok)
		{
			static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
			ok = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000);
		}
		if (!ok)
		{
			out += L'?';
			++i;
			continue;
		}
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
