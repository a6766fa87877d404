// Ends a cairo drawing: writes the surface to a PNG file, releases the
// context and the surface, and says why when the file cannot be written.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <string>

namespace irbank {

inline bool writePngAndRelease(cairo_surface_t* surface, cairo_t* cr, const std::string& png)
{
    const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "zelvar-irbank: cannot write %s: %s\n", png.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

} // namespace irbank
