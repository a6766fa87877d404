// What only the GDI back end has to get right: GDI's primitives and text
// write no alpha, so every shape must still leave premultiplied pixels
// with the right alpha; bitmaps go through AlphaBlend with source offsets
// worked out by hand; clipping lives in the DC while the translation is
// ours, and the two must agree through nested save/restore.

#include "GuiTestSupport.h"
#include "vstgui/gdi/CGdiDrawContext.h"
#include "vstgui/gdi/GdiDibSection.h"
#include "vstgui/gdi/GdiFontCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// A 64 x 64 transparent back buffer with a context on it.
class GdiSurface : public testing::Test
{
protected:
	// Side of the square surface in pixels; it is also the row stride that px uses, since the
	// section is kSize pixels wide.
	static constexpr int kSize = 64;

	// Reads one pixel as 0xAARRGGBB with premultiplied colour. GdiFlush comes first because GDI
	// may batch drawing calls on the thread, and without it a read can miss drawing still queued.
	uint32_t px (int x, int y) const
	{
		GdiFlush ();
		// The section is top-down, so row y starts at y * kSize. For example, (3, 2) is element
		// 131.
		return dib.getPixels ()[y * kSize + x];
	}
	int alphaAt (int x, int y) const { return static_cast<int> (px (x, y) >> 24); }
	// The straight colour of a pixel.
	CColor colorAt (int x, int y) const
	{
		// Undoes the premultiplication with rounding and clamps to 255, so a = 0 gives all zeros.
		// For example, a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
		uint32_t p = px (x, y), a = p >> 24;
		auto un = [a] (uint32_t c) { return static_cast<uint8_t> (a ? std::min<uint32_t> (255, (c * 255 + a / 2) / a) : 0); };
		return CColor (un ((p >> 16) & 0xFF), un ((p >> 8) & 0xFF), un (p & 0xFF), static_cast<uint8_t> (a));
	}
	static bool similar (const CColor& a, const CColor& b, int tolerance = 2)
	{
		// Compares every channel, alpha included, so a shape with a wrong alpha fails even if its
		// colour is right.
		return std::abs (a.red - b.red) <= tolerance && std::abs (a.green - b.green) <= tolerance &&
		       std::abs (a.blue - b.blue) <= tolerance && std::abs (a.alpha - b.alpha) <= tolerance;
	}
	void fillAll (const CColor& c)
	{
		// The rectangle is far larger than the surface, so it covers everything the current clip
		// and translation leave visible.
		ctx->setFillColor (c);
		ctx->drawRect (CRect (-1000, -1000, 1000, 1000), kDrawFilled);
	}
	void clear ()
	{
		// Flushes before writing to the section's memory directly, so queued GDI output cannot
		// land after the zeroing. All zeros is transparent black.
		GdiFlush ();
		std::fill (dib.getPixels (), dib.getPixels () + kSize * kSize, 0u);
	}
	// Pixels with any alpha inside and outside a device rectangle.
	std::pair<int, int> inkInsideOutside (const CRect& r) const
	{
		// Counts by alpha alone, because pixels GDI never touched keep alpha 0. For example, CRect
		// (15, 15, 25, 25) holds the 100 pixels counted further down.
		int inside = 0, outside = 0;
		for (int y = 0; y < kSize; ++y)
			for (int x = 0; x < kSize; ++x)
				if (alphaAt (x, y))
					(r.pointInside (CPoint (x, y)) ? inside : outside)++;
		return {inside, outside};
	}

	// The section is declared before the context so it is built first and destroyed last. The
	// context is created from the section's DC and must not outlive it.
	GdiDibSection dib {kSize, kSize};
	std::unique_ptr<CGdiDrawContext> ctx {std::make_unique<CGdiDrawContext> (dib.getDC (), CRect (0, 0, kSize, kSize))};
};

// In px form this is 0xFFFF0000.
const CColor kOpaqueRed (255, 0, 0, 255);

} // namespace

TEST (GdiDibSection, RefusesAbsurdSizesAndLaysOutPixelsTopDown)
{
	struct Size
	{
		int32_t w, h;
	};
	// Zero, negative and oversized dimensions must all give an invalid section with a null DC and
	// null pixels.
	for (Size s : {Size {0, 1}, Size {1, 0}, Size {-5, 5}, Size {40000, 1}, Size {30000, 30000}})
	{
		GdiDibSection bad (s.w, s.h);
		EXPECT_FALSE (bad.isValid ()) << s.w << " x " << s.h;
		EXPECT_EQ (bad.getDC (), nullptr);
		EXPECT_EQ (bad.getPixels (), nullptr);
	}
	GdiDibSection dib (3, 2);
	ASSERT_TRUE (dib.isValid ());
	EXPECT_EQ (dib.getWidth (), 3);
	EXPECT_EQ (dib.getHeight (), 2);
	// A fresh section starts fully zeroed, that is, transparent.
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ (dib.getPixels ()[i], 0u);
	// What GDI draws at (2, 1) is the last pixel of the second row, as
	// 0x..RRGGBB.
	SetPixel (dib.getDC (), 2, 1, RGB (0x11, 0x22, 0x33));
	GdiFlush ();
	// Element 5 is row 1 * width 3 + column 2. The top byte is masked off because SetPixel writes
	// no alpha, and RGB's byte order comes out as 0xRRGGBB in the section.
	EXPECT_EQ (dib.getPixels ()[5] & 0xFFFFFF, 0x112233u);
	EXPECT_EQ (dib.getPixels ()[0], 0u);
}

TEST (GdiDrawContext, DrawsNothingOnADCWithoutATopDown32BitSection)
{
	// A fresh memory DC holds a 1 x 1 monochrome bitmap; a bottom-up DIB
	// would come out upside down. Both give a context that draws nothing.
	HDC plain = CreateCompatibleDC (nullptr);
	BITMAPINFO info {};
	// A positive biHeight makes this 8 x 8, 32-bit section bottom-up, which the context must
	// reject.
	info.bmiHeader = {sizeof (BITMAPINFOHEADER), 8, 8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
	void* bits = nullptr;
	// The bits pointer is kept to check afterwards that none of the 64 pixels were written.
	HBITMAP bottomUp = CreateDIBSection (nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
	HDC upDC = CreateCompatibleDC (nullptr);
	HGDIOBJ old = SelectObject (upDC, bottomUp);
	for (HDC dc : {plain, upDC, static_cast<HDC> (nullptr)})
	{
		// Each context is invalid, and each call below must then do nothing and not crash, a null
		// DC included.
		CGdiDrawContext ctx (dc, CRect (0, 0, 8, 8));
		EXPECT_FALSE (ctx.isValid ());
		ctx.drawRect (CRect (0, 0, 8, 8), kDrawFilledAndStroked);
		ctx.drawString ("text", CRect (0, 0, 8, 8));
		auto solid = makeSolid (4, 4, kOpaqueRed);
		ctx.drawBitmap (solid.get (), CRect (0, 0, 4, 4));
	}
	GdiFlush ();
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ (static_cast<uint32_t*> (bits)[i], 0u);
	// The old bitmap goes back into the DC before the section is deleted, because GDI objects
	// still selected into a DC should not be deleted.
	SelectObject (upDC, old);
	DeleteObject (bottomUp);
	DeleteDC (upDC);
	DeleteDC (plain);
}

TEST_F (GdiSurface, PrimitivesAreOpaqueWhereTheyDrawAndAbsentElsewhere)
{
	struct Case
	{
		const char* name;
		std::function<void (CDrawContext&)> draw;
		std::vector<CPoint> inside, outside;
	};
	const Case cases[] = {
	    {"filled rect", [] (CDrawContext& c) { c.drawRect (CRect (10, 10, 20, 20), kDrawFilled); },
	     {{10, 10}, {19, 19}}, {{9, 10}, {20, 19}, {10, 20}}},
	    {"stroked rect on pixel centres", [] (CDrawContext& c) { c.drawRect (CRect (10.5, 10.5, 19.5, 19.5)); },
	     {{10, 10}, {19, 19}, {15, 10}, {10, 15}, {19, 15}}, {{15, 15}, {9, 10}, {20, 20}, {11, 11}}},
	    {"horizontal line", [] (CDrawContext& c) { c.drawLine (CPoint (10, 20.5), CPoint (30, 20.5)); },
	     {{10, 20}, {29, 20}}, {{9, 20}, {15, 19}, {15, 21}, {31, 20}}},
	    {"three pixel vertical line",
	     [] (CDrawContext& c) {
		     // A width of 3 centred on 20.5 covers columns 19, 20 and 21 and nothing at 17 or 23.
		     c.setLineWidth (3);
		     c.drawLine (CPoint (20.5, 5), CPoint (20.5, 25));
	     },
	     {{19, 10}, {20, 10}, {21, 10}}, {{17, 10}, {23, 10}, {20, 30}}},
	    {"filled ellipse", [] (CDrawContext& c) { c.drawEllipse (CRect (10, 10, 30, 30), kDrawFilled); },
	     {{20, 20}, {11, 20}, {20, 11}, {28, 20}}, {{10, 10}, {29, 29}, {11, 11}, {31, 20}}},
	    // Clockwise from three o'clock: 0..90 is the lower right quarter.
	    {"filled pie 0..90", [] (CDrawContext& c) { c.drawArc (CRect (10, 10, 50, 50), 0, 90, kDrawFilled); },
	     {{38, 35}, {45, 31}, {31, 45}}, {{38, 25}, {22, 35}, {22, 25}}},
	    {"filled pie 270..360", [] (CDrawContext& c) { c.drawArc (CRect (10, 10, 50, 50), 270, 360, kDrawFilled); },
	     {{38, 25}}, {{38, 35}, {22, 35}, {22, 25}}},
	    {"stroked arc 180..270",
	     [] (CDrawContext& c) {
		     c.setLineWidth (3);
		     // This sweep is the upper-left quarter. (16, 16) is on the stroke and the centre (30,
		     // 30) stays empty.
		     c.drawArc (CRect (10.5, 10.5, 49.5, 49.5), 180, 270);
	     },
	     {{16, 16}, {11, 28}, {24, 11}}, {{44, 44}, {44, 16}, {16, 44}, {30, 30}}},
	    {"filled triangle",
	     [] (CDrawContext& c) {
		     // (30, 30) lies beyond the hypotenuse x + y = 50, so it must stay empty.
		     c.drawPolygon ({CPoint (10, 10), CPoint (40, 10), CPoint (10, 40)}, kDrawFilled);
	     },
	     {{12, 12}, {35, 12}, {12, 35}}, {{30, 30}, {9, 12}, {12, 9}}},
	    {"open polyline",
	     [] (CDrawContext& c) {
		     // (25, 25) sits on the diagonal a closing edge would draw, so it checks that the
		     // polyline stays open.
		     c.drawPolygon ({CPoint (10.5, 10.5), CPoint (40.5, 10.5), CPoint (40.5, 40.5)});
	     },
	     {{20, 10}, {40, 30}}, {{10, 30}, {25, 25}}},
	    {"filled round rect", [] (CDrawContext& c) { c.drawRoundRect (CRect (10, 10, 40, 40), 8, kDrawFilled); },
	     {{25, 25}, {10, 25}, {25, 10}, {39, 25}, {25, 39}}, {{10, 10}, {39, 39}, {40, 25}}},
	};
	for (const auto& c : cases)
	{
		clear ();
		// Each case's line width is set inside a save/restore pair, so it cannot leak into the
		// next case.
		ctx->saveGlobalState ();
		ctx->setFillColor (kOpaqueRed);
		ctx->setFrameColor (kOpaqueRed);
		c.draw (*ctx);
		ctx->restoreGlobalState ();
		for (auto p : c.inside)
			EXPECT_EQ (px (int (p.x), int (p.y)), 0xFFFF0000u) << c.name << " at " << p.x << "," << p.y;
		for (auto p : c.outside)
			EXPECT_EQ (px (int (p.x), int (p.y)), 0u) << c.name << " at " << p.x << "," << p.y;
	}
}

TEST_F (GdiSurface, TranslucentColoursAndGlobalAlphaBlendOverWhatIsThere)
{
	// A half-transparent red frame stroked over an opaque blue fill: the
	// border is the two mixed, and stays opaque.
	ctx->setFillColor (CColor (0, 0, 255, 255));
	ctx->setFrameColor (CColor (255, 0, 0, 128));
	ctx->drawRect (CRect (10, 10, 30, 30), kDrawFilledAndStroked);
	// The left border mixes red at 128/255 over blue: red is about 128 and blue is 255 * 127 / 255
	// = 127. The alpha stays 255.
	EXPECT_TRUE (similar (colorAt (10, 20), CColor (128, 0, 127, 255))) << std::hex << px (10, 20);
	EXPECT_TRUE (similar (colorAt (20, 20), CColor (0, 0, 255, 255)));

	// Every kind of drawing honours the global alpha, on a transparent
	// surface and over white.
	auto blueStrip = makeSolid (20, 20, CColor (0, 0, 255, 255));
	struct Case
	{
		const char* name;
		std::function<void (CDrawContext&)> draw;
		// Global alpha 0.5 gives 128. The bitmap's own 0.5 multiplies with it, giving 0.25 * 255,
		// about 64.
		int expectedAlpha;
	};
	const Case cases[] = {
	    {"rect", [] (CDrawContext& c) { c.drawRect (CRect (20, 20, 40, 40), kDrawFilled); }, 128},
	    {"ellipse", [] (CDrawContext& c) { c.drawEllipse (CRect (20, 20, 40, 40), kDrawFilled); }, 128},
	    {"line",
	     [] (CDrawContext& c) {
		     c.setLineWidth (5);
		     c.drawLine (CPoint (30.5, 10), CPoint (30.5, 50));
	     },
	     128},
	    {"polygon", [] (CDrawContext& c) { c.drawPolygon ({CPoint (20, 20), CPoint (40, 20), CPoint (40, 40), CPoint (20, 40)}, kDrawFilled); }, 128},
	    {"bitmap", [&] (CDrawContext& c) { c.drawBitmap (blueStrip.get (), CRect (20, 20, 40, 40)); }, 128},
	    {"bitmap at half alpha", [&] (CDrawContext& c) { c.drawBitmap (blueStrip.get (), CRect (20, 20, 40, 40), CPoint (), 0.5f); }, 64},
	};
	for (const auto& c : cases)
	{
		for (bool overWhite : {false, true})
		{
			clear ();
			if (overWhite)
				fillAll (kWhiteCColor);
			ctx->saveGlobalState ();
			ctx->setFillColor (CColor (0, 0, 255, 255));
			ctx->setFrameColor (CColor (0, 0, 255, 255));
			ctx->setGlobalAlpha (0.5f);
			c.draw (*ctx);
			ctx->restoreGlobalState ();
			int a = c.expectedAlpha;
			// Blue at alpha a over white leaves red and green at 255 - a and the pixel opaque. For
			// a = 128 that is (127, 127, 255, 255).
			CColor expected = overWhite ? CColor (uint8_t (255 - a), uint8_t (255 - a), 255, 255) : CColor (0, 0, 255, uint8_t (a));
			EXPECT_TRUE (similar (colorAt (30, 30), expected, 3))
			    << c.name << (overWhite ? " over white: " : ": ") << std::hex << px (30, 30);
			// (5, 5) lies outside every shape, so its alpha shows the draw left the background
			// alone.
			EXPECT_EQ (alphaAt (5, 5), overWhite ? 255 : 0) << c.name;
		}
	}
}

TEST_F (GdiSurface, BitmapAlphaBlendsOverOpaqueAndTransparentBackgrounds)
{
	// Opaque red, half-transparent green, transparent.
	const uint32_t pixels[3] = {0xFFFF0000u, 0x8000FF00u, 0x00000000u};
	auto bitmap = CBitmap::createFromPixels (3, 1, pixels);
	ASSERT_TRUE (bitmap->isLoaded ());

	fillAll (CColor (0, 0, 200, 255));
	ctx->drawBitmap (bitmap.get (), CRect (10, 10, 13, 11));
	EXPECT_TRUE (similar (colorAt (10, 10), CColor (255, 0, 0, 255)));
	// Over blue 200, green becomes 255 * 128 / 255 = 128 and blue 200 * 127 / 255 is about 100.
	EXPECT_TRUE (similar (colorAt (11, 10), CColor (0, 128, 100, 255))) << std::hex << px (11, 10);
	EXPECT_TRUE (similar (colorAt (12, 10), CColor (0, 0, 200, 255)));

	clear ();
	ctx->drawBitmap (bitmap.get (), CRect (10, 10, 13, 11));
	EXPECT_EQ (px (10, 10), 0xFFFF0000u);
	EXPECT_TRUE (similar (colorAt (11, 10), CColor (0, 255, 0, 128))) << std::hex << px (11, 10);
	// A transparent source pixel leaves a transparent destination untouched.
	EXPECT_EQ (px (12, 10), 0u);

	// A PNG with partial alpha decodes to the same pixels.
	auto png = encodePNG (3, 1, pixels);
	CBitmap decoded (png.data (), png.size ());
	ASSERT_TRUE (decoded.isLoaded ());
	clear ();
	ctx->drawBitmap (&decoded, CRect (10, 10, 13, 11));
	EXPECT_EQ (px (10, 10), 0xFFFF0000u);
	EXPECT_TRUE (similar (colorAt (11, 10), CColor (0, 255, 0, 128)));
	EXPECT_EQ (px (12, 10), 0u);
}

TEST_F (GdiSurface, FilmstripOffsetsPickTheRightPixels)
{
	// Four frames of 8 x 6 stacked vertically.
	auto strip = makeFilmstrip (4, 8, 6, frameColor);
	ASSERT_EQ (strip->getSize (), CPoint (8, 24));
	// Each frame is 6 rows high, so strip row y belongs to frame y / 6, and anything off the 8 x
	// 24 strip is -1.
	auto stripColor = [] (int x, int y) -> int { // frame index at a strip pixel, -1 outside
		return x >= 0 && x < 8 && y >= 0 && y < 24 ? y / 6 : -1;
	};
	// These offsets cover exact frame starts, a straddle (21), a horizontal shift, negative
	// offsets and one wholly past the strip (30).
	for (CPoint offset : {CPoint (0, 0), CPoint (0, 6), CPoint (0, 12), CPoint (0, 18), CPoint (0, 21), CPoint (4, 0),
	                      CPoint (-2, 0), CPoint (0, -3), CPoint (0, 30)})
	{
		clear ();
		const CRect dest (20, 20, 28, 26);
		ctx->drawBitmap (strip.get (), dest, offset);
		for (int y = 18; y < 28; ++y)
			for (int x = 18; x < 30; ++x)
			{
				// Destination (x, y) reads strip pixel (x - 20 + offset.x, y - 20 + offset.y). For
				// example, with offset (0, 21), y = 22 reads row 23 (frame 3), while y = 24 reads
				// row 25 and must stay transparent.
				int frame = dest.pointInside (CPoint (x, y)) ? stripColor (x - 20 + int (offset.x), y - 20 + int (offset.y)) : -1;
				if (frame < 0)
					EXPECT_EQ (px (x, y), 0u) << "offset " << offset.x << "," << offset.y << " at " << x << "," << y;
				else
					EXPECT_TRUE (similar (colorAt (x, y), frameColor (frame), 0))
					    << "offset " << offset.x << "," << offset.y << " at " << x << "," << y << " frame " << frame;
			}
	}
}

TEST_F (GdiSurface, TextStaysInItsRectangleAndCarriesTheFontColour)
{
	ctx->setFont (CFontDesc ("Arial", 14));
	ctx->setFontColor (CColor (200, 0, 0, 255));
	const CRect r (10, 10, 40, 30);
	// Four repeated words overflow the 30-pixel-wide rectangle, so the count outside shows the
	// text is clipped.
	ctx->drawString ("Gain Gain Gain Gain", r, kLeftText);
	auto ink = inkInsideOutside (r);
	EXPECT_GT (ink.first, 20);
	EXPECT_EQ (ink.second, 0);
	// The most covered pixel is the font colour at (nearly) full alpha,
	// whatever alpha GDI's text output left in the pixel.
	int bestX = 0, bestY = 0;
	for (int y = 10; y < 30; ++y)
		for (int x = 10; x < 40; ++x)
			if (alphaAt (x, y) > alphaAt (bestX, bestY))
			{
				bestX = x;
				bestY = y;
			}
	// Antialiased edges have partial alpha, so only the most covered pixel is compared with the
	// font colour.
	EXPECT_GT (alphaAt (bestX, bestY), 200);
	CColor c = colorAt (bestX, bestY);
	EXPECT_NEAR (c.red, 200, 8);
	EXPECT_LE (c.green + c.blue, 8);

	// Vertically centred: the ink of "H" is symmetric about the middle.
	clear ();
	ctx->drawString ("H", CRect (0, 0, 64, 40));
	int first = -1, last = -1;
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 64; ++x)
			if (alphaAt (x, y) > 128)
			{
				if (first < 0)
					first = y;
				last = y;
			}
	ASSERT_GE (first, 0);
	// The midpoint of the inked rows must sit near row 20, the middle of the 40-pixel-high
	// rectangle.
	EXPECT_NEAR ((first + last) / 2., 20, 3.5);
}

TEST_F (GdiSurface, StringWidthsGrowWithTextSizeAndWeight)
{
	ctx->setFont (CFontDesc ("Arial", 12));
	const CCoord gain = ctx->getStringWidth ("Gain");
	EXPECT_GT (gain, 10);
	EXPECT_LT (gain, 40);
	// The space adds width, so two words measure more than twice one.
	EXPECT_GT (ctx->getStringWidth ("Gain Gain"), 2 * gain);
	EXPECT_EQ (ctx->getStringWidth (""), 0);
	// Invalid UTF-8 measures and draws as question marks.
	EXPECT_EQ (ctx->getStringWidth ("\xc3"), ctx->getStringWidth ("?"));
	EXPECT_EQ (ctx->getStringWidth ("a\xff\xfe" "b"), ctx->getStringWidth ("a??b"));
	ctx->setFont (CFontDesc ("Arial", 24));
	EXPECT_GT (ctx->getStringWidth ("Gain"), 1.6 * gain);
	ctx->setFont (CFontDesc ("Arial", 12, kBoldFace));
	EXPECT_GE (ctx->getStringWidth ("Gain"), gain);
	// An unknown family still resolves to some font with real glyph widths.
	ctx->setFont (CFontDesc ("No Such Family", 12));
	EXPECT_GT (ctx->getStringWidth ("Gain"), 10);
	ctx->drawString ("\xff\xfe", CRect (0, 0, 64, 20));
	EXPECT_GT (inkInsideOutside (CRect (0, 0, 64, 20)).first, 0);
}

TEST_F (GdiSurface, ClipAndTranslationFollowNestedSaveAndRestore)
{
	auto green = makeSolid (200, 200, kGreenCColor);
	ctx->saveGlobalState ();
	ctx->translate (10, 10);
	// Clip rectangles are given in the current translated coordinates.
	ctx->clipRect (CRect (0, 0, 30, 30)); // device 10..40
	ctx->saveGlobalState ();
	ctx->translate (5, 5);
	ctx->clipRect (CRect (0, 0, 10, 10)); // device 15..25
	EXPECT_EQ (ctx->getOffset (), CPoint (15, 15));
	EXPECT_EQ (ctx->getClipRect (), CRect (0, 0, 10, 10));
	ctx->setFillColor (kOpaqueRed);
	ctx->drawRect (CRect (-100, -100, 100, 100), kDrawFilled);
	ctx->setFontColor (kOpaqueRed);
	ctx->drawString ("WWWWWWWWWW", CRect (-100, -10, 100, 20));
	// The red fill and the text together ink exactly the 10 x 10 inner clip.
	EXPECT_EQ (inkInsideOutside (CRect (15, 15, 25, 25)), std::make_pair (100, 0));
	ctx->restoreGlobalState ();

	EXPECT_EQ (ctx->getOffset (), CPoint (10, 10));
	EXPECT_EQ (ctx->getClipRect (), CRect (0, 0, 30, 30));
	clear ();
	// AlphaBlend is clipped by the DC, which must be back at the outer clip.
	ctx->drawBitmap (green.get (), CRect (-50, -50, 150, 150), CPoint (0, 0));
	EXPECT_EQ (inkInsideOutside (CRect (10, 10, 40, 40)), std::make_pair (900, 0));
	ctx->setFrameColor (kOpaqueRed);
	ctx->setLineWidth (4);
	// In device space this stroke has centre (35, 35) and radius 45, wholly outside the outer
	// clip. The count outside must therefore stay zero.
	ctx->drawEllipse (CRect (-20, -20, 70, 70));
	EXPECT_EQ (inkInsideOutside (CRect (10, 10, 40, 40)).second, 0);
	ctx->restoreGlobalState ();

	// Everything undone: the whole surface again, no offset.
	EXPECT_EQ (ctx->getOffset (), CPoint (0, 0));
	EXPECT_EQ (ctx->getClipRect (), CRect (0, 0, kSize, kSize));
	clear ();
	ctx->drawBitmap (green.get (), CRect (0, 0, 5, 5));
	EXPECT_EQ (inkInsideOutside (CRect (0, 0, 5, 5)), std::make_pair (25, 0));
	ctx->drawBitmap (green.get (), CRect (0, 0, 200, 200));
	// 4096 = 64 * 64: the whole surface is inked again.
	EXPECT_EQ (inkInsideOutside (CRect (0, 0, kSize, kSize)).first, kSize * kSize);
}

TEST_F (GdiSurface, AbsurdGeometryDrawsSafely)
{
	const double nan = std::numeric_limits<double>::quiet_NaN ();
	const double inf = std::numeric_limits<double>::infinity ();
	ctx->saveGlobalState ();
	ctx->setFillColor (kOpaqueRed);
	ctx->setFrameColor (kOpaqueRed);
	ctx->drawArc (CRect (0, 0, 10, 10), 45, 45, kDrawFilled); // no sweep: nothing
	// An empty rectangle makes every inked pixel count as outside, so zero means nothing at all
	// was drawn.
	EXPECT_EQ (inkInsideOutside (CRect ()).second, 0);
	// The calls from here on pass NaN, infinite and enormous values. They need only return,
	// without leaving the context unusable.
	ctx->setLineWidth (1e9);
	ctx->drawRect (CRect (nan, 0, 10, 10), kDrawFilledAndStroked);
	ctx->drawLine (CPoint (0, inf), CPoint (1, 1));
	ctx->drawLine (CPoint (-1e300, 5), CPoint (1e300, 5));
	ctx->drawArc (CRect (0, 0, 10, 10), 1e300, -1e300, kDrawFilled);
	ctx->drawPolygon ({CPoint (1, 1)}, kDrawFilled);
	ctx->drawPolygon ({CPoint (1e200, -1e200), CPoint (5, 5), CPoint (-1e200, 1e200)}, kDrawFilledAndStroked);
	ctx->drawString (std::string (100000, 'W'), CRect (0, 0, 1, 1));
	ctx->clipRect (CRect (nan, nan, nan, nan));
	ctx->translate (inf, nan);
	ctx->drawRect (CRect (0, 0, 10, 10), kDrawFilled);
	ctx->drawBitmap (nullptr, CRect (0, 0, 10, 10));
	// Restoring undoes the NaN clip and the infinite translation set above.
	ctx->restoreGlobalState ();
	// The context still draws, and a huge rectangle covers the surface.
	ctx->setFillColor (kGreenCColor);
	// Both opposite corners turning opaque green show the clip and offset really came back.
	ctx->drawRect (CRect (-1e12, -1e12, 1e12, 1e12), kDrawFilled);
	EXPECT_EQ (px (0, 0), 0xFF00FF00u);
	EXPECT_EQ (px (63, 63), 0xFF00FF00u);
}

TEST (GdiOffscreen, SnapshotAndPngKeepTranslucentColours)
{
	COffscreenContext offscreen (16, 16);
	ASSERT_TRUE (offscreen.isValid ());
	auto* ctx = offscreen.getDrawContext ();
	// Alpha 128 at straight colour; the snapshot must give the straight values back within
	// rounding.
	ctx->setFillColor (CColor (10, 200, 30, 128));
	ctx->drawRect (CRect (0, 0, 8, 16), kDrawFilled);
	auto image = offscreen.snapshot ();
	CColor c = image.getColor (2, 2);
	EXPECT_NEAR (c.red, 10, 2);
	EXPECT_NEAR (c.green, 200, 2);
	EXPECT_NEAR (c.blue, 30, 2);
	EXPECT_EQ (c.alpha, 128);
	// The right half was never drawn, so it stays zero.
	EXPECT_EQ (image.getPixel (12, 2), 0u);

	// Encoded and decoded again, drawn on a cleared surface: the same.
	auto png = image.encodePNG ();
	CBitmap decoded (png.data (), png.size ());
	ASSERT_EQ (decoded.getSize (), CPoint (16, 16));
	// Clearing first means the pixel read afterwards comes from the decoded bitmap alone.
	offscreen.clear ();
	EXPECT_EQ (offscreen.snapshot ().getPixel (2, 2), 0u);
	ctx->drawBitmap (&decoded, CRect (0, 0, 16, 16));
	CColor back = offscreen.snapshot ().getColor (2, 2);
	EXPECT_NEAR (back.green, 200, 3);
	EXPECT_EQ (back.alpha, 128);
}

TEST (GdiFonts, BuiltInFamiliesResolveToAnInstalledFont)
{
	// Under a bare Wine neither Arial nor Tahoma is installed; the panel's
	// fonts must still come from a real family, not the bitmap System font.
	std::string family = GdiFontCache::resolvedFamily (kNormalFont);
	EXPECT_FALSE (family.empty ());
	std::cout << "[ note ] \"Arial\" resolves to \"" << family << "\"\n";
	HFONT regular = GdiFontCache::get (kNormalFont, true);
	HFONT bold = GdiFontCache::get (CFontDesc ("Arial", 12, kBoldFace), true);
	ASSERT_NE (regular, nullptr);
	ASSERT_NE (bold, nullptr);
	EXPECT_NE (regular, bold);
	// A second request for the same description must return the same handle, not a new font.
	EXPECT_EQ (GdiFontCache::get (kNormalFont, true), regular); // cached
	// The pixel size is the em height: a 12-pixel font is 12 pixels from
	// ascent minus internal leading to descent, give or take rounding.
	HDC dc = CreateCompatibleDC (nullptr);
	HGDIOBJ old = SelectObject (dc, regular);
	TEXTMETRICW tm {};
	GetTextMetricsW (dc, &tm);
	// The old font goes back into the DC before it is deleted.
	SelectObject (dc, old);
	DeleteDC (dc);
	// tmHeight minus internal leading is the em height, which should be within one pixel of the 12
	// asked for.
	EXPECT_NEAR (tm.tmHeight - tm.tmInternalLeading, 12, 1);
}
