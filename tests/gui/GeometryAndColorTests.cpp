/*
 * Tests rectangle arithmetic, colour parsing from hex and built-in names, and built-in font
 * descriptions, including how the platform font cache resolves families. The cache is GDI's on
 * Windows and Cairo's elsewhere, chosen by the preprocessor so that the same tests run on both.
 */
#ifdef _WIN32
#include "vstgui/gdi/GdiFontCache.h"
using FontCache = VSTGUI::GdiFontCache;
#else
#include "vstgui/cairo/CairoFontCache.h"
using FontCache = VSTGUI::CairoFontCache;
#endif
#include "vstgui/lib/CColor.h"
#include "vstgui/lib/CFontDesc.h"
#include "vstgui/lib/CRect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;

TEST (Geometry, RectangleEdgesAndOperations)
{
	CRect r (10, 20, 110, 70);
	EXPECT_EQ (r.getWidth (), 100);
	EXPECT_EQ (r.getHeight (), 50);
	EXPECT_TRUE (r.pointInside (CPoint (10, 20)));
	// Rectangles are half-open: the left and top edges are inside, the right and bottom edges are
	// not, so x = 110 and y = 70 both miss.
	EXPECT_FALSE (r.pointInside (CPoint (110, 20))); // right edge is outside
	EXPECT_FALSE (r.pointInside (CPoint (50, 70)));

	CRect moved (r);
	moved.offset (5, -5);
	EXPECT_EQ (moved, CRect (15, 15, 115, 65));

	CRect clipped (r);
	// Bound is an intersection: (10, 20, 110, 70) with (50, 0, 200, 40) keeps left 50 and bottom
	// 40, giving (50, 20, 110, 40).
	clipped.bound (CRect (50, 0, 200, 40));
	EXPECT_EQ (clipped, CRect (50, 20, 110, 40));

	CRect disjoint (r);
	disjoint.bound (CRect (500, 500, 600, 600));
	EXPECT_TRUE (disjoint.isEmpty ());
	// The empty result after bounding to a disjoint rectangle must not be inverted.
	EXPECT_GE (disjoint.right, disjoint.left);

	CRect inset (r);
	// Insetting by 10 horizontally and 5 vertically moves every edge inwards: (10 + 10, 20 + 5,
	// 110 - 10, 70 - 5).
	inset.inset (10, 5);
	EXPECT_EQ (inset, CRect (20, 25, 100, 65));

	CRect u (0, 0, 0, 0);
	// The empty starting rectangle adds nothing, so the origin is not pulled in; the result spans
	// the two real rectangles, from (5, 0) to (30, 10).
	u.unite (CRect (5, 5, 10, 10)).unite (CRect (20, 0, 30, 8));
	EXPECT_EQ (u, CRect (5, 0, 30, 10));

	// This constructor takes an origin and a size: 20 + 815 = 835 and 15 + 295 = 310.
	CRect fromOrigin (CPoint (20, 15), CPoint (815, 295));
	EXPECT_EQ (fromOrigin, CRect (20, 15, 835, 310));
	EXPECT_TRUE (CRect (0, 0, 10, 10).rectOverlap (CRect (9, 9, 20, 20)));
	// Rectangles that merely share the edge x = 10 do not overlap, while a one-pixel overlap at
	// (9, 9) does.
	EXPECT_FALSE (CRect (0, 0, 10, 10).rectOverlap (CRect (10, 0, 20, 10)));
}

TEST (Color, HexLiterals)
{
	struct Case
	{
		const char* text;
		bool ok;
		CColor expected;
	};
	// The accepted forms are '#' followed by 6 or 8 hex digits in either case, with alpha 255 when
	// only 6 are given; any other length, a missing '#' or a non-hex digit is rejected.
	const Case cases[] = {
	    {"#8E601Cff", true, CColor (0x8E, 0x60, 0x1C, 255)},
	    {"#8e601c", true, CColor (0x8E, 0x60, 0x1C, 255)},
	    {"#FF000080", true, CColor (255, 0, 0, 128)},
	    {"#000000", true, CColor (0, 0, 0, 255)},
	    {"8E601C", false, {}},
	    {"#8E601", false, {}},
	    {"#8E601Cf", false, {}},
	    {"#GG0000", false, {}},
	    {"", false, {}},
	    {"#", false, {}},
	};
	for (const auto& c : cases)
	{
		// Filled with a marker colour first, so that a failed parse can be shown to leave the
		// output untouched.
		CColor out (1, 2, 3, 4);
		EXPECT_EQ (CColor::parse (c.text, out), c.ok) << c.text;
		if (c.ok)
			EXPECT_EQ (out, c.expected) << c.text;
		else
			EXPECT_EQ (out, CColor (1, 2, 3, 4)) << c.text;
	}
}

TEST (Color, BuiltInNames)
{
	struct Case
	{
		const char* name;
		CColor expected;
	};
	const Case cases[] = {
	    {"~ BlackCColor", CColor (0, 0, 0, 255)},      {"~ WhiteCColor", CColor (255, 255, 255, 255)},
	    {"~ GreyCColor", CColor (127, 127, 127, 255)}, {"~ LtGreyCColor", CColor (184, 184, 184, 255)},
	    {"~ RedCColor", CColor (255, 0, 0, 255)},      {"~ GreenCColor", CColor (0, 255, 0, 255)},
	    {"~ BlueCColor", CColor (0, 0, 255, 255)},     {"~ YellowCColor", CColor (255, 255, 0, 255)},
	    {"~ MagentaCColor", CColor (255, 0, 255, 255)}, {"~ CyanCColor", CColor (0, 255, 255, 255)},
	    {"~ TransparentCColor", CColor (255, 255, 255, 0)},
	};
	for (const auto& c : cases)
	{
		CColor out;
		ASSERT_TRUE (CColor::parse (c.name, out)) << c.name;
		EXPECT_EQ (out, c.expected) << c.name;
	}
	CColor out;
	// Built-in names must match exactly, and plain colour names are not parsed here.
	EXPECT_FALSE (CColor::parse ("~ blackccolor", out));
	EXPECT_FALSE (CColor::parse ("Brown", out)); // named colours belong to the description
}

TEST (Font, BuiltInFontsAndResolution)
{
	struct Case
	{
		const char* name;
		double size;
	};
	const Case cases[] = {{"~ NormalFont", 12},        {"~ NormalFontSmall", 11},    {"~ NormalFontSmaller", 10},
	                      {"~ NormalFontVerySmall", 9}, {"~ NormalFontBig", 14},      {"~ NormalFontVeryBig", 18},
	                      {"~ SystemFont", 12},         {"~ SymbolFont", 12}};
	for (const auto& c : cases)
	{
		CFontDesc font;
		ASSERT_TRUE (CFontDesc::fromBuiltInName (c.name, font)) << c.name;
		EXPECT_EQ (font.getSize (), c.size) << c.name;
		EXPECT_EQ (font.getStyle (), kNormalFace) << c.name;
		// Whatever the family, the back end finds an installed font for it.
		EXPECT_FALSE (FontCache::resolvedFamily (font).empty ()) << c.name;
	}
	CFontDesc unknown;
	EXPECT_FALSE (CFontDesc::fromBuiltInName ("~ NoSuchFont", unknown));

	// A family that is not installed falls back to an installed one.
	CFontDesc verdana ("Verdana", 14, kBoldFace | kItalicFace);
	EXPECT_FALSE (FontCache::resolvedFamily (verdana).empty ());
	EXPECT_NE (FontCache::get (verdana, true), nullptr);

	// Sizes are expected to be limited: above the maximum becomes 500, NaN becomes the default 12,
	// and a negative size becomes 1.
	CFontDesc absurd ("Arial", 1e9);
	EXPECT_EQ (absurd.getSize (), 500);
	absurd.setSize (std::nan (""));
	EXPECT_EQ (absurd.getSize (), 12);
	absurd.setSize (-4);
	EXPECT_EQ (absurd.getSize (), 1);
}
