// A tone through a plug-in as the aliasing tool and its tests need it: a
// fresh instance with a preset and settings, stereo, the same signal in
// both channels, and the steady part of the left output.
#pragma once

#include "tools/aliasing/HarmonicSpectrum.h"

#include <string>
#include <vector>

namespace zelvar::aliasing {

struct SToneSetup
{
    std::string bundle;
    int preset = -1;                 // -1: the plug-in's defaults
    std::vector<std::string> sets;   // TITLE=VALUE, as zelvar-render --set
    double rate = 48000.0;
};

// Renders `input` and returns the left output, or an empty vector and the
// reason in `error`.
std::vector<float> renderThrough(const SToneSetup& setup, const std::vector<float>& input, std::string& error);

// The steady left output for a sine of `amplitude` at `tone`: `tone.size`
// samples after `settle` seconds.
std::vector<float> steadyTone(const SToneSetup& setup, const STone& tone, double amplitude, double settle,
                              std::string& error);

} // namespace zelvar::aliasing
