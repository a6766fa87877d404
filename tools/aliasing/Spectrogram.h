// The picture of aliasing: spectrograms of a slow sine sweep through the
// plug-in, "Exact" beside "High". The sweep's harmonics rise as lines with
// it; what folds back from above half the sample rate falls as lines
// against it.
#pragma once

#include <string>

namespace zelvar::aliasing {

// A 6 s exponential sweep from 20 Hz to 10 kHz at -12 dBFS and 48 kHz
// through `preset` of `bundle`, once per quality, drawn into a PNG at
// `path`. On failure returns false and the reason in `error`.
bool drawSweepSpectrograms(const std::string& bundle, int preset, const std::string& path, std::string& error);

} // namespace zelvar::aliasing
