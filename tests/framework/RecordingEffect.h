// A bare effect for the framework tests: it records what the framework
// reports back to it, and what the control's variable held at that moment.
#pragma once

#include "framework/PlugIn.h"

#include <cstdint>
#include <vector>

struct ControlChangeCall
{
    uint32_t controlId;
    float valueSeen; // getControlValue of that control inside the callback
};

struct JoystickMixCall
{
    float weightA;
    float weightB;
    float weightC;
    float weightD;
    float axisOutput1;
    float axisOutput2;
};

class RecordingEffect : public CPlugIn
{
public:
    bool onControlChange(uint32_t controlId) override
    {
        changes.push_back({controlId, getControlValue(findControlPosition(controls(), controlId))});
        return true;
    }

    bool onJoystickMix(float weightA, float weightB, float weightC, float weightD, float axisOutput1,
                       float axisOutput2) override
    {
        mixes.push_back({weightA, weightB, weightC, weightD, axisOutput1, axisOutput2});
        return true;
    }

    int32_t indexedControls() const { return controlCount; }

    std::vector<ControlChangeCall> changes;
    std::vector<JoystickMixCall> mixes;
};

inline CControlDescriptor makeControl(uint32_t controlId, int32_t dataType, float minValue, float maxValue)
{
    CControlDescriptor descriptor;
    descriptor.controlType = kControlParameter;
    descriptor.controlId = controlId;
    descriptor.dataType = dataType;
    descriptor.minValue = minValue;
    descriptor.maxValue = maxValue;
    return descriptor;
}
