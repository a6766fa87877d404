/*
 * Tests for selectCabinetTables, which maps a cabinet index and a sample rate to lo, width and hi
 * table numbers. Each test runs SelectionCase rows through expectSlots. The last test instead goes
 * through every index at two rates and checks that each chosen table is in range and has the
 * parity of its rate class.
 */
#include <gtest/gtest.h>

#include "resources/CabinetBank.h"

namespace {

struct SelectionCase
{
    int index;
    int sampleRate;
    CCabinetSlots expected;
};

// Each failure message names the index and rate, because the rows run in one loop and the line
// number alone would not show which row failed.
void expectSlots(const SelectionCase& c)
{
    const CCabinetSlots s = selectCabinetTables(c.index, c.sampleRate);
    EXPECT_EQ(s.lo, c.expected.lo) << "index " << c.index << " at " << c.sampleRate << " Hz";
    EXPECT_EQ(s.width, c.expected.width) << "index " << c.index << " at " << c.sampleRate << " Hz";
    EXPECT_EQ(s.hi, c.expected.hi) << "index " << c.index << " at " << c.sampleRate << " Hz";
}

// For indices 1 to 7, each high-rate table is the low-rate table plus one. For example, index 2
// gives 7, 9, 5 at 44100 Hz and 8, 10, 6 at 96000 Hz.
TEST(CabinetSelection, ComposedCabinetsAtBothRates)
{
    const SelectionCase cases[] = {
        {0, 44100, {165, 0, 17}}, {0, 96000, {22, 0, 18}},   {1, 44100, {1, 3, 5}},   {1, 96000, {2, 4, 6}},
        {2, 44100, {7, 9, 5}},    {2, 96000, {8, 10, 6}},    {3, 44100, {11, 9, 5}},  {3, 96000, {12, 10, 6}},
        {4, 44100, {13, 9, 5}},   {4, 96000, {14, 10, 6}},   {5, 44100, {15, 9, 5}},  {5, 96000, {16, 10, 6}},
        {6, 44100, {7, 9, 17}},   {6, 96000, {8, 10, 18}},   {7, 44100, {7, 9, 19}},  {7, 96000, {8, 10, 20}},
    };
    for (const SelectionCase& c : cases)
        expectSlots(c);
}

// In these rows lo is 2 × index + 5 below 50000 Hz and one more above it, with width and hi left
// at 0. For example, index 583 gives 1171 at 48000 Hz and 1172 at 88200 Hz.
TEST(CabinetSelection, RecordedCabinetsUseTheLoSlotOnly)
{
    const SelectionCase cases[] = {
        {8, 44100, {21, 0, 0}},      {8, 96000, {22, 0, 0}},     {9, 48000, {23, 0, 0}},
        {583, 48000, {1171, 0, 0}},  {583, 88200, {1172, 0, 0}}, {8 + 72, 44100, {165, 0, 0}},
    };
    for (const SelectionCase& c : cases)
        expectSlots(c);
    // Index 583 is the last recording of the last session.
    EXPECT_EQ(8 + recordedCabinetPair(1, 3, 2, 2, 1, 3), 583);
}

TEST(CabinetSelection, RateClassSwitchesAt50000Hz)
{
    // A rate of exactly 50000 Hz already selects the high-rate tables, and a rate of 0 counts as
    // low.
    const SelectionCase cases[] = {
        {8, 49999, {21, 0, 0}}, {8, 50000, {22, 0, 0}}, {2, 49999, {7, 9, 5}}, {2, 50000, {8, 10, 6}},
        {0, 49999, {165, 0, 17}}, {0, 50000, {22, 0, 18}}, {8, 0, {21, 0, 0}},
    };
    for (const SelectionCase& c : cases)
        expectSlots(c);
}

TEST(CabinetSelection, OutOfRangeIndexSelectsCab1)
{
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int. Both int extremes must give index 0's slots.
    const SelectionCase cases[] = {
        {-1, 44100, {165, 0, 17}}, {584, 44100, {165, 0, 17}}, {-1, 96000, {22, 0, 18}},
        {584, 96000, {22, 0, 18}}, {-2147483647 - 1, 48000, {165, 0, 17}}, {2147483647, 192000, {22, 0, 18}},
    };
    for (const SelectionCase& c : cases)
        expectSlots(c);
}

TEST(CabinetSelection, EverySelectedTableExists)
{
    for (int index = 0; index < kCabinetIndexCount; ++index)
        for (int rate : {44100, 96000})
        {
            const CCabinetSlots s = selectCabinetTables(index, rate);
            for (int t : {s.lo, s.width, s.hi})
            {
                ASSERT_GE(t, 0);
                ASSERT_LT(t, kCabinetTableCount);
                // Low-rate tables are odd, high-rate tables even (0 is both).
                if (t != 0)
                {
                    EXPECT_EQ(t % 2, rate >= 50000 ? 0 : 1) << "index " << index << " table " << t;
                }
            }
        }
}

} // namespace
