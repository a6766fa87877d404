/*
 * Connects the live engine to a JACK server. open makes the client; start registers ports,
 * prepares the LiveEngine for the server's rate and period, and installs the callbacks before
 * activation; connect links the ports. The process callback runs on JACK's thread: it gathers the
 * port buffers and up to 256 short MIDI events, calls LiveEngine::process and adds the time spent
 * to load_. Rate or period changes, xruns and shutdown reach the main thread only through atomics.
 * wake also writes a byte on a non-blocking pipe for anything waiting on its read end.
 */
#include "live/JackClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelvar::live {

namespace {

// Events past this many in one period are dropped. The array for them lives in Impl, so the
// callback does not allocate.
constexpr int kMaxMidiPerPeriod = 256;

// libjack prints its attempts to reach a server on stderr; a missing
// server gets one line of ours instead.
void quiet(const char*) {}

// Returns the largest maximum latency over the given ports, skipping null ones, and 0 when there
// are none.
int largestLatency(jack_port_t* const* ports, std::size_t count, jack_latency_callback_mode_t mode)
{
    jack_nframes_t most = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (ports[i])
        {
            jack_latency_range_t range{};
            jack_port_get_latency_range(ports[i], mode, &range);
            most = std::max(most, range.max);
        }
    return static_cast<int>(most);
}

} // namespace

struct JackClient::Impl
{
    jack_client_t* client = nullptr;
    // One or two capture ports, as many as engine.inputChannels() in start.
    std::vector<jack_port_t*> inputs;
    std::array<jack_port_t*, LiveEngine::kOutputChannels> outputs{};
    jack_port_t* midi = nullptr;
    LiveEngine* engine = nullptr;
    bool active = false;
    // Filled anew each period by the process callback and handed to the engine together with a
    // count.
    std::array<MidiInput, kMaxMidiPerPeriod> midiEvents{};
};

struct JackCallbacks
{
    static int process(jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackClient*>(arg);
        auto& impl = *self.impl_;
        const auto started = DspLoad::Clock::now();

        std::array<const float*, 2> in{};
        for (std::size_t c = 0; c < impl.inputs.size(); ++c)
            in[c] = static_cast<const float*>(jack_port_get_buffer(impl.inputs[c], frames));
        std::array<float*, LiveEngine::kOutputChannels> out{};
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c] = static_cast<float*>(jack_port_get_buffer(impl.outputs[c], frames));

        int midiCount = 0;
        void* midiBuffer = jack_port_get_buffer(impl.midi, frames);
        const jack_nframes_t events = midiBuffer ? jack_midi_get_event_count(midiBuffer) : 0;
        // Reading stops at kMaxMidiPerPeriod. e.time is the frame offset within this period.
        for (jack_nframes_t i = 0; i < events && midiCount < kMaxMidiPerPeriod; ++i)
        {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, midiBuffer, i) != 0 || e.size < 1 || e.size > 3)
                continue; // system exclusive and the like drive nothing here
            MidiInput& m = impl.midiEvents[static_cast<std::size_t>(midiCount++)];
            m.offset = static_cast<std::int32_t>(e.time);
            m.size = static_cast<std::uint8_t>(e.size);
            std::memcpy(m.bytes, e.buffer, e.size);
        }

        // The engine runs every period with the MIDI gathered above. load_ measures from the
        // callback's start, so the buffer lookups are included.
        impl.engine->process(in.data(), out.data(), static_cast<int>(frames), impl.midiEvents.data(), midiCount);
        self.load_.addCallback(started);
        return 0;
    }

    // The new rate or period is passed to the main thread, which sets the
    // plug-in up again; until then periods it is not set up for are silent.
    static int bufferSize(jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackClient*>(arg);
        return request(self, jack_get_sample_rate(self.impl_->client), frames);
    }

    static int sampleRate(jack_nframes_t rate, void* arg)
    {
        auto& self = *static_cast<JackClient*>(arg);
        return request(self, rate, jack_get_buffer_size(self.impl_->client));
    }

    static int request(JackClient& self, jack_nframes_t rate, jack_nframes_t frames)
    {
        LiveEngine* engine = self.impl_->engine;
        // Without an engine, or when suspendUnlessReadyFor returns false, nothing is requested.
        if (!engine || !engine->suspendUnlessReadyFor(static_cast<double>(rate), static_cast<int>(frames)))
            return 0;
        // Rate and period are stored before the flag, so a takeSetupRequest that sees the flag
        // also reads these values.
        self.requestedRate_.store(rate);
        self.requestedFrames_.store(frames);
        self.setupRequested_.store(true);
        self.wake();
        return 0;
    }

    static int xrun(void* arg)
    {
        static_cast<JackClient*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    // jackd calls only the info callback when both are set; PipeWire's
    // library before 0.3.71 calls only the plain one, later ones may call
    // both. Whichever comes first is heard.
    static void shutdownWithReason(jack_status_t, const char* reason, void* arg)
    {
        serverGone(*static_cast<JackClient*>(arg), reason);
    }

    static void shutdown(void* arg)
    {
        serverGone(*static_cast<JackClient*>(arg), nullptr);
    }

    static void serverGone(JackClient& self, const char* reason)
    {
        // exchange lets only the first of the two shutdown callbacks through. The reason is
        // written before serverGone_ is set, so a reader that sees the flag finds it. An empty or
        // missing reason becomes a generic one.
        if (self.shutdownClaimed_.exchange(true))
            return;
        self.goneReason_ = reason && *reason ? reason : "the server shut down";
        self.serverGone_.store(true);
        self.wake();
    }
};

void JackClient::wake()
{
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe makes the write fail instead of stalling the
    // caller. Bytes already waiting wake the reader just the same.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
}

bool JackClient::takeSetupRequest(double& sampleRate, int& maxFrames)
{
    // exchange clears the flag, so each request is taken once. Several requests before one take
    // leave only the last rate and period.
    if (!setupRequested_.exchange(false))
        return false;
    sampleRate = static_cast<double>(requestedRate_.load());
    maxFrames = static_cast<int>(requestedFrames_.load());
    return true;
}

JackClient::JackClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
    int fds[2] = {-1, -1};
    // O_NONBLOCK keeps wake from blocking. If pipe2 fails, both ends stay -1.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

std::unique_ptr<JackClient> JackClient::open(const std::string& clientName, std::string& error)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    jack_client_t* client = nullptr;
    // A server that is busy registering other clients (or starting) can
    // answer with a communication error; that passes within moments.
    for (int attempt = 0; attempt < 5 && !client; ++attempt)
    {
        // Up to five tries, 200 ms apart. No server, or a name already in use, ends the tries at
        // once.
        if (attempt > 0)
            ::usleep(200 * 1000);
        // JackNoStartServer keeps the library from launching a server. JackUseExactName makes a
        // name clash fail instead of the name being changed.
        client = jack_client_open(clientName.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                  &status);
        if (!client && (status & (JackServerFailed | JackNameNotUnique)))
            break;
    }
    if (!client)
    {
        if (status & JackServerFailed)
            error = kNoServerMessage;
        else if (status & JackNameNotUnique)
            error = "a JACK client named \"" + clientName + "\" is already running (--name chooses another)";
        else
            error = "the JACK server refused the client (status 0x" + [&] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(status));
                return std::string(hex);
            }() + ")";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->client = client;
    return std::unique_ptr<JackClient>(new JackClient(std::move(impl)));
}

JackClient::~JackClient()
{
    // stop deactivates first, so the callbacks end before the client is closed. The pipe is closed
    // only after jack_client_close, since callbacks may call wake until then.
    stop();
    // Also after the server went away: closing ends the library's threads,
    // which may still be inside our callbacks.
    if (impl_->client)
        jack_client_close(impl_->client);
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

std::vector<JackPortInfo> JackClient::ports() const
{
    std::vector<JackPortInfo> out;
    const char** names = jack_get_ports(impl_->client, nullptr, nullptr, 0);
    if (!names)
        return out;
    for (const char** n = names; *n; ++n)
    {
        JackPortInfo info;
        info.name = *n;
        if (jack_port_t* port = jack_port_by_name(impl_->client, *n))
        {
            const int flags = jack_port_flags(port);
            const char* type = jack_port_type(port);
            // The two default port types get short names, and any other type keeps its full
            // string. A port that cannot be looked up keeps the JackPortInfo defaults.
            info.type = !type ? "" : std::strcmp(type, JACK_DEFAULT_AUDIO_TYPE) == 0  ? "audio"
                                   : std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) == 0 ? "midi"
                                                                                     : type;
            info.output = (flags & JackPortIsOutput) != 0;
            info.physical = (flags & JackPortIsPhysical) != 0;
        }
        out.push_back(info);
    }
    // jack_get_ports allocates the list, and jack_free releases it.
    jack_free(names);
    return out;
}

bool JackClient::start(LiveEngine& engine, std::string& error)
{
    Impl& impl = *impl_;
    const bool stereo = engine.inputChannels() == 2;
    // A mono input is called "in", a stereo pair "in_L" and "in_R".
    const char* inputNames[2] = {stereo ? "in_L" : "in", "in_R"};
    const char* outputNames[2] = {"out_L", "out_R"};
    for (int c = 0; c < engine.inputChannels(); ++c)
        impl.inputs.push_back(
            jack_port_register(impl.client, inputNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsTerminal, 0));
    for (std::size_t c = 0; c < impl.outputs.size(); ++c)
        impl.outputs[c] =
            jack_port_register(impl.client, outputNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
    impl.midi = jack_port_register(impl.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // Any null handle means a registration failed.
    if (std::count(impl.inputs.begin(), impl.inputs.end(), nullptr) || !impl.outputs[0] || !impl.outputs[1] || !impl.midi)
    {
        error = "the JACK server refused to register the ports";
        return false;
    }

    // The engine is prepared for the server's current rate and period before any callback is
    // installed. impl.engine is set only afterwards, so request ignores changes until then.
    if (!engine.prepare(jack_get_sample_rate(impl.client), static_cast<int>(jack_get_buffer_size(impl.client)), error))
        return false;
    impl.engine = &engine;
    // JACK callbacks are set before jack_activate, and each gets this client as its argument.
    jack_set_process_callback(impl.client, JackCallbacks::process, this);
    jack_set_buffer_size_callback(impl.client, JackCallbacks::bufferSize, this);
    jack_set_sample_rate_callback(impl.client, JackCallbacks::sampleRate, this);
    jack_set_xrun_callback(impl.client, JackCallbacks::xrun, this);
    jack_on_shutdown(impl.client, JackCallbacks::shutdown, this);
    jack_on_info_shutdown(impl.client, JackCallbacks::shutdownWithReason, this);
    if (jack_activate(impl.client) != 0)
    {
        error = "the JACK server did not start the client";
        return false;
    }
    impl.active = true;
    return true;
}

void JackClient::stop()
{
    // After the server has gone, only active is cleared.
    if (impl_->active && !serverGone_.load())
        jack_deactivate(impl_->client);
    impl_->active = false;
}

bool JackClient::connect(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                         std::vector<std::string>& warnings)
{
    Impl& impl = *impl_;
    auto link = [&](const std::string& from, const std::string& to) {
        const int result = jack_connect(impl.client, from.c_str(), to.c_str());
        // A link that already exists (EEXIST) counts as made.
        if (result != 0 && result != EEXIST)
            warnings.push_back("cannot connect " + from + " to " + to);
    };

    bool chosen = true;
    const std::string ownClient = jack_get_client_name(impl.client);
    // The server's port list is fetched only when one side has to be chosen automatically.
    const auto all = inputs.empty() || outputs.empty() ? ports() : std::vector<JackPortInfo>{};
    auto pick = [&](const std::vector<std::string>& named, PortChoice (*choose)(const std::vector<JackPortInfo>&,
                                                                                const std::string&)) {
        // Named ports are used as given; otherwise choose picks them. An empty choice adds its
        // problem to warnings and makes connect return false.
        if (!named.empty())
            return named;
        PortChoice choice = choose(all, ownClient);
        if (choice.ports.empty())
        {
            warnings.push_back(choice.problem);
            chosen = false;
        }
        return choice.ports;
    };

    // A stereo input takes the first two sources; a single source feeds both.
    const auto ours = inputPortNames();
    const auto sources = pick(inputs, chooseCapturePorts);
    // Index min(c, size-1) reuses the last source. One source feeds both stereo inputs, and with a
    // mono input only the first of two sources is linked.
    for (std::size_t c = 0; c < ours.size() && !sources.empty(); ++c)
        link(sources[std::min(c, sources.size() - 1)], ours[c]);

    const auto theirs = outputPortNames();
    const auto sinks = pick(outputs, choosePlaybackPorts);
    // Outputs use the same mapping: with one sink, out_L and out_R both go to it.
    for (std::size_t c = 0; c < theirs.size() && !sinks.empty(); ++c)
        link(theirs[c], sinks[std::min(c, sinks.size() - 1)]);
    return chosen;
}

double JackClient::sampleRate() const
{
    return jack_get_sample_rate(impl_->client);
}

int JackClient::periodFrames() const
{
    return static_cast<int>(jack_get_buffer_size(impl_->client));
}

double JackClient::serverLoad() const
{
    return jack_cpu_load(impl_->client);
}

int JackClient::captureLatency() const
{
    return largestLatency(impl_->inputs.data(), impl_->inputs.size(), JackCaptureLatency);
}

int JackClient::playbackLatency() const
{
    return largestLatency(impl_->outputs.data(), impl_->outputs.size(), JackPlaybackLatency);
}

std::vector<std::string> JackClient::inputPortNames() const
{
    std::vector<std::string> out;
    for (jack_port_t* port : impl_->inputs)
        out.emplace_back(jack_port_name(port));
    return out;
}

std::vector<std::string> JackClient::outputPortNames() const
{
    std::vector<std::string> out;
    for (jack_port_t* port : impl_->outputs)
        if (port)
            out.emplace_back(jack_port_name(port));
    return out;
}

std::string JackClient::midiPortName() const
{
    return impl_->midi ? jack_port_name(impl_->midi) : "";
}

} // namespace zelvar::live
