/*
 * Checks how the framework's control setters and getter turn normalized and plain inputs into
 * values for each data type, by recording every change callback together with the value the
 * control held at that moment. Each fixture control is wired to one member variable, so a test can
 * set inputs, read the variable directly and count the reports in effect.changes. The fixture
 * builds the control index once in SetUp, and resetValues() gives every case the same starting
 * values and an empty report list. Separate tests use their own effect to cover controls with no
 * index and controls with no variable.
 */
#include "RecordingEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// NaN and infinity feed the non-finite input cases further down.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One control of each data type, a meter and three controls with unusual ranges.
class ControlValues : public testing::Test
{
protected:
    // Each enumerator is the position at which SetUp appends that control, so the order of the
    // add() calls must follow this enum. kControls is the control count and also the first
    // position outside the index.
    enum Position : int32_t
    {
        kInt,         // 0..10
        kFloat,       // -10..30
        kDouble,      // 0..1000
        kEnum,        // 0..2
        kMeter,
        kSignedInt,   // -5..5
        kSignedEnum,  // -2..2, below the first index
        kReversedInt, // declared 10..0
        kControls
    };

    // The index is built only after every control is appended, because setters ignore positions
    // that are not yet indexed.
    void SetUp() override
    {
        add(kDataInt, 0.0f, 10.0f).intVar = &intValue;
        add(kDataFloat, -10.0f, 30.0f).floatVar = &floatValue;
        add(kDataDouble, 0.0f, 1000.0f).doubleVar = &doubleValue;
        add(kDataEnum, 0.0f, 2.0f).enumVar = &enumValue;
        // A meter has no data type and no range and is read through its own meterVar.
        CControlDescriptor& meter = add(kDataNone, 0.0f, 0.0f);
        meter.controlType = kControlMeter;
        meter.meterVar = &meterValue;
        add(kDataInt, -5.0f, 5.0f).intVar = &signedIntValue;
        add(kDataEnum, -2.0f, 2.0f).enumVar = &signedEnumValue;
        add(kDataInt, 10.0f, 0.0f).intVar = &reversedIntValue;
        effect.buildControlIndex();
        resetValues();
    }

    // Ids are 100 plus the count before the append. The first control gets 100 and kEnum, the
    // fourth, gets 103, which matches idOf. The returned reference lets the caller wire the
    // variable pointer in place.
    CControlDescriptor& add(int32_t dataType, float minValue, float maxValue)
    {
        const auto controlId = static_cast<uint32_t>(100 + effect.controls().count());
        return *effect.controls().append(makeControl(controlId, dataType, minValue, maxValue));
    }

    // These starting values sit inside every range and off the edges, so a test can tell a clamp
    // or a skipped write from no change at all. Clearing changes means each case counts only its
    // own reports.
    void resetValues()
    {
        intValue = 4;
        floatValue = 1.5f;
        doubleValue = 2.5;
        enumValue = 1;
        meterValue = 0.5f;
        signedIntValue = 0;
        signedEnumValue = 1;
        reversedIntValue = 5;
        effect.changes.clear();
    }

    static uint32_t idOf(Position position) { return 100u + static_cast<uint32_t>(position); }

    RecordingEffect effect;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    uint32_t enumValue = 0;
    float meterValue = 0.0f;
    int32_t signedIntValue = 0;
    uint32_t signedEnumValue = 0;
    int32_t reversedIntValue = 0;
};

// An enum reports only when the stored index actually moves. 0.74 of the 0..2 range is 1.48, which
// rounds to 1. Then 0.76 gives 1.52, which rounds to 2. Repeating 0.76 and writing plain 2.2 both
// leave 2, so exactly two reports are expected.
TEST_F(ControlValues, EnumRoundsToTheNearestIndexAndReportsOnlyAChange)
{
    enumValue = 0;
    effect.setControlNormalized(kEnum, 0.74f, false); // plain 1.48
    EXPECT_EQ(enumValue, 1u);
    effect.setControlNormalized(kEnum, 0.76f, false); // plain 1.52
    EXPECT_EQ(enumValue, 2u);
    effect.setControlNormalized(kEnum, 0.76f, false);
    effect.setControlPlain(kEnum, 2.2f);
    EXPECT_EQ(enumValue, 2u);
    ASSERT_EQ(effect.changes.size(), 2u);
    EXPECT_EQ(effect.changes[0].controlId, idOf(kEnum));
    EXPECT_EQ(effect.changes[0].valueSeen, 1.0f);
    EXPECT_EQ(effect.changes[1].valueSeen, 2.0f);

    // A plain 0.5 moves the index from 2 to 1, which gives the third report.
    effect.setControlPlain(kEnum, 0.5f); // rounds half up
    EXPECT_EQ(enumValue, 1u);
    EXPECT_EQ(effect.changes.size(), 3u);
}

// Normalized writes round to the nearest integer, and plain writes are truncated toward zero. For
// example, kSignedInt at 0.21 gives -5 + 0.21 * 10 = -2.9, which becomes -3 normalized, while a
// plain -2.9 becomes -2.
TEST_F(ControlValues, IntRoundsNormalizedValuesButTruncatesPlainOnes)
{
    const struct
    {
        bool normalized;
        Position position;
        float value;
        int32_t expected;
    } cases[] = {
        {true, kInt, 0.29f, 3},         // lands on 2.9
        {true, kInt, 0.24f, 2},         // 2.4
        {true, kInt, 0.25f, 3},         // 2.5 rounds up
        {true, kSignedInt, 0.21f, -3},  // -2.9
        {false, kInt, 2.9f, 2},
        {false, kInt, 0.99f, 0},
        {false, kSignedInt, -2.9f, -2}, // toward zero, not down
    };
    for (const auto& c : cases)
    {
        // Every case starts from the same reset, so exactly one report is expected from its single
        // write.
        resetValues();
        if (c.normalized)
            effect.setControlNormalized(c.position, c.value, false);
        else
            effect.setControlPlain(c.position, c.value);
        EXPECT_EQ(effect.getControlValue(c.position), static_cast<float>(c.expected))
            << (c.normalized ? "normalized " : "plain ") << c.value;
        ASSERT_EQ(effect.changes.size(), 1u);
        EXPECT_EQ(effect.changes[0].valueSeen, static_cast<float>(c.expected));
    }

    // Unlike an enumeration, an integer reports every write.
    resetValues();
    // Writing 4 over 4, first as plain and then as 0.4 * 10, still reports twice.
    effect.setControlPlain(kInt, 4.0f);
    effect.setControlNormalized(kInt, 0.4f, false);
    EXPECT_EQ(intValue, 4);
    EXPECT_EQ(effect.changes.size(), 2u);
}

TEST_F(ControlValues, FloatAndDoubleTakeThePlainValueInSinglePrecision)
{
    // The float range is -10..30, so 0.25 gives -10 + 0.25 * 40 = 0.
    effect.setControlNormalized(kFloat, 0.25f, false);
    EXPECT_EQ(floatValue, 0.0f);
    effect.setControlNormalized(kFloat, 1.0f, false);
    EXPECT_EQ(floatValue, 30.0f);

    // 1000 * 0.3f is 300 exactly in single precision but not in double.
    effect.setControlNormalized(kDouble, 0.3f, false);
    EXPECT_EQ(doubleValue, 300.0);

    effect.setControlPlain(kFloat, 12.25f);
    EXPECT_EQ(floatValue, 12.25f);
    effect.setControlPlain(kDouble, 0.1f);
    // The plain argument is a float, so the double receives 0.1f widened, not the double 0.1.
    EXPECT_EQ(doubleValue, static_cast<double>(0.1f));

    // The reports come in write order: float 0, float 30, double 300, float 12.25 and then the
    // double.
    ASSERT_EQ(effect.changes.size(), 5u);
    EXPECT_EQ(effect.changes[0].controlId, idOf(kFloat));
    EXPECT_EQ(effect.changes[0].valueSeen, 0.0f);
    EXPECT_EQ(effect.changes[2].controlId, idOf(kDouble));
    EXPECT_EQ(effect.changes[2].valueSeen, 300.0f);
}

// For a smoothed float or double, a setter stores only smoothTarget and leaves the variable alone,
// unless applyNow is true. All three writes are still reported.
TEST_F(ControlValues, SmoothedControlsTakeATargetUnlessAppliedNow)
{
    for (Position position : {kFloat, kDouble})
    {
        resetValues();
        CControlDescriptor& d = *effect.controlAt(position);
        d.smooth = true;
        const float before = effect.getControlValue(position);

        effect.setControlNormalized(position, 0.5f, false);
        // For kFloat this is 40 * 0.5 - 10 = 10, and for kDouble it is 1000 * 0.5 = 500.
        EXPECT_EQ(d.smoothTarget, (d.maxValue - d.minValue) * 0.5f + d.minValue);
        EXPECT_EQ(effect.getControlValue(position), before);

        effect.setControlPlain(position, 3.0f); // no applyNow here: always glides
        EXPECT_EQ(d.smoothTarget, 3.0f);
        EXPECT_EQ(effect.getControlValue(position), before);

        effect.setControlNormalized(position, 1.0f, true);
        EXPECT_EQ(effect.getControlValue(position), d.maxValue);

        EXPECT_EQ(effect.changes.size(), 3u) << "position " << position;
    }
}

// The getter converts each type's variable to float. A meter reads as 0 whatever its meterVar
// holds.
TEST_F(ControlValues, GetControlValueConvertsEachType)
{
    intValue = -7;
    doubleValue = 1.0 / 3.0;
    enumValue = 2;
    EXPECT_EQ(effect.getControlValue(kInt), -7.0f);
    EXPECT_EQ(effect.getControlValue(kFloat), 1.5f);
    EXPECT_EQ(effect.getControlValue(kDouble), static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(effect.getControlValue(kEnum), 2.0f);
    EXPECT_EQ(effect.getControlValue(kMeter), 0.0f); // meters are read through meterVar
}

TEST_F(ControlValues, MetersIgnoreTheSetters)
{
    // Neither setter touches meterVar or reports a meter, even with applyNow set.
    effect.setControlNormalized(kMeter, 1.0f, true);
    effect.setControlPlain(kMeter, 1.0f);
    EXPECT_EQ(meterValue, 0.5f);
    EXPECT_TRUE(effect.changes.empty());
}

TEST_F(ControlValues, PositionsOutsideTheIndexDoNothing)
{
    // The positions cover negative, one past the end, large and both int32 extremes. Every call
    // must be a no-op, the getter returns 0 and controlAt returns null.
    for (int32_t position : {-1, static_cast<int32_t>(kControls), 1000, INT32_MAX, INT32_MIN})
    {
        effect.setControlNormalized(position, 1.0f, true);
        effect.setControlPlain(position, 1.0f);
        EXPECT_EQ(effect.getControlValue(position), 0.0f) << "position " << position;
        EXPECT_EQ(effect.controlAt(position), nullptr) << "position " << position;
    }
    EXPECT_TRUE(effect.changes.empty());
    EXPECT_EQ(intValue, 4);
    EXPECT_EQ(reversedIntValue, 5);
}

// Before buildControlIndex runs, even position 0 is out of range. The setters, the getter and the
// smoothing step all leave the variable alone.
TEST(ControlValuesWithoutIndex, DoNothingUntilTheIndexIsBuilt)
{
    RecordingEffect effect;
    int32_t value = 3;
    effect.controls().append(makeControl(1, kDataInt, 0.0f, 10.0f))->intVar = &value;
    effect.controls().at(0)->smooth = true;

    effect.setControlNormalized(0, 1.0f, true);
    effect.setControlPlain(0, 9.0f);
    effect.prepareStream();
    effect.smoothControls();
    EXPECT_EQ(effect.getControlValue(0), 0.0f);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(effect.changes.empty());
}

TEST(ControlValuesWithoutVariable, AreSkippedBySettersGetterAndSmoother)
{
    RecordingEffect effect;
    for (int32_t dataType : {kDataInt, kDataFloat, kDataDouble, kDataEnum})
    {
        // The data type value doubles as the id, which only needs to be distinct. No variable
        // pointer is set, so each control has nothing to write or read.
        CControlDescriptor d = makeControl(static_cast<uint32_t>(dataType), dataType, 0.0f, 10.0f);
        d.smooth = true;
        effect.controls().append(d);
    }
    effect.buildControlIndex();
    effect.prepareStream();
    for (int32_t position = 0; position < 4; ++position)
    {
        effect.setControlNormalized(position, 0.5f, true);
        effect.setControlNormalized(position, 0.7f, false);
        effect.setControlPlain(position, 2.0f);
        EXPECT_EQ(effect.getControlValue(position), 0.0f);
    }
    effect.smoothControls();
    EXPECT_TRUE(effect.changes.empty());
}

// NaN leaves the value as it was and reports nothing. A normalized input is clamped to 0..1 before
// it is mapped, plain integers and indexes are clamped to the declared range, and plain floats
// pass through unclamped.
TEST_F(ControlValues, NonFiniteAndOutOfRangeValuesStayWithinTheRange)
{
    const struct
    {
        bool normalized;
        Position position;
        float value;
        float expected;
        bool reported;
    } cases[] = {
        // NaN is no change at all
        {true, kInt, kNaN, 4.0f, false},
        {true, kFloat, kNaN, 1.5f, false},
        {true, kDouble, kNaN, 2.5f, false},
        {true, kEnum, kNaN, 1.0f, false},
        {false, kInt, kNaN, 4.0f, false},
        {false, kFloat, kNaN, 1.5f, false},
        {false, kDouble, kNaN, 2.5f, false},
        {false, kEnum, kNaN, 1.0f, false},
        // normalized values are held to 0..1
        {true, kInt, 1.5f, 10.0f, true},
        {true, kInt, -0.5f, 0.0f, true},
        {true, kFloat, 2.0f, 30.0f, true},
        {true, kFloat, -kInf, -10.0f, true},
        {true, kEnum, 1e30f, 2.0f, true},
        {true, kEnum, kInf, 2.0f, true},
        {true, kSignedEnum, 0.0f, 0.0f, true}, // plain -2: no index below 0
        {true, kReversedInt, 0.0f, 10.0f, true},
        {true, kReversedInt, 1.0f, 0.0f, true},
        // plain integers and indexes are held to the declared range
        {false, kInt, 1e30f, 10.0f, true},
        {false, kInt, -1e30f, 0.0f, true},
        {false, kInt, kInf, 10.0f, true},
        {false, kEnum, 1e30f, 2.0f, true},
        {false, kEnum, -7.0f, 0.0f, true},
        {false, kSignedEnum, -2.0f, 0.0f, true},
        {false, kReversedInt, 12.0f, 10.0f, true},
        {false, kReversedInt, -3.0f, 0.0f, true},
        // plain floats are taken as they come
        {false, kFloat, 1e30f, 1e30f, true},
        {false, kDouble, -1e30f, -1e30f, true},
    };
    // Each case is reset first, so the expected report count is either 0 or 1.
    for (const auto& c : cases)
    {
        resetValues();
        if (c.normalized)
            effect.setControlNormalized(c.position, c.value, false);
        else
            effect.setControlPlain(c.position, c.value);
        // The label names the input kind, value and position, so a failure shows which row broke.
        const std::string label =
            std::string(c.normalized ? "normalized " : "plain ") + std::to_string(c.value) + " at " + std::to_string(c.position);
        EXPECT_EQ(effect.getControlValue(c.position), c.expected) << label;
        EXPECT_EQ(effect.changes.size(), c.reported ? 1u : 0u) << label;
    }
}

} // namespace
