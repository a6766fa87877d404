/*
 * Serves the editor's Linux file-descriptor handlers and timers from the host's idle calls.
 * Registering takes a reference on the handler, and unregistering or clear gives it back; the
 * destructor clears. idle polls each descriptor without waiting, then fires each timer that is
 * due, in both cases calling only handlers that are still registered at that moment.
 */
#include "vst2/Vst2RunLoop.h"

#if SMTG_OS_LINUX

#include <algorithm>

#if defined(__unix__)
#include <poll.h>
#endif

using namespace Steinberg;

namespace vst2 {

IdleRunLoop::~IdleRunLoop()
{
    clear();
}

void IdleRunLoop::clear()
{
    for (const Event& e : m_events)
        e.handler->release();
    for (const Timer& t : m_timers)
        t.handler->release();
    m_events.clear();
    m_timers.clear();
}

tresult PLUGIN_API IdleRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    // Registering the same handler twice adds a second entry; each unregister call removes one
    // entry, the first one found.
    handler->addRef();
    m_events.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API IdleRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    auto it = std::find_if(m_events.begin(), m_events.end(), [handler](const Event& e) { return e.handler == handler; });
    if (it == m_events.end())
        return kInvalidArgument;
    Linux::IEventHandler* h = it->handler;
    m_events.erase(it);
    h->release();
    return kResultOk;
}

tresult PLUGIN_API IdleRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    // The first call comes one interval after registration, not at once.
    m_timers.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API IdleRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (it == m_timers.end())
        return kInvalidArgument;
    Linux::ITimerHandler* h = it->handler;
    m_timers.erase(it);
    h->release();
    return kResultOk;
}

void IdleRunLoop::idle()
{
    // Handlers may unregister themselves (or others) while called, so each
    // round works on a copy and checks the entry is still registered.
#if defined(__unix__)
    std::vector<Event> events = m_events;
    for (const Event& e : events)
    {
        // A zero timeout keeps idle from blocking the host's thread. Hang-up and error count as
        // well, so the handler sees a descriptor that has closed.
        pollfd p{e.fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        const bool still = std::any_of(m_events.begin(), m_events.end(),
                                       [&e](const Event& r) { return r.handler == e.handler && r.fd == e.fd; });
        if (still)
            e.handler->onFDIsSet(e.fd);
    }
#endif
    const Clock::time_point now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (Timer& t : m_timers)
    {
        if (t.due > now)
            continue;
        due.push_back(t.handler);
        // A host that idles slowly gets one call per idle, not a burst.
        t.due = now + t.interval;
    }
    // Due handlers are collected first and called afterwards, because onTimer may register or
    // unregister timers and so change m_timers.
    for (Linux::ITimerHandler* handler : due)
    {
        const bool still = std::any_of(m_timers.begin(), m_timers.end(),
                                       [handler](const Timer& t) { return t.handler == handler; });
        if (still)
            handler->onTimer();
    }
}

tresult PLUGIN_API IdleRunLoop::queryInterface(const TUID queried, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // No reference is counted on the pointer handed out, since addRef does nothing here.
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace vst2

#endif // SMTG_OS_LINUX
