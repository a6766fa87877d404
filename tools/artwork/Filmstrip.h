// Filmstrips: equal frames stacked top to bottom in one bitmap, the
// layout VSTGUI's animated knobs and two-state buttons read.
#pragma once

#include "Surface.h"

#include <functional>

namespace zelvar::artwork {

// Draws each frame with the user space moved to that frame's top-left
// corner and clipped to it, so no frame bleeds into its neighbours.
Surface renderFilmstrip(int frameWidth, int frameHeight, int frames,
                        const std::function<void(cairo_t* cr, int frame)>& drawFrame);

} // namespace zelvar::artwork
