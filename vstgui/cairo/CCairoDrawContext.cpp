/*
 * Draws VSTGUI shapes, text and bitmaps onto a cairo context. Shape methods reject non-finite or
 * empty geometry, build a cairo path, and hand it to finishPath, which fills and/or strokes it
 * with the state's colours, line width and antialias setting, with every colour's alpha scaled by
 * globalAlpha. Both constructors take a reference to the cairo_t and push one cairo_save, which
 * the destructor pops before dropping the reference, so platformSave and platformRestore calls
 * must be balanced in between. Text is cleaned by validUtf8 and measured with a font from
 * CairoFontCache, and bitmaps use the representation chosen for the current scale.
 */
#include "CCairoDrawContext.h"

#include "../lib/CBitmap.h"
#include "../lib/Utf8.h"
#include "CairoBitmap.h"
#include "CairoFontCache.h"

#include <cmath>

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;

// cairo refuses (and then stays in an error state) on text that is not
// valid UTF-8; such bytes are shown as '?'.
std::string validUtf8 (const std::string& s)
{
	const auto* bytes = reinterpret_cast<const unsigned char*> (s.data ());
	std::string out;
	out.reserve (s.size ());
	size_t i = 0;
	while (i < s.size ())
	{
		// A zero byte is replaced as well, because the text reaches cairo as a C string and a NUL
		// would cut it short; each byte that does not start an accepted sequence becomes one '?',
		// and scanning resumes at the next byte.
		const size_t len = bytes[i] == 0 ? 0 : utf8SequenceLength (bytes, i, s.size ());
		if (len > 0)
		{
			out.append (s, i, len);
			i += len;
		}
		else
		{
			out += '?';
			++i;
		}
	}
	return out;
}

bool finiteRect (const CRect& r)
{
	return std::isfinite (r.left) && std::isfinite (r.top) && std::isfinite (r.right) && std::isfinite (r.bottom);
}

} // namespace

CCairoDrawContext::CCairoDrawContext (cairo_t* c) : cr (cairo_reference (c))
{
	double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	// With no rectangle given, the surface rectangle is the context's current clip extents.
	cairo_clip_extents (cr, &x1, &y1, &x2, &y2);
	surfaceRect = CRect (x1, y1, x2, y2);
	// This save is undone by the destructor's restore, so clips, matrices and sources set through
	// this context do not stay on the caller's cairo_t.
	cairo_save (cr);
}

CCairoDrawContext::CCairoDrawContext (cairo_t* c, const CRect& r) : cr (cairo_reference (c)), surfaceRect (r)
{
	cairo_save (cr);
}

CCairoDrawContext::~CCairoDrawContext ()
{
	cairo_restore (cr);
	cairo_destroy (cr);
}

void CCairoDrawContext::platformSave ()
{
	cairo_save (cr);
}

void CCairoDrawContext::platformRestore ()
{
	cairo_restore (cr);
}

void CCairoDrawContext::platformTranslate (CCoord dx, CCoord dy)
{
	// A non-finite offset is skipped so the matrix stays finite.
	if (std::isfinite (dx) && std::isfinite (dy))
		cairo_translate (cr, dx, dy);
}

void CCairoDrawContext::platformScale (CCoord factor)
{
	cairo_scale (cr, factor, factor);
}

void CCairoDrawContext::platformClip (const CRect& r)
{
	if (!finiteRect (r))
		return;
	// Negative sizes are clamped to zero, so an inverted rectangle gives an empty clip that hides
	// all drawing until the next restore.
	cairo_rectangle (cr, r.left, r.top, std::max (0., r.getWidth ()), std::max (0., r.getHeight ()));
	cairo_clip (cr);
}

void CCairoDrawContext::setSourceColor (const CColor& c)
{
	// Example: alpha 128 with globalAlpha 0.5 gives a cairo alpha of 128 / 255 × 0.5 ≈ 0.251.
	cairo_set_source_rgba (cr, c.red / 255., c.green / 255., c.blue / 255., c.alpha / 255. * static_cast<double> (state.globalAlpha));
}

void CCairoDrawContext::applyAntialias ()
{
	cairo_set_antialias (cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CCairoDrawContext::finishPath (CDrawStyle style)
{
	applyAntialias ();
	// When both fill and stroke are requested, fill_preserve keeps the path so the stroke outlines
	// the same shape.
	if (style == kDrawFilled || style == kDrawFilledAndStroked)
	{
		setSourceColor (state.fillColor);
		if (style == kDrawFilledAndStroked)
			cairo_fill_preserve (cr);
		else
			cairo_fill (cr);
	}
	if (style == kDrawStroked || style == kDrawFilledAndStroked)
	{
		setSourceColor (state.frameColor);
		cairo_set_line_width (cr, state.lineWidth);
		cairo_stroke (cr);
	}
	// Clearing the path here means the next shape never inherits leftover segments, even when the
	// style matches neither branch.
	cairo_new_path (cr);
}

void CCairoDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
	// The sum becomes NaN or infinite if any coordinate is, so one test covers all four.
	if (!std::isfinite (from.x + from.y + to.x + to.y))
		return;
	cairo_move_to (cr, from.x, from.y);
	cairo_line_to (cr, to.x, to.y);
	finishPath (kDrawStroked);
}

void CCairoDrawContext::drawRect (const CRect& r, CDrawStyle style)
{
	if (!finiteRect (r) || r.isEmpty ())
		return;
	cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
	finishPath (style);
}

void CCairoDrawContext::drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style)
{
	if (!finiteRect (r) || r.isEmpty ())
		return;
	// The radius is at most half the shorter side: a 100×40 rectangle with radius 30 uses 20,
	// which turns its short ends into semicircles.
	double rad = std::isfinite (radius) ? std::max (0., std::min (radius, std::min (r.getWidth (), r.getHeight ()) / 2.)) : 0.;
	if (rad <= 0)
	{
		drawRect (r, style);
		return;
	}
	// A new sub-path keeps the first arc from being joined by a line to the previous current
	// point.
	cairo_new_sub_path (cr);
	cairo_arc (cr, r.right - rad, r.top + rad, rad, -kPi / 2, 0);
	cairo_arc (cr, r.right - rad, r.bottom - rad, rad, 0, kPi / 2);
	cairo_arc (cr, r.left + rad, r.bottom - rad, rad, kPi / 2, kPi);
	cairo_arc (cr, r.left + rad, r.top + rad, rad, kPi, 3 * kPi / 2);
	cairo_close_path (cr);
	finishPath (style);
}

void CCairoDrawContext::drawEllipse (const CRect& r, CDrawStyle style)
{
	drawArc (r, 0, 360, style);
}

void CCairoDrawContext::drawArc (const CRect& r, double startAngle, double endAngle, CDrawStyle style)
{
	if (!finiteRect (r) || r.isEmpty () || !std::isfinite (startAngle) || !std::isfinite (endAngle))
		return;
	// A span of 360 degrees or more is drawn as a closed ellipse with no pie centre.
	bool full = std::fabs (endAngle - startAngle) >= 360.;
	cairo_save (cr);
	CPoint c = r.getCenter ();
	cairo_translate (cr, c.x, c.y);
	// Scaling by the half-width and half-height turns the unit circle drawn below into the ellipse
	// that fits the rectangle.
	cairo_scale (cr, r.getWidth () / 2., r.getHeight () / 2.);
	if (!full && style != kDrawStroked)
		cairo_move_to (cr, 0, 0); // a pie slice when filled
	cairo_arc (cr, 0, 0, 1, startAngle * kPi / 180., endAngle * kPi / 180.);
	if (!full && style != kDrawStroked)
		cairo_close_path (cr);
	cairo_restore (cr); // back to the unscaled matrix so the line width is in pixels
	finishPath (style);
}

void CCairoDrawContext::drawPolygon (const std::vector<CPoint>& points, CDrawStyle style)
{
	if (points.size () < 2)
		return;
	for (const auto& p : points)
		if (!std::isfinite (p.x) || !std::isfinite (p.y))
			return;
	cairo_move_to (cr, points[0].x, points[0].y);
	for (size_t i = 1; i < points.size (); ++i)
		cairo_line_to (cr, points[i].x, points[i].y);
	// A stroked polyline stays open unless its first and last points coincide; filled polygons are
	// always closed.
	if (style != kDrawStroked || points.front () == points.back ())
		cairo_close_path (cr);
	finishPath (style);
}

CCoord CCairoDrawContext::getStringWidth (const std::string& text)
{
	cairo_scaled_font_t* font = CairoFontCache::get (state.font, state.antialias, state.scale);
	if (!font || text.empty ())
		return 0;
	cairo_text_extents_t extents;
	std::string valid = validUtf8 (text);
	cairo_scaled_font_text_extents (font, valid.c_str (), &extents);
	return extents.x_advance;
}

void CCairoDrawContext::drawString (const std::string& text, const CRect& r, CHoriTxtAlign align)
{
	if (text.empty () || !finiteRect (r) || r.isEmpty ())
		return;
	cairo_scaled_font_t* font = CairoFontCache::get (state.font, state.antialias, state.scale);
	if (!font)
		return;
	std::string valid = validUtf8 (text);
	cairo_text_extents_t extents;
	cairo_font_extents_t fontExtents;
	cairo_scaled_font_text_extents (font, valid.c_str (), &extents);
	cairo_scaled_font_extents (font, &fontExtents);

	double width = extents.x_advance;
	double x = r.left;
	if (align == kCenterText)
		x = r.left + (r.getWidth () - width) / 2.;
	else if (align == kRightText)
		x = r.right - width;
	double textHeight = fontExtents.ascent + fontExtents.descent;
	// The line box is centred vertically. Example: top 10, height 20, ascent 12, descent 4 gives a
	// text height of 16 and a baseline of 10 + 2 + 12 = 24.
	double baseline = r.top + (r.getHeight () - textHeight) / 2. + fontExtents.ascent;
	// The pen starts on a whole device pixel so that hinted glyphs stay
	// crisp; at scale 1 that is a whole user unit.
	auto snap = [this] (double& px, double& py) {
		if (state.scale == 1)
		{
			px = std::round (px);
			py = std::round (py);
			return;
		}
		cairo_user_to_device (cr, &px, &py);
		px = std::round (px);
		py = std::round (py);
		cairo_device_to_user (cr, &px, &py);
	};
	snap (x, baseline);

	// The extra save and clip are paid only when the placed text would go past the rectangle.
	bool needsClip = x < r.left || x + width > r.right || baseline - fontExtents.ascent < r.top ||
	                 baseline + fontExtents.descent > r.bottom;
	if (needsClip)
	{
		cairo_save (cr);
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
		cairo_clip (cr);
	}
	cairo_set_scaled_font (cr, font);
	setSourceColor (state.fontColor);
	cairo_move_to (cr, x, baseline);
	cairo_show_text (cr, valid.c_str ());
	if (state.font.getStyle () & (kUnderlineFace | kStrikethroughFace))
	{
		// Whole device pixels thick, centred on a pixel row.
		const double s = state.scale;
		// Example: size 14 at scale 2 gives round(2) = 2 device pixels, or 1 user unit; any size
		// gives at least one device pixel.
		double thickness = std::max (1., std::round (state.font.getSize () * s / 14.)) / s;
		cairo_set_line_width (cr, thickness);
		if (state.font.getStyle () & kUnderlineFace)
		{
			// The underline sits one thickness below the baseline, moved half a device pixel so
			// that a one-pixel line fills a single pixel row.
			double y = baseline + thickness + 0.5 / s;
			cairo_move_to (cr, x, y);
			cairo_line_to (cr, x + width, y);
		}
		if (state.font.getStyle () & kStrikethroughFace)
		{
			double sx = x, y = baseline - fontExtents.ascent / 3.;
			// The strike line is a third of the ascent above the baseline, snapped to a device
			// pixel and then moved half a pixel down.
			snap (sx, y);
			y += 0.5 / s;
			cairo_move_to (cr, x, y);
			cairo_line_to (cr, x + width, y);
		}
		cairo_stroke (cr);
	}
	cairo_new_path (cr);
	if (needsClip)
		cairo_restore (cr);
}

void CCairoDrawContext::drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
	if (!bitmap || !finiteRect (dest) || dest.isEmpty () || !std::isfinite (offset.x) || !std::isfinite (offset.y))
		return;
	// Alpha is clamped to 0–1, and NaN counts as opaque. Example: 1.5 with globalAlpha 0.5 gives
	// 0.5.
	double a = (std::isfinite (alpha) ? std::max (0.f, std::min (alpha, 1.f)) : 1.f) * state.globalAlpha;
	if (a <= 0.)
		return;
	double ppuX = 1, ppuY = 1;
	auto platform = dynamic_cast<CairoBitmap*> (bitmap->getPlatformBitmapForScale (state.scale, ppuX, ppuY));
	if (!platform)
		return;
	// A representation made for this device scale maps pixel to pixel;
	// any other is resampled smoothly.
	const bool exact = ppuX == state.scale && ppuY == state.scale;
	if (exact && ppuX == 1)
	{
		cairo_set_source_surface (cr, platform->getSurface (), dest.left - offset.x, dest.top - offset.y);
		cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_FAST);
	}
	else
	{
		// The image has ppu pixels per user unit: its pattern maps user
		// space to pixels with that scale, so the offset (a frame of a
		// filmstrip) stays in user units whatever the pixel size. When it
		// is resampled, only the part drawn is the source, padded at its
		// edges, so the filter does not bleed the neighbouring frame in.
		cairo_surface_t* source = platform->getSurface ();
		const CPoint size = platform->getSize ();
		double x0 = 0, y0 = 0;
		bool sub = false;
		if (!exact)
		{
			// The drawn part in pixels. Example: ppu 2 at scale 1, offset (0, 30) and a 20×30
			// destination give pixels x 0–40 and y 60–120, clipped to the bitmap's size.
			x0 = std::max (0., std::round (offset.x * ppuX));
			y0 = std::max (0., std::round (offset.y * ppuY));
			double x1 = std::min (size.x, std::round ((offset.x + dest.getWidth ()) * ppuX));
			double y1 = std::min (size.y, std::round ((offset.y + dest.getHeight ()) * ppuY));
			if (x1 <= x0 || y1 <= y0)
				return;
			source = cairo_surface_create_for_rectangle (source, x0, y0, x1 - x0, y1 - y0);
			sub = true;
		}
		cairo_pattern_t* pattern = cairo_pattern_create_for_surface (source);
		// The pattern keeps its own reference to the sub-surface, so this reference is dropped
		// here.
		if (sub)
			cairo_surface_destroy (source);
		cairo_matrix_t m;
		// The matrix maps a user point to the bitmap's pixels: shift by offset minus dest, scale
		// by ppu, then subtract the sub-surface origin. Example: dest.left 100, offset.x 0 and ppu
		// 2 map user x 110 to pixel 20.
		cairo_matrix_init_translate (&m, -x0, -y0);
		cairo_matrix_scale (&m, ppuX, ppuY);
		cairo_matrix_translate (&m, offset.x - dest.left, offset.y - dest.top);
		cairo_pattern_set_matrix (pattern, &m);
		cairo_pattern_set_filter (pattern, exact ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
		if (sub)
			cairo_pattern_set_extend (pattern, CAIRO_EXTEND_PAD);
		cairo_set_source (cr, pattern);
		cairo_pattern_destroy (pattern);
	}
	cairo_rectangle (cr, dest.left, dest.top, dest.getWidth (), dest.getHeight ());
	// cairo_fill takes no alpha, so a translucent draw clips to the rectangle and paints with
	// alpha inside a save and restore.
	if (a >= 1.)
		cairo_fill (cr);
	else
	{
		cairo_save (cr);
		cairo_clip (cr);
		cairo_paint_with_alpha (cr, a);
		cairo_restore (cr);
	}
	cairo_new_path (cr);
}

} // namespace VSTGUI
