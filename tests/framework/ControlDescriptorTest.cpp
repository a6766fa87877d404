/*
 * Checks CControlDescriptor's construction, copying and text setters with GoogleTest.
 * fillEveryField gives each field a non-default value. expectSameSettings compares every setting
 * except the smoother's state. The copy and assignment tests pair these two helpers. They show
 * that both take all settings, while copy construction zeroes the smoother state and assignment
 * keeps the destination's own. Further tests cover defaults over dirtied storage, the
 * 1023-character limit on texts and which control types count as parameters or meters.
 */
#include "framework/ControlDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// Only the addresses of these variables are stored and compared; their values never matter.
int32_t intVariable = 0;
float floatVariable = 0.0f;
double doubleVariable = 0.0;
uint32_t enumVariable = 0;
float meterVariable = 0.0f;

// Every field gets a value that differs from its default, so a field that a
// copy forgets shows up as a mismatch.
void fillEveryField(CControlDescriptor& d)
{
    d.controlType = kControlParameterAlt104;
    d.controlId = 4711;
    d.meterDetectMode = 1;
    d.minValue = -3.5f;
    d.maxValue = 7.25f;
    d.dataType = kDataDouble;
    d.smoothTarget = 1.5f;
    d.smoothA = 0.9f;
    d.smoothB = 0.1f;
    d.smoothState = 2.5f;
    d.smoothLast = 3.5f;
    d.smoothAd = 0.99;
    d.smoothBd = 0.01;
    d.smoothStated = 4.5;
    d.smoothLastd = 5.5;
    d.smoothTimeMs = 25.0f;
    d.smooth = true;
    d.axisPosition = -0.75f;
    d.axisFlag = true;
    d.intVar = &intVariable;
    d.floatVar = &floatVariable;
    d.doubleVar = &doubleVariable;
    d.enumVar = &enumVariable;
    d.meterVar = &meterVariable;
    d.setName("Gain");
    d.setUnits("dB");
    d.setEnumStrings("Stereo,Mono");
    d.meterLogScale = true;
    d.logScale = true;
    d.voltOctave = true;
    d.meterAttackMs = 3.0f;
    d.meterReleaseMs = 250.0f;
    d.midiControlEnabled = true;
    d.midiControllerNumber = 74;
    d.displayPrecision = 3;
    // Slot n gets 0.5 + n, so each slot differs from its neighbours and from the zero default.
    for (int slot = 0; slot < CControlDescriptor::kPresetSlots; ++slot)
        d.presetValues[slot] = 0.5 + slot;
    // Any non-null address will do, because the pointer is only compared in these tests, never
    // called through.
    d.updateQueue = reinterpret_cast<IParamUpdateQueue*>(&intVariable);
}

// Leaves out the eight smoother state fields, which the copy and assignment tests check on their
// own.
void expectSameSettings(const CControlDescriptor& copy, const CControlDescriptor& source)
{
    EXPECT_EQ(copy.controlType, source.controlType);
    EXPECT_EQ(copy.controlId, source.controlId);
    EXPECT_EQ(copy.meterDetectMode, source.meterDetectMode);
    EXPECT_EQ(copy.minValue, source.minValue);
    EXPECT_EQ(copy.maxValue, source.maxValue);
    EXPECT_EQ(copy.dataType, source.dataType);
    EXPECT_EQ(copy.smoothTarget, source.smoothTarget);
    EXPECT_EQ(copy.smoothTimeMs, source.smoothTimeMs);
    EXPECT_EQ(copy.smooth, source.smooth);
    EXPECT_EQ(copy.axisPosition, source.axisPosition);
    EXPECT_EQ(copy.axisFlag, source.axisFlag);
    EXPECT_EQ(copy.intVar, source.intVar);
    EXPECT_EQ(copy.floatVar, source.floatVar);
    EXPECT_EQ(copy.doubleVar, source.doubleVar);
    EXPECT_EQ(copy.enumVar, source.enumVar);
    EXPECT_EQ(copy.meterVar, source.meterVar);
    EXPECT_STREQ(copy.name, source.name);
    EXPECT_STREQ(copy.units, source.units);
    EXPECT_STREQ(copy.enumStrings, source.enumStrings);
    EXPECT_EQ(copy.meterLogScale, source.meterLogScale);
    EXPECT_EQ(copy.logScale, source.logScale);
    EXPECT_EQ(copy.voltOctave, source.voltOctave);
    EXPECT_EQ(copy.meterAttackMs, source.meterAttackMs);
    EXPECT_EQ(copy.meterReleaseMs, source.meterReleaseMs);
    EXPECT_EQ(copy.midiControlEnabled, source.midiControlEnabled);
    EXPECT_EQ(copy.midiControllerNumber, source.midiControllerNumber);
    EXPECT_EQ(copy.displayPrecision, source.displayPrecision);
    for (int slot = 0; slot < CControlDescriptor::kPresetSlots; ++slot)
        EXPECT_EQ(copy.presetValues[slot], source.presetValues[slot]) << "slot " << slot;
    EXPECT_EQ(copy.updateQueue, source.updateQueue);
}

TEST(ControlDescriptor, DefaultConstructedHasEmptyTextsAndZeroPresets)
{
    // The storage is dirtied first, so anything the constructor leaves unset shows.
    alignas(CControlDescriptor) unsigned char storage[sizeof(CControlDescriptor)];
    std::memset(storage, 0x5a, sizeof storage);
    auto* d = new (storage) CControlDescriptor;

    EXPECT_STREQ(d->name, "");
    EXPECT_STREQ(d->units, "");
    EXPECT_STREQ(d->enumStrings, "");
    // Every preset slot has to be zeroed, not only the first.
    for (double value : d->presetValues)
        EXPECT_EQ(value, 0.0);
    EXPECT_EQ(d->dataType, kDataNone);
    EXPECT_EQ(d->meterDetectMode, 2);
    EXPECT_EQ(d->smoothTimeMs, 100.0f);
    EXPECT_EQ(d->midiControllerNumber, 3);
    EXPECT_EQ(d->meterAttackMs, 10.0f);
    EXPECT_EQ(d->meterReleaseMs, 500.0f);
    EXPECT_EQ(d->smoothA, 0.0f);
    EXPECT_EQ(d->smoothStated, 0.0);
    // Placement new has no matching delete, so the destructor is called by hand and the stack
    // buffer just goes out of scope.
    d->~CControlDescriptor();
}

TEST(ControlDescriptor, CopyConstructionTakesEverySettingButNotTheSmootherState)
{
    CControlDescriptor source;
    fillEveryField(source);

    const CControlDescriptor copy(source);

    expectSameSettings(copy, source);
    // The copy's smoother starts at zero even though the source holds 0.9, 0.1, 2.5 and so on
    // there.
    EXPECT_EQ(copy.smoothA, 0.0f);
    EXPECT_EQ(copy.smoothB, 0.0f);
    EXPECT_EQ(copy.smoothState, 0.0f);
    EXPECT_EQ(copy.smoothLast, 0.0f);
    EXPECT_EQ(copy.smoothAd, 0.0);
    EXPECT_EQ(copy.smoothBd, 0.0);
    EXPECT_EQ(copy.smoothStated, 0.0);
    EXPECT_EQ(copy.smoothLastd, 0.0);
    // Texts live in the copy's own buffers.
    EXPECT_NE(static_cast<const char*>(copy.name), static_cast<const char*>(source.name));
}

TEST(ControlDescriptor, AssignmentTakesEverySettingAndKeepsTheDestinationsSmootherState)
{
    CControlDescriptor source;
    fillEveryField(source);
    CControlDescriptor destination;
    destination.smoothA = 0.25f;
    destination.smoothB = 0.75f;
    destination.smoothState = -1.0f;
    destination.smoothLast = -2.0f;
    destination.smoothAd = 0.125;
    destination.smoothBd = 0.875;
    destination.smoothStated = -3.0;
    destination.smoothLastd = -4.0;

    destination = source;

    expectSameSettings(destination, source);
    // Assignment keeps these values, set on the destination before it was assigned.
    EXPECT_EQ(destination.smoothA, 0.25f);
    EXPECT_EQ(destination.smoothB, 0.75f);
    EXPECT_EQ(destination.smoothState, -1.0f);
    EXPECT_EQ(destination.smoothLast, -2.0f);
    EXPECT_EQ(destination.smoothAd, 0.125);
    EXPECT_EQ(destination.smoothBd, 0.875);
    EXPECT_EQ(destination.smoothStated, -3.0);
    EXPECT_EQ(destination.smoothLastd, -4.0);

    // Assigning an object to itself through a reference must leave every setting, texts included,
    // intact.
    CControlDescriptor& alias = destination;
    destination = alias;
    expectSameSettings(destination, source);
}

TEST(ControlDescriptor, TextsKeepAtMost1023CharactersAndStayTerminated)
{
    const std::string tooLong(1030, 'x');
    const std::string longest(1023, 'y');
    CControlDescriptor d;
    // The buffers are filled with no terminator at all, so each setter has to write its own.
    std::memset(d.name, 'z', sizeof d.name);
    std::memset(d.units, 'z', sizeof d.units);
    std::memset(d.enumStrings, 'z', sizeof d.enumStrings);
    d.setName(tooLong.c_str());
    d.setUnits(tooLong.c_str());
    d.setEnumStrings(longest.c_str());
    // A 1030-character text keeps its first 1023 characters, while a 1023-character text fits
    // whole.
    EXPECT_EQ(std::string(d.name), tooLong.substr(0, 1023));
    EXPECT_EQ(std::string(d.units), tooLong.substr(0, 1023));
    EXPECT_EQ(std::string(d.enumStrings), longest);

    const CControlDescriptor copy(d);
    EXPECT_EQ(std::string(copy.name), tooLong.substr(0, 1023));
    EXPECT_EQ(std::string(copy.enumStrings), longest);

    // A null text empties the field.
    d.setName(nullptr);
    EXPECT_STREQ(d.name, "");
    // Source and destination are the same buffer here, and the text must come through unchanged.
    d.setUnits(d.units); // its own buffer
    EXPECT_EQ(std::string(d.units), tooLong.substr(0, 1023));
}

TEST(ControlDescriptor, OnlyTheFourParameterTypesArePublishedAsParameters)
{
    const struct
    {
        int32_t controlType;
        bool parameter;
    } cases[] = {{100, true}, {102, true}, {104, true}, {106, true},
                 {103, false}, {101, false}, {105, false}, {0, false}, {-100, false}};
    for (const auto& c : cases)
    {
        CControlDescriptor d;
        d.controlType = c.controlType;
        EXPECT_EQ(d.isParameter(), c.parameter) << "type " << c.controlType;
        EXPECT_EQ(d.isMeter(), c.controlType == 103) << "type " << c.controlType;
    }
}

} // namespace
