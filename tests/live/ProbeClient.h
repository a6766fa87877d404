#pragma once
// The tests' own JACK client: it plays a signal into zelvar-live's input,
// records zelvar-live's two outputs, sends MIDI, and measures the JACK
// round trip with a loop of its own (an impulse from "loop_out" back into
// "loop_in", read a period later exactly as zelvar-live's outputs are).
// Everything the process callback touches is allocated beforehand.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace livetest {

class ProbeClient
{
public:
    // Opens a client on the named server; check ok(). `recordFrames` is how
    // much a take records.
    ProbeClient(const std::string& server, const std::string& name, std::size_t recordFrames);
    ~ProbeClient();

    bool ok() const { return client_ != nullptr; }
    // JACK's status bits from opening.
    int openStatus() const { return openStatus_; }
    std::string port(const char* shortName) const;
    // Connects our ports to zelvar-live's (client `zelvar`): play -> in,
    // out_L/out_R -> rec_L/rec_R, midi_out -> midi_in, loop_out -> loop_in.
    bool connectTo(const std::string& zelvar);
    // Connects any two ports of the server.
    bool link(const std::string& from, const std::string& to);
    int periodFrames() const;
    // The ports connected to the named port, sorted.
    std::vector<std::string> connections(const std::string& port) const;
    bool setPeriod(int frames);

    // Starts a take at the next period: the signal from "play" and an
    // impulse from "loop_out" at its first frame, and recording on all
    // inputs from that frame on.
    void startTake(const std::vector<float>& signal);
    bool takeDone() const { return recorded_.load() >= recordFrames_; }
    // The loop impulse's delay in frames (the round trip); -1 when not seen.
    int roundTrip() const;
    const std::vector<float>& recorded(int channel) const { return channel ? recRight_ : recLeft_; }

    // Sent at the start of the next period.
    void sendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0, int size = 2);
    bool midiSent() const { return midiPending_.load() == 0; }

    // Plays a steady sine (for runs that only need sound).
    void playTone(float amplitude, float frequency);

    // Xruns the server reported since the client opened.
    int xruns() const { return xruns_.load(); }

    static int process(std::uint32_t frames, void* arg);

private:
    void* client_ = nullptr; // jack_client_t
    int openStatus_ = 0;
    void* play_ = nullptr;
    void* loopOut_ = nullptr;
    void* loopIn_ = nullptr;
    void* recL_ = nullptr;
    void* recR_ = nullptr;
    void* midiOut_ = nullptr;

    std::vector<float> signal_;
    std::vector<float> recLeft_, recRight_, recLoop_;
    std::size_t recordFrames_ = 0;
    std::atomic<bool> takeRequested_{false};
    std::atomic<bool> taking_{false};
    std::atomic<std::size_t> recorded_{0};
    std::size_t position_ = 0; // audio thread only

    std::uint8_t midi_[3] = {0, 0, 0};
    std::atomic<int> midiPending_{0};

    std::atomic<int> xruns_{0};
    std::atomic<float> toneAmplitude_{0.0f};
    float toneStep_ = 0.0f;
    float tonePhase_ = 0.0f;
};

} // namespace livetest
