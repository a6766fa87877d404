// The file side of zelvar-irbank: recorded WAV responses in, WAV tables
// out, and the magnitude plot (libsamplerate, libsndfile, cairo).
#pragma once

#include <string>
#include <vector>

namespace irbank {

// Replaces the recorded pairs of `bank` by the WAV files in `dir` named
// CABINET_MICROPHONE_POSITION_DISTANCE_ENVIRONMENT_SESSION.wav. Prints
// what it imported, ignored and left synthesized; false on a read error.
bool importRecordings(const std::string& dir, std::vector<double>& bank);

// Writes table-0000.wav .. table-1172.wav (32-bit float, mono) into dir.
bool exportTables(const std::vector<double>& bank, const std::string& dir);

// Magnitude responses of the recorded cabinets as a PNG.
bool plotCabinets(const std::vector<double>& bank, const std::string& png);

} // namespace irbank
