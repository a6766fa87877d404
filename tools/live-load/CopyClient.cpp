// zelvar-live-copy: the cheapest JACK client there is, one that copies its
// input to its output, measured the way zelvar-live measures itself. It is
// the baseline for zelvar-live's DSP load: what a callback costs when it
// does no work.
#include "live/DspLoad.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

jack_port_t* input = nullptr;
jack_port_t* output = nullptr;
zelvar::live::DspLoad load;
volatile std::sig_atomic_t stop = 0;
std::atomic<unsigned long> xruns{0};

int process(jack_nframes_t frames, void*)
{
    const auto started = zelvar::live::DspLoad::Clock::now();
    const auto* in = static_cast<const float*>(jack_port_get_buffer(input, frames));
    auto* out = static_cast<float*>(jack_port_get_buffer(output, frames));
    std::memcpy(out, in, sizeof(float) * frames);
    load.addCallback(started);
    return 0;
}

void quiet(const char*) {}

} // namespace

int main(int argc, char** argv)
{
    const std::string name = argc > 1 ? argv[1] : "copy";
    jack_set_error_function(quiet);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client)
    {
        std::fprintf(stderr, "zelvar-live-copy: no JACK server running\n");
        return 2;
    }
    input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    output = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, nullptr);
    jack_set_xrun_callback(
        client, [](void*) { return ++xruns, 0; }, nullptr);
    if (!input || !output || jack_activate(client) != 0)
    {
        std::fprintf(stderr, "zelvar-live-copy: the server did not start the client\n");
        return 2;
    }
    // The same connections zelvar-live makes by default.
    const std::string in = std::string(jack_get_client_name(client)) + ":in";
    const std::string out = std::string(jack_get_client_name(client)) + ":out";
    jack_connect(client, "system:capture_1", in.c_str());
    jack_connect(client, out.c_str(), "system:playback_1");
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    load.takeShare();
    while (!stop)
    {
        sleep(1);
        std::printf("DSP %.2f%% (server %.1f%%)  xruns %lu\n", load.takeShare() * 100.0,
                    static_cast<double>(jack_cpu_load(client)), xruns.load());
        std::fflush(stdout);
    }
    jack_client_close(client);
    return 0;
}
