// Sample-accurate automation of one control, as the shell offers it to the
// effect for the current block through CControlDescriptor::updateQueue.
#pragma once

#include <cstdint>

class IParamUpdateQueue
{
public:
    virtual ~IParamUpdateQueue() = default;
    // The host parameter ID, which is the control's list position.
    virtual int32_t getParameterIndex() = 0;
    // Computes the value at sampleOffset; true when a new value was written.
    virtual bool getValueAtOffset(int32_t sampleOffset, double& value) = 0;
    // Computes the value at the running sample counter and advances it.
    virtual bool getNextValue(double& value) = 0;
};
