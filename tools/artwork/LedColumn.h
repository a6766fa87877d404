// The level meter's two images, 17 x 85 each: a column of 20 LEDs, green
// at the bottom through yellow to red at the top, once lit and once dark.
// The meter shows the lit image below its level and the dark one above.
#pragma once

#include "Color.h"
#include "Surface.h"

namespace zelvar::artwork {

constexpr int kLedColumnWidth = 17;
constexpr int kLedColumnHeight = 85;
constexpr int kLedCount = 20;

// The rows [top, bottom) of LED cell `k` counted from the top. The meter
// cuts its images at the nearest whole pixel of k * 85 / 20, so the cells
// use the same rounding and a cut always falls in the gap between LEDs.
int ledCellTop(int k);

// The lit colour of the LED `fromBottom` places above the lowest one.
Rgba ledColor(int fromBottom);

Surface renderLedColumn(bool lit, double scale = 1.0);

} // namespace zelvar::artwork
