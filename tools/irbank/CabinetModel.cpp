#include "CabinetModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>

#include "Fft.h"
#include "resources/CabinetBank.h"

namespace irbank {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpeedOfSound = 343.0; // m/s at about 20 degrees C

// One spectrum on a grid fine enough (10.8 Hz, 93 ms) that the minimum-phase
// responses and the room paths decay long before they could wrap around.
constexpr size_t kGrid = 8192;     // transform size at 88.2 kHz
constexpr size_t kLowGrid = 4096;  // the same bin spacing at 44.1 kHz
constexpr size_t kBins = kGrid / 2 + 1;
constexpr size_t kLowBins = kLowGrid / 2 + 1;
constexpr double kBinHz = kHighRate / static_cast<double>(kGrid);
// The tail and the noise floor are written over the span of a low-rate table.
constexpr size_t kTailSpan = 2 * kTableLength;

using Spectrum = std::vector<Complex>; // bins 0 .. kGrid/2
using Magnitude = std::vector<double>;

double binHz(size_t k) { return static_cast<double>(k) * kBinHz; }
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// ---------------------------------------------------------------------------
// Deterministic randomness (splitmix64; the standard distributions are not
// specified bit-exactly, so the few we need are written out).

class Random
{
public:
    explicit Random(std::initializer_list<int> key)
    {
        m_state = 0x5A17C0DEu;
        for (int k : key)
        {
            m_state ^= static_cast<uint64_t>(static_cast<int64_t>(k)) + 0x9E3779B97F4A7C15u + (m_state << 6) + (m_state >> 2);
            next();
        }
    }
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double symmetric() { return 2.0 * uniform() - 1.0; }
    double gaussian()
    {
        const double u1 = 1.0 - uniform(); // (0, 1]
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    uint64_t m_state;
};

// ---------------------------------------------------------------------------
// Analog magnitude shapes (f in Hz).

struct Peaking
{
    double hz, db, q;
};

// An analog peaking section, its gain factor worked out once.
class PeakingShape
{
public:
    explicit PeakingShape(const Peaking& p) : m_hz(p.hz), m_num(std::pow(10.0, p.db / 40.0) / p.q), m_den(1.0 / (std::pow(10.0, p.db / 40.0) * p.q)) {}
    double operator()(double f) const
    {
        const double x = f / m_hz;
        const double re = 1.0 - x * x;
        return std::sqrt((re * re + x * x * m_num * m_num) / (re * re + x * x * m_den * m_den));
    }

private:
    double m_hz, m_num, m_den;
};

double highPass2(double f, double hz, double q)
{
    const double x = f / hz;
    return x * x / std::hypot(1.0 - x * x, x / q);
}

double lowPass2(double f, double hz, double q)
{
    const double x = f / hz;
    return 1.0 / std::hypot(1.0 - x * x, x / q);
}

double butterworthLow(double f, double hz, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(f / hz, 2.0 * order));
}

// A causal first-order low-pass: the dulling of a path that leaves the
// speaker far off its axis or bounces off an absorbing surface.
Complex onePole(double f, double hz)
{
    const double x = f / hz;
    return Complex(1.0, -x) / (1.0 + x * x);
}

// Written-out complex product (std::complex's checks for infinities cost
// more than the arithmetic in these per-bin loops).
Complex mul(Complex a, Complex b)
{
    return Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

// Adds gain * dull(f) * delay(f) over all bins, the delay phasor advanced
// by rotation from bin to bin.
void addPath(std::vector<Complex>& sum, double gain, double dullHz, double seconds)
{
    const Complex step = std::polar(1.0, -2.0 * kPi * kBinHz * seconds);
    Complex phasor = 1.0;
    for (size_t k = 0; k < sum.size(); ++k)
    {
        const Complex term = dullHz > 0.0 ? mul(phasor, onePole(static_cast<double>(k) * kBinHz, dullHz)) : phasor;
        sum[k] += gain * term;
        if ((k & 255) == 255) // re-anchor now and then: no drift from the rotation
            phasor = std::polar(1.0, -2.0 * kPi * static_cast<double>(k + 1) * kBinHz * seconds);
        else
            phasor = mul(phasor, step);
    }
}

// Minimum-phase spectrum of a magnitude through the folded real cepstrum.
Spectrum minimumPhase(const Magnitude& mag)
{
    std::vector<Complex> c(kGrid);
    for (size_t k = 0; k < kBins; ++k)
        c[k] = std::log(std::max(mag[k], 1e-9));
    for (size_t k = kBins; k < kGrid; ++k)
        c[k] = c[kGrid - k];
    ifft(c);
    for (size_t n = 1; n < kGrid / 2; ++n)
        c[n] *= 2.0;
    for (size_t n = kGrid / 2 + 1; n < kGrid; ++n)
        c[n] = 0.0;
    fft(c);
    Spectrum out(kBins);
    for (size_t k = 0; k < kBins; ++k)
        out[k] = std::exp(c[k]);
    return out;
}

// The spectrum of a signal written at 88.2 kHz (zero-padded).
Spectrum spectrumOf(const std::vector<double>& samples)
{
    std::vector<Complex> c(kGrid);
    for (size_t n = 0; n < samples.size() && n < kGrid; ++n)
        c[n] = samples[n];
    fft(c);
    c.resize(kBins);
    return c;
}

// Both renderings of one spectrum: the full band at 88.2 kHz and the band
// below 22.05 kHz at 44.1 kHz (same bin spacing, half the transform size).
TablePair render(const Spectrum& s)
{
    TablePair out;
    std::vector<double> high = realFromHalfSpectrum(s, kGrid);
    out.high.assign(high.begin(), high.begin() + kTableLength);
    std::vector<Complex> lowBins(s.begin(), s.begin() + kLowBins);
    std::vector<double> low = realFromHalfSpectrum(lowBins, kLowGrid);
    out.low.assign(low.begin(), low.begin() + kTableLength);
    return out;
}

double peakMagnitude(const std::vector<double>& v)
{
    double p = 0.0;
    for (double x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

int peakIndex(const std::vector<double>& v)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(v.size()); ++i)
        if (std::fabs(v[static_cast<size_t>(i)]) > std::fabs(v[static_cast<size_t>(best)]))
            best = i;
    return best;
}

double sumOf(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s;
}

// Parseval: energy of the impulse response of a spectrum at 88.2 kHz.
double impulseEnergy(const Spectrum& s)
{
    double e = std::norm(s[0]) + std::norm(s[kBins - 1]);
    for (size_t k = 1; k + 1 < kBins; ++k)
        e += 2.0 * std::norm(s[k]);
    return e / static_cast<double>(kGrid);
}

// ---------------------------------------------------------------------------
// Recorded cabinets.

struct CabinetVoice
{
    double resonanceHz, resonanceQ; // speaker in its box: bass extent
    double rollOffHz;               // cone stops radiating above this
    int rollOffOrder;
    std::array<Peaking, 5> breakUp; // cone break-up, about 1 - 5 kHz
    Peaking body;                   // broad low-mid character of the box
    Peaking presence;               // the cone's break-up region as a whole
    double coneRadius;              // m; sets the near field
    std::array<double, 2> edges;    // m, cone centre to the nearest baffle edges
    double centreHeight;            // m, speaker centre above the cabinet base
    double rearPath;                // m, detour of the rear wave (0: closed back)
    double rearGain;
};

// "A1x12": closed-back 1x12, the deepest and tightest bass.
// "C1x10": closed-back 1x10, a bit higher resonance, aggressive upper mids.
// "O1x10": open-back 1x10, looser bass thinned by the rear wave.
// "S1x8": small open-back 1x8, little bass, nasal mids, a bit more top.
const CabinetVoice kCabinets[kCabinetCabinets] = {
    {70.0, 1.8, 5400.0, 5,
     {{{1250.0, 0.5, 2.5}, {2600.0, 3.0, 2.5}, {3500.0, -2.0, 5.0}, {4200.0, 3.5, 3.0}, {5200.0, -2.0, 4.0}}},
     {450.0, -2.0, 0.7}, {3300.0, 3.5, 1.0}, 0.13, {{0.22, 0.26}}, 0.30, 0.0, 0.0},
    {110.0, 1.75, 6000.0, 5,
     {{{1700.0, 2.0, 3.0}, {2900.0, 5.0, 2.5}, {3900.0, -3.0, 5.0}, {4700.0, 3.0, 3.0}, {1050.0, -2.0, 3.0}}},
     {1200.0, 4.5, 1.2}, {3500.0, 3.5, 1.0}, 0.11, {{0.19, 0.22}}, 0.26, 0.0, 0.0},
    {95.0, 1.3, 6300.0, 5,
     {{{1100.0, 0.5, 2.0}, {2300.0, 3.0, 2.0}, {3200.0, -1.5, 4.5}, {3900.0, 4.0, 3.0}, {4800.0, -2.0, 5.0}}},
     {500.0, -4.0, 0.8}, {3100.0, 6.5, 1.0}, 0.11, {{0.20, 0.23}}, 0.27, 0.42, 0.55},
    {130.0, 1.5, 6600.0, 5,
     {{{1800.0, 1.0, 3.0}, {3300.0, 4.0, 2.5}, {4300.0, -2.0, 5.0}, {5200.0, 3.0, 4.0}, {2500.0, -1.0, 4.0}}},
     {950.0, 4.5, 1.2}, {3600.0, 4.0, 1.0}, 0.085, {{0.15, 0.18}}, 0.22, 0.33, 0.65},
};

constexpr double kProximityLimit = 4.0;
constexpr double kDustCapLevel = 0.18; // -15 dB before the microphone and the aim take their share
constexpr double kDustCapHz = 12000.0;

struct MicVoice
{
    double lowCutHz, lowCutQ;
    std::array<Peaking, 3> shape;
    double topHz, topQ;
    double gradient; // pressure-gradient share: drives the proximity effect
    double recess;   // m from the front of the grille to the diaphragm
};

// "AKGP420": large-diaphragm condenser, cardioid, flat and extended.
// "SM57": dynamic cardioid, bass already thinned, presence peak near 5.8 kHz.
// "SM58": the same capsule family behind a ball grille: peak lower, top darker.
// "R122MKII": ribbon, figure of eight: dark top, warm low mids, strong proximity.
const MicVoice kMicrophones[kCabinetMicrophones] = {
    {30.0, 0.7, {{{11000.0, 3.0, 1.2}, {3000.0, 0.5, 1.0}, {150.0, 0.5, 0.8}}}, 24000.0, 0.7, 0.6, 0.024},
    {80.0, 0.6, {{{5800.0, 7.5, 1.5}, {9000.0, -3.0, 2.0}, {2000.0, 1.0, 1.0}}}, 14000.0, 0.7, 0.5, 0.006},
    {85.0, 0.6, {{{4500.0, 5.0, 1.4}, {8500.0, -4.0, 1.5}, {1500.0, 0.5, 1.0}}}, 8000.0, 0.6, 0.5, 0.021},
    {25.0, 0.7, {{{250.0, 1.5, 0.8}, {3000.0, -1.0, 0.7}, {550.0, 1.0, 1.0}}}, 7500.0, 0.55, 0.75, 0.016},
};

struct PositionVoice
{
    double offAxisHz;  // corner of the off-axis top loss (0: on axis)
    double combGain;   // second arrival from the dust cap across the cone
    double combDelay;  // s after the direct sound
    double grilleGap;  // m from the grille cloth to the radiating cone area
    double breakUpScale;
};

// "Axis": at the dust cap, brightest. "OffL"/"OffR": toward the cone edge
// and angled, duller, each with its own small comb.
const PositionVoice kPositions[kCabinetPositions] = {
    {0.0, 0.0, 0.0, 0.030, 1.0},
    {3600.0, -0.15, 0.17e-3, 0.034, 0.80},
    {3600.0, -0.12, 0.26e-3, 0.036, 0.75},
};

// m from the mic's grille to the speaker cloth for "Dist0".."Dist2".
const double kDistances[kCabinetDistances] = {0.010, 0.051, 0.300};

// The recordings were trimmed so that the shortest path (an "SM57" on axis
// at "Dist0") starts this many low-rate samples in (half a sample after
// the first: its onset is under way by sample 1, as in a tightly trimmed
// recording).
constexpr double kShortestPath = 0.030 + 0.010 + 0.006;
constexpr double kLeadInSamples = 0.5;

constexpr double kStandHeight = 0.62; // m, stand under the cabinet for "Stand"
constexpr double kRoomWallBehindMic = 1.6;
constexpr double kRoomCeiling = 2.7;
constexpr double kRoomSideWall = 1.25;

struct Path
{
    double gain;
    double delay;    // s after the direct sound
    double dullHz;   // one-pole colouring of the path
};

TablePair synthesizeRecordingRaw(const Recording& r)
{
    const CabinetVoice& cab = kCabinets[r.cabinet];
    const MicVoice& mic = kMicrophones[r.microphone];
    const PositionVoice& pos = kPositions[r.position];
    const bool grf = r.environment == 1;

    // Session: the same rig set up again; the speaker and the box are the
    // same, but warm-up and re-tightened screws move the break-up a little.
    Random rig({1, r.session, r.cabinet});
    const double resonanceHz = cab.resonanceHz * (1.0 + 0.02 * rig.symmetric());
    std::array<Peaking, 5> breakUp = cab.breakUp;
    for (Peaking& p : breakUp)
    {
        p.hz *= 1.0 + 0.012 * rig.symmetric();
        p.db = p.db * pos.breakUpScale + 0.6 * rig.symmetric();
    }
    // Placement: every recording is its own placement of the mic (a couple
    // of millimetres, a few degrees), and of the floor and room geometry.
    Random place({2, r.session, r.cabinet, r.position, r.distance, r.environment, r.microphone});
    const double direct = pos.grilleGap + kDistances[r.distance] + mic.recess + 0.0025 * place.symmetric();
    const double offAxisHz = pos.offAxisHz * (1.0 + 0.06 * place.symmetric());
    const double combDelay = pos.combDelay * (1.0 + 0.08 * place.symmetric());
    const double heightJitter = 0.02 * place.symmetric();
    const double floorJitter = 1.0 + 0.05 * place.symmetric();
    const double tiltDb = 0.4 * place.symmetric();

    const double nearField = direct + 2.0 * cab.coneRadius; // effective source distance
    // The capsule's gradient part hears the cone's near field from closer
    // than its far-field size suggests.
    const double proximityDistance = direct + 0.5 * cab.coneRadius;
    const double arrival = kLeadInSamples / kLowRate + (direct - kShortestPath) / kSpeedOfSound;

    // Magnitude of speaker, mic, proximity and position.
    std::vector<PeakingShape> shapes;
    for (const Peaking& p : breakUp)
        shapes.emplace_back(p);
    shapes.emplace_back(cab.body);
    // Off the axis the mic hears less of the break-up region as a whole.
    shapes.emplace_back(Peaking{cab.presence.hz, cab.presence.db * pos.breakUpScale, cab.presence.q});
    for (const Peaking& p : mic.shape)
        shapes.emplace_back(p);
    const double tiltPerOctave = tiltDb / 4.0;
    Magnitude mag(kBins);
    for (size_t k = 0; k < kBins; ++k)
    {
        const double f = std::max(binHz(k), 0.5 * kBinHz);
        // Above the cone's roll-off the dust cap keeps radiating on its own,
        // some 30 dB down: the top levels off instead of falling away.
        const double cone = butterworthLow(f, cab.rollOffHz, cab.rollOffOrder);
        // (The cap is small: at these frequencies it beams, and off the axis
        // little of it arrives.)
        const double cap = (offAxisHz > 0.0 ? 0.4 : 1.0) * kDustCapLevel * highPass2(f, 2500.0, 0.7) *
                           lowPass2(f, kDustCapHz, 0.6);
        double g = highPass2(f, resonanceHz, cab.resonanceQ) * std::hypot(cone, cap);
        for (const PeakingShape& shape : shapes)
            g *= shape(f);
        g *= highPass2(f, mic.lowCutHz, mic.lowCutQ) * lowPass2(f, mic.topHz, mic.topQ);
        // Proximity: the gradient part of the capsule sees the 1/(kr) near
        // field of the cone, so bass rises as the mic comes closer.
        const double kr = 2.0 * kPi * f * proximityDistance / kSpeedOfSound;
        // Close to a cone of this size the gradient stops growing like a
        // point source's: the boost levels off at about 12 dB.
        g *= std::min(std::hypot(1.0, mic.gradient / kr), kProximityLimit);
        if (offAxisHz > 0.0)
            g *= lowPass2(f, offAxisHz, 0.6);
        g *= dbToGain(tiltPerOctave * std::log2(f / 1000.0)); // slight aim tilt
        mag[k] = g;
    }
    const Spectrum speaker = minimumPhase(mag);

    // The acoustic paths, relative to the direct sound.
    std::vector<Path> paths;
    if (pos.combGain != 0.0)
        paths.push_back({pos.combGain, combDelay, 7000.0});
    // Baffle edges: diffraction with inverted sign, heard more from afar.
    for (double e : cab.edges)
    {
        const double via = e + std::hypot(e, direct);
        paths.push_back({-0.3 * nearField / (via + 2.0 * cab.coneRadius), (via - direct) / kSpeedOfSound, 2500.0});
    }
    // Open back: the rear wave comes round the box inverted and dull; it
    // cancels the deep bass (the open-back thinness).
    if (cab.rearPath > 0.0)
    {
        const double via = direct + cab.rearPath;
        paths.push_back({-cab.rearGain * nearField / (via + 2.0 * cab.coneRadius), cab.rearPath / kSpeedOfSound, 500.0});
    }
    // Floor. "Stand": the cabinet on a stand, a long way down and back at a
    // steep angle: late, weak and dull. "GRF": cabinet on the ground, mic at
    // the speaker's height: an early, strong ground reflection.
    {
        const double height = cab.centreHeight + (grf ? 0.0 : kStandHeight) + heightJitter;
        const double via = std::hypot(direct, 2.0 * height);
        const double rho = (grf ? 0.85 : 0.45) * floorJitter;
        paths.push_back({rho * nearField / (via + 2.0 * cab.coneRadius), (via - direct) / kSpeedOfSound, grf ? 5000.0 : 700.0});
    }
    if (!grf)
    {
        // The room around the stand: wall behind the mic, side wall, ceiling.
        const double height = cab.centreHeight + kStandHeight + heightJitter;
        const double vias[3] = {direct + 2.0 * kRoomWallBehindMic * floorJitter, std::hypot(direct, 2.0 * kRoomSideWall),
                                std::hypot(direct, 2.0 * (kRoomCeiling - height))};
        const double dull[3] = {1800.0, 2200.0, 1500.0};
        for (int i = 0; i < 3; ++i)
            paths.push_back({0.2 * nearField / (vias[i] + 2.0 * cab.coneRadius), (vias[i] - direct) / kSpeedOfSound, dull[i]});
    }

    std::vector<Complex> around(kBins, Complex(0.0, 0.0));
    addPath(around, 1.0, 0.0, arrival);
    for (const Path& p : paths)
        addPath(around, p.gain, p.dullHz, arrival + p.delay);
    Spectrum s(kBins);
    for (size_t k = 0; k < kBins; ++k)
        s[k] = mul(speaker[k], around[k]);

    // Diffuse tail and noise floor, relative to the direct sound's peak.
    const double directPeak = peakMagnitude(realFromHalfSpectrum(s, kGrid));
    const double tailDb = (grf ? -68.0 : -60.0) + 20.0 * std::log10(nearField / 0.1);
    const double rt60 = grf ? 0.15 : 0.4;
    const double tailStart = arrival + 1.2e-3;
    Spectrum dulled(kBins);
    for (size_t k = 0; k < kBins; ++k)
        dulled[k] = mul(speaker[k], onePole(binHz(k), 3500.0));
    const double sigma = directPeak * dbToGain(tailDb) / std::sqrt(impulseEnergy(dulled));
    Random noise({3, r.session, r.cabinet, r.position, r.distance, r.environment, r.microphone});
    std::vector<double> tail(kTailSpan), floorNoise(kTailSpan);
    for (size_t n = 0; n < kTailSpan; ++n)
    {
        const double t = static_cast<double>(n) / kHighRate;
        double env = 0.0;
        if (t > tailStart)
        {
            const double rise = std::min(1.0, (t - tailStart) / 1.0e-3);
            env = 0.5 * (1.0 - std::cos(kPi * rise)) * std::exp(-6.907755 * (t - tailStart) / rt60);
        }
        tail[n] = sigma * env * noise.gaussian();
        floorNoise[n] = directPeak * dbToGain(-100.0) * noise.gaussian();
    }
    const Spectrum tailSpectrum = spectrumOf(tail);
    const Spectrum floorSpectrum = spectrumOf(floorNoise);
    for (size_t k = 0; k < kBins; ++k)
        s[k] += mul(dulled[k], tailSpectrum[k]) + floorSpectrum[k];

    return render(s);
}

// The high-rate set is stored 1.2 dB below the low-rate one: half the
// low-rate peak would lie just above the stored high-rate range.
constexpr double kHighRateTrim = 0.87;

double nominalLowPeak(int pair)
{
    // Recorded levels vary by a fraction of a dB around -11 dBFS.
    Random level({4, pair});
    return 0.28 * dbToGain(0.3 * level.symmetric());
}

void fillSilence(std::vector<double>& v, double level, int seed)
{
    Random dither({5, seed});
    for (double& x : v)
        if (x == 0.0)
            x = level * (dither.uniform() < 0.5 ? -1.0 : 1.0) * (0.5 + dither.uniform());
}

// ---------------------------------------------------------------------------
// Composed components: short building blocks the user balances with "Vol
// Lo", "Width" and "Vol Hi": a low-frequency body, a side (width) signal
// that the right channel subtracts, and high-frequency sparkle.

struct Arrival
{
    double delay; // low-rate samples (the first is shifted by the placement search)
    double gain;
    double dullHz; // 0: undulled
};

struct ComponentDesign
{
    int length;                   // low-rate samples; zeros after
    double peak;                  // exact low-rate peak
    double lowCutHz, lowCutQ;     // 0: none
    double highCutHz, highCutQ;   // 0: none
    std::vector<Peaking> shape;
    std::vector<Arrival> arrivals;
    int lowPeakAt, highPeakAt;    // required peak samples (-1: free)
    double lowSum, highSum;       // required sums (0: free); the low sum is met through the high cut
};

const double kLevelLo = 0.3548;     // -9 dB
const double kLevelWidth = 0.02239; // -33 dB
const double kLevelHiSoft = 0.1;    // -20 dB
const double kLevelHiLoud = 0.1778; // -15 dB

std::vector<ComponentDesign> componentDesigns()
{
    return {
        // 1/2: "Cab2" Lo: a full, round body with a little box reflection.
        {120, kLevelLo, 0, 0, 0 /*solved*/, 0.75, {{180.0, 3.0, 0.9}, {1400.0, 1.5, 1.5}},
         {{1.5, 1.0, 0}, {38.0, 0.3, 1200.0}}, -1, -1, 2.256, 2.232},
        // 3/4: "Cab2" Width: band-limited side signal, a short decorrelating cluster.
        {60, kLevelWidth, 300.0, 0.7, 3200.0, 0.7, {},
         {{16.5, 1.0, 0}, {22.8, -0.7, 2500.0}, {29.6, 0.35, 0}}, 18, 37, 0, 0},
        // 5/6: Hi for "Cab2".."Cab6": presence and sparkle.
        {20, kLevelHiSoft, 2200.0, 0.8, 9000.0, 0.7, {{4500.0, 4.0, 1.5}}, {{1.2, 1.0, 0}}, -1, -1, 0, 0},
        // 7/8: Lo for "Cab3", "Cab7", "Cab8": a body heard from half a metre, with floor and box.
        {190, kLevelLo, 90.0, 0.7, 2600.0, 0.8, {{1200.0, 3.0, 1.5}, {2400.0, 3.0, 2.5}},
         {{62.0, 1.0, 0}, {91.0, 0.45, 1500.0}, {133.0, -0.25, 900.0}}, 64, 129, 0, 0},
        // 9/10: Width for "Cab3".."Cab8".
        {90, kLevelWidth, 400.0, 0.7, 2500.0, 0.7, {},
         {{6.7, 1.0, 0}, {16.1, -0.8, 0}, {28.4, 0.5, 1800.0}, {44.7, -0.3, 1200.0}}, -1, -1, 0, 0},
        // 11/12: "Cab4" Lo: dark, honky mid body.
        {150, kLevelLo, 0, 0, 1900.0, 0.9, {{650.0, 4.0, 1.2}}, {{3.1, 1.0, 0}, {55.0, 0.3, 1000.0}}, -1, -1, 0, 0},
        // 13/14: "Cab5" Lo: tight and bright, strong break-up.
        {100, kLevelLo, 0, 0, 4200.0, 0.8, {{2500.0, 5.0, 3.0}, {3400.0, -5.0, 5.0}}, {{2.2, 1.0, 0}}, -1, -1, 0, 0},
        // 15/16: "Cab6" Lo: warm body with a strong early reflection.
        {170, kLevelLo, 0, 0, 2300.0, 0.7, {{900.0, 2.0, 1.0}}, {{4.4, 1.0, 0}, {73.4, 0.55, 1100.0}}, -1, -1, 0, 0},
        // 17/18: Hi for "Cab1" and "Cab7": bright sparkle.
        {32, kLevelHiLoud, 3000.0, 0.9, 10000.0, 0.7, {{5500.0, 3.0, 2.0}}, {{1.7, 1.0, 0}, {9.0, 0.3, 0}}, -1, -1, 0, 0},
        // 19/20: Hi for "Cab8": softer, with a short comb.
        {48, kLevelHiSoft, 2500.0, 0.7, 7500.0, 1.0, {}, {{2.5, 1.0, 0}, {9.0, -0.35, 0}, {16.0, 0.2, 0}}, -1, -1, 0, 0},
    };
}

// Tapers the response to zero at `length` low-rate samples; t in low-rate samples.
double componentWindow(double t, int length)
{
    const double fade = std::max(4.0, length / 4.0);
    const double start = length - fade;
    if (t < start)
        return 1.0;
    if (t >= length)
        return 0.0;
    return 0.5 * (1.0 + std::cos(kPi * (t - start + 1.0) / (fade + 1.0)));
}

Spectrum componentShape(const ComponentDesign& d, double highCutHz)
{
    std::vector<PeakingShape> shapes(d.shape.begin(), d.shape.end());
    Magnitude mag(kBins);
    for (size_t k = 0; k < kBins; ++k)
    {
        const double f = std::max(binHz(k), 0.5 * kBinHz);
        double g = 1.0;
        if (d.lowCutHz > 0.0)
            g *= highPass2(f, d.lowCutHz, d.lowCutQ);
        if (highCutHz > 0.0)
            g *= lowPass2(f, highCutHz, d.highCutQ) * butterworthLow(f, 2.5 * highCutHz, 2);
        for (const PeakingShape& shape : shapes)
            g *= shape(f);
        mag[k] = g;
    }
    return minimumPhase(mag);
}

TablePair renderComponent(const ComponentDesign& d, const Spectrum& shape, double shift)
{
    std::vector<Complex> around(kBins, Complex(0.0, 0.0));
    for (const Arrival& ar : d.arrivals)
        addPath(around, ar.gain, ar.dullHz, (ar.delay + shift) / kLowRate);
    Spectrum s(kBins);
    for (size_t k = 0; k < kBins; ++k)
        s[k] = mul(shape[k], around[k]);
    TablePair p = render(s);
    for (int n = 0; n < kTableLength; ++n)
    {
        p.low[static_cast<size_t>(n)] *= componentWindow(n, d.length);
        p.high[static_cast<size_t>(n)] *= componentWindow(0.5 * n, d.length);
    }
    return p;
}

} // namespace

Recording recordingOfPair(int pair)
{
    Recording r{};
    r.session = pair / 288;
    r.cabinet = pair / 72 % 4;
    r.position = pair / 24 % 3;
    r.distance = pair / 8 % 3;
    r.environment = pair / 4 % 2;
    r.microphone = pair % 4;
    return r;
}

void normalizeRecordedPair(TablePair& pair, int pairNumber)
{
    const double lowPeak = peakMagnitude(pair.low);
    const double highPeak = peakMagnitude(pair.high);
    if (lowPeak <= 0.0 || highPeak <= 0.0)
        return;
    const double gain = nominalLowPeak(pairNumber) / lowPeak;
    // Nearly the same gain keeps both rates equally loud (a high-rate table
    // holds twice the samples of the same response, so about half the
    // peak); the clamp only acts on responses with unusual top-end content.
    const double highGain = std::clamp(gain * kHighRateTrim, 1.001 * kHighPeakMin / highPeak, 0.992 * kHighPeakMax / highPeak);
    for (double& x : pair.low)
        x *= gain;
    for (double& x : pair.high)
        x *= highGain;
    fillSilence(pair.low, 1e-9, 2 * pairNumber);
    fillSilence(pair.high, 1e-9, 2 * pairNumber + 1);
}

TablePair synthesizeRecording(int pair)
{
    TablePair p = synthesizeRecordingRaw(recordingOfPair(pair));
    normalizeRecordedPair(p, pair);
    return p;
}

TablePair synthesizeComponent(int component)
{
    const ComponentDesign d = componentDesigns()[static_cast<size_t>(component)];
    double highCut = d.highCutHz;

    if (d.lowSum > 0.0)
    {
        // The body's bandwidth sets how its area (the bass level) relates to
        // its peak; find the bandwidth with the required ratio.
        const double want = d.lowSum / d.peak;
        double lo = 300.0, hi = 12000.0;
        for (int i = 0; i < 40; ++i)
        {
            const double mid = std::sqrt(lo * hi);
            const TablePair p = renderComponent(d, componentShape(d, mid), 0.0);
            const double ratio = sumOf(p.low) / peakMagnitude(p.low);
            (ratio > want ? lo : hi) = mid; // wider band -> sharper peak -> lower ratio
        }
        highCut = std::sqrt(lo * hi);
    }

    double shift = 0.0;
    if (d.lowPeakAt >= 0)
    {
        // Place the main arrival so that both renderings peak where wanted:
        // the middle of the widest run of shifts that satisfies both.
        const Spectrum shape = componentShape(d, highCut);
        int runStart = -1, bestStart = -1, bestLength = 0;
        const int steps = 240;
        for (int i = 0; i <= steps; ++i)
        {
            const double sh = -3.0 + 6.0 * i / steps;
            const TablePair p = renderComponent(d, shape, sh);
            const bool ok = peakIndex(p.low) == d.lowPeakAt && peakIndex(p.high) == d.highPeakAt;
            if (ok && runStart < 0)
                runStart = i;
            if ((!ok || i == steps) && runStart >= 0)
            {
                const int len = (ok ? i + 1 : i) - runStart;
                if (len > bestLength)
                {
                    bestLength = len;
                    bestStart = runStart;
                }
                runStart = -1;
            }
        }
        if (bestLength == 0)
        {
            std::fprintf(stderr, "zelvar-irbank: component %d cannot be placed at samples %d/%d\n", component,
                         d.lowPeakAt, d.highPeakAt);
            std::exit(1);
        }
        shift = -3.0 + 6.0 * (bestStart + 0.5 * (bestLength - 1)) / steps;
    }

    TablePair p = renderComponent(d, componentShape(d, highCut), shift);
    const double gain = d.peak / peakMagnitude(p.low);
    for (double& x : p.low)
        x *= gain;
    double highGain = gain;
    if (d.highSum > 0.0)
        highGain = d.highSum / sumOf(p.high);
    for (double& x : p.high)
        x *= highGain;
    return p;
}

std::vector<double> synthesizeBank(unsigned threads)
{
    std::vector<double> bank(static_cast<size_t>(kTableCount) * kTableLength, 0.0);
    auto store = [&bank](int table, const std::vector<double>& v) {
        std::copy(v.begin(), v.end(), bank.begin() + static_cast<std::ptrdiff_t>(table) * kTableLength);
    };
    for (int c = 0; c < kComponentPairs; ++c)
    {
        const TablePair p = synthesizeComponent(c);
        store(1 + 2 * c, p.low);
        store(2 + 2 * c, p.high);
    }

    threads = std::max(1u, std::min(threads, 16u));
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            for (int k = static_cast<int>(w); k < kRecordedPairs; k += static_cast<int>(threads))
            {
                const TablePair p = synthesizeRecording(k);
                store(recordedCabinetTable(k, false), p.low);
                store(recordedCabinetTable(k, true), p.high);
            }
        });
    for (std::thread& t : workers)
        t.join();
    return bank;
}

} // namespace irbank
