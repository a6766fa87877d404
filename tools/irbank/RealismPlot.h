// The band-level comparison of `zelvar-irbank measure` as a PNG (cairo).
#pragma once

#include <string>

#include "Realism.h"

namespace irbank {

// The bank's mean curve and each cabinet's against the real average, the
// real lowest..highest range shaded; 63 Hz .. 12.5 kHz on a log axis.
bool plotRealism(const RealismFigures& figures, const ReferenceBands& reference, const std::string& png);

} // namespace irbank
