// An ARGB32 cairo image surface that the artwork is drawn on, with the
// little the generator needs around it: a drawing context, per-pixel
// texture fills and PNG output through cairo's own writer (which stamps no
// time, so equal pixels give equal files).
#pragma once

#include "Color.h"

#include <cairo.h>

#include <functional>
#include <string>

namespace zelvar::artwork {

class Surface
{
public:
    // Fully transparent.
    Surface(int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    cairo_surface_t* get() const { return surface; }

    // Sets every pixel to the colour the function gives for it (straight
    // alpha), replacing what was there. For procedural textures that are
    // then composited through cairo paths.
    void fillPixels(const std::function<Rgba(int x, int y)>& shade);

    // Writes the surface as PNG; false with a reason on failure.
    bool writePng(const std::string& path, std::string& error) const;

private:
    cairo_surface_t* surface = nullptr;
    int w = 0;
    int h = 0;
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
