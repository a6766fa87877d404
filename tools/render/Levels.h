// Peak and RMS levels of a buffer in dBFS, for the renderer's reports.
#pragma once

#include "tools/render/AudioFile.h"

#include <limits>
#include <string>

namespace zelvar::render {

struct Levels
{
    // -inf for silence
    double peakDb = -std::numeric_limits<double>::infinity();
    double rmsDb = -std::numeric_limits<double>::infinity();
};

Levels measureLevels(const AudioData& audio);
// "-12.3", or "-inf" for silence.
std::string formatDb(double db);

} // namespace zelvar::render
