/*
 * Cairo helpers shared by the artwork: setColor sets a flat source, Pattern owns a gradient and
 * adds its stops when built, and circlePath and roundedRectPath append closed sub-paths without
 * clearing the current path. softShadow, screwHead and engravedLine draw whole effects inside a
 * SavedState, so the translations, rotations, line settings and sources they set do not leak to
 * the caller. screwHead draws its shadow before its own circle, so the shadow lies beneath the
 * head.
 */
#include "Paint.h"

#include "Surface.h"

#include <cmath>
#include <utility>

namespace zelvar::artwork {

void setColor(cairo_t* cr, const Rgba& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Takes ownership of p and adds the stops in list order; the destructor releases it.
Pattern::Pattern(cairo_pattern_t* p, std::initializer_list<Stop> stops) : pattern(p)
{
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
}

Pattern Pattern::linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops)
{
    return Pattern(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

Pattern Pattern::radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                        std::initializer_list<Stop> stops)
{
    return Pattern(cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1), stops);
}

Pattern::~Pattern()
{
    if (pattern)
        cairo_pattern_destroy(pattern);
}

// The moved-from object is left holding null, so the destructor's check lets only one owner
// destroy the pattern.
Pattern::Pattern(Pattern&& other) noexcept : pattern(std::exchange(other.pattern, nullptr)) {}

void circlePath(cairo_t* cr, double cx, double cy, double r)
{
    // Starting a sub-path keeps cairo_arc from joining the circle to the current point with a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * kPi);
    cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is capped at half the shorter side: a 4 x 37 rectangle asked for r = 3 gets r =
    // 2, so its ends become semicircles.
    r = std::min(r, std::min(w, h) / 2.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2.0, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void softShadow(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double radius,
                double opacity)
{
    SavedState saved(cr);
    cairo_translate(cr, dx, dy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    constexpr int steps = 6;
    // Each layer adds a ring; the alpha of the layers compounds towards
    // the middle, which gives the soft falloff at the rim.
    const double layerAlpha = 1.0 - std::pow(1.0 - opacity, 1.0 / steps);
    // Widest stroke first; each pass strokes and fills the same shape, so the interior gets all
    // six layers and the rim only the wide ones. At opacity 0.45, layerAlpha is about 0.095, and
    // six layers compound back to 0.45 inside.
    for (int k = steps; k >= 1; --k)
    {
        cairo_new_path(cr);
        path(cr);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, layerAlpha);
        // Half of each stroke lies outside the shape, so the widest ring reaches `radius` beyond
        // the edge: radius 0.9 gives a width of 1.8, which is 0.9 outward.
        cairo_set_line_width(cr, 2.0 * radius * k / steps);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
}

void screwHead(cairo_t* cr, double cx, double cy, double r, double slotDegrees)
{
    SavedState saved(cr);
    softShadow(cr, [&](cairo_t* c) { circlePath(c, cx, cy, r); }, 0.6, 0.9, 0.9, 0.45);
    circlePath(cr, cx, cy, r);
    {
        const auto dome = Pattern::radial(cx - r * 0.4, cy - r * 0.45, 0.0, cx, cy, r * 1.05,
                                          {{0.0, rgb(0xF4F4F2)}, {0.45, rgb(0xB9BBBE)}, {1.0, rgb(0x55585C)}});
        cairo_set_source(cr, dome);
        cairo_fill_preserve(cr);
    }
    setColor(cr, rgb(0x2A2B2D, 0.8));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);

    // The slot arms are drawn along the x axis around the origin; the quarter turn after each arm
    // makes the second arm cross the first.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, radians(slotDegrees));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int arm = 0; arm < 2; ++arm)
    {
        // Light lip first, then the groove over it, one step up-left.
        setColor(cr, rgb(0xFFFFFF, 0.5));
        cairo_set_line_width(cr, r * 0.32);
        cairo_move_to(cr, -r * 0.62 + 0.3, 0.3);
        cairo_line_to(cr, r * 0.62 + 0.3, 0.3);
        cairo_stroke(cr);
        setColor(cr, rgb(0x222326, 0.9));
        cairo_move_to(cr, -r * 0.62, 0.0);
        cairo_line_to(cr, r * 0.62, 0.0);
        cairo_stroke(cr);
        cairo_rotate(cr, kPi / 2.0);
    }
}

void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgba& groove, const Rgba& lip)
{
    SavedState saved(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    setColor(cr, lip);
    // The lip is offset one unit right and down and drawn first, so the groove covers the overlap
    // and only the lip's lower right edge shows.
    cairo_move_to(cr, x0 + 1.0, y0 + 1.0);
    cairo_line_to(cr, x1 + 1.0, y1 + 1.0);
    cairo_stroke(cr);
    setColor(cr, groove);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

} // namespace zelvar::artwork
