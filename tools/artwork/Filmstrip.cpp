#include "Filmstrip.h"

namespace zelvar::artwork {

Surface renderFilmstrip(int frameWidth, int frameHeight, int frames,
                        const std::function<void(cairo_t* cr, int frame)>& drawFrame)
{
    Surface strip(frameWidth, frameHeight * frames);
    Context cr(strip);
    for (int frame = 0; frame < frames; ++frame)
    {
        SavedState saved(cr);
        cairo_translate(cr, 0.0, static_cast<double>(frame * frameHeight));
        cairo_rectangle(cr, 0.0, 0.0, frameWidth, frameHeight);
        cairo_clip(cr);
        drawFrame(cr, frame);
    }
    return strip;
}

} // namespace zelvar::artwork
