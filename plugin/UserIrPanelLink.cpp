/*
 * Runs the panel's impulse loads and folder steps on one worker thread, started on the first
 * request. At most one request waits in m_waiting, guarded by m_mutex. post merges or replaces
 * that request and wakes run, which takes it and calls load or step with the lock released. It
 * then records the message and any pending switch-on. idleImpulse, on the user-interface thread,
 * performs the switch as a host edit and refreshes the shown name and path when nothing is under
 * way.
 */
#include "plugin/UserIrPanelLink.h"

#include "plugin/UserIrSlot.h"
#include "userir/IrFolder.h"
#include "userir/UserSettings.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Sock2VST3 {

namespace fs = std::filesystem;

namespace {

std::string folderOf(const std::string& path)
{
#if defined(_WIN32)
    // On Windows, u8path keeps non-ASCII UTF-8 names intact when the path is split.
    return fs::u8path(path).parent_path().u8string();
#else
    return fs::path(path).parent_path().string();
#endif
}

// Appends an empty component: "/irs/cab" becomes "/irs/cab/". folderOf of that result gives
// "/irs/cab" again, and step uses it as a position before the folder's first file.
std::string insideFolder(const std::string& folder)
{
#if defined(_WIN32)
    return (fs::u8path(folder) / "").u8string();
#else
    return (fs::path(folder) / "").string();
#endif
}

} // namespace

CUserIrPanelLink::CUserIrPanelLink(CUserIrSlot& slot, Steinberg::Vst::EditController& controller,
                                   Steinberg::Vst::ParamID onParameter)
    : m_slot(slot), m_controller(controller), m_onParameter(onParameter)
{
    // m_generation starts at the largest value, so this first refresh copies unless the slot's
    // counter holds that same value.
    refreshShown();
}

CUserIrPanelLink::~CUserIrPanelLink()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Dropping the waiting request lets run return on its next check instead of starting it; a
        // load already running still finishes before join returns.
        m_waiting = Request{};
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CUserIrPanelLink::loadImpulse(const std::string& path)
{
    if (path.empty())
        return;
    Request request;
    request.kind = Request::kLoad;
    request.path = path;
    post(request);
}

void CUserIrPanelLink::stepImpulse(int steps)
{
    if (steps == 0)
        return;
    Request request;
    request.kind = Request::kStep;
    request.steps = steps;
    post(request);
}

void CUserIrPanelLink::post(const Request& request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        // Steps onto a waiting step add up: three +1 clicks during a load leave one request of +3.
        // Any other pair replaces the waiting request, so a load overrides waiting steps and the
        // reverse.
        if (request.kind == Request::kStep && m_waiting.kind == Request::kStep)
            m_waiting.steps += request.steps;
        else
            m_waiting = request;
        // The worker is created under the lock, and not after m_stopping is set, so at most one is
        // ever started.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

void CUserIrPanelLink::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_stopping || m_waiting.kind != Request::kNone; });
        if (m_stopping)
            return;
        // The request is taken and m_running set in one locked step, so impulseStatus reports
        // loading without a gap during the handoff.
        const Request request = m_waiting;
        m_waiting = Request{};
        m_running = true;
        m_startedAt = std::chrono::steady_clock::now();
        // Released so that posts and the panel's getters never wait for a file to be read.
        lock.unlock();

        bool loaded = false;
        const std::string message =
            request.kind == Request::kLoad ? load(request.path, loaded) : step(request.steps, loaded);
        // Called before m_running clears, so the new name is in place by the time loading reads
        // false; refreshShown takes the lock itself.
        refreshShown();

        lock.lock();
        m_running = false;
        // An empty result does not erase a message the panel has not taken yet.
        if (!message.empty())
            m_message = message;
        if (loaded)
            m_switchOn = true;
        // Wakes waitUntilIdle.
        m_done.notify_all();
    }
}

std::string CUserIrPanelLink::load(const std::string& path, bool& loaded)
{
    std::string error;
    loaded = m_slot.loadFile(path, error);
    if (!loaded)
        return error;
    // Remembers the folder of the path the slot now reports, not of the path that was requested.
    zelvar::userir::rememberImpulseFolder(folderOf(m_slot.path()));
    return {};
}

// Example: playing b in a folder a,b,c with steps +1 tries c first. If c fails, the next file in
// that direction is tried, up to the folder's count of audio files. A success after two failures
// returns "skipped: <c's error> (and 1 more)".
std::string CUserIrPanelLink::step(int steps, bool& loaded)
{
    // From the loaded file, else from before the first file of the folder
    // last loaded from (so that the next one is its first).
    std::string from = m_slot.path();
    if (from.empty())
    {
        const std::string folder = zelvar::userir::lastImpulseFolder();
        if (folder.empty())
            return "no IR folder yet: load a file first";
        from = insideFolder(folder);
    }
    const std::string folder = folderOf(from);
    // The count bounds the retries, so a folder in which no file loads still ends the loop.
    const size_t count = zelvar::userir::audioFilesIn(folder).size();
    std::string candidate = zelvar::userir::steppedFile(from, steps);
    if (candidate.empty())
        return "no audio files left in '" + folder + "'";

    // Retries move one file at a time in the request's direction, whatever the request's size.
    const int direction = steps > 0 ? 1 : -1;
    std::string firstError;
    size_t skipped = 0;
    for (size_t tried = 0; tried < count && !candidate.empty(); ++tried)
    {
        // Round the folder and back to the one playing: nothing else loads.
        if (candidate == from)
            break;
        std::string error;
        if (m_slot.loadFile(candidate, error))
        {
            loaded = true;
            zelvar::userir::rememberImpulseFolder(folder);
            break;
        }
        if (firstError.empty())
            firstError = error;
        ++skipped;
        candidate = zelvar::userir::steppedFile(candidate, direction);
    }
    // With no file skipped and none loaded, either the first candidate was the playing file or
    // there was nothing to try.
    if (skipped == 0)
        return loaded ? std::string() : "no other audio file in '" + folder + "'";
    std::string message = (loaded ? "skipped: " : "") + firstError;
    if (skipped > 1)
        message += " (and " + std::to_string(skipped - 1) + " more)";
    if (!loaded)
        message += "; no other file in the folder loads";
    return message;
}

void CUserIrPanelLink::refreshShown()
{
    // The slot's counter is read before taking m_mutex, and the name and path are copied without
    // it, so this code never holds the two objects' locks at once.
    const uint64_t generation = m_slot.generation();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation == m_generation)
            return;
    }
    std::string name = m_slot.name();
    std::string path = m_slot.path();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = std::move(name);
    m_path = std::move(path);
    m_generation = generation;
}

IUserIrPanel::Status CUserIrPanelLink::impulseStatus() const
{
    Status status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status.name = m_name;
        status.path = m_path;
        status.generation = m_generation;
        // Also true while a request only waits, so the panel shows loading from the moment of the
        // click.
        status.loading = m_running || m_waiting.kind != Request::kNone;
        if (m_running)
            status.loadingSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_startedAt).count();
    }
    // The switch state comes from the controller's parameter, not from anything kept here.
    status.on = m_controller.getParamNormalized(m_onParameter) >= 0.5;
    return status;
}

std::string CUserIrPanelLink::takeImpulseMessage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string message;
    // Swapping empties m_message, so each message is returned only once.
    message.swap(m_message);
    return message;
}

std::string CUserIrPanelLink::impulseFolder() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The folder of the shown file comes first; without one, the folder remembered in the user
        // settings.
        if (!m_path.empty())
            return folderOf(m_path);
    }
    return zelvar::userir::lastImpulseFolder();
}

void CUserIrPanelLink::idleImpulse()
{
    bool switchOn = false;
    bool quiet = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        switchOn = m_switchOn;
        m_switchOn = false;
        // A refresh while a request waits or runs is skipped; run refreshes after each one.
        quiet = !m_running && m_waiting.kind == Request::kNone;
    }
    // Loads from elsewhere (a restored state, a host's message).
    if (quiet)
        refreshShown();
    // The edit happens only when the switch reads off. The begin/set/perform/end sequence is what
    // makes the host record it as a panel edit.
    if (switchOn && m_controller.getParamNormalized(m_onParameter) < 0.5)
    {
        m_controller.beginEdit(m_onParameter);
        m_controller.setParamNormalized(m_onParameter, 1.0);
        m_controller.performEdit(m_onParameter, 1.0);
        m_controller.endEdit(m_onParameter);
    }
}

void CUserIrPanelLink::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns on stopping too, so a waiter is not left blocked by the destructor.
    m_done.wait(lock, [this] { return m_stopping || (!m_running && m_waiting.kind == Request::kNone); });
}

} // namespace Sock2VST3
