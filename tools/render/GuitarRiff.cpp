// The demo riff: what a player would feed the amp straight from the guitar's
// jack. It is written as a score, expanded into per-string plucks and
// releases with a player's small inaccuracies, and played on six modelled
// strings through a model of the pickup and cable. Nothing is random from
// one run to the next, so renders can be compared sample for sample.
#include "tools/render/GuitarRiff.h"

#include "tools/render/PluckedString.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace zelvar::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTempoBpm = 120.0;
constexpr double kLengthSeconds = 15.0;
constexpr double kPeakDbfs = -12.0; // a typical hot single-coil/humbucker DI

constexpr int kStrings = 6;
// Standard tuning, low E first as in tablature.
constexpr std::array<double, kStrings> kOpenStringHz = {82.407, 110.0, 146.832, 195.998, 246.942, 329.628};
// No guitar is perfectly in tune with itself; these few cents are what make
// a chord beat gently instead of fusing into one synthetic tone.
constexpr std::array<double, kStrings> kDetuneCents = {1.5, -1.0, 2.0, -1.5, 1.0, -2.0};
// Bridge pickup, a little under 7 cm from the saddles of a 65 cm scale.
constexpr double kPickupPosition = 0.1;

using Frets = std::array<int, kStrings>;
constexpr int X = -1; // string not played

constexpr Frets kLowE = {0, X, X, X, X, X};
constexpr Frets kE5 = {0, 2, 2, X, X, X};
constexpr Frets kG5 = {3, 5, 5, X, X, X};
constexpr Frets kA5 = {X, 0, 2, 2, X, X};
constexpr Frets kEm = {0, 2, 2, 0, 0, 0};

constexpr Frets single(int string, int fret)
{
    Frets f = {X, X, X, X, X, X};
    f[static_cast<size_t>(string)] = fret;
    return f;
}

enum class Touch
{
    PalmMuted,
    Fretted, // rings until the fretting hand lets go
    LetRing, // the hand lets go gently and the chord dies away
};

struct Strike
{
    double beat;
    double lengthBeats; // until the hand stops the strings
    Frets frets;
    Touch touch;
    double velocity;
};

constexpr Touch M = Touch::PalmMuted;
constexpr Touch F = Touch::Fretted;

// Eight bars at 120 BPM: chugs and power chords, an E minor pentatonic
// lick, and a chord left to ring out.
const Strike kScore[] = {
    // Bar 1: eighth then sixteenth chugs into G5 - A5.
    {0.0, 0.4, kLowE, M, 0.9}, {0.5, 0.4, kLowE, M, 0.7}, {1.0, 0.4, kLowE, M, 0.85}, {1.5, 0.4, kLowE, M, 0.7},
    {2.0, 0.2, kLowE, M, 0.9}, {2.25, 0.2, kLowE, M, 0.6}, {2.5, 0.2, kLowE, M, 0.8}, {2.75, 0.2, kLowE, M, 0.6},
    {3.0, 0.45, kG5, F, 0.9}, {3.5, 0.45, kA5, F, 0.9},
    // Bar 2: an open E5, then the same answer.
    {4.0, 0.95, kE5, F, 1.0},
    {5.0, 0.4, kLowE, M, 0.85}, {5.5, 0.4, kLowE, M, 0.7},
    {6.0, 0.2, kLowE, M, 0.9}, {6.25, 0.2, kLowE, M, 0.6}, {6.5, 0.2, kLowE, M, 0.8}, {6.75, 0.2, kLowE, M, 0.6},
    {7.0, 0.45, kG5, F, 0.9}, {7.5, 0.45, kA5, F, 0.95},
    // Bar 3: syncopated.
    {8.0, 0.2, kLowE, M, 0.9}, {8.25, 0.2, kLowE, M, 0.6}, {8.5, 0.2, kLowE, M, 0.8}, {8.75, 0.2, kLowE, M, 0.6},
    {9.0, 0.45, kE5, F, 0.95}, {9.5, 0.2, kLowE, M, 0.75}, {9.75, 0.2, kLowE, M, 0.6},
    {10.0, 0.4, kLowE, M, 0.85}, {10.5, 0.4, kLowE, M, 0.7},
    {11.0, 0.45, kG5, F, 0.9}, {11.5, 0.45, kA5, F, 0.95},
    // Bar 4: chords held longer, back down to E.
    {12.0, 0.2, kLowE, M, 0.9}, {12.25, 0.2, kLowE, M, 0.6}, {12.5, 0.2, kLowE, M, 0.8}, {12.75, 0.2, kLowE, M, 0.6},
    {13.0, 0.95, kA5, F, 1.0}, {14.0, 0.9, kG5, F, 0.95}, {15.0, 0.9, kE5, F, 0.95},
    // Bars 5-6: the lick, descending from the top of the box and climbing back.
    {16.0, 0.45, single(5, 7), F, 0.85}, {16.5, 0.45, single(5, 5), F, 0.75},
    {17.0, 0.45, single(4, 8), F, 0.85}, {17.5, 0.45, single(4, 5), F, 0.75},
    {18.0, 0.22, single(3, 7), F, 0.85}, {18.25, 0.22, single(3, 4), F, 0.7},
    {18.5, 0.45, single(2, 7), F, 0.8}, {19.0, 0.45, single(2, 5), F, 0.8},
    {19.5, 0.45, single(1, 7), F, 0.85},
    {20.0, 0.22, single(1, 5), F, 0.8}, {20.25, 0.22, single(1, 7), F, 0.7},
    {20.5, 0.45, single(2, 5), F, 0.8}, {21.0, 0.45, single(2, 7), F, 0.85},
    {21.5, 0.45, single(3, 4), F, 0.8}, {22.0, 0.22, single(2, 7), F, 0.8},
    {22.25, 0.22, single(2, 5), F, 0.7}, {22.5, 0.9, single(1, 7), F, 0.9},
    {23.5, 0.2, kLowE, M, 0.8}, {23.75, 0.2, kLowE, M, 0.65},
    // Bar 7: the last chord, strummed once and left alone.
    {24.0, 3.0, kEm, Touch::LetRing, 1.0},
};

double releaseSeconds(Touch touch)
{
    switch (touch) {
    case Touch::PalmMuted: return 0.05;
    case Touch::Fretted: return 0.08;
    case Touch::LetRing: return 0.8;
    }
    return 0.08;
}

// The same small generator idea as the string's noise, kept separate so
// changing the timing feel never changes the pick sounds and vice versa.
class Humanizer
{
public:
    explicit Humanizer(std::uint32_t seed) : state_(seed) {}

    double uniform(double lo, double hi)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return lo + (hi - lo) * (static_cast<double>(state_) / 4294967296.0);
    }

private:
    std::uint32_t state_;
};

// One thing for a string to do at one sample.
struct Action
{
    std::int64_t sample;
    int string;
    int note; // so a late release cannot stop a newer note on the string
    bool isPluck;
    Pluck pluck;
    double releaseSeconds;
};

// Turns the score into per-string actions: chords are strummed low to high
// over a spread of 10-25 ms, and no stroke lands exactly on the grid or at
// exactly the written strength.
std::vector<Action> perform(double sampleRate)
{
    const double secondsPerBeat = 60.0 / kTempoBpm;
    Humanizer feel(0x5EED1234u);
    std::vector<Action> actions;
    int note = 0;
    for (size_t s = 0; s < std::size(kScore); ++s) {
        const Strike& strike = kScore[s];
        const int played = static_cast<int>(std::count_if(strike.frets.begin(), strike.frets.end(), [](int f) { return f != X; }));
        const double spread = played > 3 ? feel.uniform(0.018, 0.024) : feel.uniform(0.010, 0.014);
        const double gap = played > 1 ? spread / (played - 1) : 0.0;
        double t = strike.beat * secondsPerBeat + feel.uniform(-0.003, 0.003);
        int order = 0;
        const double end = (strike.beat + strike.lengthBeats) * secondsPerBeat;

        for (int str = 0; str < kStrings; ++str) {
            const int fret = strike.frets[static_cast<size_t>(str)];
            if (fret == X)
                continue;
            const double hz = kOpenStringHz[static_cast<size_t>(str)]
                * std::pow(2.0, (fret + kDetuneCents[static_cast<size_t>(str)] / 100.0) / 12.0);
            // The pick slows as it goes through the strings.
            const double velocity = std::clamp(strike.velocity * (1.0 - 0.04 * order++) + feel.uniform(-0.05, 0.05), 0.1, 1.0);
            const auto seed = static_cast<std::uint32_t>(0x2545F491u ^ (s * 2654435761u) ^ (static_cast<unsigned>(str) * 40503u));
            Pluck p = strike.touch == Touch::PalmMuted ? Pluck::palmMuted(hz, velocity, seed) : Pluck::open(hz, velocity, seed);
            p.pickPosition += feel.uniform(-0.015, 0.015);

            actions.push_back({std::llround(t * sampleRate), str, note, true, p, 0.0});
            actions.push_back({std::llround((end + (t - strike.beat * secondsPerBeat)) * sampleRate), str, note, false, p,
                               releaseSeconds(strike.touch)});
            t += gap * feel.uniform(0.8, 1.2);
        }
        ++note;
    }
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.sample < b.sample; });
    return actions;
}

// A real string stops vibrating where the pick lands, but a model that
// simply restarted would jump, so a re-pluck hands over between two voices:
// the old one fades in a few milliseconds while the new one starts.
class GuitarString
{
public:
    void prepare(double sampleRate)
    {
        for (PluckedString& v : voices_)
            v.prepare(sampleRate, kPickupPosition);
    }

    void pluck(int note, const Pluck& p)
    {
        voices_[current_].choke();
        current_ ^= 1u;
        voices_[current_].pluck(p);
        note_ = note;
    }

    void release(int note, double decaySeconds)
    {
        if (note == note_)
            voices_[current_].release(decaySeconds);
    }

    double process() { return static_cast<double>(voices_[0].process()) + static_cast<double>(voices_[1].process()); }

private:
    std::array<PluckedString, 2> voices_;
    size_t current_ = 0;
    int note_ = -1;
};

// The pickup's inductance against the cable's capacitance makes a gentle
// resonant low-pass a few kHz up; it is why a DI has a "presence" bump and
// little above it. The DC blocker stands in for the output's coupling.
class PickupAndCable
{
public:
    void prepare(double sampleRate)
    {
        const double f0 = std::min(4200.0, 0.4 * sampleRate);
        const double q = 1.3;
        const double w = 2.0 * kPi * f0 / sampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0_ = (1.0 - std::cos(w)) / 2.0 / a0;
        b1_ = (1.0 - std::cos(w)) / a0;
        b2_ = b0_;
        a1_ = -2.0 * std::cos(w) / a0;
        a2_ = (1.0 - alpha) / a0;
        dcPole_ = std::exp(-2.0 * kPi * 10.0 / sampleRate);
    }

    double process(double x)
    {
        const double y = b0_ * x + s1_;
        s1_ = b1_ * x - a1_ * y + s2_;
        s2_ = b2_ * x - a2_ * y;
        const double out = y - dcIn_ + dcPole_ * dcOut_;
        dcIn_ = y;
        dcOut_ = out;
        return out;
    }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double s1_ = 0.0, s2_ = 0.0;
    double dcPole_ = 0.0, dcIn_ = 0.0, dcOut_ = 0.0;
};

} // namespace

std::vector<float> synthesizeGuitarRiff(int sampleRate)
{
    if (sampleRate <= 0)
        return {};
    const double fs = sampleRate;
    const auto length = static_cast<size_t>(std::llround(kLengthSeconds * fs));

    std::array<GuitarString, kStrings> strings;
    for (GuitarString& s : strings)
        s.prepare(fs);
    PickupAndCable pickup;
    pickup.prepare(fs);

    const std::vector<Action> actions = perform(fs);
    size_t next = 0;
    std::vector<double> mix(length);
    for (size_t n = 0; n < length; ++n) {
        for (; next < actions.size() && actions[next].sample <= static_cast<std::int64_t>(n); ++next) {
            const Action& a = actions[next];
            GuitarString& s = strings[static_cast<size_t>(a.string)];
            if (a.isPluck)
                s.pluck(a.note, a.pluck);
            else
                s.release(a.note, a.releaseSeconds);
        }
        double sum = 0.0;
        for (GuitarString& s : strings)
            sum += s.process();
        mix[n] = pickup.process(sum);
    }

    // Calibrate to the level of a real instrument's output rather than to
    // full scale, so the amp models see the drive they were voiced for.
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0.0 ? std::pow(10.0, kPeakDbfs / 20.0) / peak : 0.0;
    std::vector<float> out(length);
    for (size_t n = 0; n < length; ++n)
        out[n] = static_cast<float>(mix[n] * gain);
    return out;
}

} // namespace zelvar::render
