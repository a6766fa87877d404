// One vibrating guitar string as an extended Karplus-Strong loop: a delay
// line one period long, a loss filter for the string's damping, and an
// allpass that supplies the fractional part of the period so the tuning is
// exact at any sample rate. Everything the caller sets is in Hz and seconds,
// so a note sounds the same whatever the rate.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvar::render {

// How a string is struck and how it then rings.
struct Pluck
{
    double frequencyHz = 110.0;
    double velocity = 0.8;          // 0..1, scales the excitation
    double pickPosition = 0.13;     // fraction of the string length from the bridge
    double pickBrightnessHz = 4000; // cutoff of the pick's noise burst
    double decaySeconds = 4.0;      // time for the fundamental to fall 60 dB
    double lossCutoffHz = 4500;     // the lower, the faster the upper partials die
    std::uint32_t seed = 1;         // the noise of the pick; same seed, same note

    // The two ways the riff plays a string: let it sound, or rest the palm
    // on the strings next to the bridge.
    static Pluck open(double frequencyHz, double velocity, std::uint32_t seed);
    static Pluck palmMuted(double frequencyHz, double velocity, std::uint32_t seed);
};

class PluckedString
{
public:
    // pickupPosition is where the magnetic pickup sits, as a fraction of the
    // string length from the bridge; lowestHz bounds the delay line.
    void prepare(double sampleRate, double pickupPosition = 0.1, double lowestHz = 40.0);

    // Starts a note from rest; whatever the string was doing is discarded.
    void pluck(const Pluck& p);

    // The fretting hand lifts off: the note keeps its pitch and tone but
    // dies with the given 60 dB decay time.
    void release(double decaySeconds);

    // The pick lands on the string again: fade out within a few
    // milliseconds instead of stopping dead, which would click.
    void choke(double fadeSeconds = 0.005);

    float process();
    bool isActive() const { return active_; }

private:
    double perSampleDecay(double decaySeconds) const;

    double sampleRate_ = 48000.0;
    double pickupPosition_ = 0.1;
    std::vector<double> line_;
    double period_ = 0.0; // whole loop, in samples
    int length_ = 0;      // its integer delay-line part
    int writePos_ = 0;

    double lossPole_ = 0.0; // one-pole loss filter
    double lossState_ = 0.0;
    double allpassCoef_ = 0.0;
    double allpassIn_ = 0.0;
    double allpassOut_ = 0.0;
    double loopGain_ = 0.0;
    double loopGainTarget_ = 0.0; // the output scales with the gain, so it glides
    double gainGlide_ = 0.0;
    double pickupDelay_ = 0.0; // fractional samples back to the pickup's mirror point

    // The loop's own decay, tracked alongside it, tells when the note has
    // gone below hearing; the fade is the choke envelope.
    double level_ = 0.0;
    double levelStep_ = 1.0;
    int fadeLength_ = 0;
    int fadeLeft_ = -1; // negative while no fade is running
    bool active_ = false;
};

} // namespace zelvar::render
