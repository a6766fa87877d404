// The five rotary knob styles of the panel and their filmstrips: 80 frames
// of 42 x 42, frame 0 at the minimum position. The pointer turns clockwise
// over 270 degrees starting at 135 degrees (screen angles: 0 points right,
// angles grow clockwise because y grows downwards), so frame 0 points down
// to the left, the middle frame straight up and frame 79 down to the right.
#pragma once

#include "Surface.h"

namespace zelvar::artwork {

enum class KnobStyle
{
    chickenHeadBlack,   // black bakelite chicken head with a white line
    chickenHeadOxblood, // oxblood chicken head over a chrome skirt
    blackPlastic,       // fluted black plastic with a white line
    effects,            // knurled effects knob, spun aluminium cap, amber line
    whiteDust,          // dusty white cap on a silver skirt, black line
};

constexpr int kKnobFrameSize = 42;
constexpr int kKnobFrames = 80;
constexpr double kKnobStartDegrees = 135.0;
constexpr double kKnobRangeDegrees = 270.0;

// The pointer's screen angle in frame `frame` (0 .. kKnobFrames - 1).
double knobPointerDegrees(int frame);

// One knob, centred in a 42 x 42 square at the origin of the user space.
void drawKnob(cairo_t* cr, KnobStyle style, double pointerDegrees);

Surface renderKnobFilmstrip(KnobStyle style, double scale = 1.0);

} // namespace zelvar::artwork
