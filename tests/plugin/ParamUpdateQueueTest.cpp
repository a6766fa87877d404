// Sample-accurate automation: the host's points of a block interpolated and
// handed out at the processor's granularity.
#include "ProcessorFixture.h"

#include "host/ParameterChanges.h"
#include "plugin/ParamUpdateQueue.h"

#include <cmath>
#include <map>

namespace {

using namespace probe_fixture;
using Sock2VST3::CVSTParamUpdateQueue;

// Runs one block through the queue with getNextValue and returns what it
// handed out, by offset.
std::map<int32_t, double> handOut(CVSTParamUpdateQueue& queue, ParamValueQueue& points, int32_t length)
{
    // attach binds the queue to this block's points and length. getNextValue is then asked once
    // per sample, and only samples where it returns true are kept, so the map holds just the
    // offsets the queue handed out.
    queue.attach(&points, length);
    std::map<int32_t, double> values;
    for (int32_t s = 0; s < length; ++s)
    {
        double v = -1.0;
        if (queue.getNextValue(v))
            values[s] = v;
    }
    return values;
}

// The queue has room for 8 points. The 3 given to reset is what
// InterpolatesBetweenPointsAtGranularityOne later reads back as the parameter index. addPoint
// writes each point's slot into index.
std::unique_ptr<ParamValueQueue> ramp(std::initializer_list<std::pair<int32, double>> points)
{
    auto queue = std::make_unique<ParamValueQueue>(8);
    queue->reset(3);
    int32 index = 0;
    for (const auto& [offset, value] : points)
        queue->addPoint(offset, value, index);
    return queue;
}

TEST(ParamUpdateQueue, InterpolatesBetweenPointsAtGranularityOne)
{
    int32_t granularity = 1;
    CVSTParamUpdateQueue queue(&granularity);
    auto points = ramp({{0, 0.0}, {99, 1.0}});
    const auto values = handOut(queue, *points, 100);
    // From 0.0 at offset 0 to 1.0 at offset 99 the line rises 1/99 per sample, so offset 49 gives
    // 49/99.
    EXPECT_DOUBLE_EQ(values.at(49), 49.0 / 99.0);
    EXPECT_DOUBLE_EQ(values.at(50), 50.0 / 99.0);
    EXPECT_DOUBLE_EQ(values.at(99), 1.0);
    EXPECT_EQ(values.size(), 99u); // offset 0 repeats the value the queue started with
    EXPECT_EQ(queue.getParameterIndex(), 3);
}

TEST(ParamUpdateQueue, GranularityThinsTheValuesButKeepsTheSegmentEnds)
{
    struct Case
    {
        int32_t granularity;
        std::vector<int32_t> offsets;
    };
    // At granularity 16, values come at every 16th offset plus 99, the segment's end point. At
    // granularity 0, only that end is handed out.
    const Case cases[] = {
        {16, {16, 32, 48, 64, 80, 96, 99}},
        {0, {99}},
    };
    for (const auto& c : cases)
    {
        int32_t granularity = c.granularity;
        CVSTParamUpdateQueue queue(&granularity);
        auto points = ramp({{0, 0.0}, {99, 1.0}});
        std::vector<int32_t> offsets;
        for (const auto& [offset, value] : handOut(queue, *points, 100))
            offsets.push_back(offset);
        EXPECT_EQ(offsets, c.offsets) << c.granularity;
    }
}

TEST(ParamUpdateQueue, ASinglePointAtTheStartHandsOutNothing)
{
    int32_t granularity = 1;
    CVSTParamUpdateQueue queue(&granularity);
    auto points = ramp({{0, 0.7}});
    // A lone point at offset 0 leaves no segment to ramp along, and offset 0 itself is not handed
    // out.
    EXPECT_TRUE(handOut(queue, *points, 64).empty());
}

TEST(ParamUpdateQueue, TheLastSegmentsLineContinuesAfterItsPoint)
{
    int32_t granularity = 1;
    CVSTParamUpdateQueue queue(&granularity);
    auto first = ramp({{0, 0.0}, {63, 0.63}});
    // This block only leaves the queue ending at 0.63, where the next block's ramp starts.
    handOut(queue, *first, 64);
    // Next block: one point at offset 10; the ramp leads from the previous
    // end to it and goes on past it along the same line.
    auto second = ramp({{10, 0.8}});
    const auto values = handOut(queue, *second, 64);
    EXPECT_DOUBLE_EQ(values.at(10), 0.8);
    // The segment runs from 0.63, taken as offset 0, to 0.8 at offset 10, a slope of 0.017 per
    // sample. Offset 20 extends that line ten more samples, to 0.97.
    const double slope = (0.8 - 0.63) / 10.0;
    EXPECT_NEAR(values.at(5), 0.63 + 5 * slope, 1e-12);
    EXPECT_NEAR(values.at(20), 0.8 + 10 * slope, 1e-12);
}

TEST(ParamUpdateQueue, TwoPointsAtOneOffsetAreAStepNotADivisionByZero)
{
    int32_t granularity = 1;
    CVSTParamUpdateQueue queue(&granularity);
    // The host's queue keeps one point per offset, so build the pair by hand.
    struct TwoAtFive : public zelvar::host::HostObject<IParamValueQueue>
    {
        ParamID PLUGIN_API getParameterId() override { return 1; }
        int32 PLUGIN_API getPointCount() override { return 3; }
        tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
        {
            // Offsets 0, 5, 5 form a second segment of zero length. The test expects the queue to
            // take it as a jump, without dividing by that length.
            static const std::pair<int32, double> points[] = {{0, 0.1}, {5, 0.4}, {5, 0.9}};
            if (index < 0 || index > 2)
                return kResultFalse;
            offset = points[index].first;
            value = points[index].second;
            return kResultOk;
        }
        tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
    } points;
    queue.attach(&points, 16);
    std::map<int32_t, double> values;
    for (int32_t s = 0; s < 16; ++s)
    {
        double v = 0.0;
        if (queue.getNextValue(v))
            values[s] = v;
        // v is checked on every sample, including those where nothing was handed out, since a
        // division by zero would leave a NaN or infinity in it.
        EXPECT_TRUE(std::isfinite(v)) << s;
    }
    EXPECT_DOUBLE_EQ(values.at(5), 0.4);
    // An interpolation through the zero-width segment could overshoot. No handed-out value may
    // fall below 0 or above the highest point, 0.9.
    for (const auto& [offset, value] : values)
        EXPECT_TRUE(value >= 0.0 && value <= 0.9) << offset << " " << value;
}

TEST_F(ProcessorTest, AutomatedControlsGetTheirQueueForTheBlockOnly)
{
    ProbeEffect::config.enableSampleAccurate = 1;
    // Both settings go into the static config before start, so the effect the processor constructs
    // copies them.
    ProbeEffect::config.sampleAccurateGranularity = 4;
    start();
    buffers->inputChanges().add(kGain, 0, 0.0);
    buffers->inputChanges().add(kGain, 31, 1.0);
    ASSERT_EQ(run(32), kResultOk);
    // Only Gain received points in this block, so only its control carries a queue. Steps shows
    // that an unautomated control has none.
    IParamUpdateQueue* queue = effect().controlAt(kGain)->updateQueue;
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterIndex(), static_cast<int32_t>(kGain));
    EXPECT_EQ(effect().controlAt(kSteps)->updateQueue, nullptr);
    // The queue is taken away again when the next block brings no points for the control.
    ASSERT_EQ(run(32), kResultOk); // no automation: no queue
    EXPECT_EQ(effect().controlAt(kGain)->updateQueue, nullptr);
}

TEST_F(ProcessorTest, WithoutSampleAccurateUpdatesNoQueueIsAttached)
{
    start();
    // enableSampleAccurate is not set in this test, so even an automated point leaves the control
    // without a queue.
    buffers->inputChanges().add(kGain, 0, 0.3);
    ASSERT_EQ(run(8), kResultOk);
    EXPECT_EQ(effect().controlAt(kGain)->updateQueue, nullptr);
}

} // namespace
