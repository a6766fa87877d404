/*
 * Computes a long-term average power spectrum from mono samples and draws it as a PNG with cairo.
 * averageSpectrumDb windows overlapping frames, sums their FFT power and converts it to dB against
 * a full-scale sine. plotSpectrum then maps each pixel column of a logarithmic 40 Hz to 20 kHz
 * axis to a level through columnDb. The level is drawn over a fixed dB range from -10 to -110,
 * with an optional reference curve drawn first, behind the main one.
 */
#include "tools/render/SpectrumPlot.h"

#include "tools/irbank/PngOutput.h"

#include "spectral/FastRealFFT.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvar::render {

namespace {

// Written out because std::numbers is not used here; it only feeds the Hann window.
constexpr double kPi = 3.14159265358979323846;
constexpr double kLowHz = 40.0;
constexpr double kHighHz = 20000.0;
// Levels above kTopDb or below kBottomDb are clamped by yOf, so loud or silent bins pin to the
// plot's edges.
constexpr double kTopDb = -10.0;
constexpr double kBottomDb = -110.0;

// The plot area inside the picture.
constexpr double kLeft = 50.0;
// With the 640 x 240 picture this gives a plot area from x 50 to 626 (576 columns) and y 36 to
// 214.
constexpr double kRight = kSpectrumPlotWidth - 14.0;
constexpr double kTop = 36.0;
constexpr double kBottom = kSpectrumPlotHeight - 26.0;

double xOf(double hz)
{
    // Logarithmic placement, so equal frequency ratios get equal widths: 40 Hz maps to 50, 20 kHz
    // to 626, and 894.4 Hz (their geometric mean) to 338.
    return kLeft + (kRight - kLeft) * std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
}

double yOf(double db)
{
    // t runs from 0 at kTopDb to 1 at kBottomDb. For example, -60 dB gives t = 0.5 and y = 125.
    const double t = (std::clamp(db, kBottomDb, kTopDb) - kTopDb) / (kBottomDb - kTopDb);
    return kTop + (kBottom - kTop) * t;
}

// The level drawn at one pixel column spanning loHz .. hiHz: the mean power
// of the bins inside it, or between the two nearest bins where it is
// narrower than a bin.
double columnDb(const std::vector<double>& db, double binHz, double loHz, double hiHz)
{
    // Bins whose centres fall inside [loHz, hiHz]. At 48 kHz a bin is 5.859 Hz, so the column at
    // 20 kHz (about 19892 to 20108 Hz) covers bins 3396 to 3431.
    const size_t first = static_cast<size_t>(std::ceil(loHz / binHz));
    const size_t last = std::min(db.size() - 1, static_cast<size_t>(std::floor(hiHz / binHz)));
    if (first <= last)
    {
        double power = 0.0;
        for (size_t k = first; k <= last; ++k)
            power += std::pow(10.0, db[k] / 10.0);
        // Averaged in linear power and only then turned back into dB, so one strong bin lifts the
        // column more than a mean of dB values would.
        return 10.0 * std::log10(power / static_cast<double>(last - first + 1));
    }
    // No bin centre lies in the column, which happens at low frequencies. For the 40 Hz column
    // (39.78 to 40.22 Hz), first is 7 and last is 6, so it interpolates at bin 6.83 between bins 6
    // and 7.
    const double at = 0.5 * (loHz + hiHz) / binHz;
    // Capping k at size - 2 keeps k + 1 in range. This needs at least two bins, which plotSpectrum
    // checks before drawing.
    const size_t k = std::min(db.size() - 2, static_cast<size_t>(at));
    const double f = at - static_cast<double>(k);
    return (1.0 - f) * db[k] + f * db[k + 1];
}

void strokeCurve(cairo_t* cr, const std::vector<double>& db, double binHz)
{
    const int columns = static_cast<int>(kRight - kLeft);
    // Per-column frequency step. 500^(1/576) is about 1.0109, so column c sits at 40 * ratio^c Hz
    // and column 576 lands on 20 kHz.
    const double ratio = std::pow(kHighHz / kLowHz, 1.0 / columns);
    for (int c = 0; c <= columns; ++c)
    {
        const double hz = kLowHz * std::pow(ratio, c);
        // Each column spans half a step on either side of its centre frequency, so neighbouring
        // columns meet without overlap.
        const double y = yOf(columnDb(db, binHz, hz / std::sqrt(ratio), hz * std::sqrt(ratio)));
        if (c == 0)
            cairo_move_to(cr, kLeft, y);
        else
            cairo_line_to(cr, kLeft + c, y);
    }
    cairo_stroke(cr);
}

} // namespace

std::vector<double> averageSpectrumDb(const std::vector<float>& samples)
{
    const size_t n = kSpectrumFrame;
    if (samples.size() < n)
        return {};
    CFastRealFFT fft(kSpectrumFrame);
    std::vector<double> window(n), frame(n), re(n / 2 + 1), im(n / 2 + 1), power(n / 2 + 1, 0.0);
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // A periodic Hann window (divided by n, not n - 1). Its sum is exactly n / 2 = 4096.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        windowSum += window[i];
    }
    size_t frames = 0;
    // Half-overlapping frames. Trailing samples that don't fill a whole frame are dropped; 20000
    // samples give frames at 0, 4096 and 8192, so three frames.
    for (size_t start = 0; start + n <= samples.size(); start += kSpectrumHop, ++frames)
    {
        for (size_t i = 0; i < n; ++i)
            frame[i] = static_cast<double>(samples[start + i]) * window[i];
        fft.forward(frame.data(), re.data(), im.data());
        for (size_t k = 0; k <= n / 2; ++k)
            power[k] += re[k] * re[k] + im[k] * im[k];
    }
    // A sine of amplitude A centred on bin k gives |X[k]| = A * windowSum / 2.
    const double fullScale = 0.25 * windowSum * windowSum * static_cast<double>(frames);
    for (double& p : power)
        p = 10.0 * std::log10(std::max(p / fullScale, 1e-30));
    return power;
}

bool plotSpectrum(const std::string& path, const std::string& title, const std::vector<double>& spectrumDb,
                  const std::vector<double>& referenceDb, double sampleRate, std::string& error)
{
    // Below two bins, columnDb could not interpolate. The empty result from a too-short sound
    // lands here.
    if (spectrumDb.size() < 2)
    {
        error = "nothing to plot for '" + path + "': the sound is shorter than one frame";
        return false;
    }
    // Bin width in Hz, the same for both curves, because both come from frames of kSpectrumFrame
    // samples.
    const double binHz = sampleRate / kSpectrumFrame;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSpectrumPlotWidth, kSpectrumPlotHeight);
    cairo_t* cr = irbank::startPlot(surface, title.c_str());
    cairo_set_font_size(cr, 11);
    cairo_set_line_width(cr, 1.0);
    // Grid lines every 20 dB from -10 to -110 (six lines). The +0.5 puts a 1-pixel line on a
    // pixel's centre so it stays sharp.
    for (double db = kTopDb; db >= kBottomDb; db -= 20.0)
        irbank::drawDbGridLine(cr, kLeft, kRight - kLeft, yOf(db) + 0.5, db, 0.88);
    for (const double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
    {
        const double x = std::round(xOf(hz)) + 0.5;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x, kTop);
        cairo_line_to(cr, x, kBottom);
        cairo_stroke(cr);
        char label[16];
        if (hz >= 1000.0)
            std::snprintf(label, sizeof label, "%.0fk", hz / 1000.0);
        else
            std::snprintf(label, sizeof label, "%.0f", hz);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label, &extents);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        // Centres the label on its line but keeps it 2 pixels inside the picture's right edge,
        // which matters for the 20k label at x 626.5.
        cairo_move_to(cr, std::min(x - extents.width / 2, kSpectrumPlotWidth - extents.width - 2), kBottom + 14);
        cairo_show_text(cr, label);
    }
    cairo_move_to(cr, 6, kBottom + 14);
    cairo_show_text(cr, "dB  Hz");

    cairo_rectangle(cr, kLeft, kTop, kRight - kLeft, kBottom - kTop);
    // Clipping confines both curves to the plot rectangle. It is reset afterwards so the legend
    // can be drawn above the plot.
    cairo_clip(cr);
    // The reference is stroked first and thinner, so the main curve is drawn over it.
    if (referenceDb.size() >= 2)
    {
        cairo_set_source_rgb(cr, 0.72, 0.72, 0.72);
        cairo_set_line_width(cr, 1.0);
        strokeCurve(cr, referenceDb, binHz);
    }
    const double* colour = irbank::kPlotColours[0];
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
    cairo_set_line_width(cr, 1.6);
    strokeCurve(cr, spectrumDb, binHz);
    cairo_reset_clip(cr);

    // The legend, top right.
    cairo_set_font_size(cr, 11);
    const double legendX = kRight - 170.0;
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
    cairo_move_to(cr, legendX, 20);
    cairo_line_to(cr, legendX + 16, 20);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, legendX + 20, 24);
    cairo_show_text(cr, "left output");
    cairo_set_source_rgb(cr, 0.72, 0.72, 0.72);
    cairo_move_to(cr, legendX + 90, 20);
    cairo_line_to(cr, legendX + 106, 20);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, legendX + 110, 24);
    cairo_show_text(cr, "dry riff");

    // The drawing context is released before writing. The surface is destroyed whether or not the
    // write succeeds.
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

} // namespace zelvar::render
