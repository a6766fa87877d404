/*
 * Draws five rotary knob styles with cairo, assembling each from shared pieces: a soft drop
 * shadow, bevel rings and gloss lit from the upper left, seeded lathe rings, and fluted, knurled
 * or chicken-head outlines. Parts that turn with the knob, such as pointers, ridges and dust, are
 * built in a space rotated about the frame centre through turned or turnedPath. The lighting
 * gradients stay in screen space, so highlights do not rotate with the pointer. knobPointerDegrees
 * maps a frame index to an angle, drawKnob dispatches on the style, and renderKnobFilmstrip feeds
 * both through renderFilmstrip to make one strip.
 */
#include "KnobStyles.h"

#include "Filmstrip.h"
#include "Noise.h"
#include "Paint.h"

#include <cmath>
#include <functional>

namespace zelvar::artwork {

namespace {

// 21, the centre of the 42-unit frame; every style centres its circles here.
constexpr double kCentre = kKnobFrameSize / 2.0;
// Light comes from the top left, as on the faceplate.
constexpr double kLightDegrees = 225.0;

// Builds a path in the knob's turning space (origin at the centre, +x
// along the pointer). The path outlives the restored state, so the source
// set afterwards (lighting) stays fixed to the screen.
void turnedPath(cairo_t* cr, double pointerDegrees, const std::function<void(cairo_t*)>& path)
{
    // Cairo stores path points in device space as they are added, so the rotated geometry survives
    // cairo_restore while the matrix returns to screen space.
    cairo_save(cr);
    cairo_translate(cr, kCentre, kCentre);
    cairo_rotate(cr, radians(pointerDegrees));
    path(cr);
    cairo_restore(cr);
}

// Runs `draw` in the knob's turning space.
void turned(cairo_t* cr, double pointerDegrees, const std::function<void(cairo_t*)>& draw)
{
    // Unlike turnedPath, both the geometry and any source set inside `draw` are rotated. The
    // callers set only solid colours here, where rotation makes no difference.
    SavedState saved(cr);
    cairo_translate(cr, kCentre, kCentre);
    cairo_rotate(cr, radians(pointerDegrees));
    draw(cr);
}

void knobShadow(cairo_t* cr, double radius)
{
    // The shadow is of a circle one unit smaller than the knob, so it shows mainly past the knob's
    // edge.
    softShadow(cr, [radius](cairo_t* c) { circlePath(c, kCentre, kCentre, radius - 1.0); }, 0.5, 1.1, 1.6, 0.6);
}

// How strongly a surface facing `screenDegrees` catches the light: 1 when
// it faces the light, 0 at right angles and beyond.
double facing(double screenDegrees)
{
    // Worked values: a screen angle of 225 gives cos 0 = 1; 315 gives cos 90 = 0; 45 gives
    // cos(−180) = −1, which is clamped to 0.
    return std::max(0.0, std::cos(radians(screenDegrees - kLightDegrees)));
}

// A thin ring lit on its upper left and shaded on its lower right: the
// bevel of an edge seen under the panel's light.
void bevelRing(cairo_t* cr, double radius, double width, double lightAlpha, double shadeAlpha)
{
    circlePath(cr, kCentre, kCentre, radius);
    // The gradient runs along the bounding square's diagonal from upper left to lower right. Both
    // stops at 0.5 are fully transparent and switch from white to black there, so the upper-left
    // half of the ring brightens and the lower-right half darkens with no grey band between them.
    const auto light = Pattern::linear(kCentre - radius, kCentre - radius, kCentre + radius, kCentre + radius,
                                       {{0.0, rgb(0xFFFFFF, lightAlpha)},
                                        {0.5, rgb(0xFFFFFF, 0.0)},
                                        {0.5, rgb(0x000000, 0.0)},
                                        {1.0, rgb(0x000000, shadeAlpha)}});
    cairo_set_source(cr, light);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void glossSpot(cairo_t* cr, double radius, double alpha)
{
    circlePath(cr, kCentre, kCentre, radius);
    // The highlight is centred up and to the left, at (−0.35r, −0.45r) from the centre, and fades
    // to nothing at 0.7r. Filling the full circle confines it to the knob face.
    const auto gloss = Pattern::radial(kCentre - radius * 0.35, kCentre - radius * 0.45, 0.0, kCentre - radius * 0.35,
                                       kCentre - radius * 0.45, radius * 0.7,
                                       {{0.0, rgb(0xFFFFFF, alpha)}, {1.0, rgb(0xFFFFFF, 0.0)}});
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
}

// Concentric rings of slightly varying brightness: the lathe marks of
// spun metal. Rotationally symmetric, so they need not turn.
void spunRings(cairo_t* cr, double innerRadius, double outerRadius, uint64_t seed, double strength)
{
    // A fixed seed gives the same rings in every frame. Because the rings are not turned, this
    // keeps them from flickering as the filmstrip plays.
    Sequence random(seed);
    cairo_set_line_width(cr, 0.5);
    // The rings are spaced 0.5 apart and stroked 0.5 wide, so they abut without gaps.
    for (double r = innerRadius; r < outerRadius; r += 0.5)
    {
        const double v = random.unit();
        // Values below 0.5 darken and values above lighten, with alpha growing with the distance
        // from 0.5, up to strength / 2. For example, strength 0.16 and v = 0.1 give black at alpha
        // 0.064.
        setColor(cr, v < 0.5 ? rgb(0x000000, strength * (0.5 - v)) : rgb(0xFFFFFF, strength * (v - 0.5)));
        circlePath(cr, kCentre, kCentre, r);
        cairo_stroke(cr);
    }
}

// The chicken-head pointer: a long tapered nose to `length`, a rounded
// back to `tail`, widest (`halfWidth`) just behind the centre.
void chickenHeadPath(cairo_t* cr, double length, double halfWidth, double tail)
{
    // The path is symmetric about the x axis. It runs from the nose at (length, 0) to the widest
    // point (−1, ±halfWidth), then around the rounded back at x = −tail, using two cubic curves
    // per side.
    cairo_move_to(cr, length, 0.0);
    cairo_curve_to(cr, length - 1.2, -1.3, length * 0.45, -halfWidth, -1.0, -halfWidth);
    cairo_curve_to(cr, -tail * 0.65, -halfWidth, -tail, -halfWidth * 0.65, -tail, 0.0);
    cairo_curve_to(cr, -tail, halfWidth * 0.65, -tail * 0.65, halfWidth, -1.0, halfWidth);
    cairo_curve_to(cr, length * 0.45, halfWidth, length - 1.2, 1.3, length, 0.0);
    cairo_close_path(cr);
}

void chickenHead(cairo_t* cr, double pointerDegrees, const Rgba& lit, const Rgba& mid, const Rgba& dark,
                 const Rgba& inlay)
{
    constexpr double length = 18.2;
    constexpr double halfWidth = 6.4;
    constexpr double tail = 9.5;
    // The path is rebuilt each time it is needed, because cairo_fill and cairo_stroke both consume
    // the current path. The shadow, the fill and the rim each call it once.
    const auto outline = [pointerDegrees](cairo_t* c) {
        turnedPath(c, pointerDegrees, [](cairo_t* t) { chickenHeadPath(t, length, halfWidth, tail); });
    };
    // The head stands above the skirt and throws a shadow on it.
    softShadow(cr, outline, 0.9, 1.5, 1.4, 0.65);

    outline(cr);
    // The body gradient is set after the rotated path is built, so it is in screen space and keeps
    // its lit corner at the upper left whatever the pointer angle.
    const auto body = Pattern::linear(kCentre - 13.0, kCentre - 13.0, kCentre + 13.0, kCentre + 13.0,
                                      {{0.0, lit}, {0.45, mid}, {1.0, dark}});
    cairo_set_source(cr, body);
    cairo_fill(cr);

    // The ridge along the top of the head: its lit flank depends on which
    // way the head points.
    const double ridgeLight = 0.12 + 0.28 * facing(pointerDegrees - 90.0);
    const double ridgeShade = 0.12 + 0.28 * facing(pointerDegrees + 90.0);
    turned(cr, pointerDegrees, [&](cairo_t* c) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(c, 2.2);
        setColor(c, rgb(0xFFFFFF, ridgeLight * 0.5));
        cairo_move_to(c, -tail + 2.5, -2.2);
        cairo_line_to(c, length - 5.0, -1.0);
        cairo_stroke(c);
        setColor(c, rgb(0xFFFFFF, ridgeShade * 0.5));
        cairo_move_to(c, -tail + 2.5, 2.2);
        cairo_line_to(c, length - 5.0, 1.0);
        cairo_stroke(c);
    });

    // Rim light on the edges that face the lamp.
    outline(cr);
    // Past the 0.6 stop, cairo's default pad extension holds alpha at 0.05 for the rest of the
    // outline.
    const auto rim = Pattern::linear(kCentre - 12.0, kCentre - 12.0, kCentre + 10.0, kCentre + 10.0,
                                     {{0.0, rgb(0xFFFFFF, 0.6)}, {0.6, rgb(0xFFFFFF, 0.05)}});
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);

    // The inlaid line of the pointer.
    turned(cr, pointerDegrees, [&](cairo_t* c) {
        // The dark stroke is 0.9 units wider than the inlay, leaving a 0.45-unit dark margin on
        // each side of the light line.
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        setColor(c, rgb(0x000000, 0.35));
        cairo_set_line_width(c, 2.6);
        cairo_move_to(c, 2.2, 0.0);
        cairo_line_to(c, length - 2.0, 0.0);
        cairo_stroke(c);
        setColor(c, inlay);
        cairo_set_line_width(c, 1.7);
        cairo_move_to(c, 2.2, 0.0);
        cairo_line_to(c, length - 2.0, 0.0);
        cairo_stroke(c);
    });
}

// The shadow, skirt, bevels and gloss are painted first, so the head and its own shadow land on
// top of them.
void drawChickenHeadBlack(cairo_t* cr, double pointerDegrees)
{
    constexpr double skirt = 18.6;
    knobShadow(cr, skirt);
    circlePath(cr, kCentre, kCentre, skirt);
    const auto body = Pattern::radial(kCentre - 6.0, kCentre - 7.0, 0.0, kCentre, kCentre, skirt,
                                      {{0.0, rgb(0x5A5855)}, {0.55, rgb(0x2C2B29)}, {1.0, rgb(0x141413)}});
    cairo_set_source(cr, body);
    cairo_fill(cr);
    // The skirt steps down once towards its edge, where a polished band
    // catches the light.
    bevelRing(cr, skirt - 0.6, 1.0, 0.35, 0.6);
    // There are three bevel rings: the outer edge, the step just inside it, and a ring at radius
    // 14.2.
    bevelRing(cr, skirt - 2.2, 0.9, 0.45, 0.3);
    bevelRing(cr, 14.2, 0.8, 0.18, 0.35);
    glossSpot(cr, skirt, 0.10);
    chickenHead(cr, pointerDegrees, rgb(0x4E4E4E), rgb(0x141414), rgb(0x020202), rgb(0xFBFBF6));
}

void drawChickenHeadOxblood(cairo_t* cr, double pointerDegrees)
{
    constexpr double skirt = 18.8;
    knobShadow(cr, skirt);
    circlePath(cr, kCentre, kCentre, skirt);
    {
        // Polished chrome: bands of reflection across the skirt.
        const auto chrome = Pattern::linear(kCentre - skirt, kCentre - skirt, kCentre + skirt, kCentre + skirt,
                                            {{0.0, rgb(0xE9EAEC)},
                                             {0.28, rgb(0x9A9DA2)},
                                             {0.45, rgb(0xDCDDE0)},
                                             {0.62, rgb(0x686B71)},
                                             {1.0, rgb(0xB4B7BB)}});
        cairo_set_source(cr, chrome);
        cairo_fill(cr);
    }
    // The rings are drawn over the chrome fill from radius 3 out to the edge. They are left
    // unrotated because they are symmetric.
    spunRings(cr, 3.0, skirt, 31, 0.16);
    bevelRing(cr, skirt - 0.5, 1.0, 0.5, 0.55);
    // A thin dark outline separates the chrome edge from the faceplate.
    setColor(cr, rgb(0x1A1B1D, 0.8));
    cairo_set_line_width(cr, 0.7);
    circlePath(cr, kCentre, kCentre, skirt);
    cairo_stroke(cr);
    chickenHead(cr, pointerDegrees, rgb(0x8A2A22), rgb(0x571410), rgb(0x240605), rgb(0xF4EBD2));
}

// The outline of a fluted or knurled edge: `count` ridges between radii
// `low` and `high`, in the turning space.
void ridgedEdgePath(cairo_t* cr, int count, double low, double high, double sharpness)
{
    // There are 720 samples per revolution: 18 per ridge for 40 knurls, and about 27.7 per ridge
    // for 26 flutes.
    constexpr int samples = 720;
    for (int i = 0; i <= samples; ++i)
    {
        const double t = 2.0 * kPi * i / samples;
        // Peaks fall at t = 2πk / count and valleys halfway between them; ridgeShading places its
        // light and dark strokes to match.
        const double wave = 0.5 + 0.5 * std::cos(count * t);
        // A sharpness below 1 raises the mid values and flattens the ridge tops. For wave = 0.25,
        // sharpness 0.3 gives 0.66 of the way out and 0.6 gives 0.44, so the knurls are blunter
        // than the flutes.
        const double r = low + (high - low) * std::pow(wave, sharpness);
        const double x = r * std::cos(t);
        const double y = r * std::sin(t);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Light and shade along the ridges of an edge: each ridge's flank lit by
// how its screen direction faces the lamp.
void ridgeShading(cairo_t* cr, double pointerDegrees, int count, double from, double to, double width)
{
    // Each ridge keeps its local angle, so the strokes turn with the knob. The light strength
    // comes from the ridge's current screen angle, so the shading moves over the ridges as the
    // knob turns.
    for (int i = 0; i < count; ++i)
    {
        const double local = 360.0 * i / count;
        const double screen = local + pointerDegrees;
        const double lit = facing(screen);
        turned(cr, pointerDegrees, [&](cairo_t* c) {
            const double a = radians(local);
            const double valley = radians(local + 180.0 / count);
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(c, width);
            setColor(c, rgb(0xFFFFFF, 0.08 + 0.42 * lit));
            cairo_move_to(c, from * std::cos(a), from * std::sin(a));
            cairo_line_to(c, to * std::cos(a), to * std::sin(a));
            cairo_stroke(c);
            setColor(c, rgb(0x000000, 0.55));
            cairo_move_to(c, from * std::cos(valley), from * std::sin(valley));
            cairo_line_to(c, to * std::cos(valley), to * std::sin(valley));
            cairo_stroke(c);
        });
    }
}

void drawBlackPlastic(cairo_t* cr, double pointerDegrees)
{
    constexpr int flutes = 26;
    constexpr double outer = 19.2;
    knobShadow(cr, outer);
    // The fluted outline turns with the pointer, while the body gradient set after it stays lit
    // from the upper left.
    turnedPath(cr, pointerDegrees, [](cairo_t* c) { ridgedEdgePath(c, flutes, outer - 1.1, outer, 0.6); });
    {
        const auto body = Pattern::linear(kCentre - outer, kCentre - outer, kCentre + outer, kCentre + outer,
                                          {{0.0, rgb(0x3C3C3C)}, {0.5, rgb(0x1A1A1A)}, {1.0, rgb(0x070707)}});
        cairo_set_source(cr, body);
        cairo_fill(cr);
    }
    // The shading strokes cover only the fluted band from 15.6 outwards, just outside the flat top
    // at radius 15.
    ridgeShading(cr, pointerDegrees, flutes, 15.6, outer - 0.6, 0.8);

    // The flat top with its chamfer.
    constexpr double top = 15.0;
    circlePath(cr, kCentre, kCentre, top);
    {
        const auto face = Pattern::radial(kCentre - 4.0, kCentre - 5.0, 0.0, kCentre, kCentre, top,
                                          {{0.0, rgb(0x363636)}, {0.7, rgb(0x1C1C1C)}, {1.0, rgb(0x121212)}});
        cairo_set_source(cr, face);
        cairo_fill(cr);
    }
    bevelRing(cr, top + 0.4, 1.2, 0.5, 0.7);

    // A darker line offset 0.6 towards +y sits under the white line and reads as its shadow,
    // turning with the pointer.
    turned(cr, pointerDegrees, [](cairo_t* c) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        setColor(c, rgb(0x000000, 0.5));
        cairo_set_line_width(c, 2.8);
        cairo_move_to(c, 4.5, 0.6);
        cairo_line_to(c, outer - 1.2, 0.6);
        cairo_stroke(c);
        setColor(c, rgb(0xFFFFFF));
        cairo_set_line_width(c, 2.0);
        cairo_move_to(c, 4.5, 0.0);
        cairo_line_to(c, outer - 1.2, 0.0);
        cairo_stroke(c);
    });
    glossSpot(cr, top, 0.12);
}

void drawEffects(cairo_t* cr, double pointerDegrees)
{
    constexpr int knurls = 40;
    constexpr double outer = 19.3;
    constexpr double cap = 12.6;
    constexpr Rgba amber = rgb(0xFF8C1E);
    knobShadow(cr, outer);
    turnedPath(cr, pointerDegrees, [](cairo_t* c) { ridgedEdgePath(c, knurls, outer - 0.9, outer, 0.3); });
    {
        const auto body = Pattern::linear(kCentre - outer, kCentre - outer, kCentre + outer, kCentre + outer,
                                          {{0.0, rgb(0x4A4E55)}, {0.5, rgb(0x2A2C31)}, {1.0, rgb(0x111215)}});
        cairo_set_source(cr, body);
        cairo_fill(cr);
    }
    ridgeShading(cr, pointerDegrees, knurls, cap + 2.2, outer - 0.5, 0.6);
    // This ring marks the recess in the rubber where the cap sits.
    bevelRing(cr, cap + 1.6, 1.4, 0.25, 0.6);

    // The spun aluminium cap, set into the rubber.
    circlePath(cr, kCentre, kCentre, cap);
    {
        const auto metal = Pattern::linear(kCentre - cap, kCentre - cap, kCentre + cap, kCentre + cap,
                                           {{0.0, rgb(0xECEEF0)},
                                            {0.4, rgb(0xB3B7BD)},
                                            {0.7, rgb(0xD6D9DD)},
                                            {1.0, rgb(0x8D9198)}});
        cairo_set_source(cr, metal);
        cairo_fill(cr);
    }
    // The lathe rings start almost at the centre and cover the whole cap.
    spunRings(cr, 0.5, cap, 57, 0.22);
    bevelRing(cr, cap - 0.3, 0.8, 0.6, 0.5);

    // The rubber notch runs from cap + 2 to outer − 1, and the groove in the cap from 3 to cap −
    // 1.2. Each is a dark understroke topped by a narrower amber stroke.
    turned(cr, pointerDegrees, [&](cairo_t* c) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        // Amber notch across the rubber ...
        setColor(c, rgb(0x000000, 0.45));
        cairo_set_line_width(c, 3.0);
        cairo_move_to(c, cap + 2.0, 0.5);
        cairo_line_to(c, outer - 1.0, 0.5);
        cairo_stroke(c);
        setColor(c, amber);
        cairo_set_line_width(c, 2.3);
        cairo_move_to(c, cap + 2.0, 0.0);
        cairo_line_to(c, outer - 1.0, 0.0);
        cairo_stroke(c);
        // ... continued by a filled groove in the cap.
        setColor(c, rgb(0x3A2A1A, 0.55));
        cairo_set_line_width(c, 2.0);
        cairo_move_to(c, 3.0, 0.0);
        cairo_line_to(c, cap - 1.2, 0.0);
        cairo_stroke(c);
        setColor(c, amber);
        cairo_set_line_width(c, 1.4);
        cairo_move_to(c, 3.0, -0.2);
        cairo_line_to(c, cap - 1.2, -0.2);
        cairo_stroke(c);
    });
    glossSpot(cr, cap, 0.18);
}

void drawWhiteDust(cairo_t* cr, double pointerDegrees)
{
    constexpr double outer = 19.0;
    constexpr double cap = 16.4;
    knobShadow(cr, outer);
    // Silver skirt ring.
    circlePath(cr, kCentre, kCentre, outer);
    {
        const auto silver = Pattern::linear(kCentre - outer, kCentre - outer, kCentre + outer, kCentre + outer,
                                            {{0.0, rgb(0xDADCDF)}, {0.5, rgb(0x8E9196)}, {1.0, rgb(0x4F5257)}});
        cairo_set_source(cr, silver);
        cairo_fill(cr);
    }
    // The rings are drawn only on the band between the cap and the skirt edge; the ivory cap
    // covers everything inside it.
    spunRings(cr, cap, outer, 91, 0.2);
    setColor(cr, rgb(0x222326, 0.7));
    cairo_set_line_width(cr, 0.6);
    circlePath(cr, kCentre, kCentre, outer);
    cairo_stroke(cr);

    // Cap shadow on the skirt, then the white cap.
    softShadow(cr, [](cairo_t* c) { circlePath(c, kCentre, kCentre, cap - 0.5); }, 0.4, 0.8, 1.0, 0.5);
    circlePath(cr, kCentre, kCentre, cap);
    {
        const auto ivory = Pattern::radial(kCentre - 5.0, kCentre - 6.0, 0.0, kCentre, kCentre, cap,
                                           {{0.0, rgb(0xF7F3EA)}, {0.65, rgb(0xE7E1D2)}, {1.0, rgb(0xC9C1AE)}});
        cairo_set_source(cr, ivory);
        cairo_fill(cr);
    }

    // Dust settled on the cap turns with it.
    turned(cr, pointerDegrees, [](cairo_t* c) {
        // Reseeding here, inside each frame's call, gives identical dust in turning space, so the
        // specks rotate with the knob instead of jumping between frames.
        Sequence random(2024);
        for (int i = 0; i < 240; ++i)
        {
            // Taking the square root of a uniform value spreads the specks evenly over the disc's
            // area rather than bunching them at the centre.
            const double r = (cap - 1.2) * std::sqrt(random.unit());
            const double a = random.between(0.0, 2.0 * kPi);
            const double size = random.between(0.2, 0.6);
            const double tone = random.unit();
            // About 70% of the specks are dark and the rest white. Each speck draws five values
            // from the sequence, so changing any of these calls shifts every later speck and
            // blotch.
            setColor(c, tone < 0.7 ? rgb(0x8A7C64, random.between(0.15, 0.4)) : rgb(0xFFFFFF, random.between(0.2, 0.5)));
            circlePath(c, r * std::cos(a), r * std::sin(a), size);
            cairo_fill(c);
        }
        // Twelve larger, faint blotches follow, continuing the same sequence after the 240 specks.
        for (int i = 0; i < 12; ++i)
        {
            const double r = (cap - 3.0) * std::sqrt(random.unit());
            const double a = random.between(0.0, 2.0 * kPi);
            setColor(c, rgb(0x9C8F76, random.between(0.04, 0.09)));
            circlePath(c, r * std::cos(a), r * std::sin(a), random.between(1.5, 3.5));
            cairo_fill(c);
        }
    });
    // The bevel is drawn after the dust, so the rim highlight lies over it.
    bevelRing(cr, cap - 0.4, 0.9, 0.7, 0.35);

    turned(cr, pointerDegrees, [](cairo_t* c) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        setColor(c, rgb(0x141414));
        cairo_set_line_width(c, 2.1);
        cairo_move_to(c, 4.0, 0.0);
        cairo_line_to(c, cap - 1.6, 0.0);
        cairo_stroke(c);
    });
    glossSpot(cr, cap, 0.25);
}

} // namespace

double knobPointerDegrees(int frame)
{
    // Worked values: frame 0 gives 135; frame 79 gives 405, which is 45 on screen; frame 40 gives
    // 135 + 270 × 40 / 79 ≈ 271.7. kKnobRangeDegrees is a double, so the division is not an
    // integer division.
    return kKnobStartDegrees + kKnobRangeDegrees * frame / (kKnobFrames - 1);
}

void drawKnob(cairo_t* cr, KnobStyle style, double pointerDegrees)
{
    SavedState saved(cr);
    // There is no default branch, so a value outside the five styles draws nothing.
    switch (style)
    {
    case KnobStyle::chickenHeadBlack:
        drawChickenHeadBlack(cr, pointerDegrees);
        break;
    case KnobStyle::chickenHeadOxblood:
        drawChickenHeadOxblood(cr, pointerDegrees);
        break;
    case KnobStyle::blackPlastic:
        drawBlackPlastic(cr, pointerDegrees);
        break;
    case KnobStyle::effects:
        drawEffects(cr, pointerDegrees);
        break;
    case KnobStyle::whiteDust:
        drawWhiteDust(cr, pointerDegrees);
        break;
    }
}

Surface renderKnobFilmstrip(KnobStyle style, double scale)
{
    // The lambda captures the style by value and draws each frame at the angle for its index.
    return renderFilmstrip(kKnobFrameSize, kKnobFrameSize, kKnobFrames, scale,
                           [style](cairo_t* cr, int frame) { drawKnob(cr, style, knobPointerDegrees(frame)); });
}

} // namespace zelvar::artwork
