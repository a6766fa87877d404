// CDravik's control table: the 54 controls and 4 meters in list order,
// their initial values and the nine factory presets.
//
// A control's position in this table is its host parameter ID, its place in
// the saved state and its tag on the front panel, so rows are never
// reordered, inserted or removed; a new control could only go at the end of
// the controls (and would still move the meters). The controlId column is
// the effect's own number and is what onControlChange receives.
#include "amp/Dravik.h"

#include <cstdint>

namespace
{

enum class ControlKind
{
    Float,
    Int,
    Enum,
};

enum Taper : bool
{
    kLinear = false,
    kVoltOctave = true,
};

// One control. Exactly one of the three member pointers is set, the one
// matching `kind`, so a row can point at a member of any of the three types.
struct ControlRow
{
    uint32_t controlId;
    const char* name;
    ControlKind kind;
    float CDravik::*floatMember;
    int32_t CDravik::*intMember;
    uint32_t CDravik::*enumMember;
    const char* units;
    float minValue;
    float maxValue;
    // Kept as written (double) because the factory presets store a control's
    // untouched value as this double; the variable gets it in its own type.
    double initial;
    const char* items;
    bool voltOctave;
};

constexpr ControlRow floatControl(uint32_t controlId, const char* name, float CDravik::*member,
                                  const char* units, double minValue, double maxValue, double initial,
                                  Taper taper = kLinear)
{
    return {controlId, name, ControlKind::Float, member, nullptr, nullptr, units,
            static_cast<float>(minValue), static_cast<float>(maxValue), initial, "", taper};
}

constexpr ControlRow intControl(uint32_t controlId, const char* name, int32_t CDravik::*member,
                                int32_t minValue, int32_t maxValue, int32_t initial)
{
    return {controlId, name, ControlKind::Int, nullptr, member, nullptr, "",
            static_cast<float>(minValue), static_cast<float>(maxValue), static_cast<double>(initial), "", kLinear};
}

constexpr int32_t countItems(const char* items)
{
    int32_t count = 1;
    for (const char* c = items; *c != '\0'; ++c)
        if (*c == ',')
            ++count;
    return count;
}

// An enumerated control's range is always 0 .. items - 1; deriving it from
// the item list keeps the two from drifting apart.
constexpr ControlRow enumControl(uint32_t controlId, const char* name, uint32_t CDravik::*member,
                                 const char* items, uint32_t initial)
{
    return {controlId, name, ControlKind::Enum, nullptr, nullptr, member, "",
            0.0f, static_cast<float>(countItems(items) - 1), static_cast<double>(initial), items, kLinear};
}

// clang-format off
constexpr ControlRow kControls[] = {
    //           id  name              variable                      units   min     max    initial  taper
    floatControl( 0, "Gain",           &CDravik::m_fGain,            "",     0.005,  1,     0.05,  kVoltOctave),
    floatControl( 1, "Push 1",         &CDravik::m_fPush1,           "",     0,      1.5,   1.15),
    floatControl( 2, "Push 2",         &CDravik::m_fPush2,           "",    -5,      8,     8),
    floatControl( 3, "Push 3",         &CDravik::m_fPush3,           "",    -5,      8,     8),
    floatControl( 4, "Push 4",         &CDravik::m_fPush4,           "",    -5,      8,     8),
    floatControl( 5, "Push 5",         &CDravik::m_fPush5,           "",    -5,      5,    -1),
    floatControl( 6, "Push 6",         &CDravik::m_fPush6,           "",    -5,      5,    -1),
    floatControl( 7, "Push 7",         &CDravik::m_fPush7,           "",    -5,      5,    -1),
    floatControl( 8, "Push 8",         &CDravik::m_fPush8,           "",    -5,      5,    -1),
    intControl(   9, "Tubes",          &CDravik::m_nTubes,                   2,      4,     4),
    floatControl(10, "Filter Gain",    &CDravik::m_fFiltGain,        "",     0,      2,     1),
    floatControl(11, "LPFs Cutoff",    &CDravik::m_fLPFsCut,         "",     0,      1,     0.6),
    floatControl(12, "Volume",         &CDravik::m_fVolume,          "",     0.05,   1,     0.13,  kVoltOctave),
    floatControl(13, "TS Freq",        &CDravik::m_fTSFreq,          "Hz",   80,     3500,  420,   kVoltOctave),
    floatControl(14, "Q",              &CDravik::m_fQ,               "",     0.05,   1,     0.4),
    floatControl(15, "Tilt",           &CDravik::m_fTilt,            "",    -0.75,   1,     0.2),
    floatControl(16, "MHP Freq",       &CDravik::m_fMHPFreq,         "Hz",   50,     350,   115),
    floatControl(17, "MHP Q",          &CDravik::m_fMHPQ,            "",     0.05,   1,     0.25),
    enumControl( 18, "ByPassLPF45",    &CDravik::m_eByPass45,        "OFF,ON", 0),
    floatControl(19, "Pre Cutoff",     &CDravik::m_fPreCutoff,       "",     0,      1,     0.45),
    intControl(  20, "Left Cab",       &CDravik::m_nLeftCab,                 0,      7,     1),
    intControl(  21, "Right Cab",      &CDravik::m_nRightCab,                0,      7,     1),
    floatControl(22, "Bass",           &CDravik::m_fBass,            "",     0.01,   1,     0.5),
    floatControl(23, "Treble",         &CDravik::m_fTreble,          "",     0.01,   1,     0.5),
    floatControl(24, "Trim",           &CDravik::m_fTrim,            "",     0.25,   4,     1,     kVoltOctave),
    enumControl( 25, "Cab",            &CDravik::m_nCab,
                 "Cab1,Cab2,Cab3,Cab4,Cab5,Cab6,Cab7,Cab8,A1x12,C1x10,O1x10,S1x8", 0),
    floatControl(26, "Width",          &CDravik::m_fVolLR,           "",     0,      1,     1),
    floatControl(27, "Vol Lo",         &CDravik::m_fVolFB,           "",     0,      1,     1),
    floatControl(28, "Vol Hi",         &CDravik::m_fVolCF,           "",     0,      1,     1),
    intControl(  29, "FMV Bass",       &CDravik::m_nBass,                    0,      10,    5),
    intControl(  30, "FMV Treble",     &CDravik::m_nTreble,                  0,      10,    5),
    intControl(  31, "FMV Mids",       &CDravik::m_nMids,                    0,      10,    5),
    floatControl(32, "Mids",           &CDravik::m_fMids,            "",     0.01,   1,     0.5),
    floatControl(33, "SlopeShift",     &CDravik::m_fSlopeShift,      "",     0.25,   4,     1,     kVoltOctave),
    // From here the IDs continue at 100 while the positions run on.
    floatControl(100, "Cab Vol L",     &CDravik::m_fCabVolL,         "",     0,      3,     1),
    floatControl(101, "Cab Vol R",     &CDravik::m_fCabVolR,         "",     0,      3,     1),
    enumControl( 102, "TSModel",       &CDravik::m_fTSModel,
                 "Classic_M,Classic_F,Classic_J,Classic_V,Classic_B,M_JTM45,M_1962,Voigt_2012,Voigt_1940,"
                 "F_BandMaster,Big_M,HiFi_Flat,HiFi_Scoop,HiFi_Hump,HiFi_Symmetric", 0),
    enumControl( 103, "GuitarType",    &CDravik::m_fGuitarType,      "GUITAR,BASS", 0),
    enumControl( 104, "Cab Sw",        &CDravik::m_eCabSw,           "OFF,ON", 0),
    floatControl(105, "OverDrive",     &CDravik::m_fOverdrive,       "",     1,      2,     1),
    enumControl( 106, "StereoMono",    &CDravik::m_fStereoMono,      "Stereo,Mono", 0),
    enumControl( 107, "LeftRight",     &CDravik::m_fLeftRight,       "Left,Right", 0),
    enumControl( 108, "TSM2",          &CDravik::m_eTSM2,            "M,F,J,V", 0),
    enumControl( 109, "GSModel",       &CDravik::m_fGSModel,
                 "HG_Normal,HG_Bright,UHG_Normal,UHG_Bright,MG_Normal,MG_Bright,LG", 0),
    enumControl( 110, "Microphone",    &CDravik::m_uMicrophone,      "AKGP420,SM57,SM58,R122MKII", 0),
    enumControl( 111, "MicDistance",   &CDravik::m_uMicDistance,     "Dist0,Dist1,Dist2", 0),
    enumControl( 112, "MicPosition",   &CDravik::m_uMicPosition,     "Axis,OffL,OffR", 0),
    enumControl( 113, "VintMod Sw",    &CDravik::m_uVintMod,         "OFF,ON", 0),
    floatControl(114, "NG2 Attack",    &CDravik::m_fAttackMsec,      "msec", 1,      2000,  350),
    floatControl(115, "NG2 Release",   &CDravik::m_fReleaseMsec,     "msec", 1,      500,   25),
    floatControl(116, "NG2 Threshold", &CDravik::m_fNG2Threshold,    "dB",  -70,    -20,   -50),
    floatControl(117, "PA Push",       &CDravik::m_fPAPush,          "",     0.5,    2,     1),
    enumControl( 118, "MicEnvironment", &CDravik::m_uMicEnvironment, "Stand,GRF", 0),
    enumControl( 119, "Session",       &CDravik::m_uSession,         "Session1,Session2", 0),
};
// clang-format on
static_assert(sizeof(kControls) / sizeof(kControls[0]) == CDravik::kControlCount,
              "one row per control");

struct MeterRow
{
    uint32_t controlId;
    const char* name;
    float CDravik::*member;
};

constexpr MeterRow kMeters[] = {
    {50, "InL", &CDravik::m_fMeterValueINL},
    {51, "OutL", &CDravik::m_fMeterValueOUTL},
    {52, "InR", &CDravik::m_fMeterValueINR},
    {53, "OutR", &CDravik::m_fMeterValueOUTR},
};
static_assert(sizeof(kMeters) / sizeof(kMeters[0]) == CDravik::kMeterCount, "one row per meter");

constexpr int kNamedPresets = 9;

// Only the slots 0..8 are factory presets; the rest stay unnamed and zero.
const char* const kPresetNames[CPlugIn::kPresetSlots] = {
    "Factory Preset",
    "Tolma2 Left Dist Electric Guitar F",
    "Pello Dist Electric Guitars J",
    "Metal Solo Dist Electric Guitar M",
    "Metal Rhythm Dist Guitar JTM",
    "Metal Rhythm Dist Guit2",
    "Metal Rhythm Dist Guit3",
    "Metal Rhythm Dist Guit4",
    "Metal Rhythm Dist Guit5",
    "", "", "", "", "", "", "",
};

// The controls that some named preset moves away from their initial value,
// by list position; every control not listed holds its initial value in all
// nine. Enumerated controls give the item index (item name in the comment).
struct PresetRow
{
    int32_t position;
    double values[kNamedPresets];
};

// clang-format off
constexpr PresetRow kPresets[] = {
    //  #   P0    P1        P2        P3        P4        P5        P6        P7        P8
    {  0, {0.05, 0.232407, 0.051339, 0.487959, 0.265308, 0.265308, 0.265308, 0.265308, 0.999971}}, // Gain
    { 12, {0.13, 0.115312, 0.144368, 0.349341, 0.283234, 0.283234, 0.229645, 0.14872,  0.126128}}, // Volume
    { 22, {0.5,  1,        1,        0.90595,  0.307,    0.307,    0.307,    0.307,    0.60895}},  // Bass
    { 23, {0.5,  0.6782,   0.39605,  0.7178,   1,        1,        0.7723,   0.7723,   0.6436}},   // Treble
    { 24, {1,    1,        1,        1,        1,        1,        1,        1,        0.55912}},  // Trim
    // Cab: Cab1, O1x10, O1x10, A1x12, O1x10, O1x10, C1x10, S1x8, A1x12
    { 25, {0,    10,       10,       8,        10,       10,       9,        11,       8}},
    { 32, {0.5,  0.5,      0.5,      0.3119,   0.65345,  0.65345,  0.65345,  0.65345,  1}},        // Mids
    // TSModel: Classic_M, Classic_F, Classic_J, Classic_M, M_JTM45 x3, Voigt_2012, Classic_F
    { 36, {0,    1,        2,        0,        5,        5,        5,        7,        1}},
    // GSModel: HG_Normal, UHG_Bright, HG_Normal, HG_Normal, UHG_Normal x5
    { 43, {0,    3,        0,        0,        2,        2,        2,        2,        2}},
    // Microphone: AKGP420 x5, R122MKII x3, AKGP420
    { 44, {0,    0,        0,        0,        0,        3,        3,        3,        0}},
    // MicDistance: Dist0, Dist2, Dist0, Dist1, Dist2, Dist2, Dist1, Dist0, Dist2
    { 45, {0,    2,        0,        1,        2,        2,        1,        0,        2}},
    // MicPosition: Axis x6, OffL, OffR, OffL
    { 46, {0,    0,        0,        0,        0,        0,        1,        2,        1}},
    // VintMod Sw: OFF, ON x7, OFF
    { 47, {0,    1,        1,        1,        1,        1,        1,        1,        0}},
    { 51, {1,    2,        1.9025,   0.995,    2,        2,        2,        2,        2}},        // PA Push
    // MicEnvironment: Stand x5, GRF x4
    { 52, {0,    0,        0,        0,        0,        1,        1,        1,        1}},
    // Session: Session1 x5 except Session2 in P5 and P7
    { 53, {0,    0,        0,        0,        0,        1,        0,        1,        0}},
};
// clang-format on

const PresetRow* findPresetRow(int32_t position)
{
    for (const PresetRow& row : kPresets)
        if (row.position == position)
            return &row;
    return nullptr;
}

// Settings every control and meter shares. They are written out although
// most equal the descriptor's defaults, so the table's behaviour does not
// depend on those defaults.
void setCommonFields(CControlDescriptor& descriptor)
{
    descriptor.smoothTimeMs = 100.0f;
    descriptor.smooth = false;
    descriptor.logScale = false;
    descriptor.midiControlEnabled = false;
    descriptor.midiControllerNumber = 3;
    descriptor.displayPrecision = 2;
    for (double& value : descriptor.presetValues)
        value = 0.0;
}

void setJoystickAxis(CControlDescriptor& axis, const char* name, uint32_t controlId, int32_t midiController)
{
    axis.setName(name);
    axis.controlId = controlId;
    axis.axisPosition = 0.0f;
    axis.axisFlag = true;
    axis.smooth = false;
    axis.smoothTimeMs = 100.0f;
    axis.midiControlEnabled = false;
    axis.midiControllerNumber = midiController;
    for (double& value : axis.presetValues)
        value = 0.0;
}

} // namespace

bool CDravik::buildControlTable()
{
    // The list defines the host parameters; once built it must never change.
    if (controls().count() > 0)
        return true;

    for (int32_t position = 0; position < kControlCount; ++position)
    {
        const ControlRow& row = kControls[position];
        CControlDescriptor descriptor;
        setCommonFields(descriptor);
        descriptor.controlType = kControlParameter;
        descriptor.controlId = row.controlId;
        descriptor.setName(row.name);
        descriptor.setUnits(row.units);
        descriptor.minValue = row.minValue;
        descriptor.maxValue = row.maxValue;
        descriptor.voltOctave = row.voltOctave;
        switch (row.kind)
        {
        case ControlKind::Float:
            this->*row.floatMember = static_cast<float>(row.initial);
            descriptor.dataType = kDataFloat;
            descriptor.floatVar = &(this->*row.floatMember);
            break;
        case ControlKind::Int:
            this->*row.intMember = static_cast<int32_t>(row.initial);
            descriptor.dataType = kDataInt;
            descriptor.intVar = &(this->*row.intMember);
            break;
        case ControlKind::Enum:
            this->*row.enumMember = static_cast<uint32_t>(row.initial);
            descriptor.dataType = kDataEnum;
            descriptor.enumVar = &(this->*row.enumMember);
            descriptor.setEnumStrings(row.items);
            break;
        }

        const PresetRow* preset = findPresetRow(position);
        for (int slot = 0; slot < kNamedPresets; ++slot)
            descriptor.presetValues[slot] = preset != nullptr ? preset->values[slot] : row.initial;

        controls().append(descriptor);
    }

    for (const MeterRow& row : kMeters)
    {
        this->*row.member = 0.0f;
        CControlDescriptor descriptor;
        setCommonFields(descriptor);
        descriptor.controlType = kControlMeter;
        descriptor.controlId = row.controlId;
        descriptor.setName(row.name);
        descriptor.dataType = kDataNone;
        descriptor.meterVar = &(this->*row.member);
        descriptor.meterDetectMode = 2; // RMS
        descriptor.meterLogScale = true;
        descriptor.meterAttackMs = 10.0f;
        descriptor.meterReleaseMs = 200.0f;
        controls().append(descriptor);
    }

    setJoystickAxis(joystickX, "MIDI JS X", 0x8005, 16);
    setJoystickAxis(joystickY, "MIDI JS Y", 0x8006, 17);

    // The filters and the cabinet delay the signal, but that delay is not
    // reported to the host.
    latencySamples = 0.0f;
    tailMs = 500.0f;
    infiniteTail = 0;
    enableSidechain = 0;
    enableSampleAccurate = 0;
    sampleAccurateGranularity = 0;
    editorKnobMode = 2; // linear dragging
    hasEditor = true;
    buttonLabels[0] = "B1";
    buttonLabels[1] = "B2";
    buttonLabels[2] = "B3";

    for (int slot = 0; slot < kPresetSlots; ++slot)
    {
        presetNames[slot] = kPresetNames[slot];
        // The preset blocks are part of the effect's declared layout but
        // nothing reads them; delete[] first so a rebuild after a cleared
        // list does not leak.
        delete[] presetBlocks[slot];
        presetBlocks[slot] = new double[kPresetBlockSize]();
    }

    buildControlIndex();
    return true;
}
