// The two-position toggle switch: a chrome bat-handle lever on a hex nut
// and washer, two frames of 42 x 42 stacked, the "off" frame (lever up)
// above the "on" frame (lever down).
#pragma once

#include "Surface.h"

namespace zelvar::artwork {

constexpr int kToggleFrameSize = 42;

enum class LeverPosition
{
    up,
    down,
};

void drawToggleSwitch(cairo_t* cr, LeverPosition lever);

// Frame 0: off, lever up; frame 1: on, lever down.
Surface renderToggleSwitch(double scale = 1.0);

} // namespace zelvar::artwork
