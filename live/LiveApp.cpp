/*
 * Runs the live player from the command line to its exit: loads the plug-in, restores its saved
 * state, turns --preset, --ir and each --set into parameter settings, opens and starts the JACK
 * client, optionally connects ports and opens the panel, then loops on a RunLoop until a signal, a
 * closed window or the server going away. Signal handlers and the client's server threads only
 * make a descriptor readable, and the run loop does the work on the main thread. Each pass
 * forwards the engine's parameter reports to the controller, and once a second the status line and
 * the window title are refreshed. Teardown closes the client before the engine is released, and
 * puts the instance's own handler back before the state is saved.
 */
#include "live/LiveApp.h"

#include "host/EffectLoader.h"
#include "host/HostObject.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/Settings.h"
#include "host/UserIr.h"
#include "live/JackClient.h"
#include "live/LiveEngine.h"
#include "live/PanelWindow.h"
#include "live/RunLoop.h"
#include "live/StateFile.h"
#include "live/StatusLine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#ifndef ZELVAR_DEFAULT_BUNDLE
// Empty unless the build defines it; it reaches host::defaultBundle only when --bundle was not
// given.
#define ZELVAR_DEFAULT_BUNDLE ""
#endif

namespace zelvar::live {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

void say(const std::string& line)
{
    std::fprintf(stderr, "zelvar-live: %s\n", line.c_str());
}

// The panel's edits go to the processor through the engine's queue, as a
// host's go through its next process call.
class PanelEdits final : public host::HostObject<IComponentHandler>
{
public:
    explicit PanelEdits(LiveEngine& engine) : engine_(engine) {}
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        // queueChange fails when the engine's change queue is full; the edit is then lost and the
        // panel gets kResultFalse.
        return engine_.queueChange(id, value) ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    // The host's own view of the parameters is the controller's: nothing
    // to re-read.
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

private:
    LiveEngine& engine_;
};

// Signals end up as a byte in a pipe the main loop watches.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopSignal = 0;

// Does only async-signal-safe work: stores the number and writes one byte. errno is saved and
// restored so the interrupted code sees its own value; on a full non-blocking pipe the write just
// fails and the stored number still stops the loop.
void onSignal(int signal)
{
    stopSignal = signal;
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool installSignalHandlers()
{
    // The pipe is made once and reused on a later call; non-blocking so the handler never waits on
    // a full pipe and drain ends on an empty one.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
    // A write to a closed pipe or socket then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Reads until the non-blocking descriptor is empty or closed, so one wake-up consumes every byte
// written since the last.
void drain(int fd)
{
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0)
    {
    }
}

int listPorts(const Options& o)
{
    std::string error;
    // The suffix keeps this short-lived client off the name a playing instance uses.
    auto client = JackClient::open(o.clientName + "-ports", error);
    if (!client)
    {
        say(error);
        return kExitUnavailable;
    }
    for (const auto& p : client->ports())
        std::printf("%s\n", describePort(p).c_str());
    return kExitOk;
}

// The saved state, if any; an unusable file is moved aside and the plug-in
// starts afresh on its defaults.
bool restoreState(const StateFile& file, const std::string& bundle, host::LoadedEffect& plugin, std::string& error)
{
    std::string problem;
    const auto bytes = file.read(problem);
    // Without bytes the plug-in keeps its defaults and restoring still succeeds; a message appears
    // only when read gave a problem.
    if (!bytes)
    {
        if (!problem.empty())
            say(problem + "; starting on the defaults");
        return true;
    }
    if (plugin.instance->setState(*bytes) == kResultOk)
        return true;
    std::string moveError;
    if (const auto aside = file.moveAside(moveError))
        say("the saved state in '" + file.path() + "' is not one the plug-in can read; moved it to '" + *aside +
            "' and starting on the defaults");
    else
        say("the saved state in '" + file.path() + "' is not one the plug-in can read (" + moveError +
            "); starting on the defaults");
    // A refused state may have been half taken: start from a new instance.
    return host::loadEffect(bundle, plugin, error);
}

} // namespace

int runLive(const Options& o)
{
    if (o.listPorts)
        return listPorts(o);

    // --bundle wins; otherwise the build's default is handed to host::defaultBundle.
    const std::string bundle = o.bundle.empty() ? host::defaultBundle(ZELVAR_DEFAULT_BUNDLE) : o.bundle;
    host::LoadedEffect plugin;
    std::string error;
    if (!host::loadEffect(bundle, plugin, error))
    {
        say(error);
        return kExitUnavailable;
    }

    // An empty path turns both restoring and saving off.
    const StateFile stateFile(o.statePath.empty() ? defaultStatePath() : o.statePath);
    if (stateFile.path().empty())
        say("neither XDG_CONFIG_HOME nor HOME is set: the state will not be kept");
    else if (!restoreState(stateFile, bundle, plugin, error))
    {
        say(error);
        return kExitUnavailable;
    }
    // Taken only after restoreState, which may have replaced plugin.instance with a fresh load.
    host::PluginInstance& instance = *plugin.instance;

    // Collected as preset, IR, then each --set in order, and queued in that order, so a later
    // entry for the same parameter follows an earlier one in the first period.
    std::vector<host::ParameterSetting> settings;
    if (!o.preset.empty())
    {
        const auto setting = host::choosePreset(instance, o.preset, error);
        if (!setting)
        {
            say(error);
            return kExitUsage;
        }
        settings.push_back(*setting);
    }
    if (!o.ir.empty())
    {
        const auto loaded = host::loadUserIr(instance, o.ir, error);
        if (!loaded)
        {
            say(error);
            return kExitUsage;
        }
        settings.push_back(loaded->userIr);
        if (!loaded->name.empty())
            say("cabinet: " + loaded->name);
    }
    for (const auto& assignment : o.sets)
    {
        const auto setting = host::chooseParameterValue(instance, assignment, error);
        if (!setting)
        {
            say(error);
            return kExitUsage;
        }
        settings.push_back(*setting);
    }

    // Installed before the client opens: a signal from here on leaves a byte and a number behind,
    // which the loop's first round turns into a stop.
    if (!installSignalHandlers())
    {
        say("cannot set up signal handling");
        return kExitUnavailable;
    }

    // Declared before the client, so that the client (and its threads) is
    // gone before the engine on every way out.
    LiveEngine engine(instance, o.stereoIn ? 2 : 1);
    PanelEdits edits(engine);

    auto client = JackClient::open(o.clientName, error);
    if (!client)
    {
        say(error);
        return kExitUnavailable;
    }
    // From here the panel's edits go to the engine; detachHandler puts the instance's own handler
    // back before edits goes out of scope on every path that follows.
    if (instance.controller())
        instance.controller()->setComponentHandler(&edits);
    // The chosen preset and settings reach the processor in the first period.
    for (const auto& s : settings)
        engine.queueChange(s.id, s.normalized);

    // True only when the plug-in gave its state and the file was written.
    auto saveState = [&]() {
        if (stateFile.path().empty())
            return false;
        std::vector<std::uint8_t> bytes;
        std::string writeError;
        if (instance.getState(bytes) != kResultOk)
            say("the plug-in could not save its state");
        else if (!stateFile.write(bytes, writeError))
            say(writeError);
        else
            return true;
        return false;
    };
    auto detachHandler = [&]() {
        if (instance.controller())
            instance.controller()->setComponentHandler(&instance.componentHandler());
    };

    if (!client->start(engine, error))
    {
        say(error);
        detachHandler();
        return kExitUnavailable;
    }
    if (o.connect)
    {
        std::vector<std::string> warnings;
        const bool chosen = client->connect(o.inputs, o.outputs, warnings);
        for (const auto& w : warnings)
            say(w);
        // The client could not pick ports for a side on its own, so the server's ports are listed
        // for the player to choose from.
        if (!chosen)
        {
            say("the server's ports:");
            for (const auto& p : client->ports())
                std::fprintf(stderr, "  %s\n", describePort(p).c_str());
            say("choose with --in PORT[,PORT] and --out PORT,PORT (the names above; --list-ports shows them "
                "again), or connect by hand after --no-connect");
        }
    }

    RunLoop runLoop;
    std::unique_ptr<PanelWindow> window;
    if (!o.headless)
    {
        window = std::make_unique<PanelWindow>(instance.controller(), runLoop, "Zelvar", o.scale);
        if (!window->ok())
        {
            // Same order as the normal exit: the client closes first so no callback runs while the
            // engine is released, then the handler is restored.
            say(window->error());
            window.reset();
            client.reset();
            engine.release();
            detachHandler();
            return kExitUnavailable;
        }
    }

    const double rate = client->sampleRate();
    std::printf("zelvar-live: JACK client \"%s\" at %.0f Hz, %d-frame periods; state in %s\n", o.clientName.c_str(),
                rate, client->periodFrames(), stateFile.path().empty() ? "(none)" : stateFile.path().c_str());
    std::fflush(stdout);

    bool stop = false;
    runLoop.watch(signalPipe[0], [&] {
        drain(signalPipe[0]);
        // Bytes with no stored number are only drained; stop follows a real SIGINT, SIGTERM or
        // SIGHUP.
        stop = stopSignal != 0;
    });
    runLoop.watch(client->wakeDescriptor(), [&] {
        drain(client->wakeDescriptor());
        double newRate = 0.0;
        int newFrames = 0;
        // Once the server is gone the request is left untaken and the loop's condition ends the
        // run. A failed prepare leaves the engine released, so the process callback writes silence
        // until the next change brings another request.
        if (!client->serverGone() && client->takeSetupRequest(newRate, newFrames))
        {
            std::string setupError;
            if (engine.prepare(newRate, newFrames, setupError))
                std::printf("zelvar-live: now %.0f Hz, %d-frame periods\n", newRate, newFrames);
            else
                say(setupError + "; silent until the server changes again");
            std::fflush(stdout);
        }
    });

    using Clock = std::chrono::steady_clock;
    auto nextStatus = Clock::now() + std::chrono::seconds(1);
    client->load().takeShare();
    ParameterReport report;
    std::vector<ParameterReport> latest;
    // Reserved so collapsing a usual round's reports does not allocate.
    latest.reserve(64);
    while (!stop && !client->serverGone() && !(window && window->closeRequested()))
    {
        // The 20 ms bound caps how long reports and the status wait when no descriptor becomes
        // readable.
        runLoop.runOnce(std::chrono::milliseconds(20));
        // The meters report every period; the controller needs only where
        // each value ended up since the last round.
        latest.clear();
        // Keeps the last value per id in arrival order: reports (5, 0.1), (7, 0.3), (5, 0.2) leave
        // [(5, 0.2), (7, 0.3)] and two setParamNormalized calls.
        while (engine.takeReport(report))
        {
            auto it = std::find_if(latest.begin(), latest.end(),
                                   [&](const ParameterReport& r) { return r.id == report.id; });
            if (it == latest.end())
                latest.push_back(report);
            else
                it->value = report.value;
        }
        if (instance.controller())
            for (const auto& r : latest)
                instance.controller()->setParamNormalized(r.id, r.value);
        if (Clock::now() >= nextStatus)
        {
            // Advancing by one second rather than from now keeps the ticks on the start's grid;
            // after a stall of several seconds one line comes per pass until the ticks catch up.
            nextStatus += std::chrono::seconds(1);
            const double load = client->load().takeShare();
            Latency latency;
            latency.sampleRate = client->sampleRate();
            latency.captureFrames = client->captureLatency();
            latency.periodFrames = client->periodFrames();
            latency.playbackFrames = client->playbackLatency();
            latency.pluginFrames = instance.processor() ? static_cast<int>(instance.processor()->getLatencySamples()) : 0;
            if (!o.quiet)
            {
                // The last flag marks an engine that is not prepared and therefore silent.
                std::printf("%s\n",
                            formatStatus(load, client->serverLoad(), client->xruns(), latency, !engine.isPrepared()).c_str());
                std::fflush(stdout);
            }
            if (window)
                window->setTitle(formatTitle(load, client->xruns(), latency));
        }
    }

    // Read before the client is destroyed below.
    const bool serverGone = client->serverGone();
    if (serverGone)
        say("the JACK server went away (" + client->serverGoneReason() + ")");
    // Closing the client ends its threads: no callback reaches the engine
    // after this.
    runLoop.unwatch(client->wakeDescriptor());
    client.reset();
    engine.release();
    window.reset();
    detachHandler();
    // Saved only after the engine is released and the handler restored, so nothing processes or
    // edits while getState runs.
    if (saveState())
        std::printf("zelvar-live: state saved to %s\n", stateFile.path().c_str());
    std::fflush(stdout);
    if (serverGone)
        return kExitServerGone;
    return kExitOk;
}

} // namespace zelvar::live
