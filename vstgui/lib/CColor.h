#pragma once
// An 8-bit RGBA colour, VSTGUI's built-in named colours and the "#RRGGBB[AA]"
// notation of panel descriptions.

#include <cstdint>
#include <string>

namespace VSTGUI {

struct CColor
{
	uint8_t red {0};
	uint8_t green {0};
	uint8_t blue {0};
	uint8_t alpha {255};

	constexpr CColor () = default;
	constexpr CColor (uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red (r), green (g), blue (b), alpha (a) {}

	bool operator== (const CColor& c) const
	{
		return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
	}
	bool operator!= (const CColor& c) const { return !(*this == c); }

	// Parses "#RRGGBB" or "#RRGGBBAA" (hex digits in either case). Returns
	// false and leaves 'out' alone for anything else.
	static bool fromHexString (const std::string& text, CColor& out);
	// Looks up one of the built-in names ("~ BlackCColor", ...).
	static bool fromBuiltInName (const std::string& name, CColor& out);
	// A built-in name or a hex literal.
	static bool parse (const std::string& text, CColor& out);
	// "#RRGGBBAA".
	std::string toHexString () const;
};

constexpr CColor kTransparentCColor (255, 255, 255, 0);
constexpr CColor kBlackCColor (0, 0, 0, 255);
constexpr CColor kWhiteCColor (255, 255, 255, 255);
constexpr CColor kGreyCColor (127, 127, 127, 255);
constexpr CColor kLtGreyCColor (184, 184, 184, 255);
constexpr CColor kRedCColor (255, 0, 0, 255);
constexpr CColor kGreenCColor (0, 255, 0, 255);
constexpr CColor kBlueCColor (0, 0, 255, 255);
constexpr CColor kYellowCColor (255, 255, 0, 255);
constexpr CColor kMagentaCColor (255, 0, 255, 255);
constexpr CColor kCyanCColor (0, 255, 255, 255);

} // namespace VSTGUI
