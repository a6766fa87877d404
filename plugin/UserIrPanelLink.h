// The panel's way to the player's cabinet impulse: loads and steps through
// a folder run on a thread of this object's own, one at a time, so that the
// user-interface thread never waits for a file to be read, resampled and
// built. What the panel shows is kept here and answered without waiting
// for a load under way.
//
// A load that works switches "User IR" on as an edit of the panel (the
// host records it like any other), on the user-interface thread at the
// next idle tick, and remembers the file's folder for the next session's
// file dialog. A failure leaves the last good impulse playing and leaves a
// message.
//
// Requests that arrive while one runs wait: a newer load replaces a
// waiting one; steps add up, so three quick clicks on the arrow move three
// files on.
#pragma once

#include "editor/UserIrPanel.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Steinberg::Vst {
class EditController;
}

namespace Sock2VST3 {

class CUserIrSlot;

class CUserIrPanelLink final : public IUserIrPanel
{
public:
    // `onParameter` is the "User IR" switch among the controller's
    // parameters. Both outlive this object.
    CUserIrPanelLink(CUserIrSlot& slot, Steinberg::Vst::EditController& controller,
                     Steinberg::Vst::ParamID onParameter);
    // Waits for a load under way to end.
    ~CUserIrPanelLink() override;
    CUserIrPanelLink(const CUserIrPanelLink&) = delete;
    CUserIrPanelLink& operator=(const CUserIrPanelLink&) = delete;

    void loadImpulse(const std::string& path) override;
    void stepImpulse(int steps) override;
    Status impulseStatus() const override;
    std::string takeImpulseMessage() override;
    std::string impulseFolder() const override;
    void idleImpulse() override;

    // Waits until no request waits or runs (for tests and shutting down).
    void waitUntilIdle();

private:
    struct Request
    {
        enum Kind
        {
            kNone,
            kLoad,
            kStep
        } kind = kNone;
        std::string path;
        int steps = 0;
    };

    void post(const Request& request);
    void run();
    // The worker's part of each request; returns the message to show.
    std::string load(const std::string& path, bool& loaded);
    std::string step(int steps, bool& loaded);
    // Copies what the panel shows from the slot (never while a load runs).
    void refreshShown();

    CUserIrSlot& m_slot;
    Steinberg::Vst::EditController& m_controller;
    const Steinberg::Vst::ParamID m_onParameter;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::thread m_thread;
    Request m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_startedAt;
    std::string m_message;
    bool m_switchOn = false;
    // What the panel shows, as of the last refresh.
    std::string m_name;
    std::string m_path;
    uint64_t m_generation = ~uint64_t{0};
};

} // namespace Sock2VST3
