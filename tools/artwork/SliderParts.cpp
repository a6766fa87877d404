/*
 * Draws the slider's track and handle, each onto a new Surface of the unit size from SliderParts.h
 * at the caller's scale. All coordinates are in units, so one drawing serves every scale. Shapes
 * are filled in painter's order, with later strokes covering earlier ones, and each surface is
 * returned by move.
 */
#include "SliderParts.h"

#include "Paint.h"

namespace zelvar::artwork {

Surface renderSliderTrack(double scale)
{
    Surface track(kSliderTrackWidth, kSliderTrackHeight, scale);
    Context cr(track);
    constexpr double w = kSliderTrackWidth;
    constexpr double h = kSliderTrackHeight;

    // Brushed frame around the slot.
    roundedRectPath(cr, 0.5, 0.5, w - 1.0, h - 1.0, 3.0);
    {
        const auto frame = Pattern::linear(0.0, 0.0, w, 0.0,
                                           {{0.0, rgb(0x9EA2A8)}, {0.45, rgb(0xD5D8DC)}, {1.0, rgb(0x6B6F75)}});
        cairo_set_source(cr, frame);
        cairo_fill_preserve(cr);
    }
    // The 0.5 inset of the frame path puts this 1-unit stroke on whole pixels at scale 1.
    setColor(cr, rgb(0x2C2E31));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // The slot: dark, deeper at its upper left edge where the frame
    // shades it.
    roundedRectPath(cr, 4.0, 3.0, 4.0, h - 6.0, 1.8);
    {
        // The gradient spans exactly the slot's x range, 4 to 8, so the slot's left edge is pure
        // black.
        const auto slot = Pattern::linear(4.0, 0.0, 8.0, 0.0, {{0.0, rgb(0x000000)}, {1.0, rgb(0x2A2A2C)}});
        cairo_set_source(cr, slot);
        cairo_fill(cr);
    }
    // The lip's alpha is zero, so only the dark groove at x = 3.5 shows, just left of the slot.
    engravedLine(cr, 3.5, 3.0, 3.5, h - 3.0, rgb(0x3A3C40, 0.8), rgb(0xFFFFFF, 0.0));
    setColor(cr, rgb(0xFFFFFF, 0.45));
    cairo_set_line_width(cr, 1.0);
    // A light line just right of the slot, which ends at x = 8.
    cairo_move_to(cr, 8.5, 3.5);
    cairo_line_to(cr, 8.5, h - 3.0);
    cairo_stroke(cr);
    return track;
}

Surface renderSliderHandle(double scale)
{
    Surface handle(kSliderHandleSize, kSliderHandleSize, scale);
    Context cr(handle);
    constexpr double s = kSliderHandleSize;

    // The shadow shape sits inside the cap and is pushed mostly downwards, so its soft edge shows
    // below the cap's lower edge.
    softShadow(cr, [](cairo_t* c) { roundedRectPath(c, 1.5, 1.5, s - 3.0, s - 3.5, 2.0); }, 0.3, 0.8, 0.8, 0.6);
    roundedRectPath(cr, 1.0, 1.0, s - 2.0, s - 2.5, 2.2);
    {
        const auto cap = Pattern::linear(0.0, 1.0, 0.0, s - 1.5,
                                         {{0.0, rgb(0x5A5C60)}, {0.5, rgb(0x232427)}, {1.0, rgb(0x0E0F10)}});
        cairo_set_source(cr, cap);
        cairo_fill_preserve(cr);
    }
    setColor(cr, rgb(0x000000, 0.9));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Lit upper lip of the cap.
    setColor(cr, rgb(0xFFFFFF, 0.35));
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, 2.6, 1.9);
    cairo_line_to(cr, s - 2.6, 1.9);
    cairo_stroke(cr);
    // The white position line across the middle.
    setColor(cr, rgb(0xF6F6F2));
    cairo_set_line_width(cr, 1.4);
    // For the 12-unit cap, the line's centre is at y = 5.8.
    cairo_move_to(cr, 2.0, s / 2.0 - 0.2);
    cairo_line_to(cr, s - 2.0, s / 2.0 - 0.2);
    cairo_stroke(cr);
    return handle;
}

} // namespace zelvar::artwork
