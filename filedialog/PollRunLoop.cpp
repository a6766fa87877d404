/*
 * Keeps registered descriptor handlers and timers in two lists, holding a reference on each.
 * serve() polls the descriptors with a zero timeout and fires the timers that are due. Handlers
 * and timers may register or unregister from inside callbacks, because serve() iterates over
 * copies and checks each entry against the live lists before calling it.
 */
#include "filedialog/PollRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace zelvar::filedialog {

using namespace Steinberg;

PollRunLoop::~PollRunLoop()
{
    // Each handler still registered gives back the reference its registration took.
    for (auto& h : handlers_)
        h.handler->release();
    for (auto& t : timers_)
        t.handler->release();
}

bool PollRunLoop::registered(Linux::IEventHandler* handler) const
{
    return std::any_of(handlers_.begin(), handlers_.end(), [handler](const Handler& h) { return h.handler == handler; });
}

bool PollRunLoop::registered(Linux::ITimerHandler* handler) const
{
    return std::any_of(timers_.begin(), timers_.end(), [handler](const Timer& t) { return t.handler == handler; });
}

tresult PLUGIN_API PollRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A handler may appear only once; registering it again, a null handler or a negative
    // descriptor is refused.
    if (!handler || fd < 0 || registered(handler))
        return kInvalidArgument;
    handler->addRef();
    handlers_.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [handler](const Handler& h) { return h.handler == handler; });
    if (it == handlers_.end())
        return kInvalidArgument;
    handlers_.erase(it);
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused; the first call falls due one interval after registering.
    if (!handler || milliseconds == 0 || registered(handler))
        return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    timers_.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    auto it = std::find_if(timers_.begin(), timers_.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (it == timers_.end())
        return kInvalidArgument;
    timers_.erase(it);
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::queryInterface(const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void PollRunLoop::serve()
{
    std::vector<pollfd> fds;
    for (const auto& h : handlers_)
        fds.push_back({h.fd, POLLIN, 0});
    if (!fds.empty())
        ::poll(fds.data(), fds.size(), 0);
    // Work on copies, and call only what is still registered.
    const auto handlers = handlers_;
    // The copy keeps index i matching fds[i] even when a callback changes handlers_.
    for (size_t i = 0; i < fds.size(); ++i)
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && registered(handlers[i].handler))
            handlers[i].handler->onFDIsSet(handlers[i].fd);
    const auto now = Clock::now();
    const auto timers = timers_;
    for (const auto& t : timers)
    {
        if (t.due > now || !registered(t.handler))
            continue;
        // The copy's due times are not the live ones, so the live entry is found by its handler
        // and rescheduled from now before the call; a timer that is late by several intervals
        // fires once.
        for (auto& entry : timers_)
            if (entry.handler == t.handler)
                entry.due = now + entry.interval;
        t.handler->onTimer();
    }
}

} // namespace zelvar::filedialog
