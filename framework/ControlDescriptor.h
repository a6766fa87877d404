// One declared value of an effect: its name, range, data type, the effect
// variable behind it and the settings the shell, editor and presets read.
#pragma once

#include <cstdint>

class IParamUpdateQueue;

// Values of CControlDescriptor::controlType.
enum ControlType : int32_t
{
    kControlParameter = 100,
    kControlParameterAlt102 = 102,
    kControlMeter = 103,
    kControlParameterAlt104 = 104,
    kControlParameterAlt106 = 106,
};

// Values of CControlDescriptor::dataType.
enum ControlDataType : int32_t
{
    kDataInt = 0,
    kDataFloat = 1,
    kDataDouble = 2,
    kDataEnum = 3,
    kDataNone = 4,
};

// True for the control types that the shell publishes as writable host parameters.
bool isParameterControlType(int32_t controlType);

class CControlDescriptor
{
public:
    static constexpr int kTextSize = 1024; // holds 1023 characters and the terminator
    static constexpr int kPresetSlots = 16;

    CControlDescriptor();
    CControlDescriptor(const CControlDescriptor& other);
    CControlDescriptor& operator=(const CControlDescriptor& other);
    ~CControlDescriptor() = default;

    // Copy a text into the descriptor's own buffer, cut to 1023 characters.
    // A null text stores the empty text.
    void setName(const char* text);
    void setUnits(const char* text);
    void setEnumStrings(const char* text);

    bool isParameter() const { return isParameterControlType(controlType); }
    bool isMeter() const { return controlType == kControlMeter; }

    int32_t controlType = kControlParameter;
    uint32_t controlId = 0;
    int32_t meterDetectMode = 2; // 0 peak, 1 mean square, 2 RMS
    float minValue = 0.0f;
    float maxValue = 0.0f;
    int32_t dataType = kDataNone;

    // Runtime state of the per-sample smoother (not a table setting).
    float smoothTarget = 0.0f;
    float smoothA = 0.0f;
    float smoothB = 0.0f;
    float smoothState = 0.0f;
    float smoothLast = 0.0f;
    double smoothAd = 0.0;
    double smoothBd = 0.0;
    double smoothStated = 0.0;
    double smoothLastd = 0.0;

    float smoothTimeMs = 100.0f;
    bool smooth = false;

    // Only the two vector-joystick axes held by CPlugIn use these.
    float axisPosition = 0.0f;
    bool axisFlag = false;

    int32_t* intVar = nullptr;
    float* floatVar = nullptr;
    double* doubleVar = nullptr;
    uint32_t* enumVar = nullptr;
    float* meterVar = nullptr;

    char name[kTextSize];
    char units[kTextSize];
    char enumStrings[kTextSize];

    bool meterLogScale = false;
    bool logScale = false;
    bool voltOctave = false;
    float meterAttackMs = 10.0f;
    float meterReleaseMs = 500.0f;
    bool midiControlEnabled = false;
    int32_t midiControllerNumber = 3;
    int32_t displayPrecision = 0;
    double presetValues[kPresetSlots];

    IParamUpdateQueue* updateQueue = nullptr;

private:
    void copySettingsFrom(const CControlDescriptor& other);
};
