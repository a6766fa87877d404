// The frame of zelvar-irbank's plots: a white page with a bold title and
// the text set for labels (startPlot), its dB grid lines, one palette for the four cabinets
// or microphones, and the end of a drawing (writePngAndRelease).
#pragma once

#include <cairo.h>

#include <cstdio>
#include <string>

namespace irbank {

constexpr double kPlotColours[4][3] = {{0.10, 0.35, 0.80}, {0.85, 0.30, 0.10}, {0.15, 0.60, 0.25}, {0.55, 0.20, 0.65}};

// A white page with `title` along the top; leaves the
// normal 13-point face selected.
inline cairo_t* startPlot(cairo_surface_t* surface, const char* title)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 17);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 16, 24);
    cairo_show_text(cr, title);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    return cr;
}

// One horizontal grid line across the plot at height y, in `grey`, with
// its dB value written to the left of the plot.
inline void drawDbGridLine(cairo_t* cr, double x0, double width, double y, double db, double grey)
{
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x0 + width, y);
    cairo_stroke(cr);
    char label[16];
    std::snprintf(label, sizeof label, "%.0f", db);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_move_to(cr, x0 - 34, y + 4);
    cairo_show_text(cr, label);
}

// Writes the surface to a PNG file, releases the context and the surface,
// and says why when the file cannot be written.
inline bool writePngAndRelease(cairo_surface_t* surface, cairo_t* cr, const std::string& png)
{
    const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "zelvar-irbank: cannot write %s: %s\n", png.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

} // namespace irbank
