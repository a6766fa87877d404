// The long-term average spectrum of a render and its picture: what
// `zelvar-render --demo DIR --plot PLOTS` draws for every preset.
#pragma once

#include <string>
#include <vector>

namespace zelvar::render {

// Frames of the average spectrum, and the step between them (half overlap).
constexpr int kSpectrumFrame = 8192;
constexpr int kSpectrumHop = kSpectrumFrame / 2;

// Welch's average of Hann-windowed frames of `samples`: the power of bins
// 0 .. kSpectrumFrame / 2 in dB, scaled so that a full-scale sine centred
// on a bin reads 0 dB there. Empty when `samples` is shorter than a frame.
std::vector<double> averageSpectrumDb(const std::vector<float>& samples);

// A 640 x 240 picture of `spectrumDb` (from averageSpectrumDb at
// `sampleRate`) over a logarithmic frequency axis from 40 Hz to 20 kHz, with
// `referenceDb` as a faint line behind it when not empty, and `title` on
// top. On failure returns false and the reason in `error`.
bool plotSpectrum(const std::string& path, const std::string& title, const std::vector<double>& spectrumDb,
                  const std::vector<double>& referenceDb, double sampleRate, std::string& error);

constexpr int kSpectrumPlotWidth = 640;
constexpr int kSpectrumPlotHeight = 240;

} // namespace zelvar::render
