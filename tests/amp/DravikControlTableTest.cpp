// The amplifier's control list: positions, IDs, names, ranges, initial
// values, variable bindings, tapers, meters, factory presets, joystick
// axes and the base-class settings, each checked against values typed out
// here independently of the table in the effect.
#include "amp/Dravik.h"
#include "framework/ControlList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

// Positions 0 to 53 are the 54 parameters in kControlCases, and 54 to 57 are the four meters.
constexpr int kListSize = 58;
constexpr int kNamedPresets = 9;

class DravikControlTable : public ::testing::Test
{
protected:
    // When the list returns no descriptor, this records a failure naming the position.
    const CControlDescriptor& at(int32_t position) const
    {
        const CControlDescriptor* descriptor = amp.controls().at(position);
        EXPECT_NE(descriptor, nullptr) << "position " << position;
        return *descriptor;
    }

    // List position of the control with this name, or -1.
    int32_t positionOf(const std::string& name) const
    {
        // This is a linear search by exact name. Names are assumed unique, so the first match
        // wins.
        for (int32_t position = 0; position < amp.controls().count(); ++position)
            if (name == amp.controls().at(position)->name)
                return position;
        return -1;
    }

    const CControlDescriptor& named(const std::string& name) const
    {
        // On a miss this records a failure and falls back to position 0, so the caller still gets
        // a real descriptor to compare against.
        const int32_t position = positionOf(name);
        EXPECT_GE(position, 0) << name;
        return at(position < 0 ? 0 : position);
    }

    // The control variable's value read straight through the descriptor.
    static double variableValue(const CControlDescriptor& descriptor)
    {
        // Each control is bound to one variable of its data type. Any type other than float, int
        // or enum is read as a meter variable.
        switch (descriptor.dataType)
        {
        case kDataFloat: return static_cast<double>(*descriptor.floatVar);
        case kDataInt: return *descriptor.intVar;
        case kDataEnum: return *descriptor.enumVar;
        default: return static_cast<double>(*descriptor.meterVar);
        }
    }

    static int32_t itemCount(const char* items)
    {
        // This counts the items by asking enumItem for indices 0, 1, 2 and so on until it returns
        // null. For "OFF,ON" that gives 2.
        int32_t count = 0;
        while (enumItem(items, count) != nullptr)
            ++count;
        return count;
    }

    CDravik amp;
};

// ---- layout ----

TEST_F(DravikControlTable, HoldsFiftyEightEntriesAndIndexesThemInListOrder)
{
    ASSERT_EQ(amp.controls().count(), kListSize);
    for (int32_t position = 0; position < kListSize; ++position)
        EXPECT_EQ(amp.controlAt(position), amp.controls().at(position)) << position;
    EXPECT_EQ(amp.controlAt(kListSize), nullptr);

    // Control IDs run in step with positions up to 33, then jump to 100 at position 34. The last
    // list entry is a meter.
    EXPECT_STREQ(at(34).name, "Cab Vol L");
    EXPECT_EQ(at(34).controlId, 100u);
    EXPECT_STREQ(at(57).name, "OutR");
    EXPECT_EQ(at(57).controlId, 53u);
    EXPECT_TRUE(at(57).isMeter());
}

TEST_F(DravikControlTable, ASecondBuildChangesNothing)
{
    // This changes a variable, then rebuilds. The list must keep its length and lookup, and the
    // rebuild must not reset the variable to its initial value.
    amp.m_nTubes = 2;
    EXPECT_TRUE(amp.buildControlTable());
    EXPECT_EQ(amp.controls().count(), kListSize);
    EXPECT_EQ(amp.m_nTubes, 2);
    EXPECT_EQ(amp.controlAt(0), amp.controls().at(0));
}

struct ControlCase
{
    int32_t position;
    uint32_t controlId;
    const char* name;
    int32_t dataType;
    const char* units;
    double minValue;
    double maxValue;
    double initial;
};

// clang-format off
const ControlCase kControlCases[] = {
    { 0,   0, "Gain",           kDataFloat, "",      0.005, 1,    0.05},
    { 1,   1, "Push 1",         kDataFloat, "",      0,     1.5,  1.15},
    { 2,   2, "Push 2",         kDataFloat, "",     -5,     8,    8},
    { 3,   3, "Push 3",         kDataFloat, "",     -5,     8,    8},
    { 4,   4, "Push 4",         kDataFloat, "",     -5,     8,    8},
    { 5,   5, "Push 5",         kDataFloat, "",     -5,     5,   -1},
    { 6,   6, "Push 6",         kDataFloat, "",     -5,     5,   -1},
    { 7,   7, "Push 7",         kDataFloat, "",     -5,     5,   -1},
    { 8,   8, "Push 8",         kDataFloat, "",     -5,     5,   -1},
    { 9,   9, "Tubes",          kDataInt,   "",      2,     4,    4},
    {10,  10, "Filter Gain",    kDataFloat, "",      0,     2,    1},
    {11,  11, "LPFs Cutoff",    kDataFloat, "",      0,     1,    0.6},
    {12,  12, "Volume",         kDataFloat, "",      0.05,  1,    0.13},
    {13,  13, "TS Freq",        kDataFloat, "Hz",    80,    3500, 420},
    {14,  14, "Q",              kDataFloat, "",      0.05,  1,    0.4},
    {15,  15, "Tilt",           kDataFloat, "",     -0.75,  1,    0.2},
    {16,  16, "MHP Freq",       kDataFloat, "Hz",    50,    350,  115},
    {17,  17, "MHP Q",          kDataFloat, "",      0.05,  1,    0.25},
    {18,  18, "ByPassLPF45",    kDataEnum,  "",      0,     1,    0},
    {19,  19, "Pre Cutoff",     kDataFloat, "",      0,     1,    0.45},
    {20,  20, "Left Cab",       kDataInt,   "",      0,     7,    1},
    {21,  21, "Right Cab",      kDataInt,   "",      0,     7,    1},
    {22,  22, "Bass",           kDataFloat, "",      0.01,  1,    0.5},
    {23,  23, "Treble",         kDataFloat, "",      0.01,  1,    0.5},
    {24,  24, "Trim",           kDataFloat, "",      0.25,  4,    1},
    {25,  25, "Cab",            kDataEnum,  "",      0,     11,   0},
    {26,  26, "Width",          kDataFloat, "",      0,     1,    1},
    {27,  27, "Vol Lo",         kDataFloat, "",      0,     1,    1},
    {28,  28, "Vol Hi",         kDataFloat, "",      0,     1,    1},
    {29,  29, "FMV Bass",       kDataInt,   "",      0,     10,   5},
    {30,  30, "FMV Treble",     kDataInt,   "",      0,     10,   5},
    {31,  31, "FMV Mids",       kDataInt,   "",      0,     10,   5},
    {32,  32, "Mids",           kDataFloat, "",      0.01,  1,    0.5},
    {33,  33, "SlopeShift",     kDataFloat, "",      0.25,  4,    1},
    {34, 100, "Cab Vol L",      kDataFloat, "",      0,     3,    1},
    {35, 101, "Cab Vol R",      kDataFloat, "",      0,     3,    1},
    {36, 102, "TSModel",        kDataEnum,  "",      0,     14,   0},
    {37, 103, "GuitarType",     kDataEnum,  "",      0,     1,    0},
    {38, 104, "Cab Sw",         kDataEnum,  "",      0,     1,    0},
    {39, 105, "OverDrive",      kDataFloat, "",      1,     2,    1},
    {40, 106, "StereoMono",     kDataEnum,  "",      0,     1,    0},
    {41, 107, "LeftRight",      kDataEnum,  "",      0,     1,    0},
    {42, 108, "TSM2",           kDataEnum,  "",      0,     3,    0},
    {43, 109, "GSModel",        kDataEnum,  "",      0,     6,    0},
    {44, 110, "Microphone",     kDataEnum,  "",      0,     3,    0},
    {45, 111, "MicDistance",    kDataEnum,  "",      0,     2,    0},
    {46, 112, "MicPosition",    kDataEnum,  "",      0,     2,    0},
    {47, 113, "VintMod Sw",     kDataEnum,  "",      0,     1,    0},
    {48, 114, "NG2 Attack",     kDataFloat, "msec",  1,     2000, 350},
    {49, 115, "NG2 Release",    kDataFloat, "msec",  1,     500,  25},
    {50, 116, "NG2 Threshold",  kDataFloat, "dB",   -70,   -20,  -50},
    {51, 117, "PA Push",        kDataFloat, "",      0.5,   2,    1},
    {52, 118, "MicEnvironment", kDataEnum,  "",      0,     1,    0},
    {53, 119, "Session",        kDataEnum,  "",      0,     1,    0},
};
// clang-format on

TEST_F(DravikControlTable, EveryControlHasItsPositionIdNameTypeUnitsRangeAndInitialValue)
{
    // The table must be exactly as long as the effect's parameter count, so a control missing here
    // makes the test fail.
    ASSERT_EQ(sizeof(kControlCases) / sizeof(kControlCases[0]), static_cast<size_t>(CDravik::kControlCount));
    for (const ControlCase& expected : kControlCases)
    {
        SCOPED_TRACE(expected.name);
        const CControlDescriptor& descriptor = at(expected.position);
        EXPECT_EQ(descriptor.controlType, kControlParameter);
        EXPECT_EQ(descriptor.controlId, expected.controlId);
        EXPECT_STREQ(descriptor.name, expected.name);
        EXPECT_EQ(descriptor.dataType, expected.dataType);
        EXPECT_STREQ(descriptor.units, expected.units);
        // Ranges are stored as float, so the typed doubles are cast first. A value such as 0.005
        // only matches after rounding the same way.
        EXPECT_EQ(descriptor.minValue, static_cast<float>(expected.minValue));
        EXPECT_EQ(descriptor.maxValue, static_cast<float>(expected.maxValue));
        // getControlValue reads the bound variable by list position, so this also checks that each
        // variable starts at its initial value.
        EXPECT_EQ(amp.getControlValue(expected.position), static_cast<float>(expected.initial));
    }
}

TEST_F(DravikControlTable, EveryControlSharesTheCommonSettingsAndPointsOnlyAtItsOwnVariable)
{
    std::set<const void*> variables;
    for (int32_t position = 0; position < kListSize; ++position)
    {
        SCOPED_TRACE(position);
        const CControlDescriptor& descriptor = at(position);
        EXPECT_EQ(descriptor.smoothTimeMs, 100.0f);
        EXPECT_FALSE(descriptor.smooth);
        EXPECT_FALSE(descriptor.logScale);
        EXPECT_FALSE(descriptor.midiControlEnabled);
        EXPECT_EQ(descriptor.midiControllerNumber, 3);
        EXPECT_EQ(descriptor.displayPrecision, 2);
        EXPECT_EQ(descriptor.doubleVar, nullptr);

        const void* variable = nullptr;
        switch (descriptor.dataType)
        {
        case kDataFloat: variable = descriptor.floatVar; break;
        case kDataInt: variable = descriptor.intVar; break;
        case kDataEnum: variable = descriptor.enumVar; break;
        case kDataNone: variable = descriptor.meterVar; break;
        default: ADD_FAILURE() << "data type " << descriptor.dataType;
        }
        EXPECT_NE(variable, nullptr);
        // Counting the non-null pointers catches a descriptor with a second stray binding.
        // Inserting into the set catches two controls bound to one variable.
        const int set = (descriptor.floatVar != nullptr) + (descriptor.intVar != nullptr) +
                        (descriptor.enumVar != nullptr) + (descriptor.meterVar != nullptr);
        EXPECT_EQ(set, 1);
        EXPECT_TRUE(variables.insert(variable).second) << "variable shared with an earlier control";

        if (descriptor.dataType != kDataEnum)
        {
            EXPECT_STREQ(descriptor.enumStrings, "");
        }
        // Slots 0 to 8 hold the named presets, and every later slot must be zero.
        for (int slot = kNamedPresets; slot < CControlDescriptor::kPresetSlots; ++slot)
            EXPECT_EQ(descriptor.presetValues[slot], 0.0) << "slot " << slot;
    }
}

// The bindings whose names do not follow from the control's name, and one
// of each data type, so that a swapped pointer is caught.
TEST_F(DravikControlTable, ControlsDriveTheirNamedEffectVariables)
{
    EXPECT_EQ(named("Gain").floatVar, &amp.m_fGain);
    EXPECT_EQ(named("Tubes").intVar, &amp.m_nTubes);
    EXPECT_EQ(named("Filter Gain").floatVar, &amp.m_fFiltGain);
    EXPECT_EQ(named("LPFs Cutoff").floatVar, &amp.m_fLPFsCut);
    EXPECT_EQ(named("ByPassLPF45").enumVar, &amp.m_eByPass45);
    EXPECT_EQ(named("Left Cab").intVar, &amp.m_nLeftCab);
    EXPECT_EQ(named("Right Cab").intVar, &amp.m_nRightCab);
    EXPECT_EQ(named("Bass").floatVar, &amp.m_fBass);
    EXPECT_EQ(named("Cab").enumVar, &amp.m_nCab);
    EXPECT_EQ(named("Width").floatVar, &amp.m_fVolLR);
    EXPECT_EQ(named("Vol Lo").floatVar, &amp.m_fVolFB);
    EXPECT_EQ(named("Vol Hi").floatVar, &amp.m_fVolCF);
    EXPECT_EQ(named("FMV Bass").intVar, &amp.m_nBass);
    EXPECT_EQ(named("FMV Treble").intVar, &amp.m_nTreble);
    EXPECT_EQ(named("FMV Mids").intVar, &amp.m_nMids);
    EXPECT_EQ(named("Mids").floatVar, &amp.m_fMids);
    EXPECT_EQ(named("Cab Vol L").floatVar, &amp.m_fCabVolL);
    EXPECT_EQ(named("Cab Vol R").floatVar, &amp.m_fCabVolR);
    EXPECT_EQ(named("TSModel").enumVar, &amp.m_fTSModel);
    EXPECT_EQ(named("GuitarType").enumVar, &amp.m_fGuitarType);
    EXPECT_EQ(named("OverDrive").floatVar, &amp.m_fOverdrive);
    EXPECT_EQ(named("StereoMono").enumVar, &amp.m_fStereoMono);
    EXPECT_EQ(named("LeftRight").enumVar, &amp.m_fLeftRight);
    EXPECT_EQ(named("GSModel").enumVar, &amp.m_fGSModel);
    EXPECT_EQ(named("NG2 Attack").floatVar, &amp.m_fAttackMsec);
    EXPECT_EQ(named("NG2 Release").floatVar, &amp.m_fReleaseMsec);
    EXPECT_EQ(named("NG2 Threshold").floatVar, &amp.m_fNG2Threshold);
    EXPECT_EQ(named("PA Push").floatVar, &amp.m_fPAPush);
    EXPECT_EQ(named("Session").enumVar, &amp.m_uSession);
}

// These are the same figures as row 9 of kControlCases, read here through the name lookup and the
// effect's own member.
TEST_F(DravikControlTable, TubesRunsFromTwoToFourAndStartsAtFour)
{
    const CControlDescriptor& tubes = named("Tubes");
    EXPECT_EQ(tubes.minValue, 2.0f);
    EXPECT_EQ(tubes.maxValue, 4.0f);
    EXPECT_EQ(amp.m_nTubes, 4);
}

TEST_F(DravikControlTable, NoiseGateThresholdIsInDecibelsFromMinusSeventyToMinusTwenty)
{
    const CControlDescriptor& threshold = named("NG2 Threshold");
    EXPECT_STREQ(threshold.units, "dB");
    EXPECT_EQ(threshold.minValue, -70.0f);
    EXPECT_EQ(threshold.maxValue, -20.0f);
    // The variable holds the initial -50 that getControlValue reported.
    EXPECT_EQ(amp.m_fNG2Threshold, -50.0f);
}

// ---- enumerations ----

struct EnumCase
{
    const char* name;
    const char* items;
};

const EnumCase kEnumCases[] = {
    {"ByPassLPF45", "OFF,ON"},
    {"Cab", "Cab1,Cab2,Cab3,Cab4,Cab5,Cab6,Cab7,Cab8,A1x12,C1x10,O1x10,S1x8"},
    {"TSModel", "Classic_M,Classic_F,Classic_J,Classic_V,Classic_B,M_JTM45,M_1962,Voigt_2012,Voigt_1940,"
                "F_BandMaster,Big_M,HiFi_Flat,HiFi_Scoop,HiFi_Hump,HiFi_Symmetric"},
    {"GuitarType", "GUITAR,BASS"},
    {"Cab Sw", "OFF,ON"},
    {"StereoMono", "Stereo,Mono"},
    {"LeftRight", "Left,Right"},
    {"TSM2", "M,F,J,V"},
    {"GSModel", "HG_Normal,HG_Bright,UHG_Normal,UHG_Bright,MG_Normal,MG_Bright,LG"},
    {"Microphone", "AKGP420,SM57,SM58,R122MKII"},
    {"MicDistance", "Dist0,Dist1,Dist2"},
    {"MicPosition", "Axis,OffL,OffR"},
    {"VintMod Sw", "OFF,ON"},
    {"MicEnvironment", "Stand,GRF"},
    {"Session", "Session1,Session2"},
};

TEST_F(DravikControlTable, EnumeratedControlsListTheirItemsAndSpanThem)
{
    int enumerated = 0;
    for (int32_t position = 0; position < CDravik::kControlCount; ++position)
        enumerated += at(position).dataType == kDataEnum;
    EXPECT_EQ(enumerated, static_cast<int>(sizeof(kEnumCases) / sizeof(kEnumCases[0])));

    for (const EnumCase& expected : kEnumCases)
    {
        SCOPED_TRACE(expected.name);
        const CControlDescriptor& descriptor = named(expected.name);
        EXPECT_EQ(descriptor.dataType, kDataEnum);
        EXPECT_STREQ(descriptor.enumStrings, expected.items);
        EXPECT_EQ(descriptor.minValue, 0.0f);
        // An enum spans index 0 to items minus one. Cab has 12 items, so its maximum is 11, and
        // TSModel has 15, so its maximum is 14, as in kControlCases.
        EXPECT_EQ(descriptor.maxValue, static_cast<float>(itemCount(expected.items) - 1));
    }
}

TEST_F(DravikControlTable, CabListsTwelveCabinetsWithA1x12AtIndexEight)
{
    const CControlDescriptor& cab = named("Cab");
    EXPECT_EQ(itemCount(cab.enumStrings), 12);
    // Indices are zero-based: Cab1 to Cab8 take 0 to 7, so A1x12 is item 8.
    const auto item = enumItem(cab.enumStrings, 8);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item.get(), "A1x12");
}

// ---- tapers ----

TEST_F(DravikControlTable, ExactlyTheLevelAndFrequencyControlsUseTheVoltPerOctaveTaper)
{
    const std::set<std::string> expected = {"Gain", "Volume", "TS Freq", "Trim", "SlopeShift"};
    std::set<std::string> actual;
    for (int32_t position = 0; position < kListSize; ++position)
    {
        // Both the set of volt-per-octave controls and the absence of logScale are checked over
        // the whole list, meters included.
        if (at(position).voltOctave)
            actual.insert(at(position).name);
        EXPECT_FALSE(at(position).logScale) << position;
    }
    EXPECT_EQ(actual, expected);
}

// ---- meters ----

TEST_F(DravikControlTable, MetersFollowTheControlsAsRmsDecibelMeters)
{
    struct MeterCase
    {
        int32_t position;
        uint32_t controlId;
        const char* name;
        float* variable;
    };
    // The meters follow the 54 parameters in the order InL, OutL, InR, OutR, with IDs 50 to 53.
    // Each must point at its own effect member, and that member must start at zero.
    const MeterCase meters[] = {
        {54, 50, "InL", &amp.m_fMeterValueINL},
        {55, 51, "OutL", &amp.m_fMeterValueOUTL},
        {56, 52, "InR", &amp.m_fMeterValueINR},
        {57, 53, "OutR", &amp.m_fMeterValueOUTR},
    };
    for (const MeterCase& expected : meters)
    {
        SCOPED_TRACE(expected.name);
        const CControlDescriptor& meter = at(expected.position);
        EXPECT_EQ(meter.controlType, kControlMeter);
        EXPECT_EQ(meter.controlId, expected.controlId);
        EXPECT_STREQ(meter.name, expected.name);
        EXPECT_STREQ(meter.units, "");
        EXPECT_EQ(meter.dataType, kDataNone);
        EXPECT_EQ(meter.meterVar, expected.variable);
        EXPECT_EQ(*expected.variable, 0.0f);
        EXPECT_EQ(meter.meterDetectMode, 2);
        EXPECT_TRUE(meter.meterLogScale);
        EXPECT_EQ(meter.meterAttackMs, 10.0f);
        EXPECT_EQ(meter.meterReleaseMs, 200.0f);
        EXPECT_FALSE(meter.voltOctave);
        for (int slot = 0; slot < CControlDescriptor::kPresetSlots; ++slot)
            EXPECT_EQ(meter.presetValues[slot], 0.0) << "slot " << slot;
    }
}

// ---- factory presets ----

TEST_F(DravikControlTable, PresetSlotsCarryTheNineFactoryNamesThenEmptyNames)
{
    // Slots past the ninth must still hold non-null names, checked before the string comparison,
    // and those names must be empty.
    const char* const names[kNamedPresets] = {
        "Factory Preset",
        "Tolma2 Left Dist Electric Guitar F",
        "Pello Dist Electric Guitars J",
        "Metal Solo Dist Electric Guitar M",
        "Metal Rhythm Dist Guitar JTM",
        "Metal Rhythm Dist Guit2",
        "Metal Rhythm Dist Guit3",
        "Metal Rhythm Dist Guit4",
        "Metal Rhythm Dist Guit5",
    };
    for (int slot = 0; slot < CPlugIn::kPresetSlots; ++slot)
    {
        ASSERT_NE(amp.presetNames[slot], nullptr) << slot;
        EXPECT_STREQ(amp.presetNames[slot], slot < kNamedPresets ? names[slot] : "") << slot;
    }
}

// These are one control's values in named preset slots 0 to 8, in the order of the names above.
struct PresetCase
{
    const char* name;
    double values[kNamedPresets];
};

// clang-format off
const PresetCase kPresetCases[] = {
    {"Gain",           {0.05, 0.232407, 0.051339, 0.487959, 0.265308, 0.265308, 0.265308, 0.265308, 0.999971}},
    {"Volume",         {0.13, 0.115312, 0.144368, 0.349341, 0.283234, 0.283234, 0.229645, 0.14872,  0.126128}},
    {"Bass",           {0.5,  1,        1,        0.90595,  0.307,    0.307,    0.307,    0.307,    0.60895}},
    {"Treble",         {0.5,  0.6782,   0.39605,  0.7178,   1,        1,        0.7723,   0.7723,   0.6436}},
    {"Trim",           {1,    1,        1,        1,        1,        1,        1,        1,        0.55912}},
    {"Cab",            {0,    10,       10,       8,        10,       10,       9,        11,       8}},
    {"Mids",           {0.5,  0.5,      0.5,      0.3119,   0.65345,  0.65345,  0.65345,  0.65345,  1}},
    {"TSModel",        {0,    1,        2,        0,        5,        5,        5,        7,        1}},
    {"GSModel",        {0,    3,        0,        0,        2,        2,        2,        2,        2}},
    {"Microphone",     {0,    0,        0,        0,        0,        3,        3,        3,        0}},
    {"MicDistance",    {0,    2,        0,        1,        2,        2,        1,        0,        2}},
    {"MicPosition",    {0,    0,        0,        0,        0,        0,        1,        2,        1}},
    {"VintMod Sw",     {0,    1,        1,        1,        1,        1,        1,        1,        0}},
    {"PA Push",        {1,    2,        1.9025,   0.995,    2,        2,        2,        2,        2}},
    {"MicEnvironment", {0,    0,        0,        0,        0,        1,        1,        1,        1}},
    {"Session",        {0,    0,        0,        0,        0,        1,        0,        1,        0}},
};
// clang-format on

const PresetCase* findPresetCase(const char* name)
{
    // This is a linear search by name. It returns null for a control whose presets all keep its
    // initial value.
    for (const PresetCase& preset : kPresetCases)
        if (std::strcmp(preset.name, name) == 0)
            return &preset;
    return nullptr;
}

TEST_F(DravikControlTable, PresetSlotEightTrimsTheInputAndSelectsTheA1x12Cabinet)
{
    // Preset values are doubles compared exactly, so the stored literal must be the same 0.55912.
    // Cab index 8 is the A1x12 cabinet.
    EXPECT_EQ(named("Trim").presetValues[8], 0.55912);
    EXPECT_EQ(named("Cab").presetValues[8], 8.0);
}

TEST_F(DravikControlTable, PresetSlotNineAndLaterHoldZeroForEveryControl)
{
    // Slot 9 onward is zero for meters and parameters alike, and the slot 9 name is empty.
    for (int32_t position = 0; position < kListSize; ++position)
        for (int slot = kNamedPresets; slot < CControlDescriptor::kPresetSlots; ++slot)
            EXPECT_EQ(at(position).presetValues[slot], 0.0) << "position " << position << " slot " << slot;
    EXPECT_STREQ(amp.presetNames[9], "");
}

TEST_F(DravikControlTable, PresetTableControlsTakeTheirValuesInEachNamedPreset)
{
    for (const PresetCase& expected : kPresetCases)
    {
        SCOPED_TRACE(expected.name);
        const CControlDescriptor& descriptor = named(expected.name);
        // Exact comparison: each stored preset value must equal the typed literal bit for bit.
        for (int slot = 0; slot < kNamedPresets; ++slot)
            EXPECT_EQ(descriptor.presetValues[slot], expected.values[slot]) << "slot " << slot;
        // Preset 0 is the initial state.
        EXPECT_EQ(static_cast<float>(expected.values[0]), static_cast<float>(variableValue(descriptor)));
    }
}

TEST_F(DravikControlTable, EveryOtherControlHoldsItsInitialValueInAllNamedPresets)
{
    // A control not listed in kPresetCases must repeat its initial value in all nine named slots.
    // For example, Push 2 holds 8 in each.
    for (const ControlCase& control : kControlCases)
    {
        if (findPresetCase(control.name) != nullptr)
            continue;
        SCOPED_TRACE(control.name);
        const CControlDescriptor& descriptor = at(control.position);
        for (int slot = 0; slot < kNamedPresets; ++slot)
            EXPECT_EQ(descriptor.presetValues[slot], control.initial) << "slot " << slot;
    }
}

// ---- joystick and base-class settings ----

TEST_F(DravikControlTable, JoystickAxesAnswerMidiControllersSixteenAndSeventeen)
{
    struct AxisCase
    {
        const CControlDescriptor* axis;
        const char* name;
        uint32_t controlId;
        int32_t midiController;
    };
    const AxisCase axes[] = {
        {&amp.joystickX, "MIDI JS X", 32773, 16},
        {&amp.joystickY, "MIDI JS Y", 32774, 17},
    };
    for (const AxisCase& expected : axes)
    {
        SCOPED_TRACE(expected.name);
        const CControlDescriptor& axis = *expected.axis;
        EXPECT_STREQ(axis.name, expected.name);
        EXPECT_EQ(axis.controlId, expected.controlId);
        EXPECT_EQ(axis.axisPosition, 0.0f);
        EXPECT_TRUE(axis.axisFlag);
        EXPECT_FALSE(axis.smooth);
        EXPECT_EQ(axis.smoothTimeMs, 100.0f);
        EXPECT_FALSE(axis.midiControlEnabled);
        EXPECT_EQ(axis.midiControllerNumber, expected.midiController);
        // Axes store no preset values: every slot, named or not, must be zero.
        for (int slot = 0; slot < CControlDescriptor::kPresetSlots; ++slot)
            EXPECT_EQ(axis.presetValues[slot], 0.0) << "slot " << slot;
    }
    EXPECT_EQ(positionOf("MIDI JS X"), -1) << "the axes are not list entries";
}

TEST_F(DravikControlTable, DescribesAnEditorEffectWithoutLatencyOrSidechain)
{
    // These are the base-class defaults the effect sets: no latency, a 500 ms finite tail, and
    // neither sidechain nor sample-accurate processing.
    EXPECT_EQ(amp.latencySamples, 0.0f);
    EXPECT_EQ(amp.tailMs, 500.0f);
    EXPECT_EQ(amp.infiniteTail, 0);
    EXPECT_EQ(amp.enableSidechain, 0);
    EXPECT_EQ(amp.enableSampleAccurate, 0);
    EXPECT_EQ(amp.sampleAccurateGranularity, 0);
    EXPECT_EQ(amp.editorKnobMode, 2);
    EXPECT_TRUE(amp.hasEditor);
    // The three editor buttons are labelled B1, B2 and B3, in order.
    EXPECT_STREQ(amp.buttonLabels[0], "B1");
    EXPECT_STREQ(amp.buttonLabels[1], "B2");
    EXPECT_STREQ(amp.buttonLabels[2], "B3");
}

} // namespace
