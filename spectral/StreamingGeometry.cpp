/*
 * Clamps the requested sizes into a geometry whose partitions fit the working impulse, each clamp
 * using the values fitted before it.
 */
#include "spectral/StreamingGeometry.h"

#include "spectral/RFFT.h"

#include <algorithm>

namespace {
// Far above any block a real-time stream uses; keeps 2B representable.
constexpr int32_t kMaxBlockSize = 1 << 16;
}

SStreamingGeometry fitStreamingGeometry(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset)
{
    SStreamingGeometry g{};
    g.blockSize = floorPowerOfTwo(std::min(B, kMaxBlockSize), 2);
    g.size = std::max(N, g.blockSize);
    g.firstOffset = std::min(std::max(firstOffset, 0), g.size - g.blockSize);
    const int32_t room = g.size - g.firstOffset;
    const int32_t length = std::min(std::max(impulseLength, g.blockSize), room);
    // N 1024, impulseLength 1024, B 32, offset 0 give room 1024, length 1024, P 32.
    g.partitions = floorPowerOfTwo(length / g.blockSize, 1);
    return g;
}
