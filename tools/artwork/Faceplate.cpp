#include "Faceplate.h"

#include "FaceplateLayout.h"
#include "Noise.h"
#include "Paint.h"

#include <cmath>
#include <functional>

namespace zelvar::artwork {

namespace {

// The cream plate's place on the visible front.
constexpr PlaceRect kPlate = {8, 40, 799, 250};
// The grille strip above it.
constexpr PlaceRect kGrille = {10, 6, 795, 29};

constexpr Rgba kScaleInk = rgb(0x2E2112, 0.9);
constexpr Rgba kPinstripe = rgb(0x8E601C, 0.75);

// A full-size texture at the scale of the surface `cr` draws on.
Surface texture(cairo_t* cr, const std::function<Rgba(double x, double y)>& shade)
{
    double scale = 1.0, unused = 1.0;
    cairo_surface_get_device_scale(cairo_get_target(cr), &scale, &unused);
    Surface s(kFaceplateWidth, kFaceplateHeight, scale);
    s.fillPixels(shade);
    return s;
}

// Per-pixel grain: a hashed value at each whole unit, and between them (at
// scales above 1) smoothly interpolated rather than in blocks.
double grainAt(double x, double y, uint32_t seed)
{
    return valueNoise(x, y, seed);
}

// x modulo m for any sign, as the 1x pixel arithmetic had it.
double wrap(double x, double m)
{
    return x - m * std::floor(x / m);
}

// Paints a full-size texture through the shape that `path` traces.
void paintThrough(cairo_t* cr, const Surface& tex, const std::function<void(cairo_t*)>& path)
{
    SavedState saved(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    cairo_set_source_surface(cr, tex.get(), 0.0, 0.0);
    cairo_paint(cr);
}

// Black levant tolex: a pebbled relief lit from the top left.
Rgba tolex(double x, double y)
{
    const auto relief = [](double u, double v) {
        return 0.6 * fractalNoise(u / 2.2, v / 2.2, 11, 2) + 0.4 * fractalNoise(u / 6.5, v / 6.5, 12, 2);
    };
    const double h = relief(x, y);
    const double lit = (relief(x + 1, y) - h) + (relief(x, y + 1) - h);
    const double grain = grainAt(x, y, 13) - 0.5;
    const double v = std::clamp(0.085 + 0.32 * lit + 0.035 * (h - 0.5) + 0.012 * grain, 0.02, 0.3);
    return {v, v * 0.98, v * 0.95, 1.0};
}

// Basket-woven grille cloth: oxblood threads with an occasional gold one.
Rgba grilleCloth(double x, double y)
{
    constexpr double thread = 3.0;
    const int i = static_cast<int>(std::floor(x / thread));
    const int j = static_cast<int>(std::floor(y / thread));
    const bool horizontalOnTop = ((i + j) & 1) == 0;
    const double across = horizontalOnTop ? (wrap(y, thread) + 0.5) / thread : (wrap(x, thread) + 0.5) / thread;
    const double along = horizontalOnTop ? (wrap(x, thread) + 0.5) / thread : (wrap(y, thread) + 0.5) / thread;
    // A round thread is brightest along its middle and dips where it goes
    // under its neighbour.
    const double profile = std::sin(kPi * across) * (0.75 + 0.25 * std::sin(kPi * along));
    const int threadIndex = horizontalOnTop ? j : i;
    const bool gold = hashUnit(threadIndex, horizontalOnTop ? 1 : 2, 17) < 0.1;
    Rgba c = gold ? rgb(0xA07C4A) : rgb(0x6A2620);
    const double fibre = 0.9 + 0.2 * grainAt(x, y, 19);
    c = scaled(c, (0.35 + 0.75 * profile) * fibre);
    return c;
}

// The cream plate: stove enamel with a faint mottle and grain.
Rgba creamEnamel(double x, double y)
{
    const double mottle = fractalNoise(x / 55.0, y / 40.0, 23, 3) - 0.5;
    const double grain = grainAt(x, y, 29) - 0.5;
    const double shadeDown = 1.0 - 0.05 * (y - kPlate.y) / kPlate.height;
    const Rgba base = rgb(0xE6D8B3);
    return scaled(base, shadeDown * (1.0 + 0.05 * mottle + 0.025 * grain));
}

// Black anodized metal for the insets.
Rgba anodized(double x, double y)
{
    const double brush = fractalNoise(x / 40.0, y / 0.8, 31, 2) - 0.5;
    const double grain = grainAt(x, y, 37) - 0.5;
    const double v = 0.1 + 0.025 * brush + 0.015 * grain;
    return {v, v, v * 1.05, 1.0};
}

// Brushed chrome for the plaque and the corners: fine horizontal streaks.
Rgba brushedChrome(double x, double y)
{
    const double streak = fractalNoise(x / 60.0, y / 0.7, 41, 3) - 0.5;
    const double v = 0.8 + 0.12 * streak;
    return {v, v, v * 1.02, 1.0};
}

void drawCornerProtector(cairo_t* cr, double cx, double cy, double sx, double sy)
{
    // A rounded chrome cap over the corner; sx, sy point into the front.
    constexpr double size = 13.0;
    const auto path = [=](cairo_t* c) {
        cairo_move_to(c, cx, cy);
        cairo_line_to(c, cx + sx * size, cy);
        cairo_curve_to(c, cx + sx * size, cy + sy * size * 0.6, cx + sx * size * 0.6, cy + sy * size, cx,
                       cy + sy * size);
        cairo_close_path(c);
    };
    softShadow(cr, path, 0.8, 1.2, 1.5, 0.6);
    path(cr);
    const auto chrome = Pattern::radial(cx + sx * 3.0, cy + sy * 3.0, 0.0, cx, cy, size * 1.3,
                                        {{0.0, rgb(0xF4F5F6)}, {0.5, rgb(0xA9ACB1)}, {1.0, rgb(0x55585D)}});
    cairo_set_source(cr, chrome);
    cairo_fill_preserve(cr);
    setColor(cr, rgb(0x1E1F21, 0.8));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    screwHead(cr, cx + sx * 5.0, cy + sy * 5.0, 1.9, 30.0);
}

void drawGrille(cairo_t* cr)
{
    const auto band = [](cairo_t* c) { roundedRectPath(c, kGrille.x, kGrille.y, kGrille.width, kGrille.height, 3.0); };
    const Surface cloth = texture(cr, grilleCloth);
    paintThrough(cr, cloth, band);
    // The cloth sags away from its frame: darker towards the edges.
    band(cr);
    const auto sag = Pattern::linear(0.0, kGrille.y, 0.0, kGrille.bottom(),
                                     {{0.0, rgb(0x000000, 0.45)},
                                      {0.3, rgb(0x000000, 0.0)},
                                      {0.7, rgb(0x000000, 0.0)},
                                      {1.0, rgb(0x000000, 0.5)}});
    cairo_set_source(cr, sag);
    cairo_fill(cr);
    // Cream piping around it.
    band(cr);
    setColor(cr, rgb(0x000000, 0.5));
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
    band(cr);
    const auto cord = Pattern::linear(0.0, kGrille.y - 1.5, 0.0, kGrille.bottom() + 1.5,
                                      {{0.0, rgb(0xF2E6C4)}, {0.5, rgb(0xC9B486)}, {1.0, rgb(0x8C7B55)}});
    cairo_set_source(cr, cord);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

void drawPlate(cairo_t* cr)
{
    const auto plate = [](cairo_t* c) { roundedRectPath(c, kPlate.x, kPlate.y, kPlate.width, kPlate.height, 4.0); };
    softShadow(cr, plate, 0.0, 1.5, 2.5, 0.7);
    paintThrough(cr, texture(cr, creamEnamel), plate);
    // Rolled edge: lit along the top and left, shaded along the bottom and right.
    SavedState saved(cr);
    cairo_set_line_width(cr, 1.0);
    roundedRectPath(cr, kPlate.x + 0.5, kPlate.y + 0.5, kPlate.width - 1.0, kPlate.height - 1.0, 4.0);
    const auto edge = Pattern::linear(kPlate.x, kPlate.y, kPlate.x + 40.0, kPlate.bottom() + 40.0,
                                      {{0.0, rgb(0xFFFFFF, 0.8)}, {0.5, rgb(0x6A5A3A, 0.4)}, {1.0, rgb(0x3A2E18, 0.8)}});
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    // Brown pinstripe inside the edge.
    roundedRectPath(cr, kPlate.x + 4.5, kPlate.y + 4.5, kPlate.width - 9.0, kPlate.height - 9.0, 2.5);
    setColor(cr, kPinstripe);
    cairo_stroke(cr);
}

void drawKnobScale(cairo_t* cr, const PlaceRect& knob)
{
    SavedState saved(cr);
    cairo_translate(cr, knob.centreX(), knob.centreY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kScaleInk);
    // Eleven marks over the knob's 270 degrees; the ends and the middle
    // are longer.
    for (int i = 0; i <= 10; ++i)
    {
        const double a = radians(135.0 + 27.0 * i);
        const bool major = i == 0 || i == 5 || i == 10;
        const double inner = major ? 22.8 : 23.4;
        const double outer = major ? 26.0 : 25.3;
        cairo_set_line_width(cr, major ? 1.3 : 0.9);
        cairo_move_to(cr, inner * std::cos(a), inner * std::sin(a));
        cairo_line_to(cr, outer * std::cos(a), outer * std::sin(a));
        cairo_stroke(cr);
    }
}

void drawSliderScale(cairo_t* cr, const PlaceRect& track, bool leftSide)
{
    SavedState saved(cr);
    setColor(cr, kScaleInk);
    const double first = track.y + kSliderHandleHeight / 2.0;
    const double last = track.bottom() - kSliderHandleHeight / 2.0;
    for (int i = 0; i <= 5; ++i)
    {
        const double y = std::floor(first + (last - first) * i / 5.0) + 0.5;
        const bool major = i == 0 || i == 5;
        const double length = major ? 5.0 : 3.5;
        cairo_set_line_width(cr, major ? 1.2 : 1.0);
        cairo_move_to(cr, track.right() + 2.0, y);
        cairo_line_to(cr, track.right() + 2.0 + length, y);
        if (leftSide)
        {
            cairo_move_to(cr, track.x - 2.0, y);
            cairo_line_to(cr, track.x - 2.0 - length, y);
        }
        cairo_stroke(cr);
    }
}

void drawMeterBezel(cairo_t* cr, const PlaceRect& meter)
{
    const PlaceRect bezel = {meter.x - 2.0, meter.y - 2.0, meter.width + 4.0, meter.height + 4.0};
    const auto path = [&bezel](cairo_t* c) { roundedRectPath(c, bezel.x, bezel.y, bezel.width, bezel.height, 2.0); };
    softShadow(cr, path, 0.0, 0.8, 1.2, 0.5);
    path(cr);
    setColor(cr, rgb(0x0B0B0C));
    cairo_fill(cr);
    roundedRectPath(cr, bezel.x + 0.5, bezel.y + 0.5, bezel.width - 1.0, bezel.height - 1.0, 2.0);
    const auto rim = Pattern::linear(bezel.x, bezel.y, bezel.right(), bezel.bottom(),
                                     {{0.0, rgb(0x5E6166)}, {0.4, rgb(0xD9DBDE)}, {1.0, rgb(0x44474C)}});
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// A recessed dark panel set into the plate.
void drawInset(cairo_t* cr, const Surface& metal, const PlaceRect& area, double radius)
{
    const auto path = [&](cairo_t* c) { roundedRectPath(c, area.x, area.y, area.width, area.height, radius); };
    paintThrough(cr, metal, path);
    SavedState saved(cr);
    // The plate's edge shades the inset at its top and left ...
    path(cr);
    cairo_clip(cr);
    roundedRectPath(cr, area.x - 1.0, area.y - 1.0, area.width + 1.0, area.height + 1.0, radius);
    setColor(cr, rgb(0x000000, 0.55));
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    cairo_reset_clip(cr);
    // ... and catches the light along the bottom and right lip.
    roundedRectPath(cr, area.x - 0.5, area.y - 0.5, area.width + 1.0, area.height + 1.0, radius + 0.5);
    const auto lip = Pattern::linear(area.x, area.y, area.right(), area.bottom(),
                                     {{0.0, rgb(0x3A2E18, 0.7)}, {0.55, rgb(0x3A2E18, 0.3)}, {1.0, rgb(0xFFFFFF, 0.8)}});
    cairo_set_source(cr, lip);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void drawBrandPlaque(cairo_t* cr)
{
    const PlaceRect plaque = {kBrandLabel.x - 4.0, kBrandLabel.y - 4.0, kBrandLabel.width + 8.0,
                              kBrandLabel.height + 8.0};
    const auto path = [&](cairo_t* c) { roundedRectPath(c, plaque.x, plaque.y, plaque.width, plaque.height, 5.0); };
    softShadow(cr, path, 0.8, 1.5, 2.0, 0.55);
    paintThrough(cr, texture(cr, brushedChrome), path);
    path(cr);
    const auto sheen = Pattern::linear(plaque.x, plaque.y, plaque.x + 50.0, plaque.bottom() + 30.0,
                                       {{0.0, rgb(0xFFFFFF, 0.35)},
                                        {0.4, rgb(0xFFFFFF, 0.0)},
                                        {0.7, rgb(0x000000, 0.0)},
                                        {1.0, rgb(0x000000, 0.25)}});
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    roundedRectPath(cr, plaque.x + 0.5, plaque.y + 0.5, plaque.width - 1.0, plaque.height - 1.0, 5.0);
    setColor(cr, rgb(0x2A2B2E, 0.85));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    roundedRectPath(cr, plaque.x + 2.5, plaque.y + 2.5, plaque.width - 5.0, plaque.height - 5.0, 3.5);
    setColor(cr, rgb(0x55585D, 0.6));
    cairo_stroke(cr);
    screwHead(cr, plaque.x + 8.0, plaque.centreY(), 2.8, 20.0);
    screwHead(cr, plaque.right() - 8.0, plaque.centreY(), 2.8, 65.0);
}

// A red jewel pilot lamp in a chrome bezel, lit.
void drawPilotLamp(cairo_t* cr, double cx, double cy)
{
    softShadow(cr, [=](cairo_t* c) { circlePath(c, cx, cy, 8.5); }, 0.6, 1.2, 1.5, 0.55);
    circlePath(cr, cx, cy, 9.0);
    {
        const auto bezel = Pattern::linear(cx - 9.0, cy - 9.0, cx + 9.0, cy + 9.0,
                                           {{0.0, rgb(0xF0F1F2)}, {0.5, rgb(0x9A9DA2)}, {1.0, rgb(0x4A4D52)}});
        cairo_set_source(cr, bezel);
        cairo_fill(cr);
    }
    // Red glow around the jewel, then the faceted glass.
    circlePath(cr, cx, cy, 6.6);
    setColor(cr, rgb(0x3A0604));
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i)
    {
        const double a0 = radians(22.5 + 45.0 * i);
        const double a1 = radians(67.5 + 45.0 * i);
        const double lit = 0.55 + 0.45 * std::cos(radians(45.0 + 45.0 * i - 225.0));
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 6.0 * std::cos(a0), cy + 6.0 * std::sin(a0));
        cairo_line_to(cr, cx + 6.0 * std::cos(a1), cy + 6.0 * std::sin(a1));
        cairo_close_path(cr);
        setColor(cr, mix(rgb(0x8C0E08), rgb(0xFF4A30), lit));
        cairo_fill(cr);
    }
    circlePath(cr, cx, cy, 2.4);
    setColor(cr, rgb(0xFF9A80));
    cairo_fill(cr);
    circlePath(cr, cx - 2.2, cy - 2.4, 1.2);
    setColor(cr, rgb(0xFFFFFF, 0.85));
    cairo_fill(cr);
}

} // namespace

Surface renderFaceplate(double scale)
{
    Surface plate(kFaceplateWidth, kFaceplateHeight, scale);
    Context cr(plate);

    // The container shows only the top-left 815 x 295 of the picture; the
    // margin beyond stays transparent, so nothing is drawn where no one
    // sees it.
    cairo_rectangle(cr, 0.0, 0.0, kVisibleWidth, kVisibleHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, texture(cr, tolex).get(), 0.0, 0.0);
    cairo_paint(cr);
    // A touch of vignette towards the edges of the cabinet.
    {
        const auto vignette = Pattern::radial(kVisibleWidth / 2.0, kVisibleHeight / 2.0, 150.0, kVisibleWidth / 2.0,
                                              kVisibleHeight / 2.0, 480.0,
                                              {{0.0, rgb(0x000000, 0.0)}, {1.0, rgb(0x000000, 0.35)}});
        cairo_set_source(cr, vignette);
        cairo_paint(cr);
    }

    drawGrille(cr);
    drawPlate(cr);

    // Section lines: the input section on the left, the outputs on the right.
    engravedLine(cr, 127.5, 50.0, 127.5, 219.0, rgb(0x5A4527, 0.8), rgb(0xFFFFFF, 0.7));
    engravedLine(cr, 708.5, 50.0, 708.5, 244.0, rgb(0x5A4527, 0.8), rgb(0xFFFFFF, 0.7));

    for (const auto& knob : kKnobPlaces)
        drawKnobScale(cr, knob);
    // The Trim track sits between two meters; only its right side has room.
    drawSliderScale(cr, kSliderPlaces[0], true);
    drawSliderScale(cr, kSliderPlaces[1], false);
    for (const auto& meter : kMeterPlaces)
        drawMeterBezel(cr, meter);

    const Surface metal = texture(cr, anodized);
    const auto around = [](const PlaceRect& r, double margin) {
        return PlaceRect{r.x - margin, r.y - margin, r.width + 2.0 * margin, r.height + 2.0 * margin};
    };
    drawInset(cr, metal, around(kCabinetMenuColumn, 4.0), 5.0);
    drawInset(cr, metal, around(kToneStackMenu, 3.0), 4.0);
    drawInset(cr, metal, around(kGainStageMenu, 3.0), 4.0);
    drawInset(cr, metal, kModeSourceArea, 5.0);

    drawBrandPlaque(cr);
    drawPilotLamp(cr, 770.0, 262.0);

    screwHead(cr, 20.0, 52.0, 3.0, 15.0);
    screwHead(cr, kVisibleWidth - 20.0, 52.0, 3.0, 70.0);
    screwHead(cr, kVisibleWidth - 20.0, 278.0, 3.0, 40.0);
    screwHead(cr, 20.0, 278.0, 3.0, 55.0);

    drawCornerProtector(cr, 0.0, 0.0, 1.0, 1.0);
    drawCornerProtector(cr, kVisibleWidth, 0.0, -1.0, 1.0);
    drawCornerProtector(cr, 0.0, kVisibleHeight, 1.0, -1.0);
    drawCornerProtector(cr, kVisibleWidth, kVisibleHeight, -1.0, -1.0);
    return plate;
}

} // namespace zelvar::artwork
