// Sample-accurate automation for one control: the host's automation points
// of the current block, interpolated linearly and handed out at the
// processor's granularity.
#pragma once

#include "framework/IParamUpdateQueue.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Sock2VST3 {

class CVSTParamUpdateQueue : public IParamUpdateQueue
{
public:
    // `granularity` is the processor's setting, read at every value.
    explicit CVSTParamUpdateQueue(const int32_t* granularity);

    // Attaches the block's host points; the current segment carries over
    // from the previous block.
    void attach(Steinberg::Vst::IParamValueQueue* hostQueue, int32_t blockLength);

    int32_t getParameterIndex() override;
    bool getValueAtOffset(int32_t sampleOffset, double& value) override;
    bool getNextValue(double& value) override;

private:
    bool valueAt(int32_t sample, double& value);
    void loadNextSegment();

    int32_t blockLength = 0;
    double lastValue = 0.0;
    double slope = 1.0;
    double intercept = 0.0;
    const int32_t* granularity;
    int32_t pointIndex = 0;
    int32_t pointCount = 0;
    Steinberg::Vst::IParamValueQueue* hostQueue = nullptr;
    int32_t startOffset = 0;
    int32_t endOffset = 0;
    double startValue = 0.0;
    double endValue = 0.0;
    bool lastSegment = false;
    int32_t currentSample = 0;
    // Two points at one offset: the later one is a step to its value, not a
    // line (whose slope would divide by zero).
    bool step = false;
};

} // namespace Sock2VST3
