/*
 * Renders a strip of frames into one surface, giving each frame a translated and clipped slot
 * whose height in units is its rounded pixel height divided by the scale, so every slot begins on
 * a whole pixel.
 */
#include "Filmstrip.h"

namespace zelvar::artwork {

Surface renderFilmstrip(int frameWidth, int frameHeight, int frames, double scale,
                        const std::function<void(cairo_t* cr, int frame)>& drawFrame)
{
    const int framePixels = Surface::pixels(frameHeight, scale);
    Surface strip = Surface::withPixels(Surface::pixels(frameWidth, scale), framePixels * frames, scale);
    Context cr(strip);
    // The frame's height in units as it came out in pixels.
    const double pitch = scale == 1.0 ? frameHeight : framePixels / scale;
    for (int frame = 0; frame < frames; ++frame)
    {
        SavedState saved(cr);
        cairo_translate(cr, 0.0, frame * pitch);
        cairo_rectangle(cr, 0.0, 0.0, frameWidth, pitch);
        cairo_clip(cr);
        // The drawing is shifted down by half of what rounding added or removed, which centres it
        // in its slot.
        if (pitch != frameHeight)
            cairo_translate(cr, 0.0, (pitch - frameHeight) / 2.0);
        drawFrame(cr, frame);
    }
    return strip;
}

} // namespace zelvar::artwork
