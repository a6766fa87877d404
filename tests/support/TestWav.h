// A 32-bit float WAV file's bytes, for tests that hand the plug-in an
// impulse response file without a library to write one (the Windows
// suite has none).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

// `channels` of equal length, interleaved as a WAV file holds them.
inline std::vector<uint8_t> floatWav(const std::vector<std::vector<float>>& channels, uint32_t sampleRate)
{
    const auto count = static_cast<uint32_t>(channels.size());
    const auto frames = static_cast<uint32_t>(channels.empty() ? 0 : channels[0].size());
    const uint32_t dataBytes = frames * count * 4;
    std::vector<uint8_t> out;
    auto bytes = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    auto u32 = [&](uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        bytes(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        bytes(b, 2);
    };
    bytes("RIFF", 4);
    u32(36 + dataBytes);
    bytes("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(static_cast<uint16_t>(count));
    u32(sampleRate);
    u32(sampleRate * count * 4);
    u16(static_cast<uint16_t>(count * 4));
    u16(32);
    bytes("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < count; ++c)
        {
            uint32_t bits;
            std::memcpy(&bits, &channels[c][i], 4);
            u32(bits);
        }
    return out;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace testwav
