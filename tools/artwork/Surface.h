// An ARGB32 cairo image surface that the artwork is drawn on, with the
// little the generator needs around it: a drawing context, per-pixel
// texture fills and PNG output through cairo's own writer (which stamps no
// time, so equal pixels give equal files).
//
// A surface has a scale: its pixels per unit. Everything is drawn in units
// (the 1x pixels of the panel): cairo's device scale on the surface turns
// them into pixels, both when drawing on it and when painting it onto
// another surface of the same scale. At scale 1 the surface is a plain
// image surface, exactly as before scales existed.
#pragma once

#include "Color.h"

#include <cairo.h>

#include <functional>
#include <string>

namespace zelvar::artwork {

class Surface
{
public:
    // Fully transparent; width x height units, that is
    // pixels(width, scale) x pixels(height, scale) pixels.
    Surface(int width, int height, double scale = 1.0);
    // Fully transparent, of an exact pixel size (a filmstrip's frames are
    // rounded one by one).
    static Surface withPixels(int pixelWidth, int pixelHeight, double scale);
    // The pixel length of a length in units at a scale.
    static int pixels(int units, double scale);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Pixel size.
    int width() const { return w; }
    int height() const { return h; }
    double scale() const { return s; }
    cairo_surface_t* get() const { return surface; }

    // Sets every pixel to the colour the function gives for it (straight
    // alpha), replacing what was there. For procedural textures that are
    // then composited through cairo paths. The function is asked in units,
    // at the place of the pixel's centre as a 1x pixel index: whole numbers
    // at scale 1, finer steps at larger scales, so a texture has the same
    // features at every scale, only with more pixels to show them.
    void fillPixels(const std::function<Rgba(double x, double y)>& shade);

    // Writes the surface as PNG; false with a reason on failure.
    bool writePng(const std::string& path, std::string& error) const;

private:
    Surface() = default;

    cairo_surface_t* surface = nullptr;
    int w = 0;
    int h = 0;
    double s = 1.0;
};

// A cairo context on a surface, destroyed with this object.
class Context
{
public:
    explicit Context(const Surface& target);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    operator cairo_t*() const { return cr; }

private:
    cairo_t* cr = nullptr;
};

// Saves the context's state and restores it at the end of the scope.
class SavedState
{
public:
    explicit SavedState(cairo_t* context) : cr(context) { cairo_save(cr); }
    ~SavedState() { cairo_restore(cr); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    cairo_t* cr;
};

} // namespace zelvar::artwork
