/*
 * Draws the aliasing picture. sweep builds a 6 s exponential sine sweep, and drawSweepSpectrograms
 * renders it through the plug-in once with Quality=Exact and once with Quality=High via
 * renderThrough. spectrogram turns each left output into a grid of dB values, and colour maps each
 * value to one pixel of a cairo image that is written as a PNG. The two panels sit side by side,
 * with one pixel per hop across and one per frequency row up, and a kHz axis on the left.
 */
#include "tools/aliasing/Spectrogram.h"

#include "tools/aliasing/ToneRender.h"

#include "spectral/FastRealFFT.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zelvar::aliasing {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr double kSeconds = 6.0;
constexpr int32_t kWindow = 2048;
// 384 samples is 8 ms at 48 kHz, so the 288000-sample sweep gives (288000 - 2048) / 384 + 1 = 745
// whole frames, and each frame becomes one column of the picture.
constexpr int32_t kHop = 384;
constexpr int32_t kRows = 512;     // 0 .. 24 kHz
constexpr double kFloorDb = -120.0;

std::vector<float> sweep()
{
    const size_t length = static_cast<size_t>(kSeconds * kRate);
    const double f0 = 20.0, f1 = 10000.0;
    // The phase 2π·f0·(e^(kt) − 1)/k has instantaneous frequency f0·e^(kt). With k = ln(500)/6
    // that is 20 Hz at t = 0 and 20 · 500 = 10 kHz at t = 6 s.
    const double k = std::log(f1 / f0) / kSeconds;
    const double amplitude = std::pow(10.0, -12.0 / 20.0);
    std::vector<float> x(length);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * f0 * (std::exp(k * t) - 1.0) / k));
    }
    return x;
}

// dB per row (kRows, top = 24 kHz) and column (one per hop).
std::vector<std::vector<double>> spectrogram(const std::vector<float>& x)
{
    CFastRealFFT fft(kWindow);
    std::vector<double> frame(kWindow), re(kWindow / 2 + 1), im(kWindow / 2 + 1), window(kWindow);
    for (int32_t i = 0; i < kWindow; ++i)
        window[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / kWindow);
    std::vector<std::vector<double>> columns;
    // Tiny rather than zero, so the division by loudest stays finite for an all-silent output;
    // every cell of such an output then clips to -120 dB.
    double loudest = 1e-30;
    for (size_t start = 0; start + kWindow <= x.size(); start += kHop)
    {
        for (int32_t i = 0; i < kWindow; ++i)
            frame[static_cast<size_t>(i)] = static_cast<double>(x[start + static_cast<size_t>(i)]) * window[static_cast<size_t>(i)];
        fft.forward(frame.data(), re.data(), im.data());
        std::vector<double> column(kRows, 0.0);
        // 1024 bins over 512 rows gives 2 bins per row. Each bin is 48000 / 2048 = 23.4375 Hz, so
        // a row spans 46.875 Hz, and the Nyquist bin 1024 is never read.
        const int32_t binsPerRow = (kWindow / 2) / kRows;
        for (int32_t row = 0; row < kRows; ++row)
        {
            double power = 0.0;
            for (int32_t b = 0; b < binsPerRow; ++b)
            {
                const size_t k = static_cast<size_t>(row * binsPerRow + b);
                power = std::max(power, re[k] * re[k] + im[k] * im[k]);
            }
            column[static_cast<size_t>(row)] = power;
            // One maximum over every column, so all cells are in dB against the loudest cell of
            // this output, which becomes 0 dB.
            loudest = std::max(loudest, power);
        }
        columns.push_back(std::move(column));
    }
    for (auto& column : columns)
        for (double& p : column)
            p = std::max(kFloorDb, 10.0 * std::log10(std::max(p, 1e-300) / loudest));
    return columns;
}

// Black through violet and orange to pale yellow.
void colour(double db, double& r, double& g, double& b)
{
    // Maps -120..0 dB to t in 0..1. For example, -60 dB gives t = 0.5, and then r = 0.7, g = 0.35
    // and b = 0.9.
    const double t = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
    r = std::clamp(1.6 * t - 0.1, 0.0, 1.0);
    g = std::clamp(2.0 * t * t - 0.15, 0.0, 1.0);
    b = std::clamp(0.9 * std::sin(kPi * t) + (t > 0.85 ? 3.0 * (t - 0.85) : 0.0), 0.0, 1.0);
}

} // namespace

bool drawSweepSpectrograms(const std::string& bundle, int preset, const std::string& path, std::string& error)
{
    const std::vector<float> input = sweep();
    std::vector<std::vector<std::vector<double>>> panels;
    const char* qualities[2] = {"Exact", "High"};
    for (const char* quality : qualities)
    {
        SToneSetup setup{bundle, preset, {std::string("Quality=") + quality}, kRate};
        // The output comes back cut or padded to the input's length, so both panels get the same
        // column count; an empty result means the render failed and error is already filled.
        const std::vector<float> out = renderThrough(setup, input, error);
        if (out.empty())
            return false;
        panels.push_back(spectrogram(out));
    }

    // Both panels are drawn with the first panel's column count, which holds because both outputs
    // have the sweep's length.
    const int32_t columns = static_cast<int32_t>(panels[0].size());
    const int32_t margin = 46, gap = 24, top = 30, bottom = 34;
    // Two panels one pixel per column wide, a 24-pixel gap between them and a 12-pixel right
    // margin; the height is one pixel per row plus the title and caption strips.
    const int32_t width = margin + 2 * columns + gap + 12, height = top + kRows + bottom;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (int32_t p = 0; p < 2; ++p)
    {
        const int32_t x0 = margin + p * (columns + gap);
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t row = 0; row < kRows; ++row)
            {
                double r, g, b;
                colour(panels[static_cast<size_t>(p)][static_cast<size_t>(c)][static_cast<size_t>(row)], r, g, b);
                cairo_set_source_rgb(cr, r, g, b);
                // Row 0, the lowest frequencies, lands at the bottom: row r is drawn at y = top +
                // 511 − r.
                cairo_rectangle(cr, x0 + c, top + kRows - 1 - row, 1, 1);
                cairo_fill(cr);
            }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        char title[96];
        std::snprintf(title, sizeof title, "preset %d, Quality %s", preset, qualities[p]);
        cairo_move_to(cr, x0, top - 10);
        cairo_show_text(cr, title);
        cairo_move_to(cr, x0, top + kRows + 22);
        cairo_show_text(cr, "sweep 20 Hz to 10 kHz, 6 s, -12 dBFS, 48 kHz");
    }
    // Frequency axis, left.
    for (int32_t khz = 0; khz <= 24; khz += 4)
    {
        // The axis is linear: 0 kHz is at the bottom row and 24 kHz at y = top, so 12 kHz sits
        // 255.5 rows up.
        const double y = top + kRows - 1 - khz * 1000.0 / 24000.0 * (kRows - 1);
        char label[16];
        std::snprintf(label, sizeof label, "%d kHz", khz);
        cairo_move_to(cr, 4, y + 4);
        cairo_show_text(cr, label);
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = "cannot write '" + path + "': " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace zelvar::aliasing
