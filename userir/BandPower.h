// The level measure of an impulse response: the power gain it has for a
// guitar amplifier's output, the mean of |H(f)|^2 weighted by the spectrum
// an amplifier puts into its cabinet. The weights are the third-octave
// spectrum of the demo riff through factory preset 3 with the cabinet
// switched out, smoothed below 200 Hz where single notes of the riff stand
// out: flat from 200 to 400 Hz, about 4 dB an octave less up to 4 kHz and
// falling faster above, from 50 Hz to 12.8 kHz. Matched by this measure,
// cabinets play a riff within a fraction of a decibel of one another, where
// their plain mean power over 100 Hz to 5 kHz leaves them 4 dB apart.
//
// The impulse is zero-padded to a power of two at least as long as it is,
// and long enough that the bins are at most 2 Hz apart (so that even a
// one-sample impulse has thousands of bins in the band), and transformed.
// H is the unscaled transform, so the measure is a power gain: the same
// filter sampled at two rates measures the same (as far as the lower rate
// reaches), and an impulse scaled by g measures g^2 times as much.
//
// Used to bring a player's impulse responses to the level of the built-in
// cabinets: measure those the same way to set the reference. Pure
// function; it allocates its work buffers (a few times the padded length).
#pragma once

#include <cstdint>

namespace zelvar::userir {

constexpr double kBandLowHz = 50.0;
constexpr double kBandHighHz = 12800.0;

// The weighted mean of |H(f)|^2 over the band (up to half the rate), for
// `length` samples of h at `sampleRate` Hz. 0 for an empty impulse or a
// rate below twice the band's lower edge.
double bandPower(const double* h, int32_t length, double sampleRate);

// The weight of frequency f in the measure (relative power, 1 at most).
double amplifierSpectrumWeight(double hz);

} // namespace zelvar::userir
