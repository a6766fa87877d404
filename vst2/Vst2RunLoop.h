// The editor's run loop under a VST 2 host. VST 3 editors on Linux expect
// the host to watch their file descriptors and run their timers
// (Linux::IRunLoop); a VST 2 host offers none of that but calls the
// plug-in's idle opcode regularly on its user-interface thread. This run
// loop collects the editor's handlers and serves them from those idle
// calls: descriptors that are readable get onFDIsSet, timers that are due
// get onTimer. Everything happens on the user-interface thread.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <vector>

namespace vst2 {

#if SMTG_OS_LINUX
class IdleRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    IdleRunLoop() = default;
    IdleRunLoop(const IdleRunLoop&) = delete;
    IdleRunLoop& operator=(const IdleRunLoop&) = delete;
    ~IdleRunLoop();

    // Serves what is due; called from the host's idle opcode.
    void idle();
    // Forgets every handler (the editor closed), releasing them.
    void clear();

    bool empty() const { return m_events.empty() && m_timers.empty(); }

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by the wrapper: counting is a formality.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Event
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };
    std::vector<Event> m_events;
    std::vector<Timer> m_timers;
};
#else
// Elsewhere the editor's window runs its own timers: nothing to serve.
class IdleRunLoop final
{
public:
    void idle() {}
    void clear() {}
    bool empty() const { return true; }
};
#endif

} // namespace vst2
