/*
 * Draws the bitmap of an LED meter column, lit or unlit: a dark rounded housing holding kLedCount
 * lenses stacked from top to bottom, each coloured by its place counted from the bottom.
 * ledCellTop splits the column height into cells with rounding, and ledColor gives a cell's hue
 * from green up to red.
 */
#include "LedColumn.h"

#include "Paint.h"

#include <cmath>

namespace zelvar::artwork {

int ledCellTop(int k)
{
    // Rounding the proportional edge keeps the cells tiling the column exactly: k = 0 gives 0 and
    // k = kLedCount gives kLedColumnHeight, with neighbouring cells sharing an edge.
    return static_cast<int>(std::floor(static_cast<double>(kLedColumnHeight) * k / kLedCount + 0.5));
}

Rgba ledColor(int fromBottom)
{
    if (fromBottom < 12)
        return rgb(0x36E04A); // green: the normal playing range
    // Indices 0 to 11 are green and 13 to 15 yellow. Indices 12 and 16 each get a single
    // in-between shade, and index 17 and above are red.
    if (fromBottom == 12)
        return rgb(0xA8EC30);
    if (fromBottom < 16)
        return rgb(0xFFDC28); // yellow: getting hot
    if (fromBottom == 16)
        return rgb(0xFF9A1C);
    return rgb(0xFF3020);     // red: near full scale
}

Surface renderLedColumn(bool lit, double scale)
{
    Surface column(kLedColumnWidth, kLedColumnHeight, scale);
    Context cr(column);
    constexpr double w = kLedColumnWidth;
    constexpr double h = kLedColumnHeight;

    // Black housing with slightly rounded corners and a faint bevel.
    roundedRectPath(cr, 0.0, 0.0, w, h, 1.5);
    // The rounded outline is kept as the path for the fill and also becomes the clip, so the bevel
    // strokes and light spill are trimmed to the rounded corners.
    cairo_clip_preserve(cr);
    setColor(cr, rgb(0x0E0E0F));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    setColor(cr, rgb(0x2A2A2C));
    cairo_move_to(cr, 0.5, h);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, w, 0.5);
    cairo_stroke(cr);
    setColor(cr, rgb(0x000000));
    cairo_move_to(cr, w - 0.5, 1.0);
    cairo_line_to(cr, w - 0.5, h - 0.5);
    cairo_line_to(cr, 1.0, h - 0.5);
    cairo_stroke(cr);

    constexpr double left = 3.0;
    constexpr double right = w - 3.0;
    for (int k = 0; k < kLedCount; ++k)
    {
        const double top = ledCellTop(k);
        // One dark row separates each LED from the next.
        const double height = ledCellTop(k + 1) - top - 1.0;
        // k counts cells from the top, while colours are chosen from the bottom, so the top cell,
        // k = 0, gets index kLedCount − 1.
        const Rgba base = ledColor(kLedCount - 1 - k);
        if (lit)
        {
            // A little of the light spills onto the housing.
            roundedRectPath(cr, left - 1.0, top, right - left + 2.0, height, 1.0);
            // The spill is one unit wider on each side than the lens, which is filled over it
            // next.
            setColor(cr, withAlpha(base, 0.25));
            cairo_fill(cr);
            cairo_rectangle(cr, left, top, right - left, height);
            const auto glow = Pattern::linear(left, 0.0, right, 0.0,
                                              {{0.0, scaled(base, 0.8)},
                                               {0.5, mix(base, rgb(0xFFFFFF), 0.45)},
                                               {1.0, scaled(base, 0.8)}});
            cairo_set_source(cr, glow);
            cairo_fill(cr);
        }
        else
        {
            cairo_rectangle(cr, left, top, right - left, height);
            // An unlit lens shows its hue at a fifth of its brightness.
            setColor(cr, scaled(base, 0.2));
            cairo_fill(cr);
        }
        // Reflection on the lens's upper edge.
        setColor(cr, rgb(0xFFFFFF, lit ? 0.35 : 0.12));
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, left + 1.0, top + 0.5);
        cairo_line_to(cr, right - 1.0, top + 0.5);
        cairo_stroke(cr);
    }
    return column;
}

} // namespace zelvar::artwork
