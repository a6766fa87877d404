/*
 * Turns the host's automation points for one control into a piecewise-linear ramp across the
 * block. attach restarts the point walk. loadNextSegment reads the next point or points into a
 * start and end segment with its slope and intercept. valueAt evaluates that line at a sample,
 * moves on at the segment's end, and decides whether to hand the value out. getValueAtOffset jumps
 * to a sample, and getNextValue walks one sample per call.
 */
#include "plugin/ParamUpdateQueue.h"

#include <cmath>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

CVSTParamUpdateQueue::CVSTParamUpdateQueue(const int32_t* granularitySetting) : granularity(granularitySetting) {}

void CVSTParamUpdateQueue::attach(IParamValueQueue* queue, int32_t length)
{
    hostQueue = queue;
    blockLength = length;
    pointCount = queue ? queue->getPointCount() : 0;
    pointIndex = 0;
    currentSample = 0;
}

int32_t CVSTParamUpdateQueue::getParameterIndex()
{
    return hostQueue ? static_cast<int32_t>(hostQueue->getParameterId()) : -1;
}

void CVSTParamUpdateQueue::loadNextSegment()
{
    if (!hostQueue)
        return;
    int32 offset = 0;
    ParamValue value = 0.0;
    if (hostQueue->getPoint(pointIndex, offset, value) != kResultOk || std::isnan(value))
        return;

    // A first point on sample 0 starts the segment there. With a second point, the segment runs to
    // it, so two points are used up in this call. A lone point holds flat to the block's end.
    if (pointIndex == 0 && offset == 0)
    {
        startOffset = 0;
        startValue = value;
        if (pointCount < 2)
        {
            endOffset = blockLength;
            endValue = value;
        }
        else
        {
            ++pointIndex;
            int32 nextOffset = 0;
            ParamValue nextValue = 0.0;
            if (hostQueue->getPoint(pointIndex, nextOffset, nextValue) == kResultOk && !std::isnan(nextValue))
            {
                endOffset = nextOffset;
                endValue = nextValue;
            }
        }
    }
    else
    {
        // Otherwise the old end becomes the new start. The start resets to 0 when the old segment
        // ended on the previous block's last sample.
        startOffset = lastSegment ? 0 : endOffset;
        lastSegment = false;
        startValue = endValue;
        endOffset = offset;
        endValue = value;
    }
    if (endOffset == blockLength - 1)
        lastSegment = true;
    ++pointIndex;

    step = endOffset == startOffset;
    if (step)
    {
        startValue = endValue;
        slope = 0.0;
        intercept = endValue;
        return;
    }
    // For example, start 0 at 0.2 and end 99 at 0.8 give a slope of 0.6/99, about 0.00606, and an
    // intercept of 0.2.
    slope = (endValue - startValue) / static_cast<double>(static_cast<float>(endOffset - startOffset));
    intercept = startValue - startOffset * slope;
}

bool CVSTParamUpdateQueue::valueAt(int32_t s, double& out)
{
    const int32_t g = granularity ? *granularity : 0;
    // The value and the hand-out rules use the segment as it stands before a
    // new one is loaded at this sample.
    const int32_t segmentStart = startOffset;
    const int32_t segmentEnd = endOffset;
    const double segmentSlope = slope;
    const bool segmentStep = step;
    double value = 0.0;
    if (s == segmentStart)
        value = startValue;
    else if (s == segmentEnd)
        value = endValue;
    else
        value = s * slope + intercept;

    if (s == 0 || s == segmentEnd)
        loadNextSegment();

    // A flat segment hands out nothing. Inside a segment only every g-th sample is handed out
    // (with g 32: samples 32, 64 and so on), and a g of zero or less leaves only the segment's two
    // ends. A value equal to the last one handed out is dropped.
    if (segmentSlope == 0.0 && !segmentStep)
        return false;
    if (s != segmentStart && s != segmentEnd && (g <= 0 || s % g != 0))
        return false;
    if (value == lastValue)
        return false;
    lastValue = value;
    out = value;
    return true;
}

bool CVSTParamUpdateQueue::getValueAtOffset(int32_t sampleOffset, double& value)
{
    currentSample = sampleOffset;
    return valueAt(currentSample, value);
}

bool CVSTParamUpdateQueue::getNextValue(double& value)
{
    const bool handedOut = valueAt(currentSample, value);
    ++currentSample;
    return handedOut;
}

} // namespace Sock2VST3
