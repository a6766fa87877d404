// The recorded responses against real guitar cabinets, in third-octave
// band levels (tools/irbank/BandLevels.h), on the bank as built: the mean
// shape must follow real cabinets, and following it must not cost the
// differences between cabinets, microphones and placements.
// `zelvar-irbank measure BANK.bin` prints the same figures in full.
#include <gtest/gtest.h>

#include <string>

#include "Realism.h"
#include "resources/CabinetBank.h"

namespace {


const irbank::ReferenceBands& reference()
{
    static const irbank::ReferenceBands r = [] {
        irbank::ReferenceBands bands;
        std::string error;
        if (!irbank::readReferenceBands(ZELVAR_REAL_CABINET_BANDS, bands, error))
            ADD_FAILURE() << error;
        return bands;
    }();
    return r;
}

const irbank::RealismFigures& figures()
{
    static const irbank::RealismFigures f = irbank::measureRealism(cabinetTable, reference());
    return f;
}

TEST(CabinetRealism, MeanCurveFollowsRealCabinets)
{
    // Averaged over all recordings the bank should have the tonal balance
    // of real cabinets: within 3 dB of their average from 80 Hz to 6.3 kHz
    // (above that the real spread is wide and mic-dependent).
    for (size_t b = 1; b <= 20; ++b)
        EXPECT_NEAR(figures().mean[b], reference().mean[b], 3.0)
            << irbank::kBandNominalHz[b] << " Hz band: bank " << figures().mean[b] << " dB, real "
            << reference().mean[b] << " dB";
}

TEST(CabinetRealism, CabinetsAndMicrophonesStayApart)
{
    // Pairwise RMS distance (80 Hz-8 kHz) between the groups' mean curves
    // must not shrink while the shape is tuned. The floors are today's
    // figures before the voicing was reworked, rounded down: cabinets 1.97
    // dB minimum (A1x12-C1x10), 2.97 mean; microphones 1.81 minimum
    // (SM57-SM58). The microphones' mean then was 3.96, most of it from the
    // dynamic microphones' cut at 140 Hz, which kept their bass far from
    // any real cabinet's; with it moved to 80 Hz they stay at least 3 dB
    // apart on average.
    const struct
    {
        const char* what;
        const irbank::BandCurve* means;
        int count;
        double minFloor, meanFloor;
    } groups[] = {
        {"cabinets", figures().cabinetMean.data(), irbank::kRealismCabinets, 1.96, 2.96},
        {"microphones", figures().microphoneMean.data(), irbank::kRealismMicrophones, 1.80, 3.0},
    };
    for (const auto& g : groups)
    {
        const irbank::Spread s = irbank::spreadOf(g.means, g.count);
        EXPECT_GE(s.min, g.minFloor) << g.what;
        EXPECT_GE(s.mean, g.meanFloor) << g.what;
    }
}

TEST(CabinetRealism, RecordingsDoNotCollapseOntoOneShape)
{
    // Real cabinets differ by several dB from their average; so must nine
    // in ten recordings differ from the bank's average by at least 1 dB
    // (today the closest tenth lies at 1.9 dB and more).
    int near = 0;
    for (double d : figures().toBankMean)
        if (d < 1.0)
            ++near;
    EXPECT_LE(near, static_cast<int>(figures().toBankMean.size()) / 10);
}

} // namespace
