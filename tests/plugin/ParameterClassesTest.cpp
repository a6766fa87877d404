// The shell's own parameter classes and tapers, checked against the
// numbers a user sees and an independent evaluation of each mapping.
#include "plugin/PeakParameter.h"
#include "plugin/TaperedParameter.h"
#include "plugin/Tapers.h"
#include "plugin/Utf16.h"

#include "pluginterfaces/base/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace Sock2VST3;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::string text(const Parameter& p, double normalized)
{
    String128 s{};
    p.toString(normalized, s);
    return utf16ToUtf8(s, 128);
}

bool parse(const Parameter& p, const char* utf8, double& normalized)
{
    const std::u16string s = utf8ToUtf16(utf8);
    return p.fromString(reinterpret_cast<const TChar*>(s.c_str()), normalized);
}

} // namespace

TEST(PeakParameter, ShowsDecibelsAndMinusInfinityBelowTheFloor)
{
    PeakParameter meter(ParameterInfo::kIsReadOnly, 7, STR16("Out"));
    EXPECT_EQ(text(meter, 0.5), "-6.021");
    EXPECT_EQ(text(meter, 1.0), "0.000");
    EXPECT_EQ(text(meter, 0.00005), "-\xE2\x88\x9E");
    EXPECT_EQ(text(meter, 0.0001), "-\xE2\x88\x9E"); // the floor itself is silence
    EXPECT_EQ(text(meter, std::nan("")), "-\xE2\x88\x9E");

    double v = 0.0;
    EXPECT_FALSE(parse(meter, "-6.021", v));
    EXPECT_DOUBLE_EQ(meter.toPlain(0.3), 0.3);
    EXPECT_DOUBLE_EQ(meter.toNormalized(0.3), 0.3);
    EXPECT_DOUBLE_EQ(meter.getInfo().defaultNormalizedValue, 0.5);
    EXPECT_EQ(meter.getInfo().stepCount, 0);
}

TEST(LogParameter, MapsTheAudioTaper)
{
    LogParameter p(STR16("Level"), 3, nullptr, 20.0, 20000.0, 20000.0);
    EXPECT_EQ(p.toNormalized(20000.0), 1.0);
    // The bottom of the working range, 10^-2.4, gives just under the minimum
    // in single precision; 0 gives it exactly.
    EXPECT_EQ(p.toNormalized(20.0), 0.0);
    const double bottom = p.toPlain(std::pow(10.0, -2.4));
    EXPECT_LT(bottom, 20.0);
    EXPECT_EQ(p.toPlain(p.toNormalized(bottom)), bottom);
    // An independent evaluation of min + (max - min) * (log10(x) / 2.4 + 1).
    for (double x : {0.01, 0.1, 0.5, 0.9, 1.0})
        EXPECT_NEAR(p.toPlain(x), 20.0 + 19980.0 * (std::log10(x) / 2.4 + 1.0), 0.01) << x;
    EXPECT_NEAR(p.toPlain(0.5), 17493.9, 0.1);
    EXPECT_EQ(p.toPlain(0.0), 20.0);
    EXPECT_LT(p.toPlain(0.001), 20.0);
    // Inverse over the taper's working range.
    for (double x : {0.004, 0.05, 0.3, 0.77, 1.0})
        EXPECT_NEAR(p.toNormalized(p.toPlain(x)), x, x * 1e-5) << x;
    // The default plain value becomes the default normalized value.
    EXPECT_NEAR(p.getInfo().defaultNormalizedValue, 1.0, 1e-7);
    EXPECT_NEAR(p.getNormalized(), 1.0, 1e-7);
}

// Every plain value the tapers give comes back exactly, from anywhere in
// the normalized range (for the log taper also below its working range,
// where the plain value falls under the minimum).
TEST(TaperedParameters, PlainValuesComeBackExactly)
{
    const LogParameter log(STR16("Level"), 3, nullptr, 20.0, 20000.0, 1000.0);
    const VoltOctaveParameter voltOctave(STR16("Freq"), 4, nullptr, 0.005, 1.0, 0.005);
    for (const Parameter* p : std::initializer_list<const Parameter*>{&log, &voltOctave})
    {
        int32_t misses = 0;
        for (int32_t i = 0; i <= 1000; ++i)
        {
            const double x = i / 1000.0;
            const double plain = p->toPlain(x);
            const double back = p->toNormalized(plain);
            if (p->toPlain(back) != plain || p->toNormalized(p->toPlain(back)) != back)
                ++misses;
        }
        EXPECT_EQ(misses, 0) << p->getInfo().id;
    }
    EXPECT_TRUE(std::isnan(log.toNormalized(std::nan(""))));
    EXPECT_EQ(voltOctave.toNormalized(1e9), 1.0);
    EXPECT_EQ(voltOctave.toNormalized(-1.0), 0.0);
}

TEST(LogParameter, TextUsesPrecisionAndParsesPlainValues)
{
    LogParameter p(STR16("Level"), 3, nullptr, 20.0, 20000.0, 1000.0);
    p.setPrecision(1);
    EXPECT_EQ(text(p, 0.5), "17493.9");
    double v = 0.0;
    ASSERT_TRUE(parse(p, "17493.9", v));
    EXPECT_NEAR(v, 0.5, 1e-5);
    ASSERT_TRUE(parse(p, "99999", v)); // beyond the range: the top
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(parse(p, "loud", v));
    EXPECT_FALSE(parse(p, "nan", v));
    EXPECT_FALSE(parse(p, "", v));
}

TEST(VoltOctaveParameter, EqualStepsAreEqualIntervals)
{
    VoltOctaveParameter p(STR16("Freq"), 4, nullptr, 0.005, 1.0, 0.005);
    EXPECT_NEAR(p.toPlain(0.5), 0.070707, 2e-6);
    EXPECT_NEAR(std::sqrt(0.005 * 1.0), 0.070711, 1e-6); // the exact geometric mean, for contrast
    // min * 2^(x * log2(max / min)), evaluated independently.
    for (double x : {0.0, 0.1, 0.25, 0.75, 1.0})
        EXPECT_NEAR(p.toPlain(x), 0.005 * std::pow(200.0, x), 0.005 * std::pow(200.0, x) * 2e-4) << x;
    for (double x : {0.1, 0.5, 0.9})
        EXPECT_NEAR(p.toNormalized(p.toPlain(x)), x, 2e-4) << x;
    EXPECT_NEAR(p.getInfo().defaultNormalizedValue, 0.0, 1e-4);
}

TEST(FastApproximations, StayCloseToTheExactFunctions)
{
    for (float v : {0.001f, 0.3f, 1.0f, 2.0f, 200.0f, 48000.0f})
        EXPECT_NEAR(fastLog2(v), std::log2(v), 1e-3) << v;
    for (float p : {-20.0f, -1.5f, 0.0f, 0.5f, 7.64f, 20.0f})
        EXPECT_NEAR(fastPow2(p) / std::exp2(p), 1.0f, 1e-4) << p;
    // Far outside the float range the result saturates instead of wrapping.
    EXPECT_TRUE(std::isfinite(fastPow2(500.0f)));
    EXPECT_EQ(fastPow2(-1000.0f), fastPow2(-126.0f));
}

TEST(Utf16, ConvertsBothWaysAndReplacesMalformedBytes)
{
    const char* samples[] = {"Gain", "-\xE2\x88\x9E", "\xC2\xB0" "C", "\xF0\x9F\x8E\xB8 riff", ""};
    for (const char* s : samples)
    {
        String128 wide{};
        utf8ToUtf16(s, wide, 128);
        EXPECT_EQ(utf16ToUtf8(wide), s);
    }
    String128 wide{};
    utf8ToUtf16("a\xFF" "b\xE2\x88", wide, 128);
    EXPECT_EQ(utf16ToUtf8(wide), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // Cut to the capacity, always terminated, never half a surrogate pair.
    char16 small[3] = {1, 1, 1};
    utf8ToUtf16("x\xF0\x9F\x8E\xB8", small, 3);
    EXPECT_EQ(small[0], u'x');
    EXPECT_EQ(small[1], 0);
}
