/*
 * A poll-based main-thread loop for the editor's handlers and timers registered through IRunLoop,
 * and for the program's own watched descriptors. `runOnce` takes its timeout from the nearest
 * timer and polls handler descriptors first, then watches. It calls only those still registered,
 * then fires due timers. Editor objects get an addRef on registration and a release on
 * unregistration or destruction, so the loop holds one reference per entry.
 */
#include "live/RunLoop.h"

#include <algorithm>
#include <poll.h>

namespace zelvar::live {

using namespace Steinberg;

// Drops the references still held for handlers and timers that were never unregistered.
RunLoop::~RunLoop()
{
    for (auto& h : handlers_)
        h.handler->release();
    for (auto& t : timers_)
        t.handler->release();
}

void RunLoop::watch(int fd, std::function<void()> onReadable)
{
    // Replaces any earlier watch on the same descriptor, so each fd has at most one callback.
    unwatch(fd);
    watches_.push_back({fd, std::move(onReadable)});
}

void RunLoop::unwatch(int fd)
{
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; }),
                   watches_.end());
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // One handler may watch several descriptors; only an identical handler–descriptor pair counts
    // as a duplicate.
    if (!handler || fd < 0)
        return kInvalidArgument;
    for (const auto& h : handlers_)
        if (h.handler == handler && h.fd == fd)
            return kInvalidArgument;
    handler->addRef();
    handlers_.push_back({handler, fd});
    return kResultTrue;
}

// Removes every descriptor entry of the handler and releases once per entry, matching the one
// addRef each registration took.
tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    bool found = false;
    for (auto it = handlers_.begin(); it != handlers_.end();)
    {
        if (it->handler != handler)
        {
            ++it;
            continue;
        }
        it = handlers_.erase(it);
        handler->release();
        found = true;
    }
    return found ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused, and each handler may hold only one timer.
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    for (const auto& t : timers_)
        if (t.handler == handler)
            return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    // The first firing comes one interval after registration.
    timers_.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->handler == handler)
        {
            timers_.erase(it);
            handler->release();
            return kResultTrue;
        }
    return kInvalidArgument;
}

// Answers only FUnknown and IRunLoop; any other id sets `obj` to null and reports no interface.
tresult PLUGIN_API RunLoop::queryInterface(const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void RunLoop::runOnce(std::chrono::milliseconds limit)
{
    auto now = Clock::now();
    // The wait starts at `limit` and shrinks to the earliest timer, clamped at zero when overdue;
    // with a limit of 100 ms and a timer due in 30 ms, poll waits 30 ms.
    auto wait = std::chrono::duration_cast<Clock::duration>(limit);
    for (const auto& t : timers_)
        wait = std::min(wait, std::max(Clock::duration::zero(), t.due - now));

    // Callbacks may change the lists: work on copies and check each entry
    // is still registered before calling it.
    const auto handlers = handlers_;
    const auto watches = watches_;
    std::vector<pollfd> fds;
    for (const auto& h : handlers)
        fds.push_back({h.fd, POLLIN, 0});
    for (const auto& w : watches)
        fds.push_back({w.fd, POLLIN, 0});
    // Rounded up, so 0.4 ms left becomes a 1 ms wait rather than 0, which would return at once.
    const int waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    // Entries below `handlers.size()` belong to the handler copies and the rest to the watches; a
    // timeout or a poll error skips dispatch and goes straight to the timers.
    if (::poll(fds.data(), fds.size(), waitMs) > 0)
    {
        for (std::size_t i = 0; i < fds.size(); ++i)
        {
            // Hang-up and error are passed on as well, so the callback can read the end of the
            // stream.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (i < handlers.size())
            {
                const auto& h = handlers[i];
                const bool registered = std::any_of(handlers_.begin(), handlers_.end(), [&](const Handler& x) {
                    return x.handler == h.handler && x.fd == h.fd;
                });
                if (registered)
                    h.handler->onFDIsSet(h.fd);
            }
            else
            {
                const auto& w = watches[i - handlers.size()];
                const bool watched =
                    std::any_of(watches_.begin(), watches_.end(), [&](const Watch& x) { return x.fd == w.fd; });
                if (watched)
                    w.onReadable();
            }
        }
    }

    now = Clock::now();
    const auto timers = timers_;
    for (const auto& t : timers)
    {
        if (t.due > now)
            continue;
        // The live entry is looked up again, because an earlier callback may have unregistered
        // this timer.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& x) { return x.handler == t.handler; });
        if (it == timers_.end())
            continue;
        // The next time is counted from now and set before the call. A late timer fires once
        // instead of catching up, and `onTimer` may unregister itself without touching a stale
        // iterator afterwards.
        it->due = now + it->interval;
        t.handler->onTimer();
    }
}

} // namespace zelvar::live
