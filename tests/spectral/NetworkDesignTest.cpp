// Stage, gain-network and coupling designs against nodal solves of their
// circuits and the numbers they are known by.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "AllocationCounter.h"
#include "NodalNetwork.h"
#include "spectral/RationalDesign.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
// Eight frequencies from 20 Hz to 20 kHz, spaced roughly evenly on a log scale. The octave test
// also evaluates the guitar design at twice each one, up to 40 kHz.
const double kFrequencies[] = {20.0, 55.0, 150.0, 400.0, 1000.0, 2700.0, 7500.0, 20000.0};

// Gives the point s = j 2 pi f on the imaginary axis. For example, jw(1000) is about 6283.19 j
// rad/s.
cd jw(double hz)
{
    return {0.0, 2.0 * kPi * hz};
}

// Compares the design's rational response, which leaves out its gain, with the nodal solve of the
// circuit at every test frequency. Each point must agree within 1e-9 of the circuit's magnitude;
// what and knob only label failures.
void expectMatchesCircuit(const CRationalDesign& d, const NodalNetwork& circuit, const char* what, double knob)
{
    for (double f : kFrequencies) {
        const cd expected = circuit.transfer(jw(f));
        const cd got = rationalResponse(d, jw(f));
        // The bound scales with |expected|, so a frequency where the circuit is exactly zero would
        // need an exact match.
        EXPECT_LE(std::abs(got - expected), 1e-9 * std::abs(expected)) << what << " knob " << knob << " f " << f;
    }
}

// Part values for one stage type: R is bypassed by Ck, and Ra is the load to ground after the
// fixed 625 ohm. The type field is what stageDesign receives.
struct StageValues
{
    int32_t type;
    double R, Ck, Ra;
};

// The ten types stageDesign accepts. Types 5, 7, 9 and 13 up are absent here and are checked as
// rejected below.
const StageValues kStages[] = {
    {0, 1500, 1e-6, 1000},  {1, 1500, 1e-6, 1000},  {2, 1500, 1e-6, 1000},  {3, 1800, 1e-6, 2200},
    {4, 1500, 10e-6, 1000}, {6, 2200, 10e-6, 1000}, {8, 3300, 1e-6, 1000},  {10, 820, 10e-6, 1000},
    {11, 2700, 10e-6, 1000}, {12, 1800, 10e-6, 1000},
};

// R bypassed by Ck, in series with 625 ohm, feeding Ra.
TEST(StageDesign, MatchesItsDivider)
{
    for (const StageValues& v : kStages) {
        for (uint32_t guitarType : {0u, 1u}) {
            NodalNetwork n;
            n.resistor("in", "X", v.R);
            // A bass (guitarType 1) doubles the capacitor, the same rule the octave test relies
            // on.
            n.capacitor("in", "X", v.Ck * (guitarType == 1 ? 2 : 1));
            n.resistor("X", "out", 625);
            n.resistor("out", "gnd", v.Ra);
            CRationalDesign d;
            ASSERT_TRUE(stageDesign(v.type, guitarType, d)) << v.type;
            // The gain is stored apart from b and a and is compared exactly, because
            // rationalResponse never applies it.
            EXPECT_EQ(d.gain, 1.75);
            EXPECT_FALSE(d.quartic);
            expectMatchesCircuit(d, n, "stage", v.type);
        }
    }
}

// Type 0: the bypassed 1500 ohm is Z = 1500/(1 + 0.0015 s), so H = 1000/(1625 + Z). Clearing the
// fraction gives (1000 + 1.5 s)/(3125 + 2.4375 s), the four numbers checked.
TEST(StageDesign, KnownNumbers)
{
    CRationalDesign d;
    ASSERT_TRUE(stageDesign(0, 0, d));
    EXPECT_DOUBLE_EQ(d.b[1], 1.5);
    EXPECT_DOUBLE_EQ(d.b[0], 1000);
    EXPECT_DOUBLE_EQ(d.a[1], 2.4375);
    EXPECT_DOUBLE_EQ(d.a[0], 3125);

    // Type 3 shelves from 2200/4625 up to 2200/2825, rising all the way.
    ASSERT_TRUE(stageDesign(3, 0, d));
    // At s = 0 the capacitor is open, so all three resistors are in series: 2200/(2200 + 625 +
    // 1800).
    EXPECT_DOUBLE_EQ(std::abs(rationalResponse(d, 0.0)), 2200.0 / 4625.0);
    // The zero near 88 Hz and the pole near 145 Hz both sit far above 0.5 Hz, so here the DC value
    // is reached within 1e-5.
    EXPECT_NEAR(std::abs(rationalResponse(d, jw(0.5))), 2200.0 / 4625.0, 1e-5);
    EXPECT_NEAR(std::abs(rationalResponse(d, jw(1e6))), 2200.0 / 2825.0, 1e-5);
    double previous = 0.0;
    // About 29 points from 1 Hz to about 85 kHz, each 1.5 times the last. The magnitude must
    // strictly rise at every step; previous starts at 0, so the first point always passes.
    for (double f = 1.0; f < 1e5; f *= 1.5) {
        const double h = std::abs(rationalResponse(d, jw(f)));
        EXPECT_GT(h, previous);
        previous = h;
    }
}

// A rejected type must return false and leave the design untouched, which the sentinel 42 in b[0]
// shows.
TEST(StageDesign, OtherTypesAreRejected)
{
    CRationalDesign d;
    d.b[0] = 42.0;
    for (int32_t type : {5, 7, 9, 13, 14, 100, -1, -3}) {
        EXPECT_FALSE(stageDesign(type, 0, d)) << type;
        EXPECT_EQ(d.b[0], 42.0);
    }
}

// Input capacitor for each gain-network type; types 2n and 2n + 1 use the same value.
const double kGainC1[6] = {4.7e-9, 4.7e-9, 2.2e-9, 2.2e-9, 1e-9, 1e-9};

// Even types: C1 feeds 100 k into a 1 M pot, with 220 pF across its upper leg. Odd types: C1 goes
// straight to the pot, whose bottom reaches ground through 1800 ohm. At x = 1.0 the upper leg is a
// 0-ohm resistor, which the solver merges, so the 220 pF across it drops out.
TEST(GainNetworkDesign, MatchesItsCircuits)
{
    for (uint32_t type = 0; type < 6; ++type) {
        for (uint32_t guitarType : {0u, 1u}) {
            const double k = guitarType == 1 ? 2 : 1;
            for (double x : {0.01, 0.1, 0.5, 0.9, 1.0}) {
                NodalNetwork n;
                if (type % 2 == 0) {
                    n.capacitor("in", "X", kGainC1[type] * k);
                    n.resistor("X", "top", 100e3);
                    n.resistor("top", "out", (1 - x) * 1e6);
                    n.resistor("out", "gnd", x * 1e6);
                    n.capacitor("top", "out", 220e-12 * k);
                } else {
                    n.capacitor("in", "top", kGainC1[type] * k);
                    n.resistor("top", "out", (1 - x) * 1e6);
                    n.resistor("out", "bottom", x * 1e6);
                    n.resistor("bottom", "gnd", 1800);
                }
                CRationalDesign d;
                ASSERT_TRUE(gainNetworkDesign(type, guitarType, x, d));
                EXPECT_EQ(d.gain, 1.75);
                expectMatchesCircuit(d, n, type % 2 == 0 ? "two-capacitor" : "one-capacitor", x);
            }
        }
    }
}

// "HG_Bright" fully up: a first-order high-pass at 1/(2 pi 1 001 800 4.7 nF).
TEST(GainNetworkDesign, BrightCornerNear33_8Hz)
{
    CRationalDesign d;
    ASSERT_TRUE(gainNetworkDesign(1, 0, 1.0, d));
    const double corner = 1.0 / (2 * kPi * 1001800 * 4.7e-9);
    EXPECT_NEAR(corner, 33.8, 0.05);
    EXPECT_NEAR(std::abs(rationalResponse(d, jw(corner))), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(std::abs(rationalResponse(d, jw(100 * corner))), 1.0, 1e-4);
}

// Types 6 and up are rejected, and the sentinel 42 in a[0] must survive each call.
TEST(GainNetworkDesign, PlainGainAndOtherTypesAreRejected)
{
    CRationalDesign d;
    d.a[0] = 42.0;
    for (uint32_t type : {6u, 7u, 1000u}) {
        EXPECT_FALSE(gainNetworkDesign(type, 0, 0.5, d)) << type;
        EXPECT_EQ(d.a[0], 42.0);
    }
}

// With 4.7 nF the corner is 1/(2 pi 1.02 M 4.7 nF), about 33.2 Hz. Far above it the gain settles
// at 200/1020, about 0.196.
TEST(CouplingDesign, TypeZeroMatchesItsHighPass)
{
    for (uint32_t guitarType : {0u, 1u}) {
        // Cc into 820 k over 200 k: 200 k Cc s / (1 + 1 020 000 Cc s).
        NodalNetwork n;
        n.capacitor("in", "X", 4.7e-9 * (guitarType == 1 ? 2 : 1));
        n.resistor("X", "out", 820e3);
        n.resistor("out", "gnd", 200e3);
        CRationalDesign d;
        ASSERT_TRUE(couplingDesign(0, guitarType, d));
        EXPECT_EQ(d.gain, 1.75);
        expectMatchesCircuit(d, n, "coupling 0", guitarType);
    }
}

// Types 1 and 2 are checked by shape only: b[0] = 0 gives a zero at DC, and a[0] is normalized to
// 1. The 1 kHz magnitude must be over 10 times the 0.5 Hz one and over 1.5 times the 1 MHz one.
TEST(CouplingDesign, BandPassTypesAndRejects)
{
    for (uint32_t type : {1u, 2u}) {
        CRationalDesign d;
        ASSERT_TRUE(couplingDesign(type, 0, d));
        EXPECT_EQ(d.gain, 1.75);
        EXPECT_EQ(d.b[0], 0.0); // blocks DC
        EXPECT_EQ(d.a[0], 1.0);
        EXPECT_GT(d.a[3], 0.0); // falls off above the band
        const double mid = std::abs(rationalResponse(d, jw(1000)));
        EXPECT_GT(mid, 10 * std::abs(rationalResponse(d, jw(0.5))));
        EXPECT_GT(mid, 1.5 * std::abs(rationalResponse(d, jw(1e6))));
    }
    CRationalDesign d;
    d.b[1] = 42.0;
    // Type 3 is rejected; the sentinel in b[1] shows nothing was written.
    EXPECT_FALSE(couplingDesign(3, 0, d));
    EXPECT_EQ(d.b[1], 42.0);
}

// A bass doubles every capacitor: the response is the guitar's one octave up.
TEST(NetworkDesign, BassIsGuitarOneOctaveUp)
{
    // Only products s C appear, so doubling every C means bass(s) = guitar(2 s). The bass
    // magnitude at f is therefore compared with the guitar's at 2 f, within 1e-12 relative.
    auto expectOctave = [](const CRationalDesign& guitar, const CRationalDesign& bass, const char* what, int type) {
        for (double f : kFrequencies) {
            const double g = std::abs(rationalResponse(guitar, jw(2 * f)));
            EXPECT_NEAR(std::abs(rationalResponse(bass, jw(f))), g, 1e-12 * g) << what << " " << type << " f " << f;
        }
    };
    CRationalDesign guitar, bass;
    for (const StageValues& v : kStages) {
        // Both designs must succeed before they are compared; an ASSERT stops the whole test on
        // the first failure.
        ASSERT_TRUE(stageDesign(v.type, 0, guitar) && stageDesign(v.type, 1, bass));
        expectOctave(guitar, bass, "stage", v.type);
    }
    for (uint32_t type = 0; type < 6; ++type) {
        for (double x : {0.01, 0.5, 1.0}) {
            ASSERT_TRUE(gainNetworkDesign(type, 0, x, guitar) && gainNetworkDesign(type, 1, x, bass));
            expectOctave(guitar, bass, "gain network", static_cast<int>(type));
        }
    }
    for (uint32_t type = 0; type < 3; ++type) {
        ASSERT_TRUE(couplingDesign(type, 0, guitar) && couplingDesign(type, 1, bass));
        expectOctave(guitar, bass, "coupling", static_cast<int>(type));
    }
}

// The loops also hit rejected inputs: stage -1, 5, 7, 9 and 13, gain 6 and 7, and coupling 3. The
// failure paths are therefore counted too; the return values are deliberately ignored.
TEST(NetworkDesign, DesignsDoNotAllocate)
{
    CRationalDesign d;
    alloccount::Scope scope;
    for (int32_t type = -1; type < 14; ++type)
        stageDesign(type, 1, d);
    for (uint32_t type = 0; type < 8; ++type)
        gainNetworkDesign(type, 0, 0.7, d);
    for (uint32_t type = 0; type < 4; ++type)
        couplingDesign(type, 1, d);
    EXPECT_EQ(scope.counts().allocations, 0);
}

} // namespace
