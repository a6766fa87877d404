// The synthesis model of the cabinet impulse bank: miked guitar cabinets
// built from a designed magnitude (speaker, microphone, proximity, position)
// made minimum-phase, plus the acoustic paths around it (baffle edges, rear
// wave, floor, room) as exact fractional delays, plus a diffuse tail. Every
// response is one continuous spectrum; the low-rate table is its 44.1 kHz
// rendering and the high-rate table its 88.2 kHz rendering, so both rate
// classes hold the same physical response. All randomness comes from fixed
// seeds: the same program always writes the same bank.
#pragma once

#include <cstdint>
#include <vector>

namespace irbank {

constexpr int kTableCount = 1173;
constexpr int kTableLength = 1024;
constexpr int kRecordedPairs = 576;
constexpr int kComponentPairs = 10;
constexpr double kLowRate = 44100.0;
constexpr double kHighRate = 88200.0;

// The stored level ranges of the recorded responses.
constexpr double kLowPeakMin = 0.268;
constexpr double kLowPeakMax = 0.292;
constexpr double kHighPeakMin = 0.011;
constexpr double kHighPeakMax = 0.129;

struct TablePair
{
    std::vector<double> low;  // kTableLength samples at 44.1 kHz
    std::vector<double> high; // kTableLength samples at 88.2 kHz
};

struct Recording
{
    int session, cabinet, position, distance, environment, microphone;
};

Recording recordingOfPair(int pair);

// Recorded pair k (0..575), normalized to the stored ranges.
TablePair synthesizeRecording(int pair);

// Composed component c (0..9): tables 1 + 2c and 2 + 2c.
TablePair synthesizeComponent(int component);

// Brings an imported pair to the stored level ranges: the low-rate peak to
// the pair's nominal level, the high-rate table by the same gain (so both
// rates sound equally loud) within its range; fills digital silence with a
// dither-level floor so every sample carries signal.
void normalizeRecordedPair(TablePair& pair, int pairNumber);

// The whole bank, table after table, kTableCount * kTableLength doubles.
// threads > 1 synthesizes recordings in parallel (same result).
std::vector<double> synthesizeBank(unsigned threads);

} // namespace irbank
