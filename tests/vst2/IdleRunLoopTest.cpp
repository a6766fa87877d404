// The editor's run loop under a VST 2 host: served from idle calls.
#include "vst2/Vst2RunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

using namespace Steinberg;

namespace {

// Serves as both descriptor handler and timer handler and counts what the loop does with it: calls
// in events and timers, and the loop's holds in references, which starts at 1 for the test's own
// hold. When loop is set and an unregisterOn flag is on, the handler removes itself from inside
// its own callback, which is the re-entrant case the test checks.
class Counter : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        ++events;
        char byte;
        // Reading the byte drains the pipe. Without it the descriptor would stay readable and the
        // handler would be called on every idle.
        if (::read(fd, &byte, 1) != 1)
            ++failedReads;
        if (loop && unregisterOnEvent)
            loop->unregisterEventHandler(this);
    }
    void PLUGIN_API onTimer() override
    {
        ++timers;
        if (loop && unregisterOnTimer)
            loop->unregisterTimer(this);
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    int events = 0;
    int failedReads = 0;
    int timers = 0;
    int references = 1;
    bool unregisterOnEvent = false;
    bool unregisterOnTimer = false;
    vst2::IdleRunLoop* loop = nullptr;
};

} // namespace

TEST(IdleRunLoop, ServesReadableDescriptorsAndDueTimersFromIdle)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Counter counter;
    {
        vst2::IdleRunLoop loop;
        counter.loop = &loop;
        ASSERT_EQ(loop.registerEventHandler(&counter, fds[0]), kResultOk);
        ASSERT_EQ(loop.registerTimer(&counter, 10), kResultOk);
        // Each successful registration takes one reference: the test's own 1, plus the event
        // handler, plus the timer, gives 3.
        EXPECT_EQ(counter.references, 3);

        loop.idle();
        EXPECT_EQ(counter.events, 0); // nothing to read yet
        EXPECT_EQ(counter.timers, 0); // not due yet

        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        // 15 ms is longer than the 10 ms timer interval, so the next idle finds the timer due.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        loop.idle();
        EXPECT_EQ(counter.events, 1);
        EXPECT_EQ(counter.timers, 1);
        EXPECT_EQ(counter.failedReads, 0);

        // A handler that unregisters itself while called is not called again.
        counter.unregisterOnTimer = true;
        counter.unregisterOnEvent = true;
        ASSERT_EQ(::write(fds[1], "y", 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        loop.idle();
        // The second idle must reach neither handler, because both unregistered themselves during
        // the first one, so the counts stay at 2.
        loop.idle();
        EXPECT_EQ(counter.events, 2);
        EXPECT_EQ(counter.timers, 2);
        EXPECT_TRUE(loop.empty());
        // Both self-unregistrations gave back their references, leaving only the test's own.
        EXPECT_EQ(counter.references, 1);

        EXPECT_EQ(loop.registerTimer(nullptr, 10), kInvalidArgument);
        EXPECT_EQ(loop.registerTimer(&counter, 0), kInvalidArgument);
        EXPECT_EQ(loop.registerEventHandler(&counter, -1), kInvalidArgument);
        // The timer is no longer registered, so unregistering it again is refused.
        EXPECT_EQ(loop.unregisterTimer(&counter), kInvalidArgument);

        // Whatever is still registered is released with the loop.
        ASSERT_EQ(loop.registerTimer(&counter, 10), kResultOk);
    }
    // The loop's destruction released the timer that was registered last, so the count is back to
    // the test's own reference.
    EXPECT_EQ(counter.references, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}
