// Tone-stack designs against independent evaluations: every element-list
// network against a nodal solve of its circuit, the coefficient tables
// against a second transcription, and the stated DC gains and symmetries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "NodalNetwork.h"
#include "spectral/RationalDesign.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// Indexed by model number 0 to 14 and used only in failure messages.
const char* const kModelNames[15] = {
    "Classic_M", "Classic_F",  "Classic_J",  "Classic_V",  "Classic_B",   "M_JTM45",   "M_1962",        "Voigt_2012",
    "Voigt_1940", "F_BandMaster", "Big_M", "HiFi_Flat", "HiFi_Scoop", "HiFi_Hump", "HiFi_Symmetric"};

cd jw(double hz)
{
    return {0.0, 2.0 * kPi * hz};
}

// A false return from toneStackDesign records a test failure, but the design is still returned in
// whatever state it was left.
CRationalDesign design(uint32_t model, uint32_t guitarType, double treble, double mids, double bass, double slope)
{
    CRationalDesign d;
    EXPECT_TRUE(toneStackDesign(model, guitarType, treble, mids, bass, slope, d));
    return d;
}

double taper(double v)
{
    return v <= 0.5 ? 0.2 * v : 1.6 * v - 0.7;
}

// Element lists, in ohms and farads; k doubles every capacitor.
NodalNetwork networkA(double R1, double R2, double R3, double R4, double C1, double C2, double C3, double t, double m,
                      double l, double k)
{
    NodalNetwork n;
    n.capacitor("in", "T", C1 * k);
    n.resistor("T", "out", (1 - t) * R1);
    n.resistor("out", "U", t * R1);
    n.resistor("in", "S", R4);
    n.capacitor("S", "U", C2 * k);
    n.capacitor("S", "W", C3 * k);
    n.resistor("U", "V", l * R2);
    n.resistor("V", "W", (1 - m) * R3);
    n.resistor("W", "gnd", m * R3);
    return n;
}

// Like networkA but behind a 38 k source resistance. slope scales the 100 k from in2 to S, and
// mids sets a 10 k variable resistor to ground.
NodalNetwork networkB(double t, double m, double l, double slope, double k)
{
    NodalNetwork n;
    n.resistor("in", "in2", 38e3);
    n.capacitor("in2", "T", 250e-12 * k);
    n.resistor("T", "out", (1 - t) * 250e3);
    n.resistor("out", "U", t * 250e3);
    n.resistor("in2", "S", 100e3 * slope);
    n.capacitor("S", "U", 100e-9 * k);
    n.capacitor("S", "V", 47e-9 * k);
    n.resistor("U", "V", l * 250e3);
    n.resistor("V", "gnd", m * 10e3);
    return n;
}

// The bass side shared by networks J and K.
void bassSide(NodalNetwork& n, double l, double k)
{
    // The path from the input to ground through 100 k, the split 1 M bass pot, and 68 k. Each pot
    // leg is bypassed by its own capacitor.
    n.resistor("in", "P", 100e3);
    n.resistor("P", "Q", (1 - l) * 1e6);
    n.resistor("Q", "R", l * 1e6);
    n.capacitor("P", "Q", 680e-12 * k);
    n.capacitor("Q", "R", 4.7e-9 * k);
    n.resistor("R", "gnd", 68e3);
}

// h times 1 M is the resistor from Q to out, which circuitOf sets from mids or from slope.
NodalNetwork networkJ(double t, double l, double h, double k)
{
    NodalNetwork n;
    bassSide(n, l, k);
    n.capacitor("in", "T", 470e-12 * k);
    n.resistor("T", "out", (1 - t) * 1e6);
    n.resistor("out", "U", t * 1e6);
    n.capacitor("U", "gnd", 4.7e-9 * k);
    n.resistor("Q", "out", h * 1e6);
    return n;
}

// A treble pot divides the input at V, which reaches out through 1 nF; the bass side reaches out
// through 100 k.
NodalNetwork networkK(double t, double l, double k)
{
    NodalNetwork n;
    bassSide(n, l, k);
    n.resistor("in", "V", (1 - t) * 1e6);
    n.resistor("V", "gnd", t * 1e6);
    n.capacitor("V", "out", 1e-9 * k);
    n.resistor("Q", "out", 100e3);
    return n;
}

// From S, a low path through Rl and Cl to ground and a high path through Ch and Rh meet the ends
// of the pot Rp, whose wiper is out at position m. With seriesResistors, each capacitor gets 100 k
// in series.
NodalNetwork networkT(double Rl, double Cl, double Ch, double Rh, double Rp, bool seriesResistors, double m,
                      double k)
{
    NodalNetwork n;
    n.resistor("in", "S", 1e3);
    n.resistor("S", "A", Rl);
    if (seriesResistors) {
        n.resistor("A", "A1", 100e3);
        n.capacitor("A1", "gnd", Cl * k);
        n.capacitor("S", "B1", Ch * k);
        n.resistor("B1", "B", 100e3);
    } else {
        n.capacitor("A", "gnd", Cl * k);
        n.capacitor("S", "B", Ch * k);
    }
    n.resistor("B", "gnd", Rh);
    n.resistor("A", "out", m * Rp);
    n.resistor("out", "B", (1 - m) * Rp);
    return n;
}

// slope 0.25 gives about 3.3e-10, so the resistor is under a milliohm but still not zero and is
// never merged. slope 1 gives 0.2, about 200 k, and slope 4 gives 1.0, the full 1 M.
double classicJIsolation(double slope)
{
    return slope / 3.75 - 0.066666666;
}

// The circuit of an element-list model at the given knobs, or an empty
// network for the table models.
bool circuitOf(uint32_t model, uint32_t guitarType, double treble, double mids, double bass, double slope,
               NodalNetwork& n)
{
    const double k = guitarType == 1 ? 2.0 : 1.0;
    switch (model) {
    case 0:
        n = networkA(220e3, 1e6, 22e3, 33e3 * slope, 470e-12, 22e-9, 22e-9, treble, mids, taper(bass), k);
        return true;
    case 5:
        n = networkA(250e3, 1e6, 25e3, 56e3 * slope, 270e-12, 20e-9, 20e-9, treble, mids, taper(bass), k);
        return true;
    case 6:
        n = networkA(250e3, 1e6, 22e3, 56e3 * slope, 220e-12, 22e-9, 22e-9, treble, mids, taper(bass), k);
        return true;
    case 1: n = networkB(treble, mids, bass, slope, k); return true;
    // For a guitar, model 2 ignores mids and derives its isolation from slope. A bass uses mids
    // directly.
    case 2: n = networkJ(treble, bass, guitarType == 1 ? mids : classicJIsolation(slope), k); return true;
    case 4: n = networkK(treble, bass, k); return true;
    case 10: n = networkT(39e3 * slope, 10e-9, 4e-9, 22e3, 100e3, false, mids, k); return true;
    case 11: n = networkT(470e3 * slope, 1e-9, 1e-9, 470e3, 1e6, false, mids, k); return true;
    case 12: n = networkT(470e3 * slope, 3.3e-9, 1e-9, 470e3, 1e6, false, mids, k); return true;
    case 13: n = networkT(470e3 * slope, 1e-9, 2.2e-9, 470e3, 1e6, false, mids, k); return true;
    case 14: n = networkT(470e3 * slope, 1e-9, 1e-9, 470e3, 1e6, true, mids, k); return true;
    default: return false;
    }
}

// A knob at 1.0 turns one pot leg into 0 ohm, which exercises the solver's node merging.
const double kKnobs[] = {0.01, 0.25, 0.5, 0.75, 1.0};
const double kSlopes[] = {0.25, 1.0, 4.0};
const double kFrequencies[] = {20.0, 55.0, 150.0, 400.0, 1000.0, 2700.0, 7500.0, 20000.0};

// The sweep covers 11 circuit models, 2 guitar types, 125 knob settings and 3 slopes at 8
// frequencies each, 66 000 comparisons in all. The worst relative error is kept and reported as a
// test property and printed, even when everything passes.
TEST(ToneStackDesign, NetworksMatchNodalSolveOfTheirCircuits)
{
    double worst = 0.0;
    uint32_t worstModel = 0;
    for (uint32_t model : {0u, 5u, 6u, 1u, 2u, 4u, 10u, 11u, 12u, 13u, 14u}) {
        for (uint32_t guitarType : {0u, 1u}) {
            for (double treble : kKnobs) {
                for (double mids : kKnobs) {
                    for (double bass : kKnobs) {
                        for (double slope : kSlopes) {
                            NodalNetwork circuit;
                            ASSERT_TRUE(circuitOf(model, guitarType, treble, mids, bass, slope, circuit));
                            const CRationalDesign d = design(model, guitarType, treble, mids, bass, slope);
                            for (double f : kFrequencies) {
                                const cd expected = circuit.transfer(jw(f));
                                const cd got = rationalResponse(d, jw(f));
                                // The error is relative to the circuit's magnitude at that point.
                                const double err = std::abs(got - expected) / std::abs(expected);
                                if (err > worst) {
                                    worst = err;
                                    worstModel = model;
                                }
                                ASSERT_LE(err, 1e-9) << kModelNames[model] << " guitarType " << guitarType << " t "
                                                     << treble << " m " << mids << " l " << bass << " slope "
                                                     << slope << " f " << f << " got " << got << " expected "
                                                     << expected;
                            }
                        }
                    }
                }
            }
        }
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
    std::printf("worst relative error against the nodal solve: %.3g (%s)\n", worst, kModelNames[worstModel]);
}

TEST(ToneStackDesign, GainsAndForms)
{
    // The expected gain of each model, by index. Only models 2 and 4 are quartic, and every other
    // model must leave its s^4 terms at zero.
    const double gains[15] = {1, 2.65, 1.5, 2.5, 0.9, 1, 1, 2, 3, 1.75, 1.4, 1, 1.2, 0.8, 1};
    for (uint32_t model = 0; model < 15; ++model) {
        for (uint32_t guitarType : {0u, 1u}) {
            const CRationalDesign d = design(model, guitarType, 0.3, 0.6, 0.8, 1.5);
            EXPECT_EQ(d.gain, gains[model]) << kModelNames[model];
            EXPECT_EQ(d.quartic, model == 2 || model == 4) << kModelNames[model];
            if (!d.quartic) {
                EXPECT_EQ(d.b[4], 0.0) << kModelNames[model];
                EXPECT_EQ(d.a[4], 0.0) << kModelNames[model];
            }
        }
    }
}

TEST(ToneStackDesign, TaperIsContinuousAndReachesPointNine)
{
    // Same values as the local taper. The point just above 0.5 checks that there is no jump at the
    // breakpoint.
    EXPECT_DOUBLE_EQ(toneStackTaper(0.25), 0.05);
    EXPECT_DOUBLE_EQ(toneStackTaper(0.5), 0.1);
    EXPECT_NEAR(toneStackTaper(0.5 + 1e-12), 0.1, 1e-11);
    EXPECT_DOUBLE_EQ(toneStackTaper(0.75), 0.5);
    EXPECT_DOUBLE_EQ(toneStackTaper(1.0), 0.9);
}

// DC gain of "Classic_J" and "Classic_B": the bass pot and 68 k divide the
// input across 1 168 k, whatever the treble.
TEST(ToneStackDesign, ClassicJAndBDcGainFollowsBassOnly)
{
    // At DC the capacitors are open, so out carries no current and equals node Q. That gives (l·1
    // M + 68 k)/1168 k; bass 0.5, for example, gives 568/1168, about 0.486.
    for (uint32_t model : {2u, 4u}) {
        for (double bass : kKnobs) {
            const double expected = (bass * 1e6 + 68e3) / 1168e3;
            for (double treble : kKnobs) {
                for (double slope : kSlopes) {
                    const CRationalDesign d = design(model, 0, treble, 0.5, bass, slope);
                    EXPECT_NEAR(d.b[0] / d.a[0], expected, 1e-14) << kModelNames[model];
                    // 0.01 Hz is compared within 0.1 %, close enough to DC for this tolerance.
                    EXPECT_NEAR(std::abs(rationalResponse(d, jw(0.01))), expected, 1e-3 * expected);
                }
            }
        }
    }
}

// At DC the divider is 1 k + 39 k slope + 100 k + 22 k in series, and out sits above the (1 -
// mids) 100 k leg and the 22 k. mids 0.5 with slope 1 gives 72 k/162 k, about 0.444.
TEST(ToneStackDesign, BigMDcGain)
{
    for (double mids : kKnobs) {
        for (double slope : kSlopes) {
            const CRationalDesign d = design(10, 0, 0.5, mids, 0.5, slope);
            const double expected = ((1 - mids) * 100e3 + 22e3) / (39e3 * slope + 123e3);
            EXPECT_NEAR(d.b[0] / d.a[0], expected, 1e-14) << mids << " " << slope;
        }
    }
}

// "Classic_J" takes its isolation resistor from slopeShift for a guitar and
// from mids for a bass.
TEST(ToneStackDesign, ClassicJIsolationSource)
{
    // Evaluated at 900 Hz with treble 0.4 and bass 0.6.
    auto response = [](uint32_t guitarType, double mids, double slope) {
        return rationalResponse(design(2, guitarType, 0.4, mids, 0.6, slope), jw(900.0));
    };
    // A guitar's response must not change at all with mids, since it is compared exactly. It must
    // change with slope.
    EXPECT_EQ(response(0, 0.1, 2.0), response(0, 0.9, 2.0));
    EXPECT_GT(std::abs(response(0, 0.5, 0.5) - response(0, 0.5, 3.0)), 1e-3);
    // A bass's response must not change with slope, and it must change with mids.
    EXPECT_EQ(response(1, 0.3, 0.25), response(1, 0.3, 4.0));
    EXPECT_GT(std::abs(response(1, 0.1, 1.0) - response(1, 0.9, 1.0)), 1e-3);
}

// A bass doubles every capacitor: its response is the guitar's one octave up.
TEST(ToneStackDesign, BassIsGuitarOneOctaveUp)
{
    for (uint32_t model = 0; model < 15; ++model) {
        for (double knob : {0.01, 0.5, 1.0}) {
            for (double slope : kSlopes) {
                // For "Classic_J" the bass takes the guitar's isolation from mids.
                const double mids = model == 2 ? classicJIsolation(slope) : knob;
                const CRationalDesign guitar = design(model, 0, knob, mids, 1.0 - knob, slope);
                const CRationalDesign bass = design(model, 1, knob, mids, 1.0 - knob, slope);
                for (double f : kFrequencies) {
                    const double g = std::abs(rationalResponse(guitar, jw(2 * f)));
                    const double b = std::abs(rationalResponse(bass, jw(f)));
                    EXPECT_NEAR(b, g, 1e-12 * g) << kModelNames[model] << " knob " << knob << " f " << f;
                }
            }
        }
    }
}

// Every model stays finite on every bin of a design, for knobs and
// slopeShift at their extremes.
TEST(ToneStackDesign, ResponseIsFiniteOverTheKnobRanges)
{
    // 1025 points from 0 to 24 kHz inclusive. k = 0 is s = 0, where the response reduces to
    // b[0]/a[0].
    const double knobs[] = {0.01, 0.5, 1.0};
    for (uint32_t model = 0; model < 15; ++model)
        for (uint32_t guitarType : {0u, 1u})
            for (double t : knobs)
                for (double m : knobs)
                    for (double l : knobs)
                        for (double slope : kSlopes) {
                            const CRationalDesign d = design(model, guitarType, t, m, l, slope);
                            for (int k = 0; k <= 1024; ++k) {
                                const cd h = rationalResponse(d, jw(24000.0 * k / 1024));
                                ASSERT_TRUE(std::isfinite(h.real()) && std::isfinite(h.imag()))
                                    << kModelNames[model] << " bin " << k;
                            }
                        }
}

TEST(ToneStackDesign, OutOfRangeModelLeavesDesignUnchanged)
{
    CRationalDesign d;
    d.b[0] = 7.0;
    d.gain = 3.0;
    // Includes the largest uint32_t. The sentinels in b[0] and gain must survive each call.
    for (uint32_t model : {15u, 16u, 1000u, 0xffffffffu}) {
        EXPECT_FALSE(toneStackDesign(model, 0, 0.5, 0.5, 0.5, 1.0, d));
        EXPECT_EQ(d.b[0], 7.0);
        EXPECT_EQ(d.gain, 3.0);
    }
}

TEST(ToneStackDesign, DesignsDoNotAllocate)
{
    CRationalDesign d;
    alloccount::Scope scope;
    // Model 15 is included, so the rejected path is also counted.
    for (uint32_t model = 0; model < 16; ++model)
        for (uint32_t guitarType : {0u, 1u})
            toneStackDesign(model, guitarType, 0.3, 0.7, 0.2, 1.3, d);
    EXPECT_EQ(scope.counts().allocations, 0);
}

// ---- coefficient tables, transcribed a second time as term lists:
// {0 = numerator / 1 = denominator, power of s, coefficient, powers of x, o, t, d}.
struct TableTerm
{
    int denominator;
    int power;
    double coefficient;
    int x, o, t, d;
};

const TableTerm kTableV[] = {
    {0, 3, 0.0022748, 0, 2, 1, 1}, {0, 3, 2.2748e-05, 0, 2, 0, 1}, {0, 3, -0.002297548, 0, 1, 1, 1}, {0, 3, -2.2748e-05, 0, 1, 0, 1}, {0, 3, 0.00022748, 0, 2, 0, 0}, {0, 3, -0.00022748, 0, 1, 0, 0},
    {0, 2, 0.2068, 0, 2, 0, 1}, {0, 2, 0.2068, 0, 1, 1, 1}, {0, 2, -0.208868, 0, 1, 0, 1}, {0, 2, -0.208868, 0, 0, 1, 1}, {0, 2, 5.88434, 0, 2, 0, 0}, {0, 2, -5.88434, 0, 1, 0, 0}, {0, 2, -0.01034, 0, 0, 0, 0},
    {0, 1, 22047.0, 0, 2, 0, 0}, {0, 1, 47.0, 0, 1, 1, 0}, {0, 1, -22047.47, 0, 1, 0, 0}, {0, 1, -47.47, 0, 0, 1, 0}, {0, 1, -220.0, 0, 0, 0, 0},
    {1, 3, 0.0024249368, 0, 2, 0, 1}, {1, 3, -0.002448958688, 0, 1, 0, 1}, {1, 3, 0.001501368, 0, 2, 0, 0}, {1, 3, -0.00151410688, 0, 1, 0, 0},
    {1, 2, 48.6068, 0, 2, 0, 1}, {1, 2, -48.8744872, 0, 1, 0, 1}, {1, 2, -0.220564608, 0, 0, 0, 1}, {1, 2, 33.046244, 0, 2, 0, 0}, {1, 2, -33.20205504, 0, 1, 0, 0}, {1, 2, -0.12730608, 0, 0, 0, 0},
    {1, 1, 4400.0, 0, 1, 0, 1}, {1, 1, -4444.0, 0, 0, 0, 1}, {1, 1, 22047.0, 0, 2, 0, 0}, {1, 1, -19533.838, 0, 1, 0, 0}, {1, 1, -2758.76832, 0, 0, 0, 0},
    {1, 0, 1000000.0, 0, 1, 0, 0}, {1, 0, -1010000.0, 0, 0, 0, 0},
};
const TableTerm kTableW12[] = {
    {0, 2, 592895.6, 0, 1, 1, 1}, {0, 2, 106915.6, 0, 0, 1, 1}, {0, 2, -1261480.0, 0, 2, 1, 0}, {0, 2, 1261480.0, 0, 1, 1, 0}, {0, 2, 227480.0, 0, 0, 1, 0},
    {0, 1, 676800000.0, 0, 1, 0, 1}, {0, 1, 103400000.0, 0, 0, 1, 1}, {0, 1, 103400000.0, 0, 0, 0, 1}, {0, 1, -1440000000.0, 0, 2, 0, 0}, {0, 1, -447480000.0, 0, 1, 1, 0}, {0, 1, 1660000000.0, 0, 1, 0, 0}, {0, 1, 220000000.0, 0, 0, 1, 0}, {0, 1, 220000000.0, 0, 0, 0, 0},
    {0, 0, 5.6e11, 0, 1, 0, 0},
    {1, 2, 648120.6, 0, 1, 0, 1}, {1, 2, 116392.21, 0, 0, 0, 1}, {1, 2, -1378980.0, 0, 2, 0, 0}, {1, 2, 1410517.0, 0, 1, 0, 0}, {1, 2, 253330.0, 0, 0, 0, 0},
    {1, 1, 2885800000.0, 0, 1, 0, 1}, {1, 1, 592444400.0, 0, 0, 0, 1}, {1, 1, -6140000000.0, 0, 2, 0, 0}, {1, 1, 6243500000.0, 0, 1, 0, 0}, {1, 1, 1291683000.0, 0, 0, 0, 0},
    {1, 0, 2.632e11, 0, 0, 0, 1}, {1, 0, 5.74e11, 0, 0, 0, 0},
};
const TableTerm kTableW40[] = {
    {0, 2, 7.411195e15, 0, 1, 1, 1}, {0, 2, 6.682225e14, 0, 0, 1, 1}, {0, 2, -3.1537e16, 0, 2, 1, 0}, {0, 2, 3.1537e16, 0, 1, 1, 0}, {0, 2, 2.8435e15, 0, 0, 1, 0},
    {0, 1, -5.687e18, 0, 1, 2, 1}, {0, 1, 3.7224e19, 0, 1, 1, 1}, {0, 1, 8.46e18, 0, 1, 0, 1}, {0, 1, 3.48975e18, 0, 0, 1, 1}, {0, 1, 6.4625e17, 0, 0, 0, 1}, {0, 1, 2.42e19, 0, 2, 2, 0}, {0, 1, -1.584e20, 0, 2, 1, 0}, {0, 1, -3.6e19, 0, 2, 0, 0}, {0, 1, -3.63e19, 0, 1, 2, 0}, {0, 1, 1.649065e20, 0, 1, 1, 0}, {0, 1, 3.875e19, 0, 1, 0, 0}, {0, 1, 1.485e19, 0, 0, 1, 0}, {0, 1, 2.75e18, 0, 0, 0, 0},
    {0, 0, 1.21e22, 0, 1, 2, 0}, {0, 0, 3.08e22, 0, 1, 1, 0}, {0, 0, 7e21, 0, 1, 0, 0},
    {1, 2, -3.84628871e16, 0, 1, 2, 1}, {1, 2, 4.21684846e16, 0, 1, 1, 1}, {1, 2, 9.5837465e15, 0, 1, 0, 1}, {1, 2, -3.454710325e15, 0, 0, 2, 1}, {1, 2, 3.788821575e15, 0, 0, 1, 1}, {1, 2, 8.610958125e14, 0, 0, 0, 1}, {1, 2, 1.6367186e17, 0, 2, 2, 0}, {1, 2, -1.7944036e17, 0, 2, 1, 0}, {1, 2, -4.07819e16, 0, 2, 0, 0}, {1, 2, -1.65406395e17, 0, 1, 2, 0}, {1, 2, 1.81174895e17, 0, 1, 1, 0}, {1, 2, 4.11761125e16, 0, 1, 0, 0}, {1, 2, -1.48572875e16, 0, 0, 2, 0}, {1, 2, 1.62790375e16, 0, 0, 1, 0}, {1, 2, 3.69978125e15, 0, 0, 0, 0},
    {1, 1, 2.525028e19, 0, 1, 2, 1}, {1, 1, 1.904628e20, 0, 1, 1, 1}, {1, 1, 4.3287e19, 0, 1, 0, 1}, {1, 1, 1.871023e17, 0, 0, 2, 1}, {1, 1, 1.95144752e19, 0, 0, 1, 1}, {1, 1, 4.435108e18, 0, 0, 0, 1}, {1, 1, -1.07448e20, 0, 2, 2, 0}, {1, 1, -8.1048e20, 0, 2, 1, 0}, {1, 1, -1.842e20, 0, 2, 0, 0}, {1, 1, 1.0856725e20, 0, 1, 2, 0}, {1, 1, 8.161725e20, 0, 1, 1, 0}, {1, 1, 1.8549375e20, 0, 1, 0, 0}, {1, 1, 8.013225e17, 0, 0, 2, 0}, {1, 1, 8.38973025e19, 0, 0, 1, 0}, {1, 1, 1.906756875e19, 0, 0, 0, 0},
    {1, 0, 3.4122e21, 0, 0, 2, 1}, {1, 0, 8.6856e21, 0, 0, 1, 1}, {1, 0, 1.974e21, 0, 0, 0, 1}, {1, 0, 1.467125e22, 0, 0, 2, 0}, {1, 0, 3.7345e22, 0, 0, 1, 0}, {1, 0, 8.4875e21, 0, 0, 0, 0},
};
const TableTerm kTableF[] = {
    {0, 2, 107352.982, 1, 2, 0, 1}, {0, 2, -102327.9488, 1, 1, 0, 1}, {0, 2, 5025.0332, 0, 2, 0, 1}, {0, 2, -5025.0332, 0, 1, 0, 1}, {0, 2, 10735.2982, 0, 2, 0, 0}, {0, 2, -10735.2982, 0, 1, 0, 0},
    {0, 1, 22841060.0, 1, 1, 0, 1}, {0, 1, -21771904.0, 1, 0, 0, 1}, {0, 1, 22841060.0, 0, 2, 0, 1}, {0, 1, -20702748.0, 0, 1, 0, 1}, {0, 1, -1069156.0, 0, 0, 0, 1}, {0, 1, 97394810.0, 0, 2, 0, 0}, {0, 1, -92826598.0, 0, 1, 0, 0}, {0, 1, -2284106.0, 0, 0, 0, 0},
    {0, 0, 2.209e11, 0, 2, 0, 0}, {0, 0, -2.0022e11, 0, 1, 0, 0}, {0, 0, -1.034e10, 0, 0, 0, 0},
    {1, 2, 121057.618, 0, 2, 0, 1}, {1, 2, -115626.3055, 0, 1, 0, 1}, {1, 2, 29278.086, 0, 2, 0, 0}, {1, 2, -28410.12572, 0, 1, 0, 0},
    {1, 1, 508821060.0, 0, 2, 0, 1}, {1, 1, -459246964.0, 0, 1, 0, 1}, {1, 1, -24601341.6, 0, 0, 0, 1}, {1, 1, 181336810.0, 0, 2, 0, 0}, {1, 1, -168894124.0, 0, 1, 0, 0}, {1, 1, -6044707.6, 0, 0, 0, 0},
    {1, 0, 1.034e11, 0, 1, 0, 1}, {1, 0, -9.856e10, 0, 0, 0, 1}, {1, 0, 2.209e11, 0, 2, 0, 0}, {1, 0, -1.8236e11, 0, 1, 0, 0}, {1, 0, -2.7364e10, 0, 0, 0, 0},
};

template <size_t N>
void expectTable(const TableTerm (&terms)[N], uint32_t model, double treble, double bass, double d)
{
    // mids is fixed at 0.5 when the design is built below, so these tables carry no mids term.
    const double x = treble;
    const double o = taper(bass);
    const double t = taper(treble);
    double b[5] = {};
    double a[5] = {};
    // Terms of opposite sign can cancel, so the tolerance follows the sum of magnitudes rather
    // than the result.
    double size[2][5] = {}; // sum of |term|, the scale of rounding errors
    for (const TableTerm& term : terms) {
        const double value = term.coefficient * std::pow(x, term.x) * std::pow(o, term.o) * std::pow(t, term.t) *
                             std::pow(d, term.d);
        (term.denominator ? a : b)[term.power] += value;
        size[term.denominator][term.power] += std::abs(value);
    }
    for (uint32_t guitarType : {0u, 1u}) {
        const CRationalDesign got = design(model, guitarType, treble, 0.5, bass, d);
        double scale = 1.0;
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(got.b[j], b[j] * scale, 1e-13 * size[0][j] * scale) << kModelNames[model] << " b" << j;
            EXPECT_NEAR(got.a[j], a[j] * scale, 1e-13 * size[1][j] * scale) << kModelNames[model] << " a" << j;
            // Doubling every capacitor means bass(s) = guitar(2 s), so the bass coefficient of s^j
            // must be the guitar's times 2^j. For example, j = 3 is scaled by 8.
            scale *= guitarType == 1 ? 2.0 : 1.0;
        }
    }
}

// Eight combinations of d, bass and treble, for each of the table models 3, 7, 8 and 9.
TEST(ToneStackDesign, CoefficientTablesMatchASecondTranscription)
{
    for (double d : {0.25, 1.7}) {
        for (double bass : {0.3, 0.9}) {
            for (double treble : {0.2, 0.8}) {
                expectTable(kTableV, 3, treble, bass, d);
                expectTable(kTableW12, 7, treble, bass, d);
                expectTable(kTableW40, 8, treble, bass, d);
                expectTable(kTableF, 9, treble, bass, d);
            }
        }
    }
}

} // namespace
