#include "framework/ControlDescriptor.h"

#include <cstring>

namespace {

// Copies at most kTextSize - 1 characters and always terminates. memmove
// because a caller may hand a descriptor its own buffer back.
void copyText(char* destination, const char* text)
{
    if (text == nullptr)
    {
        destination[0] = '\0';
        return;
    }
    const size_t length = strnlen(text, CControlDescriptor::kTextSize - 1);
    std::memmove(destination, text, length);
    destination[length] = '\0';
}

} // namespace

bool isParameterControlType(int32_t controlType)
{
    return controlType == kControlParameter || controlType == kControlParameterAlt102 ||
           controlType == kControlParameterAlt104 || controlType == kControlParameterAlt106;
}

CControlDescriptor::CControlDescriptor()
{
    name[0] = '\0';
    units[0] = '\0';
    enumStrings[0] = '\0';
    for (double& value : presetValues)
        value = 0.0;
}

// The smoother's coefficients, state and last outputs belong to the running
// stream of the descriptor they live in, so a copy starts with them at zero
// (the member initializers) and the next prepareStream sets them up.
CControlDescriptor::CControlDescriptor(const CControlDescriptor& other)
{
    copySettingsFrom(other);
}

// Assignment keeps this descriptor's own smoother running where it is.
CControlDescriptor& CControlDescriptor::operator=(const CControlDescriptor& other)
{
    if (this != &other)
        copySettingsFrom(other);
    return *this;
}

void CControlDescriptor::setName(const char* text)
{
    copyText(name, text);
}

void CControlDescriptor::setUnits(const char* text)
{
    copyText(units, text);
}

void CControlDescriptor::setEnumStrings(const char* text)
{
    copyText(enumStrings, text);
}

void CControlDescriptor::copySettingsFrom(const CControlDescriptor& other)
{
    controlType = other.controlType;
    controlId = other.controlId;
    meterDetectMode = other.meterDetectMode;
    minValue = other.minValue;
    maxValue = other.maxValue;
    dataType = other.dataType;
    smoothTarget = other.smoothTarget;
    smoothTimeMs = other.smoothTimeMs;
    smooth = other.smooth;
    axisPosition = other.axisPosition;
    axisFlag = other.axisFlag;
    intVar = other.intVar;
    floatVar = other.floatVar;
    doubleVar = other.doubleVar;
    enumVar = other.enumVar;
    meterVar = other.meterVar;
    copyText(name, other.name);
    copyText(units, other.units);
    copyText(enumStrings, other.enumStrings);
    meterLogScale = other.meterLogScale;
    logScale = other.logScale;
    voltOctave = other.voltOctave;
    meterAttackMs = other.meterAttackMs;
    meterReleaseMs = other.meterReleaseMs;
    midiControlEnabled = other.midiControlEnabled;
    midiControllerNumber = other.midiControllerNumber;
    displayPrecision = other.displayPrecision;
    for (int slot = 0; slot < kPresetSlots; ++slot)
        presetValues[slot] = other.presetValues[slot];
    updateQueue = other.updateQueue;
}
