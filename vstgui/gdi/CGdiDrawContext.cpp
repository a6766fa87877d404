#include "CGdiDrawContext.h"

#include "../lib/CBitmap.h"
#include "GdiBitmap.h"
#include "GdiFontCache.h"
#include "GdiText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Coordinates are limited to this before they become GDI integers; GDI's
// own coordinate space is 27 bits.
constexpr double kCoordLimit = 1 << 26;

bool finiteRect (const CRect& r)
{
	return std::isfinite (r.left) && std::isfinite (r.top) && std::isfinite (r.right) && std::isfinite (r.bottom);
}

inline int32_t toInt (double v)
{
	return static_cast<int32_t> (std::max (-kCoordLimit, std::min (v, kCoordLimit)));
}
// Edges of filled areas: a pixel belongs to a shape when its centre does.
inline int32_t edge (double v)
{
	return toInt (std::floor (v + 0.5));
}
// Points on a stroked path: the pixel the point lies in, so a one-pixel
// line at y = 10.5 covers row 10, as the cairo back end draws it.
inline int32_t pixelOf (double v)
{
	return toInt (std::floor (v));
}

// a * b / 255, rounded, for 8-bit values.
inline uint32_t mul255 (uint32_t a, uint32_t b)
{
	uint32_t t = a * b + 128;
	return (t + (t >> 8)) >> 8;
}

// Premultiplied source over a premultiplied destination pixel.
inline uint32_t over (uint32_t src, uint32_t srcAlpha, uint32_t dst)
{
	const uint32_t inv = 255 - srcAlpha;
	uint32_t rb = (dst & 0x00FF00FF) * inv + 0x00800080;
	rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
	uint32_t ag = ((dst >> 8) & 0x00FF00FF) * inv + 0x00800080;
	ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
	return src + (rb | ag);
}

inline uint32_t premultiplied (const CColor& c, uint32_t alpha)
{
	return (alpha << 24) | (mul255 (c.red, alpha) << 16) | (mul255 (c.green, alpha) << 8) | mul255 (c.blue, alpha);
}

} // namespace

CGdiDrawContext::CGdiDrawContext (HDC d, const CRect& r) : dc (d), surfaceRect (r)
{
	if (!dc)
		return;
	auto bm = static_cast<HBITMAP> (GetCurrentObject (dc, OBJ_BITMAP));
	DIBSECTION ds {};
	if (!bm || GetObjectW (bm, sizeof (ds), &ds) != sizeof (ds) || !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 ||
	    ds.dsBm.bmWidth < 1 || ds.dsBm.bmHeight == 0)
		return;
	const int32_t width = ds.dsBm.bmWidth;
	const int32_t height = std::abs (ds.dsBm.bmHeight);
	// The rows must run top-down. The sign of biHeight reported for a DIB
	// section is not dependable across GDI versions, so look: write a mark
	// into the first row in memory and ask GDI which row it sees there.
	GdiFlush ();
	auto bits = static_cast<uint32_t*> (ds.dsBm.bmBits);
	const uint32_t saved = bits[0];
	bits[0] = 0x00123456;
	const bool topDown = GetPixel (dc, 0, 0) == RGB (0x12, 0x34, 0x56) || height == 1;
	bits[0] = saved;
	if (!topDown)
		return;
	pixels = bits;
	stride = ds.dsBm.bmWidthBytes / 4;
	if (!finiteRect (surfaceRect))
		surfaceRect = CRect (0, 0, width, height);
	surface = {std::max (0, edge (surfaceRect.left)), std::max (0, edge (surfaceRect.top)),
	           std::min (width, edge (surfaceRect.right)), std::min (height, edge (surfaceRect.bottom))};
	savedDC = SaveDC (dc);
	IntersectClipRect (dc, surface.left, surface.top, std::max (surface.left, surface.right),
	                   std::max (surface.top, surface.bottom));
}

CGdiDrawContext::~CGdiDrawContext ()
{
	if (savedDC)
		RestoreDC (dc, savedDC);
	if (mask)
	{
		HDC m = mask->getDC ();
		SelectObject (m, GetStockObject (BLACK_PEN));
		SelectObject (m, GetStockObject (WHITE_BRUSH));
		SelectObject (m, GetStockObject (SYSTEM_FONT));
	}
	for (auto& p : pens)
		DeleteObject (p.second);
}

// ---- state ----------------------------------------------------------------

void CGdiDrawContext::platformSave ()
{
	if (pixels)
		SaveDC (dc);
}

void CGdiDrawContext::platformRestore ()
{
	if (pixels)
		RestoreDC (dc, -1);
}

void CGdiDrawContext::platformTranslate (CCoord, CCoord)
{
	// The offset is applied to every coordinate on its way to GDI.
}

void CGdiDrawContext::platformScale (CCoord)
{
	// So is the scale.
}

void CGdiDrawContext::platformClip (const CRect& userRect)
{
	if (!pixels || !finiteRect (userRect))
		return;
	Box b = toDevice (userRect);
	IntersectClipRect (dc, b.left, b.top, std::max (b.left, b.right), std::max (b.top, b.bottom));
}

CGdiDrawContext::Box CGdiDrawContext::toDevice (const CRect& r) const
{
	return {edge (deviceX (r.left)), edge (deviceY (r.top)), edge (deviceX (r.right)), edge (deviceY (r.bottom))};
}

POINT CGdiDrawContext::toDevicePoint (const CPoint& p) const
{
	return {pixelOf (deviceX (p.x)), pixelOf (deviceY (p.y))};
}

CGdiDrawContext::Box CGdiDrawContext::deviceClip () const
{
	// The same rounding as the clip rectangles given to IntersectClipRect,
	// so the blending and GDI's own clipping agree.
	Box b {surface};
	const CRect& c = state.clip;
	if (std::isfinite (c.left))
		b.left = std::max (b.left, edge (c.left));
	if (std::isfinite (c.top))
		b.top = std::max (b.top, edge (c.top));
	if (std::isfinite (c.right))
		b.right = std::min (b.right, edge (c.right));
	if (std::isfinite (c.bottom))
		b.bottom = std::min (b.bottom, edge (c.bottom));
	return b;
}

// ---- blending ---------------------------------------------------------------

HDC CGdiDrawContext::beginMask (const Box& area)
{
	if (!mask)
	{
		// The mask covers the whole section, so shapes are rasterised in
		// device coordinates.
		mask = std::make_unique<GdiDibSection> (surface.right, surface.bottom);
		if (!mask->isValid ())
		{
			mask.reset ();
			return nullptr;
		}
		HDC m = mask->getDC ();
		SetBkMode (m, TRANSPARENT);
		SetTextColor (m, RGB (255, 255, 255));
		SetTextAlign (m, TA_LEFT | TA_TOP | TA_NOUPDATECP);
		SetArcDirection (m, AD_CLOCKWISE);
		SetPolyFillMode (m, WINDING);
	}
	GdiFlush ();
	uint32_t* base = mask->getPixels ();
	const int32_t w = mask->getWidth ();
	for (int32_t y = area.top; y < area.bottom; ++y)
		std::memset (base + static_cast<size_t> (y) * w + area.left, 0, static_cast<size_t> (area.right - area.left) * 4);
	return mask->getDC ();
}

void CGdiDrawContext::blendMask (const Box& area, const CColor& color)
{
	GdiFlush ();
	const uint32_t alpha = static_cast<uint32_t> (std::lround (color.alpha * static_cast<double> (state.globalAlpha)));
	if (alpha == 0)
		return;
	const uint32_t full = premultiplied (color, alpha);
	const uint32_t* maskBase = mask->getPixels ();
	const int32_t maskStride = mask->getWidth ();
	for (int32_t y = area.top; y < area.bottom; ++y)
	{
		const uint32_t* m = maskBase + static_cast<size_t> (y) * maskStride;
		uint32_t* row = pixels + static_cast<size_t> (y) * stride;
		for (int32_t x = area.left; x < area.right; ++x)
		{
			const uint32_t mp = m[x];
			if (!(mp & 0xFFFFFF))
				continue;
			// Greyscale coverage: all three channels carry the same value.
			const uint32_t coverage = std::max ({mp & 0xFF, (mp >> 8) & 0xFF, (mp >> 16) & 0xFF});
			if (coverage == 255 && alpha == 255)
				row[x] = full;
			else if (coverage == 255)
				row[x] = over (full, alpha, row[x]);
			else
			{
				const uint32_t a = mul255 (alpha, coverage);
				row[x] = over (premultiplied (color, a), a, row[x]);
			}
		}
	}
}

void CGdiDrawContext::fillBox (const Box& area, const CColor& color)
{
	GdiFlush ();
	const uint32_t alpha = static_cast<uint32_t> (std::lround (color.alpha * static_cast<double> (state.globalAlpha)));
	if (alpha == 0)
		return;
	const uint32_t src = premultiplied (color, alpha);
	for (int32_t y = area.top; y < area.bottom; ++y)
	{
		uint32_t* row = pixels + static_cast<size_t> (y) * stride;
		if (alpha == 255)
			std::fill (row + area.left, row + area.right, src);
		else
			for (int32_t x = area.left; x < area.right; ++x)
				row[x] = over (src, alpha, row[x]);
	}
}

HPEN CGdiDrawContext::strokePen ()
{
	const int32_t width =
	    std::max<int32_t> (1, static_cast<int32_t> (std::lround (std::min (state.lineWidth * state.scale, 1000.))));
	for (const auto& p : pens)
		if (p.first == width)
			return p.second;
	HPEN pen;
	if (width == 1)
		pen = CreatePen (PS_SOLID, 1, RGB (255, 255, 255));
	else
	{
		// Butt ends and mitred corners, as cairo strokes by default.
		LOGBRUSH brush {BS_SOLID, RGB (255, 255, 255), 0};
		pen = ExtCreatePen (PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD> (width), &brush, 0, nullptr);
	}
	if (!pen)
		return static_cast<HPEN> (GetStockObject (WHITE_PEN));
	if (pens.size () >= 8)
	{
		// Rare: many different widths. Keep the cache small; the mask DC
		// holds none of them between primitives.
		for (auto& p : pens)
			DeleteObject (p.second);
		pens.clear ();
	}
	pens.emplace_back (width, pen);
	return pen;
}

template <typename Rasterise>
void CGdiDrawContext::drawShape (Box bounds, CDrawStyle style, Rasterise rasterise)
{
	if (!pixels)
		return;
	// A fill stays inside its bounds (GDI's pen-less figures differ by a
	// pixel between versions); a stroke reaches half the pen beyond them.
	const int32_t grow = static_cast<int32_t> (std::min (state.lineWidth * state.scale, 1000.)) / 2 + 2;
	const Box clip = deviceClip ();
	for (bool fill : {true, false})
	{
		if (fill ? style == kDrawStroked : style == kDrawFilled)
			continue;
		const int32_t g = fill ? 0 : grow;
		Box area {std::max (clip.left, bounds.left - g), std::max (clip.top, bounds.top - g),
		          std::min (clip.right, bounds.right + g), std::min (clip.bottom, bounds.bottom + g)};
		if (area.empty ())
			continue;
		HDC m = beginMask (area);
		if (!m)
			return;
		SelectObject (m, fill ? GetStockObject (WHITE_BRUSH) : GetStockObject (NULL_BRUSH));
		SelectObject (m, fill ? GetStockObject (NULL_PEN) : strokePen ());
		rasterise (m, fill);
		SelectObject (m, GetStockObject (NULL_PEN));
		blendMask (area, fill ? state.fillColor : state.frameColor);
	}
}

// ---- primitives ---------------------------------------------------------------

void CGdiDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
	if (!std::isfinite (from.x + from.y + to.x + to.y))
		return;
	POINT a = toDevicePoint (from), b = toDevicePoint (to);
	Box bounds {std::min (a.x, b.x), std::min (a.y, b.y), std::max (a.x, b.x) + 1, std::max (a.y, b.y) + 1};
	drawShape (bounds, kDrawStroked, [&] (HDC m, bool) {
		MoveToEx (m, a.x, a.y, nullptr);
		LineTo (m, b.x, b.y);
	});
}

void CGdiDrawContext::drawRect (const CRect& r, CDrawStyle style)
{
	if (!pixels || !finiteRect (r) || r.isEmpty ())
		return;
	if (style != kDrawStroked)
	{
		Box b = toDevice (r), clip = deviceClip ();
		Box area {std::max (b.left, clip.left), std::max (b.top, clip.top), std::min (b.right, clip.right),
		          std::min (b.bottom, clip.bottom)};
		if (!area.empty ())
			fillBox (area, state.fillColor);
	}
	if (style != kDrawFilled)
	{
		POINT tl = toDevicePoint (r.getTopLeft ()), br = toDevicePoint (r.getBottomRight ());
		POINT corners[5] = {tl, {br.x, tl.y}, br, {tl.x, br.y}, tl};
		drawShape ({tl.x, tl.y, br.x + 1, br.y + 1}, kDrawStroked, [&] (HDC m, bool) { Polygon (m, corners, 4); });
	}
}

void CGdiDrawContext::drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style)
{
	if (!finiteRect (r) || r.isEmpty ())
		return;
	double rad = std::isfinite (radius) ? std::max (0., std::min (radius, std::min (r.getWidth (), r.getHeight ()) / 2.)) : 0.;
	if (rad <= 0)
	{
		drawRect (r, style);
		return;
	}
	const int32_t d = std::max (1, static_cast<int32_t> (std::lround (std::min (2 * rad * state.scale, kCoordLimit))));
	Box fillBounds = toDevice (r);
	POINT tl = toDevicePoint (r.getTopLeft ()), br = toDevicePoint (r.getBottomRight ());
	drawShape (fillBounds, style, [&] (HDC m, bool fill) {
		// Without a pen GDI leaves out the right and bottom edges, so the
		// filled figure gets one more pixel on those sides.
		if (fill)
			RoundRect (m, fillBounds.left, fillBounds.top, fillBounds.right + 1, fillBounds.bottom + 1, d, d);
		else
			RoundRect (m, tl.x, tl.y, br.x + 1, br.y + 1, d, d);
	});
}

void CGdiDrawContext::drawEllipse (const CRect& r, CDrawStyle style)
{
	drawArc (r, 0, 360, style);
}

void CGdiDrawContext::drawArc (const CRect& r, double startAngle, double endAngle, CDrawStyle style)
{
	if (!finiteRect (r) || r.isEmpty () || !std::isfinite (startAngle) || !std::isfinite (endAngle))
		return;
	// As cairo does: an end before the start goes round once more.
	double sweep = endAngle - startAngle;
	bool full = std::fabs (sweep) >= 360.;
	if (!full && sweep < 0)
		sweep += 360.;
	if (!full && sweep <= 0)
		return;
	Box fillBounds = toDevice (r);
	POINT tl = toDevicePoint (r.getTopLeft ()), br = toDevicePoint (r.getBottomRight ());
	// The radial points that mark the start and end; GDI only takes their
	// direction from the centre, so any distance works.
	CPoint c = r.getCenter ();
	c = CPoint (deviceX (c.x), deviceY (c.y));
	const double reach = (r.getWidth () + r.getHeight ()) * state.scale;
	auto radial = [&] (double degrees) {
		double a = degrees * kPi / 180.;
		return POINT {toInt (std::floor (c.x + reach * std::cos (a))), toInt (std::floor (c.y + reach * std::sin (a)))};
	};
	POINT s = radial (startAngle), e = radial (startAngle + sweep);
	drawShape (fillBounds, style, [&] (HDC m, bool fill) {
		if (fill)
		{
			if (full)
				Ellipse (m, fillBounds.left, fillBounds.top, fillBounds.right + 1, fillBounds.bottom + 1);
			else
				Pie (m, fillBounds.left, fillBounds.top, fillBounds.right + 1, fillBounds.bottom + 1, s.x, s.y, e.x, e.y);
		}
		else if (full)
			Ellipse (m, tl.x, tl.y, br.x + 1, br.y + 1);
		else if (style == kDrawStroked)
			Arc (m, tl.x, tl.y, br.x + 1, br.y + 1, s.x, s.y, e.x, e.y);
		else // the outline of the filled pie slice
			Pie (m, tl.x, tl.y, br.x + 1, br.y + 1, s.x, s.y, e.x, e.y);
	});
}

void CGdiDrawContext::drawPolygon (const std::vector<CPoint>& points, CDrawStyle style)
{
	if (!pixels || points.size () < 2 || points.size () > (1u << 20))
		return;
	for (const auto& p : points)
		if (!std::isfinite (p.x) || !std::isfinite (p.y))
			return;
	// Filled vertices use the fill rounding, stroked ones the pixel centres.
	// The vectors are kept between calls so that drawing allocates nothing.
	fillPoints.clear ();
	strokePoints.clear ();
	Box bounds {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
	for (const auto& p : points)
	{
		POINT f {edge (deviceX (p.x)), edge (deviceY (p.y))};
		POINT s = toDevicePoint (p);
		fillPoints.push_back (f);
		strokePoints.push_back (s);
		const auto minX = static_cast<int32_t> (std::min (f.x, s.x)), maxX = static_cast<int32_t> (std::max (f.x, s.x));
		const auto minY = static_cast<int32_t> (std::min (f.y, s.y)), maxY = static_cast<int32_t> (std::max (f.y, s.y));
		bounds.left = std::min (bounds.left, minX);
		bounds.top = std::min (bounds.top, minY);
		bounds.right = std::max (bounds.right, maxX + 1);
		bounds.bottom = std::max (bounds.bottom, maxY + 1);
	}
	const bool closed = style != kDrawStroked || points.front () == points.back ();
	const int n = static_cast<int> (points.size ());
	drawShape (bounds, style, [&] (HDC m, bool fill) {
		if (fill)
			Polygon (m, fillPoints.data (), n);
		else if (closed)
			Polygon (m, strokePoints.data (), n);
		else
			Polyline (m, strokePoints.data (), n);
	});
}

// ---- text ---------------------------------------------------------------------

HFONT CGdiDrawContext::currentFont ()
{
	// Views set the same font again and again; skip the cache's map then.
	if (!lastFont || state.font != lastFontDesc || state.antialias != lastFontAntialias ||
	    state.scale != lastFontScale || lastFontGeneration != GdiFontCache::generation ())
	{
		// Under a scale the font is made at the device size, so the glyphs
		// are real text at the device's resolution.
		if (state.scale == 1)
			lastFont = GdiFontCache::get (state.font, state.antialias);
		else
		{
			CFontDesc scaled (state.font);
			scaled.setSize (state.font.getSize () * state.scale);
			lastFont = GdiFontCache::get (scaled, state.antialias);
		}
		lastFontGeneration = GdiFontCache::generation ();
		lastFontDesc = state.font;
		lastFontScale = state.scale;
		lastFontAntialias = state.antialias;
	}
	return lastFont;
}

CCoord CGdiDrawContext::getStringWidth (const std::string& text)
{
	if (text.empty ())
		return 0;
	HFONT font = currentFont ();
	if (!font)
		return 0;
	// Any DC measures; the mask's is at hand once something was drawn, a
	// screen-compatible one otherwise.
	HDC m = mask ? mask->getDC () : nullptr;
	HDC temporary = m ? nullptr : CreateCompatibleDC (nullptr);
	HDC measure = m ? m : temporary;
	if (!measure)
		return 0;
	utf8ToUtf16 (text, wideText);
	HGDIOBJ previous = SelectObject (measure, font);
	SIZE size {0, 0};
	GetTextExtentPoint32W (measure, wideText.c_str (), static_cast<int> (std::min<size_t> (wideText.size (), INT32_MAX)), &size);
	SelectObject (measure, previous);
	if (temporary)
		DeleteDC (temporary);
	// Measured with the device-sized font; back in user units.
	return state.scale == 1 ? size.cx : size.cx / state.scale;
}

void CGdiDrawContext::drawString (const std::string& text, const CRect& r, CHoriTxtAlign align)
{
	if (!pixels || text.empty () || !finiteRect (r) || r.isEmpty ())
		return;
	HFONT font = currentFont ();
	if (!font)
		return;
	// The text is clipped to its rectangle: only that part of the mask is
	// blended.
	Box box = toDevice (r), clip = deviceClip ();
	Box area {std::max (box.left, clip.left), std::max (box.top, clip.top), std::min (box.right, clip.right),
	          std::min (box.bottom, clip.bottom)};
	if (area.empty ())
		return;
	HDC m = beginMask (area);
	if (!m)
		return;
	utf8ToUtf16 (text, wideText);
	HGDIOBJ previous = SelectObject (m, font);
	RECT rc {box.left, box.top, box.right, box.bottom};
	UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
	format |= align == kLeftText ? DT_LEFT : align == kRightText ? DT_RIGHT : DT_CENTER;
	DrawTextW (m, wideText.c_str (), static_cast<int> (std::min<size_t> (wideText.size (), INT32_MAX)), &rc, format);
	SelectObject (m, previous);
	blendMask (area, state.fontColor);
}

// ---- bitmaps ------------------------------------------------------------------

void CGdiDrawContext::drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
	if (!pixels || !bitmap || !finiteRect (dest) || dest.isEmpty () || !std::isfinite (offset.x) || !std::isfinite (offset.y))
		return;
	double ppuX = 1, ppuY = 1;
	auto platform = dynamic_cast<GdiBitmap*> (bitmap->getPlatformBitmapForScale (state.scale, ppuX, ppuY));
	if (!platform)
		return;
	const double a = static_cast<double> (std::isfinite (alpha) ? std::max (0.f, std::min (alpha, 1.f)) : 1.f) *
	                 static_cast<double> (state.globalAlpha);
	const auto constantAlpha = static_cast<BYTE> (std::lround (a * 255.));
	if (constantAlpha == 0)
		return;
	const double s = state.scale;
	Box box = toDevice (dest), clip = deviceClip ();
	const GdiDibSection* source = &platform->getSection ();
	int32_t originX = 0, originY = 0;
	if (ppuX == s && ppuY == s)
	{
		// The representation was made for this scale: pixel for pixel.
		// Device pixel (x, y) of the destination shows bitmap pixel
		// (x - originX, y - originY).
		originX = edge ((dest.left + state.offset.x - offset.x) * s);
		originY = edge ((dest.top + state.offset.y - offset.y) * s);
	}
	else
	{
		// The drawn part of the bitmap (in its units, then in its pixels)
		// resampled to the device pixels it covers.
		const CPoint units = bitmap->getSize ();
		const double u0 = std::max (0., offset.x), u1 = std::min (units.x, offset.x + dest.getWidth ());
		const double v0 = std::max (0., offset.y), v1 = std::min (units.y, offset.y + dest.getHeight ());
		if (!(u1 > u0 && v1 > v0))
			return;
		const CPoint repSize = platform->getSize ();
		const auto px0 = toInt (std::round (u0 * ppuX)), px1 = toInt (std::min (repSize.x, std::round (u1 * ppuX)));
		const auto py0 = toInt (std::round (v0 * ppuY)), py1 = toInt (std::min (repSize.y, std::round (v1 * ppuY)));
		originX = edge (deviceX (dest.left + u0 - offset.x));
		originY = edge (deviceY (dest.top + v0 - offset.y));
		const int32_t w = edge (deviceX (dest.left + u1 - offset.x)) - originX;
		const int32_t h = edge (deviceY (dest.top + v1 - offset.y)) - originY;
		if (w < 1 || h < 1 || px1 <= px0 || py1 <= py0)
			return;
		source = platform->getResampled (px0, py0, px1, py1, w, h);
		if (!source)
			return;
	}
	// Outside the bitmap nothing is drawn.
	Box area {std::max ({box.left, clip.left, originX}), std::max ({box.top, clip.top, originY}),
	          std::min ({box.right, clip.right, originX + source->getWidth ()}),
	          std::min ({box.bottom, clip.bottom, originY + source->getHeight ()})};
	if (area.empty ())
		return;
	BLENDFUNCTION blend {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
	const int32_t w = area.right - area.left, h = area.bottom - area.top;
	AlphaBlend (dc, area.left, area.top, w, h, source->getDC (), area.left - originX, area.top - originY, w, h, blend);
}

} // namespace VSTGUI
