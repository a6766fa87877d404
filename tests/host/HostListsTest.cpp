/*
 * Tests the host-side containers a plug-in reads and writes during processing: ParameterChanges
 * with its per-parameter ParamValueQueue, the EventList, and the refcounting of these together
 * with ComponentHandler. Each capacity test fills a container to its fixed limit, then checks that
 * a new entry fails while an existing id or offset is still found or replaced. Clear() must leave
 * the container reusable for the next block. The refcounting helper checks that queryInterface
 * hands out consistent pointers and that surplus release calls never free an object the host owns
 * on the stack.
 */
#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>
#include <vector>

#include "host/ComponentHandler.h"
#include "host/EventList.h"
#include "host/ParameterChanges.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace zelvar::host {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reads every point of a queue, in index order, into offset/value pairs; the -1 sentinels make a
// getPoint that fails without writing visible in the result as well as in the EXPECT.
std::vector<std::pair<int32, ParamValue>> pointsOf(IParamValueQueue& q)
{
    std::vector<std::pair<int32, ParamValue>> out;
    for (int32 i = 0; i < q.getPointCount(); ++i)
    {
        int32 offset = -1;
        ParamValue value = -1.0;
        EXPECT_EQ(q.getPoint(i, offset, value), kResultOk);
        out.emplace_back(offset, value);
    }
    return out;
}

TEST(ParameterChanges, SameIdReusesItsQueueAndCapacityLimitsFailCleanly)
{
    // The first argument caps the list at two parameters, as the failing third id below shows.
    ParameterChanges changes(2, 4);
    // Starting at -7 shows that addParameterData writes the index on success instead of leaving it
    // alone.
    int32 index = -7;
    IParamValueQueue* a = changes.addParameterData(10, index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(index, 0);
    IParamValueQueue* b = changes.addParameterData(20, index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getParameterId(), 20u);

    // Full: a new id fails, but an id already present still finds its queue.
    EXPECT_EQ(changes.addParameterData(30, index), nullptr);
    // A failed add reports index -1 rather than leaving the previous value.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(changes.addParameterData(10, index), a);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.getParameterCount(), 2);

    EXPECT_EQ(changes.getParameterData(0), a);
    EXPECT_EQ(changes.getParameterData(1), b);
    // 2 equals the parameter count, so it is already out of range, like -1 and 3.
    for (int32 bad : {-1, 2, 3})
        EXPECT_EQ(changes.getParameterData(bad), nullptr) << bad;

    EXPECT_EQ(changes.find(20), b);
    EXPECT_EQ(changes.find(30), nullptr);
}

TEST(ParameterChanges, PointsReadBackInOffsetOrderWithinCapacity)
{
    ParamValueQueue q(3);
    q.reset(5);
    int32 index = -7;
    EXPECT_EQ(q.addPoint(10, 0.1, index), kResultOk);
    // Offset 0, added after offset 10, lands at index 0: points are kept sorted by offset, not by
    // insertion order.
    EXPECT_EQ(q.addPoint(0, 0.2, index), kResultOk);
    EXPECT_EQ(index, 0);
    // Offset 5 falls between 0 and 10, so it takes index 1 and pushes offset 10 to index 2.
    EXPECT_EQ(q.addPoint(5, 0.3, index), kResultOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pointsOf(q), (std::vector<std::pair<int32, ParamValue>>{{0, 0.2}, {5, 0.3}, {10, 0.1}}));

    // Full: a new offset fails, a point at an existing offset replaces its value.
    EXPECT_EQ(q.addPoint(7, 0.9, index), kResultFalse);
    EXPECT_EQ(index, -1);
    // Replacing the value at offset 5 keeps its index and the count of 3, so it works even when
    // the queue is full.
    EXPECT_EQ(q.addPoint(5, 0.4, index), kResultOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pointsOf(q), (std::vector<std::pair<int32, ParamValue>>{{0, 0.2}, {5, 0.4}, {10, 0.1}}));

    ParamValue last = 0.0;
    // lastValue gives the value at the highest offset (10 → 0.1), not the most recently written
    // one (0.4).
    ASSERT_TRUE(q.lastValue(last));
    EXPECT_EQ(last, 0.1);
    int32 offset = 0;
    ParamValue value = 0.0;
    // 3 equals the point count, so it is out of range.
    EXPECT_EQ(q.getPoint(3, offset, value), kResultFalse);
    EXPECT_EQ(q.getPoint(-1, offset, value), kResultFalse);
}

TEST(ParameterChanges, ClearStartsTheNextBlockWithEmptyQueues)
{
    ParameterChanges changes(2, 4);
    ASSERT_TRUE(changes.add(1, 0, 0.5));
    ASSERT_TRUE(changes.add(1, 8, 0.6));
    ASSERT_TRUE(changes.add(2, 0, 0.7));
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.getParameterData(0), nullptr);
    EXPECT_EQ(changes.find(1), nullptr);

    // The recycled queue carries a new id and none of the old points.
    int32 index = -1;
    IParamValueQueue* q = changes.addParameterData(9, index);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(q->getParameterId(), 9u);
    EXPECT_EQ(q->getPointCount(), 0);
}

TEST(EventList, KeepsEventsInOrderUpToCapacity)
{
    // Capacity 2: the third addEvent below fails because the list is full.
    EventList events(2);
    ASSERT_TRUE(events.addNoteOn(3, 0, 60, 0.5f));
    Event off{};
    off.type = Event::kNoteOffEvent;
    off.sampleOffset = 9;
    off.noteOff.pitch = 60;
    EXPECT_EQ(events.addEvent(off), kResultOk);
    EXPECT_EQ(events.addEvent(off), kResultFalse);
    EXPECT_EQ(events.getEventCount(), 2);

    Event e{};
    ASSERT_EQ(events.getEvent(0, e), kResultOk);
    EXPECT_EQ(e.type, Event::kNoteOnEvent);
    EXPECT_EQ(e.sampleOffset, 3);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(e.noteOn.velocity, 0.5f);
    ASSERT_EQ(events.getEvent(1, e), kResultOk);
    EXPECT_EQ(e.type, Event::kNoteOffEvent);
    EXPECT_EQ(e.sampleOffset, 9);
    EXPECT_EQ(events.getEvent(2, e), kResultFalse);
    EXPECT_EQ(events.getEvent(-1, e), kResultFalse);

    events.clear();
    EXPECT_EQ(events.getEventCount(), 0);
    EXPECT_EQ(events.getEvent(0, e), kResultFalse);
    // After clear the full capacity is available again.
    EXPECT_TRUE(events.addNoteOff(0, 0, 61, 0.0f));
}

// queryInterface answers FUnknown and the object's own interface with the
// same pointer; release never deletes, so an owner on the stack survives a
// plug-in that releases once too often (ASan would report the delete).
template <class Object, class Interface>
void expectHostRefcounting(Object& object)
{
    SCOPED_TRACE(typeid(Interface).name());
    // The starting count of 1 is the owner's own reference.
    EXPECT_EQ(object.refCount(), 1u);
    void* asInterface = nullptr;
    ASSERT_EQ(object.queryInterface(Interface::iid, &asInterface), kResultOk);
    EXPECT_EQ(asInterface, static_cast<Interface*>(&object));
    void* asUnknown = nullptr;
    ASSERT_EQ(object.queryInterface(FUnknown::iid, &asUnknown), kResultOk);
    EXPECT_EQ(asUnknown, asInterface);
    // Each successful queryInterface adds one reference: 1 + 2 = 3.
    EXPECT_EQ(object.refCount(), 3u);

    // Preset to a non-null value so the test can see that kNoInterface also nulls the out pointer.
    void* other = reinterpret_cast<void*>(&object);
    EXPECT_EQ(object.queryInterface(IPluginBase::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);

    // Two releases balance the two successful queries, back to 1.
    object.release();
    object.release();
    EXPECT_EQ(object.refCount(), 1u);
    object.release(); // one too many: must not free the owner's object
    // The extra release took the count to 0 without deleting, and this addRef brings it back to 1.
    object.addRef();
    EXPECT_EQ(object.refCount(), 1u);
}

TEST(HostObjects, RefcountingNeverDeletesOwnedObjects)
{
    // All four live on the stack, so a delete from release would be reported by ASan.
    ParamValueQueue queue(1);
    ParameterChanges changes(1, 1);
    EventList events(1);
    ComponentHandler handler;
    expectHostRefcounting<ParamValueQueue, IParamValueQueue>(queue);
    expectHostRefcounting<ParameterChanges, IParameterChanges>(changes);
    expectHostRefcounting<EventList, IEventList>(events);
    expectHostRefcounting<ComponentHandler, IComponentHandler>(handler);
}

} // namespace
} // namespace zelvar::host
