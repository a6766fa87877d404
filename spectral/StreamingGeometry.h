// The sizes of a streaming convolution engine, fitted so that no combination
// of constructor arguments can make streaming leave its buffers: the block
// size B is a power of two (at least 2), the partition count P a power of
// two, and the partitions [firstOffset, firstOffset + B P) lie inside the
// working impulse of `size` values. The effect's own sizes pass unchanged.
#pragma once

#include <cstdint>

struct SStreamingGeometry
{
    int32_t size;        // N, length of the working impulse
    int32_t blockSize;   // B
    int32_t partitions;  // P
    int32_t firstOffset;
};

SStreamingGeometry fitStreamingGeometry(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset);
