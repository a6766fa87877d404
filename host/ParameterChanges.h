#pragma once

// Host-side parameter change lists for one process call.
//
// All storage is reserved at construction, so filling the lists before a
// process call and reading what the plug-in wrote back never allocates.
// Reference counting follows HostObject: the owner owns, release() never
// deletes.

#include <memory>
#include <vector>

#include "host/HostObject.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace zelvar::host {

class ParamValueQueue final : public HostObject<Steinberg::Vst::IParamValueQueue>
{
public:
    explicit ParamValueQueue(Steinberg::int32 maxPoints);

    // Empties the queue and gives it a new parameter ID.
    void reset(Steinberg::Vst::ParamID id);
    Steinberg::int32 capacity() const { return static_cast<Steinberg::int32>(points_.size()); }
    // Value of the last point (the value the parameter has at the block end).
    bool lastValue(Steinberg::Vst::ParamValue& value) const;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count_; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // Keeps the points ordered by sample offset; a point at an offset that is
    // already present replaces its value. Fails with kResultFalse (index -1)
    // when the queue is full.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
    };
    Steinberg::Vst::ParamID id_ = 0;
    Steinberg::int32 count_ = 0;
    std::vector<Point> points_;
};

class ParameterChanges final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    ParameterChanges(Steinberg::int32 maxParameters, Steinberg::int32 maxPointsPerParameter);

    // Forgets all queues; call between blocks.
    void clear();
    Steinberg::int32 capacity() const { return static_cast<Steinberg::int32>(queues_.size()); }

    // Host-side shorthand for addParameterData + addPoint; false when full.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    // The queue for id, or nullptr when this block carries no change for it.
    ParamValueQueue* find(Steinberg::Vst::ParamID id) const;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count_; }
    // nullptr for an index outside [0, getParameterCount()).
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // Returns the existing queue when id already has one; nullptr (index -1)
    // when all queues are taken.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    Steinberg::int32 count_ = 0;
    // unique_ptr keeps each queue at a fixed address: plug-ins may hold a
    // queue pointer across further addParameterData calls.
    std::vector<std::unique_ptr<ParamValueQueue>> queues_;
};

} // namespace zelvar::host
