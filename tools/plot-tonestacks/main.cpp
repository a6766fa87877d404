// Draws the magnitude response of every tone-stack model (20 Hz - 20 kHz,
// the analog response D*|H| that a 48 kHz design samples) into one PNG:
// knobs at noon, then bass and treble each at both ends of their range.
//
//   plot-tonestacks [output.png]     (default docs/tone-stacks.png)
#include <cairo.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "spectral/RationalDesign.h"

namespace {

// Display names indexed by the model number that main passes to toneStackDesign; main draws models
// 0 to 14, one per entry here.
const char* const kModelNames[15] = {
    "Classic_M", "Classic_F", "Classic_J",    "Classic_V", "Classic_B",  "M_JTM45",   "M_1962",        "Voigt_2012",
    "Voigt_1940", "F_BandMaster", "Big_M", "HiFi_Flat", "HiFi_Scoop", "HiFi_Hump", "HiFi_Symmetric"};

// Axis limits: the x axis runs logarithmically from kMinHz to kMaxHz, and levels outside
// kBottomDb..kTopDb are pinned to the frame edge.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMinHz = 20.0;
constexpr double kMaxHz = 20000.0;
constexpr double kTopDb = 10.0;
constexpr double kBottomDb = -50.0;

// The PNG is a 5 x 3 grid of cells below a legend strip: 5 * 320 = 1600 pixels wide and 50 + 3 *
// 230 = 740 pixels high.
constexpr int kColumns = 5;
constexpr int kRows = 3;
constexpr int kCellW = 320;
constexpr int kCellH = 230;
constexpr int kHeader = 50;

// One line drawn in every cell: knob positions from 0 to 1 for toneStackDesign, an RGB colour from
// 0 to 1, and the stroke style.
struct Curve
{
    const char* label;
    double treble, mids, bass;
    double r, g, b;
    bool dashed;
    bool oneKnobOnly; // drawn only for the models with a single (mids) knob
};

const Curve kCurves[] = {
    {"knobs at noon", 0.5, 0.5, 0.5, 0.0, 0.0, 0.0, false, false},
    {"bass min", 0.5, 0.5, 0.01, 0.35, 0.55, 0.95, true, false},
    {"bass max", 0.5, 0.5, 1.0, 0.05, 0.2, 0.75, false, false},
    {"treble min", 0.01, 0.5, 0.5, 0.95, 0.55, 0.4, true, false},
    {"treble max", 1.0, 0.5, 0.5, 0.8, 0.1, 0.05, false, false},
    {"mids min (one-knob models)", 0.5, 0.01, 0.5, 0.3, 0.75, 0.3, true, true},
    {"mids max (one-knob models)", 0.5, 1.0, 0.5, 0.0, 0.45, 0.1, false, true},
};

// Models with an index of 10 or more (Big_M and the four HiFi entries) get the two mids curves as
// well.
bool isOneKnobModel(uint32_t model)
{
    return model >= 10;
}

// Evaluates the design's analog transfer function at s = j*2*pi*hz by Horner's rule over b[top..0]
// and a[top..0], with degree 4 for a quartic design and 3 otherwise, then scales by gain. For
// example, a magnitude of 0.1 gives -20 dB; the 1e-12 floor keeps log10 finite at a zero, giving
// about -240 dB, which yOf then pins to the bottom.
double responseDb(const CRationalDesign& d, double hz)
{
    const std::complex<double> s(0.0, 2.0 * kPi * hz);
    const int top = d.quartic ? 4 : 3;
    std::complex<double> num = 0.0;
    std::complex<double> den = 0.0;
    for (int j = top; j >= 0; --j) {
        num = num * s + d.b[j];
        den = den * s + d.a[j];
    }
    return 20.0 * std::log10(std::abs(num / den) * d.gain + 1e-12);
}

// Lays out one cell at (x0, y0): a title, a grid and then the curves. xOf puts 20 Hz at the left
// edge and 20 kHz at the right, so about 632 Hz, the geometric mean, lands midway. yOf maps +10 dB
// to the top and -50 dB to the bottom, so -20 dB sits halfway down.
void drawCell(cairo_t* cr, uint32_t model, double x0, double y0)
{
    const double left = x0 + 38;
    const double right = x0 + kCellW - 10;
    const double top = y0 + 26;
    const double bottom = y0 + kCellH - 24;
    auto xOf = [&](double hz) { return left + (right - left) * std::log(hz / kMinHz) / std::log(kMaxHz / kMinHz); };
    auto yOf = [&](double db) {
        const double clamped = std::fmin(kTopDb, std::fmax(kBottomDb, db));
        return top + (bottom - top) * (kTopDb - clamped) / (kTopDb - kBottomDb);
    };

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    cairo_move_to(cr, left, y0 + 17);
    cairo_show_text(cr, kModelNames[model]);

    // Grid: decades and 10 dB steps.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    cairo_set_line_width(cr, 1);
    for (double db = kBottomDb; db <= kTopDb; db += 10) {
        // The 0 dB line is drawn darker grey than the other 10 dB lines.
        cairo_set_source_rgb(cr, db == 0 ? 0.6 : 0.85, db == 0 ? 0.6 : 0.85, db == 0 ? 0.6 : 0.85);
        // Rounding and adding 0.5 centres the 1-pixel line on a pixel row, so it draws sharp
        // instead of smeared over two rows.
        cairo_move_to(cr, left, std::round(yOf(db)) + 0.5);
        cairo_line_to(cr, right, std::round(yOf(db)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        char text[16];
        std::snprintf(text, sizeof text, "%+.0f", db);
        cairo_move_to(cr, x0 + 8, yOf(db) + 3);
        cairo_show_text(cr, text);
    }
    const double ticks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const char* const tickText[] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    for (int i = 0; i < 10; ++i) {
        const double x = std::round(xOf(ticks[i])) + 0.5;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, bottom);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, tickText[i], &ext);
        // Centres each frequency label under its grid line.
        cairo_move_to(cr, x - ext.width / 2, bottom + 12);
        cairo_show_text(cr, tickText[i]);
    }
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_rectangle(cr, left + 0.5, top + 0.5, right - left, bottom - top);
    cairo_stroke(cr);

    // Clips the curves to the plot frame, so pinned lines and wide strokes cannot spill over the
    // axis labels; cairo_restore drops the clip again.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    for (const Curve& c : kCurves) {
        CRationalDesign d;
        if (c.oneKnobOnly && !isOneKnobModel(model))
            continue;
        // A model/knob combination that toneStackDesign rejects is left out of the cell.
        if (!toneStackDesign(model, 0, c.treble, c.mids, c.bass, 1.0, d))
            continue;
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, c.dashed ? 1.4 : 1.8);
        const double dash[] = {5.0, 3.0};
        // A dash count of 0 turns dashing off, so one dash array serves both styles.
        cairo_set_dash(cr, dash, c.dashed ? 2 : 0, 0);
        const int points = 300;
        for (int i = 0; i <= points; ++i) {
            // 301 log-spaced points from 20 Hz to 20 kHz; for example, i = 150 gives 20 *
            // 1000^0.5, about 632 Hz.
            const double hz = kMinHz * std::pow(kMaxHz / kMinHz, static_cast<double>(i) / points);
            const double y = yOf(responseDb(d, hz));
            if (i == 0)
                cairo_move_to(cr, xOf(hz), y);
            else
                cairo_line_to(cr, xOf(hz), y);
        }
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_restore(cr);
}

// Draws the title and a legend with one swatch and label per curve, from left to right. Each entry
// moves x on by the 34-pixel swatch-and-gap plus the label's advance and 24 pixels of spacing.
void drawHeader(cairo_t* cr, int width)
{
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 12, 22);
    cairo_show_text(cr, "Tone-stack models: magnitude (dB) vs frequency (Hz); guitar, slope 1, other knobs at noon");
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    double x = 12;
    for (const Curve& c : kCurves) {
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, 2);
        const double dash[] = {5.0, 3.0};
        cairo_set_dash(cr, dash, c.dashed ? 2 : 0, 0);
        cairo_move_to(cr, x, 39);
        cairo_line_to(cr, x + 28, 39);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x + 34, 43);
        cairo_show_text(cr, c.label);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, c.label, &ext);
        x += 34 + ext.x_advance + 24;
    }
    (void)width;
}

} // namespace

int main(int argc, char** argv)
{
    // The first argument, when given, is the output path.
    const std::string path = argc > 1 ? argv[1] : "docs/tone-stacks.png";
    const int width = kColumns * kCellW;
    const int height = kHeader + kRows * kCellH;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Fills the whole image with white before anything is drawn on it.
    cairo_paint(cr);
    drawHeader(cr, width);
    for (uint32_t model = 0; model < 15; ++model)
        drawCell(cr, model, (model % kColumns) * kCellW, kHeader + (model / kColumns) * kCellH);
    cairo_destroy(cr);
    // The context is destroyed before this point; writing the PNG needs only the surface, which is
    // destroyed right after.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    cairo_debug_reset_static_data(); // lets leak checkers see a clean exit
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "plot-tonestacks: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
