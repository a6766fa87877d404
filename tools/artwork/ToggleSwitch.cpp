#include "ToggleSwitch.h"

#include "Filmstrip.h"
#include "Paint.h"

#include <cmath>

namespace zelvar::artwork {

namespace {

constexpr double kCentre = kToggleFrameSize / 2.0;
constexpr double kWasher = 12.5;
constexpr double kNut = 8.6;
constexpr double kBushing = 5.2;
// Distance of the lever's ball tip from the centre; the tip stays inside
// the 36 pixels that the smallest switch view on the panel shows.
constexpr double kLeverReach = 11.5;
constexpr double kTipRadius = 3.3;

void hexNutPath(cairo_t* cr, double radius)
{
    for (int i = 0; i < 6; ++i)
    {
        const double a = radians(30.0 + 60.0 * i);
        const double x = kCentre + radius * std::cos(a);
        const double y = kCentre + radius * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void mounting(cairo_t* cr)
{
    softShadow(cr, [](cairo_t* c) { circlePath(c, kCentre, kCentre, kWasher - 0.5); }, 0.6, 1.2, 1.4, 0.55);
    // Washer: polished, with a bright band across it.
    circlePath(cr, kCentre, kCentre, kWasher);
    {
        const auto washer = Pattern::linear(kCentre - kWasher, kCentre - kWasher, kCentre + kWasher, kCentre + kWasher,
                                            {{0.0, rgb(0xF1F2F3)},
                                             {0.35, rgb(0xA7AAAF)},
                                             {0.55, rgb(0xE1E3E5)},
                                             {1.0, rgb(0x5E6167)}});
        cairo_set_source(cr, washer);
        cairo_fill_preserve(cr);
    }
    setColor(cr, rgb(0x2B2C2F, 0.8));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);

    // Hex nut with lit and shaded facets.
    for (int i = 0; i < 6; ++i)
    {
        const double a0 = radians(30.0 + 60.0 * i);
        const double a1 = radians(90.0 + 60.0 * i);
        const double facetDegrees = 60.0 + 60.0 * i;
        const double lit = std::max(0.0, std::cos(radians(facetDegrees - 225.0)));
        cairo_move_to(cr, kCentre, kCentre);
        cairo_line_to(cr, kCentre + kNut * std::cos(a0), kCentre + kNut * std::sin(a0));
        cairo_line_to(cr, kCentre + kNut * std::cos(a1), kCentre + kNut * std::sin(a1));
        cairo_close_path(cr);
        setColor(cr, mix(rgb(0x6C7076), rgb(0xE8EAEC), lit));
        cairo_fill(cr);
    }
    hexNutPath(cr, kNut);
    setColor(cr, rgb(0x303236, 0.9));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);

    // Threaded bushing.
    circlePath(cr, kCentre, kCentre, kBushing);
    {
        const auto bushing = Pattern::radial(kCentre - 1.5, kCentre - 1.5, 0.0, kCentre, kCentre, kBushing,
                                             {{0.0, rgb(0xC9CCD0)}, {1.0, rgb(0x55585D)}});
        cairo_set_source(cr, bushing);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 0.45);
    for (double r = 2.0; r < kBushing; r += 1.0)
    {
        setColor(cr, rgb(0x1E1F22, 0.45));
        circlePath(cr, kCentre, kCentre, r);
        cairo_stroke(cr);
    }
}

// The lever from the bushing to its tip, a tapered chrome rod ending in a
// ball; `direction` is -1 for up and +1 for down.
void lever(cairo_t* cr, double direction)
{
    const double tipY = kCentre + direction * kLeverReach;
    const auto rodPath = [tipY](cairo_t* c) {
        cairo_move_to(c, kCentre - 2.6, kCentre);
        cairo_line_to(c, kCentre - 1.7, tipY);
        cairo_line_to(c, kCentre + 1.7, tipY);
        cairo_line_to(c, kCentre + 2.6, kCentre);
        cairo_close_path(c);
        circlePath(c, kCentre, tipY, kTipRadius);
    };
    // The lever leans towards the viewer at its tip, so its shadow falls
    // further away there.
    softShadow(cr, rodPath, 1.3, 2.2, 1.3, 0.5);

    rodPath(cr);
    {
        const auto chrome = Pattern::linear(kCentre - 3.0, 0.0, kCentre + 3.0, 0.0,
                                            {{0.0, rgb(0x7B7F85)},
                                             {0.3, rgb(0xF7F8F9)},
                                             {0.55, rgb(0xB8BBC0)},
                                             {1.0, rgb(0x4C4F54)}});
        cairo_set_source(cr, chrome);
        cairo_fill(cr);
    }
    // Ball tip: a small sphere lit from the top left.
    circlePath(cr, kCentre, tipY, kTipRadius);
    {
        const auto ball = Pattern::radial(kCentre - 1.1, tipY - 1.2, 0.0, kCentre, tipY, kTipRadius,
                                          {{0.0, rgb(0xFFFFFF)}, {0.5, rgb(0xC2C5C9)}, {1.0, rgb(0x55585D)}});
        cairo_set_source(cr, ball);
        cairo_fill_preserve(cr);
    }
    setColor(cr, rgb(0x2A2B2E, 0.6));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

} // namespace

void drawToggleSwitch(cairo_t* cr, LeverPosition position)
{
    SavedState saved(cr);
    mounting(cr);
    lever(cr, position == LeverPosition::up ? -1.0 : 1.0);
}

Surface renderToggleSwitch(double scale)
{
    return renderFilmstrip(kToggleFrameSize, kToggleFrameSize, 2, scale, [](cairo_t* cr, int frame) {
        drawToggleSwitch(cr, frame == 0 ? LeverPosition::up : LeverPosition::down);
    });
}

} // namespace zelvar::artwork
