// A run loop for our own dialog's window when the host lent none: it keeps
// the event handlers and timers the window registers and serves them from
// serve(), which the dialog calls from poll(). It looks whether the
// descriptors are readable without waiting, so serve() never blocks; the
// window then answers at the pace of poll() (about 20 times a second),
// which is slower than the host's own loop but never stalls the host.
#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <vector>

namespace zelvar::filedialog {

class PollRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    PollRunLoop() = default;
    ~PollRunLoop();
    PollRunLoop(const PollRunLoop&) = delete;
    PollRunLoop& operator=(const PollRunLoop&) = delete;

    // Calls the handlers whose descriptors are readable and the timers
    // that are due. Handlers may come and go from inside their callbacks.
    void serve();

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by the dialog, which outlives everything registered here.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };
    bool registered(Steinberg::Linux::IEventHandler* handler) const;
    bool registered(Steinberg::Linux::ITimerHandler* handler) const;

    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
};

} // namespace zelvar::filedialog
