#pragma once

// zelvar-live's main-thread loop: it waits on file descriptors (the
// program's own and those the plug-in's editor registers through
// Linux::IRunLoop) and runs timers (the editor's, and the program's status
// tick). Handlers may register and unregister from inside callbacks.

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace zelvar::live {

class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The program's own descriptors; `onReadable` runs when `fd` can be read.
    void watch(int fd, std::function<void()> onReadable);
    void unwatch(int fd);

    // Waits at most `limit` for a descriptor or a due timer, then serves
    // what is ready.
    void runOnce(std::chrono::milliseconds limit);

    // Linux::IRunLoop, for the plug-in's editor.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by the program: counting is a formality.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::size_t editorHandlerCount() const { return handlers_.size() + timers_.size(); }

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
    struct Watch
    {
        int fd;
        std::function<void()> onReadable;
    };

    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
    std::vector<Watch> watches_;
};

} // namespace zelvar::live
