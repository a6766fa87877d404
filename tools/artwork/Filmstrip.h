// Filmstrips: equal frames stacked top to bottom in one bitmap, the
// layout VSTGUI's animated knobs and two-state buttons read.
#pragma once

#include "Surface.h"

#include <functional>

namespace zelvar::artwork {

// Draws each frame with the user space moved to that frame's top-left
// corner and clipped to it, so no frame bleeds into its neighbours. At a
// scale each frame is Surface::pixels(frameHeight, scale) pixels high, so
// that a frame's offset in units is a whole number of pixels; the drawing
// is centred in a frame that rounding made a little taller or shorter.
Surface renderFilmstrip(int frameWidth, int frameHeight, int frames, double scale,
                        const std::function<void(cairo_t* cr, int frame)>& drawFrame);

} // namespace zelvar::artwork
