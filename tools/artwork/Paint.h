// Drawing helpers shared by the pieces of artwork: colour sources,
// gradient patterns, common paths, soft shadows and small hardware
// (screws) drawn the same way everywhere.
#pragma once

#include "Color.h"

#include <cairo.h>

#include <functional>
#include <initializer_list>

namespace zelvar::artwork {

constexpr double kPi = 3.14159265358979323846;

inline double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

void setColor(cairo_t* cr, const Rgba& c);

struct Stop
{
    double offset;
    Rgba color;
};

// A cairo gradient, released with this object. A pattern keeps the user
// space of the moment it becomes the source, so a light gradient set
// before a rotation stays fixed while the shape under it turns.
class Pattern
{
public:
    static Pattern linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
    static Pattern radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                          std::initializer_list<Stop> stops);
    ~Pattern();
    Pattern(Pattern&& other) noexcept;
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    Pattern& operator=(Pattern&&) = delete;

    operator cairo_pattern_t*() const { return pattern; }

private:
    explicit Pattern(cairo_pattern_t* p, std::initializer_list<Stop> stops);
    cairo_pattern_t* pattern;
};

void circlePath(cairo_t* cr, double cx, double cy, double r);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// A blurred shadow of the shape that `path` traces, moved by dx, dy:
// stacked strokes of decreasing width fake a gaussian edge of `radius`.
void softShadow(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double radius,
                double opacity);

// A domed, slotted screw head (a cross slot) of radius r.
void screwHead(cairo_t* cr, double cx, double cy, double r, double slotDegrees);

// An engraved line: a dark groove with a light lip below and right of it,
// as light from the top left shows a cut in a painted plate.
void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgba& groove, const Rgba& lip);

} // namespace zelvar::artwork
