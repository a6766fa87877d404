// Third-octave band levels of a 44.1 kHz cabinet response, the measure we
// compare the bank with real guitar-cabinet responses by:
//
//   - 24 bands, IEC centres 63 Hz .. 12.5 kHz; a band's level is the mean
//     power over its frequencies (edges at centre * 2^(+-1/6), base-2
//     centres) on a finely zero-padded spectrum;
//   - each curve is normalized so that its bands from 200 Hz to 4 kHz
//     average 0 dB (level-free: only the shape counts);
//   - the distance between two curves is the RMS of their dB difference
//     over the bands from 80 Hz to 8 kHz.
//
// Independent of the synthesis: it only looks at sample values.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace irbank {

constexpr int kBandCount = 24;
using BandCurve = std::array<double, kBandCount>;

// Nominal centres (the labels: 63, 80, ..., 12500 Hz).
extern const std::array<double, kBandCount> kBandNominalHz;
// Exact centres, 1000 * 2^(k/3) Hz.
double bandCentreHz(int band);
// The centre of the third-octave a band reads. The reference set was
// measured with each band reading the third-octave above its nominal one
// (the band named 63 Hz covers 71 to 90 Hz): measured the same way, today's
// bank gives the figures reported beside the reference to 0.1 dB, so bank
// and reference are compared like for like.
double bandReadHz(int band);

// Bands that set the 0 dB reference (200 Hz .. 4 kHz) and that a distance
// is taken over (80 Hz .. 8 kHz), inclusive.
constexpr int kNormFirstBand = 5;
constexpr int kNormLastBand = 18;
constexpr int kDistanceFirstBand = 1;
constexpr int kDistanceLastBand = 21;

// Normalized band levels (dB) of `length` samples at 44.1 kHz.
BandCurve bandLevels(const double* samples, int length);

// Shifts a curve so that its 200 Hz .. 4 kHz bands average 0 dB.
void normalizeCurve(BandCurve& curve);

// RMS dB difference over 80 Hz .. 8 kHz.
double bandDistance(const BandCurve& a, const BandCurve& b);

// Band-wise mean of curves (in dB).
BandCurve meanCurve(const std::vector<BandCurve>& curves);

// Value at fraction q (0..1) of the sorted values, interpolated between
// neighbours; values need not be sorted.
double quantile(std::vector<double> values, double q);

// The real responses we compare with: their mean curve and, band by band,
// the lowest and highest value among them.
struct ReferenceBands
{
    BandCurve mean{}, lowest{}, highest{};
};

// Reads a reference file: '#' comment lines, a header line, then one line
// per band "centre_hz,mean_db,lowest_db,highest_db" in band order. On
// failure returns false and says why in `error`.
bool readReferenceBands(const std::string& path, ReferenceBands& reference, std::string& error);

} // namespace irbank
