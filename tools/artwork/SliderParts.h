// The vertical slider's two bitmaps: the short track (12 x 43), a slot in
// a metal frame, and the small handle (12 x 12), a fader cap with a line.
#pragma once

#include "Surface.h"

namespace zelvar::artwork {

constexpr int kSliderTrackWidth = 12;
constexpr int kSliderTrackHeight = 43;
constexpr int kSliderHandleSize = 12;

Surface renderSliderTrack(double scale = 1.0);
Surface renderSliderHandle(double scale = 1.0);

} // namespace zelvar::artwork
