/*
 * Measures peak and RMS over every channel of a buffer pooled together, in dBFS, and formats a
 * level with one decimal, with silence shown as -inf.
 */
#include "tools/render/Levels.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zelvar::render {

Levels measureLevels(const AudioData& audio)
{
    double peak = 0.0;
    double sumSquares = 0.0;
    size_t count = 0;
    for (const auto& channel : audio.channels)
        for (float v : channel)
        {
            const double x = static_cast<double>(v);
            peak = std::max(peak, std::fabs(x));
            sumSquares += x * x;
            ++count;
        }
    Levels levels;
    const double floor = -std::numeric_limits<double>::infinity();
    levels.peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : floor;
    // Channels are pooled, so a stereo buffer with one silent side reads about 3 dB below the
    // other side alone; sumSquares above zero implies count above zero.
    levels.rmsDb = sumSquares > 0.0 ? 10.0 * std::log10(sumSquares / static_cast<double>(count)) : floor;
    return levels;
}

std::string formatDb(double db)
{
    if (!std::isfinite(db))
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", db);
    return text;
}

} // namespace zelvar::render
