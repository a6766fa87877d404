/*
 * Two fixed-capacity COM lists. ParamValueQueue keeps (offset, value) points for one parameter,
 * sorted by offset. ParameterChanges owns a pool of queues created at construction, of which the
 * first count_ are live. addParameterData returns the live queue for an ID, or claims the next
 * free one and reset()s it. clear() only drops count_, so the queues and their addresses survive
 * across blocks. add() chains both calls for host code.
 */
#include "host/ParameterChanges.h"

#include <algorithm>

namespace zelvar::host {

using namespace Steinberg;

// A negative maxPoints gives capacity 0, and then only replacements can succeed.
ParamValueQueue::ParamValueQueue(int32 maxPoints) : points_(static_cast<std::size_t>(std::max(maxPoints, 0)))
{
}

void ParamValueQueue::reset(Vst::ParamID id)
{
    id_ = id;
    count_ = 0;
}

bool ParamValueQueue::lastValue(Vst::ParamValue& value) const
{
    if (count_ == 0)
        return false;
    // Points are sorted by offset, so the last slot holds the latest offset.
    value = points_[static_cast<std::size_t>(count_ - 1)].value;
    return true;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= count_)
        return kResultFalse;
    const Point& p = points_[static_cast<std::size_t>(index)];
    sampleOffset = p.offset;
    value = p.value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Plug-ins append in offset order, so the common case is the loop below
    // not running at all.
    int32 pos = count_;
    // Walks back past points with a larger offset. With offsets [0, 64, 128], adding 32 stops at
    // pos 1, and adding 64 stops at pos 2, which the equality check below then treats as a
    // replacement at index 1.
    while (pos > 0 && points_[static_cast<std::size_t>(pos - 1)].offset > sampleOffset)
        --pos;
    if (pos > 0 && points_[static_cast<std::size_t>(pos - 1)].offset == sampleOffset)
    {
        points_[static_cast<std::size_t>(pos - 1)].value = value;
        index = pos - 1;
        return kResultOk;
    }
    // Replacing a value succeeds even in a full queue; only a new offset needs a free slot.
    if (count_ >= capacity())
    {
        index = -1;
        return kResultFalse;
    }
    // Shifts from the end so every point is copied before its slot is overwritten.
    for (int32 k = count_; k > pos; --k)
        points_[static_cast<std::size_t>(k)] = points_[static_cast<std::size_t>(k - 1)];
    points_[static_cast<std::size_t>(pos)] = Point{sampleOffset, value};
    ++count_;
    index = pos;
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 maxParameters, int32 maxPointsPerParameter)
{
    // Every queue is allocated here, once; a negative maxParameters gives none, and the loop does
    // not run.
    queues_.reserve(static_cast<std::size_t>(std::max(maxParameters, 0)));
    for (int32 i = 0; i < maxParameters; ++i)
        queues_.push_back(std::make_unique<ParamValueQueue>(maxPointsPerParameter));
}

void ParameterChanges::clear()
{
    count_ = 0;
}

bool ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    int32 pointIndex = 0;
    // False when no queue is free or the queue is full; a queue claimed for id stays claimed even
    // if addPoint then fails.
    return queue != nullptr && queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

ParamValueQueue* ParameterChanges::find(Vst::ParamID id) const
{
    for (int32 i = 0; i < count_; ++i)
    {
        ParamValueQueue* q = queues_[static_cast<std::size_t>(i)].get();
        // Only the live queues are searched, so queues left over from a cleared block are never
        // matched.
        if (q->getParameterId() == id)
            return q;
    }
    return nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= count_)
        return nullptr;
    return queues_[static_cast<std::size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    // A repeated ID gets its existing queue back, so one parameter never has two queues.
    for (int32 i = 0; i < count_; ++i)
    {
        if (queues_[static_cast<std::size_t>(i)]->getParameterId() == id)
        {
            index = i;
            return queues_[static_cast<std::size_t>(i)].get();
        }
    }
    if (count_ >= capacity())
    {
        index = -1;
        return nullptr;
    }
    ParamValueQueue* q = queues_[static_cast<std::size_t>(count_)].get();
    // Drops points left from an earlier block before the queue is handed out.
    q->reset(id);
    index = count_++;
    return q;
}

} // namespace zelvar::host
