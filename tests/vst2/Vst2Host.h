// A small VST 2 host for the tests: loads the library (dlopen, LoadLibrary), calls
// VSTPluginMain with a callback of its own and drives the effect record
// through its dispatcher, parameter calls and processReplacing. Records
// what the plug-in asks of the host.
#pragma once

#include "host/SharedLibrary.h"
#include "vst2/Vst2Abi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelvar::test {

class Vst2Host
{
public:
    struct Call
    {
        int32_t opcode;
        int32_t index;
        float opt;
    };

    // Loads the library; hostVersion is what the callback answers to
    // audioMasterVersion (0 makes a host the plug-in must refuse).
    explicit Vst2Host(const std::string& library, intptr_t hostVersion = 2400);
    ~Vst2Host();
    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    vst2::AEffect* effect() const { return m_effect; }
    const std::string& error() const { return m_error; }
    const std::vector<Call>& calls() const { return m_calls; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string text(int32_t opcode, int32_t index = 0);
    // Sample rate, block size and mains on.
    void start(float sampleRate = 48000.0f, int32_t blockSize = 512);
    // Stereo in, stereo out.
    void process(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                 std::vector<float>& outRight);
    void sendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames = 0);

private:
    static intptr_t callback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

    zelvar::host::SharedLibrary m_library;
    vst2::AEffect* m_effect = nullptr;
    intptr_t m_hostVersion;
    std::string m_error;
    std::vector<Call> m_calls;
};

} // namespace zelvar::test
