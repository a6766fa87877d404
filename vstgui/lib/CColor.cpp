/*
 * Reads and writes colours for panel descriptions. parse() tries the built-in names before the hex
 * form. toHexString() always writes all four channels, so its output parses back to the same
 * colour.
 */
#include "CColor.h"

#include <cstdio>

namespace VSTGUI {

namespace {

int hexDigit (char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

struct NamedColor
{
	const char* name;
	CColor color;
};

// Names match only exactly, "~ " prefix and case included.
constexpr NamedColor kBuiltInColors[] = {
    {"~ TransparentCColor", kTransparentCColor},
    {"~ BlackCColor", kBlackCColor},
    {"~ WhiteCColor", kWhiteCColor},
    {"~ GreyCColor", kGreyCColor},
    {"~ LtGreyCColor", kLtGreyCColor},
    {"~ RedCColor", kRedCColor},
    {"~ GreenCColor", kGreenCColor},
    {"~ BlueCColor", kBlueCColor},
    {"~ YellowCColor", kYellowCColor},
    {"~ MagentaCColor", kMagentaCColor},
    {"~ CyanCColor", kCyanCColor},
};

} // namespace

bool CColor::fromHexString (const std::string& text, CColor& out)
{
	// Length 7 gives three channels and keeps alpha 255; length 9 gives four. For example,
	// "#FF000080" gives 255, 0, 0, 128.
	if ((text.size () != 7 && text.size () != 9) || text[0] != '#')
		return false;
	uint8_t channels[4] = {0, 0, 0, 255};
	for (size_t i = 0; i < (text.size () - 1) / 2; ++i)
	{
		int hi = hexDigit (text[1 + 2 * i]);
		int lo = hexDigit (text[2 + 2 * i]);
		// out is written only after every digit has been read, so a bad digit leaves it unchanged.
		if (hi < 0 || lo < 0)
			return false;
		channels[i] = static_cast<uint8_t> (hi * 16 + lo);
	}
	out = CColor (channels[0], channels[1], channels[2], channels[3]);
	return true;
}

bool CColor::fromBuiltInName (const std::string& name, CColor& out)
{
	for (const auto& entry : kBuiltInColors)
	{
		if (name == entry.name)
		{
			out = entry.color;
			return true;
		}
	}
	return false;
}

bool CColor::parse (const std::string& text, CColor& out)
{
	return fromBuiltInName (text, out) || fromHexString (text, out);
}

std::string CColor::toHexString () const
{
	// Ten bytes hold '#', eight digits and the terminator.
	char buffer[10];
	std::snprintf (buffer, sizeof (buffer), "#%02X%02X%02X%02X", red, green, blue, alpha);
	return buffer;
}

} // namespace VSTGUI
