/*
 * A JACK client for the live tests that opens on a named server, registers six ports, and does all
 * real-time work in the static process callback. Control threads never touch the audio buffers
 * while a take runs: startTake, sendMidi and playTone set values and raise atomics, and the
 * callback picks them up at the start of its next period. The buffers a take records into are
 * sized once in the constructor, so the callback never allocates. The expected order is to
 * construct, check ok(), connect, call startTake, and poll takeDone before reading recorded() or
 * roundTrip().
 */
#include "ProbeClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace livetest {

namespace {

// Swallows JACK's error and info messages so that failed attempts and probes do not write into the
// test output.
void quiet(const char*) {}

// Ports are kept as void* so the header needs no JACK include; this turns one back into JACK's
// port type.
jack_port_t* P(void* p)
{
    return static_cast<jack_port_t*>(p);
}

} // namespace

// All three record buffers get their full size here, even if the client then fails to open; in
// that case client_ stays null and ok() is false.
ProbeClient::ProbeClient(const std::string& server, const std::string& name, std::size_t recordFrames)
: recLeft_(recordFrames)
, recRight_(recordFrames)
, recLoop_(recordFrames)
, recordFrames_(recordFrames)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    // Up to five tries, 200 ms apart from the second one on, which is at most 0.8 s of waiting.
    // JackServerName makes JACK read the server name argument, and JackNoStartServer keeps it from
    // launching a server of its own.
    jack_client_t* c = nullptr;
    // While other tests' servers and clients come and go, a server can
    // answer with a passing communication error.
    for (int attempt = 0; attempt < 5 && !c; ++attempt)
    {
        if (attempt > 0)
            ::usleep(200 * 1000);
        c = jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                             server.c_str());
    }
    // Only the last attempt's status is kept.
    openStatus_ = static_cast<int>(status);
    if (!c)
        return;
    play_ = jack_port_register(c, "play", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    loopOut_ = jack_port_register(c, "loop_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    loopIn_ = jack_port_register(c, "loop_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recL_ = jack_port_register(c, "rec_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recR_ = jack_port_register(c, "rec_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    midiOut_ = jack_port_register(c, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // The static process function is cast to JACK's callback type, and `this` comes back to it as
    // its argument.
    jack_set_process_callback(c, reinterpret_cast<JackProcessCallback>(&ProbeClient::process), this);
    // The lambda captures nothing, so it converts to a plain function pointer; the comma operator
    // counts the xrun and returns 0.
    jack_set_xrun_callback(
        c, [](void* arg) { return ++static_cast<ProbeClient*>(arg)->xruns_, 0; }, this);
    // If any port fails to register or activation fails, the client is closed and client_ stays
    // null, so ok() reports the failure.
    if (!play_ || !loopOut_ || !loopIn_ || !recL_ || !recR_ || !midiOut_ || jack_activate(c) != 0)
    {
        jack_client_close(c);
        return;
    }
    client_ = c;
}

ProbeClient::~ProbeClient()
{
    if (client_)
        jack_client_close(static_cast<jack_client_t*>(client_));
}

// The full port name uses the name the server actually gave the client, which may differ from the
// one requested. It needs an open client.
std::string ProbeClient::port(const char* shortName) const
{
    return std::string(jack_get_client_name(static_cast<jack_client_t*>(client_))) + ":" + shortName;
}

// The links are made in the order listed, and the first failure stops the loop, leaving the
// earlier links in place.
bool ProbeClient::connectTo(const std::string& zelvar)
{
    auto* c = static_cast<jack_client_t*>(client_);
    const std::pair<std::string, std::string> links[] = {
        {port("play"), zelvar + ":in"},        {zelvar + ":out_L", port("rec_L")},
        {zelvar + ":out_R", port("rec_R")},    {port("midi_out"), zelvar + ":midi_in"},
        {port("loop_out"), port("loop_in")},
    };
    for (const auto& [from, to] : links)
        if (jack_connect(c, from.c_str(), to.c_str()) != 0)
            return false;
    return true;
}

bool ProbeClient::link(const std::string& from, const std::string& to)
{
    return jack_connect(static_cast<jack_client_t*>(client_), from.c_str(), to.c_str()) == 0;
}

// An unknown or unconnected port gives an empty list; the sorting lets tests compare against a
// fixed list.
std::vector<std::string> ProbeClient::connections(const std::string& port) const
{
    std::vector<std::string> out;
    auto* c = static_cast<jack_client_t*>(client_);
    if (jack_port_t* p = jack_port_by_name(c, port.c_str()))
        if (const char** names = jack_port_get_all_connections(c, p))
        {
            for (const char** n = names; *n; ++n)
                out.emplace_back(*n);
            jack_free(names);
        }
    std::sort(out.begin(), out.end());
    return out;
}

int ProbeClient::periodFrames() const
{
    return static_cast<int>(jack_get_buffer_size(static_cast<jack_client_t*>(client_)));
}

// Asks the server to change its period for every client; true only when JACK returns 0.
bool ProbeClient::setPeriod(int frames)
{
    return jack_set_buffer_size(static_cast<jack_client_t*>(client_), static_cast<jack_nframes_t>(frames)) == 0;
}

// The signal is copied and recLoop_ cleared before the request flag is raised, so the callback
// sees the new signal, and roundTrip cannot find an impulse from an earlier take. recLeft_ and
// recRight_ need no clearing because every take overwrites them frame by frame.
void ProbeClient::startTake(const std::vector<float>& signal)
{
    signal_ = signal;
    std::fill(recLoop_.begin(), recLoop_.end(), 0.0f);
    recorded_.store(0);
    takeRequested_.store(true);
}

// Gives the index of the first non-zero frame in the loop recording. If the impulse comes back in
// the first frame of the next 128-frame period, the result is 128. This is only meaningful once
// takeDone() is true.
int ProbeClient::roundTrip() const
{
    for (std::size_t i = 0; i < recLoop_.size(); ++i)
        if (recLoop_[i] != 0.0f)
            return static_cast<int>(i);
    return -1;
}

// The bytes are written before midiPending_ is published. A size of 0 sends nothing, and a call
// made before the last message went out replaces it.
void ProbeClient::sendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int size)
{
    midi_[0] = status;
    midi_[1] = data1;
    midi_[2] = data2;
    midiPending_.store(size);
}

// This is the phase step per frame: 440 Hz at 48000 Hz gives 2π·440/48000 ≈ 0.0576 rad. The
// amplitude is stored last because any value above 0 turns the tone on.
void ProbeClient::playTone(float amplitude, float frequency)
{
    toneStep_ = 2.0f * static_cast<float>(M_PI) * frequency /
                static_cast<float>(jack_get_sample_rate(static_cast<jack_client_t*>(client_)));
    toneAmplitude_.store(amplitude);
}

int ProbeClient::process(std::uint32_t frames, void* arg)
{
    auto& self = *static_cast<ProbeClient*>(arg);
    auto* play = static_cast<float*>(jack_port_get_buffer(P(self.play_), frames));
    auto* loopOut = static_cast<float*>(jack_port_get_buffer(P(self.loopOut_), frames));
    const auto* loopIn = static_cast<const float*>(jack_port_get_buffer(P(self.loopIn_), frames));
    const auto* recL = static_cast<const float*>(jack_port_get_buffer(P(self.recL_), frames));
    const auto* recR = static_cast<const float*>(jack_port_get_buffer(P(self.recR_), frames));

    // Both outputs start as silence each period, so outside a take or a tone they never carry
    // stale buffer contents.
    std::fill(play, play + frames, 0.0f);
    std::fill(loopOut, loopOut + frames, 0.0f);
    // exchange clears the request, so each startTake begins exactly one take, and a new request
    // restarts the take at frame 0.
    if (self.takeRequested_.exchange(false))
    {
        self.position_ = 0;
        self.taking_.store(true);
    }
    if (self.taking_.load())
    {
        // Frame i of the take is frame i after the start of the period the
        // take began in, for what we play and what we hear alike. Inputs
        // are read before outputs are written: a port we play into is heard
        // back no earlier than the graph delivers it.
        const std::size_t at = self.position_;
        // n caps the copy at what is left of the take. With recordFrames 1000 and 128-frame
        // periods, the eighth period starts at 896 and copies 104 frames, after which position_ is
        // 1000 and the take ends.
        const std::size_t n = std::min<std::size_t>(frames, self.recordFrames_ - at);
        std::copy(recL, recL + n, self.recLeft_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(recR, recR + n, self.recRight_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(loopIn, loopIn + n, self.recLoop_.begin() + static_cast<std::ptrdiff_t>(at));
        // The impulse is written only in the take's first period, at its first frame.
        if (at == 0)
            loopOut[0] = 1.0f;
        // Frames past the end of the signal keep the silence written above.
        for (std::uint32_t i = 0; i < frames; ++i)
            if (at + i < self.signal_.size())
                play[i] = self.signal_[at + i];
        self.position_ = at + n;
        if (self.position_ >= self.recordFrames_)
            self.taking_.store(false);
        // recorded_ is published after the buffers are written, so once takeDone() is true the
        // whole take can be read.
        self.recorded_.store(self.position_);
    }
    else if (const float a = self.toneAmplitude_.load(); a > 0.0f)
    {
        for (std::uint32_t i = 0; i < frames; ++i)
        {
            play[i] = a * std::sin(self.tonePhase_);
            // fmod keeps the phase in [0, 2π), so float precision does not drift over a long run.
            self.tonePhase_ = std::fmod(self.tonePhase_ + self.toneStep_, 2.0f * static_cast<float>(M_PI));
        }
    }

    void* midi = jack_port_get_buffer(P(self.midiOut_), frames);
    // The MIDI buffer must be cleared each period. A pending message goes out once, at frame 0,
    // and is then marked as sent.
    jack_midi_clear_buffer(midi);
    if (const int size = self.midiPending_.load(); size > 0)
    {
        jack_midi_event_write(midi, 0, self.midi_, static_cast<std::size_t>(size));
        self.midiPending_.store(0);
    }
    return 0;
}

} // namespace livetest
