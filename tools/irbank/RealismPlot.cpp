/*
 * Draws the band-level comparison as a PNG. A header holds the title, the legend and a one-line
 * summary, above a framed panel with a logarithmic frequency axis and a dB axis from -60 to +20.
 * Inside the panel, clipped to it, the reference lowest..highest range is shaded first. Each
 * cabinet's mean curve is drawn faintly on top, and the real and bank mean curves last with dots.
 * startPlot, drawDbGridLine and writePngAndRelease supply the page, the dB grid and the file
 * output.
 */
#include "RealismPlot.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "PngOutput.h"
#include "resources/CabinetBank.h"

namespace irbank {

bool plotRealism(const RealismFigures& f, const ReferenceBands& reference, const std::string& png)
{
    // The look of `plot` (docs/cabinets.png): white ground, grey grid, one
    // framed panel; the cabinets in that plot's palette.
    constexpr int kWidth = 1040, kHeight = 620, kHeader = 64, kLeft = 56, kRight = 16, kTop = 30, kBottom = 36;
    // The panel spans 20 dB down to -60 dB; with these margins it is 968 by 490 pixels.
    constexpr double kTopDb = 20.0, kBottomDb = -60.0;
    // The axis starts and ends half a third-octave (a factor 2^(1/6)) beyond the outer band
    // centres, so the end points sit inside the frame; a first centre of 63 Hz would put the left
    // edge near 56.1 Hz.
    const double kMinHz = bandCentreHz(0) * std::pow(2.0, -1.0 / 6.0);
    const double kMaxHz = bandCentreHz(kBandCount - 1) * std::pow(2.0, 1.0 / 6.0);
    const auto& colours = kPlotColours;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = startPlot(surface, "Zelvar cabinet bank against real cabinets: third-octave band levels at 44.1 kHz");

    // Legend: real range, real mean, bank mean, then the cabinets.
    double x = 16;
    // Writes a legend label 28 px right of the swatch already drawn at x, then moves x on by a
    // fixed width, so each swatch must be drawn before its label.
    auto legendText = [&](const char* text, double width) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 28, 42);
        cairo_show_text(cr, text);
        x += width;
    };
    // Same fill as the shaded range inside the panel.
    cairo_set_source_rgb(cr, 0.86, 0.88, 0.92);
    cairo_rectangle(cr, x, 32, 22, 12);
    cairo_fill(cr);
    legendText("real lowest..highest", 190);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x, 36, 22, 4);
    cairo_fill(cr);
    legendText("real average", 130);
    cairo_set_source_rgb(cr, 0.85, 0.10, 0.10);
    cairo_rectangle(cr, x, 36, 22, 4);
    cairo_fill(cr);
    legendText("bank mean", 120);
    for (int c = 0; c < kRealismCabinets; ++c)
    {
        // Thin half-transparent bars, matching the 0.55-alpha cabinet curves.
        cairo_set_source_rgba(cr, colours[c][0], colours[c][1], colours[c][2], 0.55);
        cairo_rectangle(cr, x, 37, 22, 2);
        cairo_fill(cr);
        legendText(kCabinetCabinetNames[c], 100);
    }
    char summary[160];
    // snprintf cuts the line at 159 characters rather than overflowing summary.
    std::snprintf(summary, sizeof summary,
                  "%zu low-rate recorded tables; D to the real average: median %.1f dB, p90 %.1f dB; "
                  "%.0f%% of band values in the real range",
                  f.curves.size(), quantile(f.toRealMean, 0.5), quantile(f.toRealMean, 0.9), 100.0 * f.inRangeAll);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_move_to(cr, 16, 58);
    cairo_show_text(cr, summary);

    const double x0 = kLeft, y0 = kHeader + kTop;
    const double w = kWidth - kLeft - kRight, h = kHeight - kHeader - kTop - kBottom;
    // Log mapping: kMinHz lands on x0, kMaxHz on x0 + w, and their geometric mean in the middle.
    auto px = [&](double hz) { return x0 + w * std::log(hz / kMinHz) / std::log(kMaxHz / kMinHz); };
    // Linear in dB: 20 dB on y0, -60 dB on the bottom edge, and 0 dB at y0 + 490·20/80 = y0 +
    // 122.5.
    auto py = [&](double db) { return y0 + h * (kTopDb - db) / (kTopDb - kBottomDb); };
    auto bx = [&](int band) { return px(bandCentreHz(band)); };

    // Grid: a line at every band centre, labels at the octaves and the ends.
    cairo_set_line_width(cr, 1.0);
    for (int b = 0; b < kBandCount; ++b)
    {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, bx(b), y0);
        cairo_line_to(cr, bx(b), y0 + h);
        cairo_stroke(cr);
        // Labels go only on every third band, one per octave, and on the last band.
        if (b % 3 != 0 && b != kBandCount - 1)
            continue;
        const double hz = kBandNominalHz[static_cast<size_t>(b)];
        char label[16];
        // 12500 Hz becomes 12.5k, 2000 Hz becomes 2k, and 500 Hz stays 500.
        if (hz >= 1000)
            std::snprintf(label, sizeof label, std::fmod(hz, 1000.0) == 0.0 ? "%.0fk" : "%.1fk", hz / 1000);
        else
            std::snprintf(label, sizeof label, "%.0f", hz);
        cairo_text_extents_t extents;
        // Centres the label on its grid line using its measured width.
        cairo_text_extents(cr, label, &extents);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_move_to(cr, bx(b) - extents.width / 2, y0 + h + 16);
        cairo_show_text(cr, label);
    }
    // Nine lines from -60 to 20 dB; integer steps keep db exactly 0 for the darker 0 dB line.
    for (double db = kBottomDb; db <= kTopDb; db += 10)
    {
        drawDbGridLine(cr, x0, w, py(db), db, db == 0.0 ? 0.6 : 0.85);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x0, y0 - 8);
    cairo_show_text(cr, "dB, each curve at 0 dB mean over 200 Hz-4 kHz; Hz, band centres");

    // The clip keeps the range and the curves inside the panel when a value lies beyond 20 or -60
    // dB; cairo_restore removes it again before the frame is drawn.
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_clip(cr);

    // The real range, band centre to band centre.
    cairo_set_source_rgb(cr, 0.86, 0.88, 0.92);
    // cairo_clip consumed the path, so the first line_to starts the polygon: along the highest
    // values left to right, back along the lowest, then closed.
    for (int b = 0; b < kBandCount; ++b)
        cairo_line_to(cr, bx(b), py(reference.highest[static_cast<size_t>(b)]));
    for (int b = kBandCount - 1; b >= 0; --b)
        cairo_line_to(cr, bx(b), py(reference.lowest[static_cast<size_t>(b)]));
    cairo_close_path(cr);
    cairo_fill(cr);

    auto curve = [&](const BandCurve& c, double width, bool dots) {
        cairo_set_line_width(cr, width);
        // Drops any leftover path so each curve starts at band 0.
        cairo_new_path(cr);
        for (int b = 0; b < kBandCount; ++b)
            cairo_line_to(cr, bx(b), py(c[static_cast<size_t>(b)]));
        cairo_stroke(cr);
        if (!dots)
            return;
        for (int b = 0; b < kBandCount; ++b)
        {
            cairo_new_path(cr);
            // Dots slightly wider than the line, drawn only for the two mean curves.
            cairo_arc(cr, bx(b), py(c[static_cast<size_t>(b)]), width + 0.8, 0, 2 * 3.14159265358979);
            cairo_fill(cr);
        }
    };
    // Cabinets go first, so the real mean (black) and then the bank mean (red) are drawn over
    // them.
    for (int c = 0; c < kRealismCabinets; ++c)
    {
        cairo_set_source_rgba(cr, colours[c][0], colours[c][1], colours[c][2], 0.55);
        curve(f.cabinetMean[static_cast<size_t>(c)], 1.3, false);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    curve(reference.mean, 2.2, true);
    cairo_set_source_rgb(cr, 0.85, 0.10, 0.10);
    curve(f.mean, 2.2, true);
    cairo_restore(cr);

    // The frame is drawn after the restore so the clip does not cut it to half its width.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_stroke(cr);

    // Frees the context and the surface whether or not the write succeeds.
    return writePngAndRelease(surface, cr, png);
}

} // namespace irbank
