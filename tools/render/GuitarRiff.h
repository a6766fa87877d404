#pragma once

#include <vector>

namespace zelvar::render {

// A dry electric-guitar DI riff, mono, about 15 s at sampleRate, peak near -12 dBFS.
std::vector<float> synthesizeGuitarRiff(int sampleRate = 48000);

} // namespace zelvar::render
