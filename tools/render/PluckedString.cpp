#include "tools/render/PluckedString.h"

#include <algorithm>
#include <cmath>

namespace zelvar::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Below this (relative to the attack) a note is inaudible under any preset.
constexpr double kSilentLevel = 1e-5;

// A small generator of our own: the standard distributions are not required
// to give the same numbers on every library, and the riff must.
class NoiseSource
{
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

    double next() // uniform in [-1, 1)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Phase delay, in samples at angular frequency w, of the one-pole
// (1 - a) / (1 - a z^-1). It grows a lot as the string is darkened, so the
// period has to be corrected for it or palm-muted notes would sound flat.
double onePoleDelay(double a, double w)
{
    return std::atan2(a * std::sin(w), 1.0 - a * std::cos(w)) / w;
}

double onePoleGain(double a, double w)
{
    return (1.0 - a) / std::sqrt(1.0 - 2.0 * a * std::cos(w) + a * a);
}

// Phase delay at w of the allpass (c + z^-1) / (1 + c z^-1).
double allpassDelay(double c, double w)
{
    const double num = std::atan2(-std::sin(w), c + std::cos(w));
    const double den = std::atan2(-c * std::sin(w), 1.0 + c * std::cos(w));
    return -(num - den) / w;
}

// The coefficient whose delay at w is exactly `delay`. The usual
// (1 - d) / (1 + d) is only right at DC and leaves the top of the neck over
// a cent sharp at 22.05 kHz; solving costs nothing once per note. The
// delay falls monotonically with c, which makes bisection safe.
double allpassCoefficient(double delay, double w)
{
    double lo = -0.95;
    double hi = 0.95;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (allpassDelay(mid, w) > delay)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

void removeMean(double* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const double mean = sum / n;
    for (int i = 0; i < n; ++i)
        x[i] -= mean;
}

} // namespace

Pluck Pluck::open(double frequencyHz, double velocity, std::uint32_t seed)
{
    Pluck p;
    p.frequencyHz = frequencyHz;
    p.velocity = velocity;
    p.seed = seed;
    // A harder pick throws more high partials into the string.
    p.pickBrightnessHz = 1800.0 + 4200.0 * velocity;
    // Wound low strings sustain longer than the plain high ones.
    p.decaySeconds = 4.0 * std::sqrt(82.4 / frequencyHz);
    p.lossCutoffHz = 4500.0;
    return p;
}

Pluck Pluck::palmMuted(double frequencyHz, double velocity, std::uint32_t seed)
{
    Pluck p = open(frequencyHz, velocity, seed);
    // The palm soaks up the string's energy within a couple of hundred
    // milliseconds and the top first, leaving the dull "chug"; the pick
    // also meets a string that cannot swing freely, so the burst is darker.
    p.pickBrightnessHz = 1200.0 + 1800.0 * velocity;
    p.decaySeconds = 0.35;
    p.lossCutoffHz = 1100.0;
    return p;
}

void PluckedString::prepare(double sampleRate, double pickupPosition, double lowestHz)
{
    sampleRate_ = sampleRate;
    pickupPosition_ = std::clamp(pickupPosition, 0.02, 0.5);
    line_.assign(static_cast<size_t>(std::ceil(sampleRate / lowestHz)) + 4, 0.0);
    length_ = 0;
    active_ = false;
}

double PluckedString::perSampleDecay(double decaySeconds) const
{
    return std::pow(10.0, -3.0 / (std::max(decaySeconds, 1e-3) * sampleRate_));
}

void PluckedString::pluck(const Pluck& p)
{
    const double maxHz = sampleRate_ / 8.0; // keep at least a few samples of plain delay
    const double minHz = sampleRate_ / static_cast<double>(line_.size() - 4);
    const double f = std::clamp(p.frequencyHz, minHz, maxHz);
    const double w = 2.0 * kPi * f / sampleRate_;
    const double period = sampleRate_ / f;
    period_ = period;

    // Split the period between the loss filter, an integer delay and an
    // allpass kept in its well-behaved range around one sample.
    lossPole_ = std::exp(-2.0 * kPi * std::min(p.lossCutoffHz, 0.45 * sampleRate_) / sampleRate_);
    const double rest = period - onePoleDelay(lossPole_, w);
    length_ = std::max(2, static_cast<int>(std::floor(rest - 0.618)));
    allpassCoef_ = allpassCoefficient(rest - length_, w);

    // Gain per trip chosen so the fundamental itself decays in the asked
    // time; the loss filter already takes a little at that frequency.
    const double perPeriod = std::pow(10.0, -3.0 / (std::max(p.decaySeconds, 1e-3) * f));
    loopGain_ = std::min(0.99999, perPeriod / onePoleGain(lossPole_, w));
    loopGainTarget_ = loopGain_;
    gainGlide_ = std::exp(-1.0 / (0.003 * sampleRate_));

    // The excitation fills one period of the line. A triangle (the string
    // pulled aside at the pick point) gives the body of the note; a filtered
    // noise burst gives the scrape of the pick, with the comb of the pick
    // position notching the partials that have a node there.
    double* x = line_.data();
    const int n = length_;
    const double pickPoint = std::clamp(p.pickPosition, 0.02, 0.5) * n;
    for (int i = 0; i < n; ++i)
        x[i] = i < pickPoint ? i / pickPoint : (n - i) / (n - pickPoint);
    removeMean(x, n);

    std::vector<double> noise(static_cast<size_t>(n));
    NoiseSource rng(p.seed);
    for (double& v : noise)
        v = rng.next();
    // Two one-pole passes, run twice round the period so the burst has no
    // seam where the line wraps.
    const double c = std::exp(-2.0 * kPi * std::min(p.pickBrightnessHz, 0.45 * sampleRate_) / sampleRate_);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            s1 = noise[static_cast<size_t>(i)] + c * (s1 - noise[static_cast<size_t>(i)]);
            s2 = s1 + c * (s2 - s1);
            if (pass == 1)
                noise[static_cast<size_t>(i)] = s2;
        }
    }
    const int combDelay = std::max(1, static_cast<int>(std::lround(pickPoint)));
    std::vector<double> combed(static_cast<size_t>(n));
    double energy = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = noise[static_cast<size_t>(i)] - noise[static_cast<size_t>((i - combDelay + n) % n)];
        combed[static_cast<size_t>(i)] = v;
        energy += v * v;
    }
    const double noiseScale = energy > 0.0 ? 0.3 / std::sqrt(energy / n) : 0.0;
    const double amplitude = std::clamp(p.velocity, 0.0, 1.0);
    for (int i = 0; i < n; ++i)
        x[i] = amplitude * (x[i] + noiseScale * combed[static_cast<size_t>(i)]);

    writePos_ = 0;
    lossState_ = 0.0;
    allpassIn_ = 0.0;
    allpassOut_ = 0.0;
    pickupDelay_ = std::clamp(pickupPosition_ * period, 1.0, n - 2.0);
    level_ = 1.0;
    levelStep_ = perSampleDecay(p.decaySeconds);
    fadeLeft_ = -1;
    active_ = true;
}

void PluckedString::release(double decaySeconds)
{
    if (!active_)
        return;
    // Only the loop gain moves: retuning the loss filter here would shift
    // its phase delay and bend the dying note flat.
    const double oldStep = levelStep_;
    levelStep_ = std::min(oldStep, perSampleDecay(decaySeconds));
    loopGainTarget_ *= std::pow(levelStep_ / oldStep, period_);
}

void PluckedString::choke(double fadeSeconds)
{
    if (!active_ || fadeLeft_ >= 0)
        return;
    // A raised cosine: no corner in the envelope at either end, so nothing
    // for the ear to hear as a tick.
    fadeLength_ = std::max(1, static_cast<int>(std::lround(fadeSeconds * sampleRate_)));
    fadeLeft_ = fadeLength_;
}

float PluckedString::process()
{
    if (!active_)
        return 0.0f;

    const int n = length_;
    const double v = line_[static_cast<size_t>(writePos_)];
    lossState_ = v + lossPole_ * (lossState_ - v);
    const double tuned = allpassCoef_ * (lossState_ - allpassOut_) + allpassIn_;
    allpassIn_ = lossState_;
    allpassOut_ = tuned;
    loopGain_ = loopGainTarget_ + gainGlide_ * (loopGain_ - loopGainTarget_);
    const double y = loopGain_ * tuned;
    line_[static_cast<size_t>(writePos_)] = y;

    // The pickup hears the string where it sits: the wave arriving there
    // and its reflection from the bridge cancel for partials with a node
    // at the pickup, which is most of what sets a bridge pickup's tone.
    const double back = pickupDelay_;
    const int k = static_cast<int>(back);
    const double frac = back - k;
    const double a = line_[static_cast<size_t>((writePos_ - k + n) % n)];
    const double b = line_[static_cast<size_t>((writePos_ - k - 1 + n) % n)];
    const double mirrored = a + frac * (b - a);

    writePos_ = writePos_ + 1 == n ? 0 : writePos_ + 1;

    double out = y - mirrored;
    if (fadeLeft_ >= 0) {
        out *= 0.5 - 0.5 * std::cos(kPi * fadeLeft_ / fadeLength_);
        if (fadeLeft_-- == 0)
            active_ = false;
    }
    level_ *= levelStep_;
    if (level_ < kSilentLevel)
        active_ = false;
    return static_cast<float>(out);
}

} // namespace zelvar::render
