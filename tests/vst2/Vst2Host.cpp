/*
 * Acts as a small VST 2 host for the tests. The constructor opens the library, calls VSTPluginMain
 * with the static callback, links the returned record back to this object through its user field,
 * and sends effOpen. Later calls all go through dispatch, processReplacing or the MIDI event path.
 * The destructor turns mains off and closes the effect before the library is unloaded. The
 * callback records every request from the plug-in in m_calls and answers audioMasterVersion with
 * the version given at construction.
 */
#include "Vst2Host.h"

#include <cstring>

namespace zelvar::test {

namespace {
// VSTPluginMain's callback has no user pointer until the record exists, so
// the host being created is remembered here (tests run on one thread).
Vst2Host* g_creating = nullptr;
} // namespace

Vst2Host::Vst2Host(const std::string& library, intptr_t hostVersion)
    : m_hostVersion(hostVersion)
{
    // A VST 2 host only opens the library; the VST 3 module entry points
    // are not its business.
    if (!m_library.open(library, m_error))
        return;
    using Main = vst2::AEffect* (*)(vst2::HostCallback);
    auto main = reinterpret_cast<Main>(m_library.symbol("VSTPluginMain"));
    if (!main)
    {
        m_error = "no VSTPluginMain";
        return;
    }
    // Calls the plug-in makes while VSTPluginMain runs arrive before user is set, so g_creating
    // routes them to this host. It is cleared straight afterwards.
    g_creating = this;
    m_effect = main(&Vst2Host::callback);
    g_creating = nullptr;
    if (!m_effect)
    {
        m_error = "VSTPluginMain returned null";
        return;
    }
    // From here on the callback finds this host through the record instead of the global.
    m_effect->user = this;
    dispatch(vst2::effOpen);
}

Vst2Host::~Vst2Host()
{
    if (m_effect)
    {
        // Mains off comes before effClose, reversing the last step of start.
        dispatch(vst2::effMainsChanged, 0, 0);
        dispatch(vst2::effClose);
    }
    m_library.close();
}

intptr_t Vst2Host::callback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    // The record's user pointer is preferred, and g_creating covers calls made during creation.
    // With neither set, the call is ignored and answered with 0.
    Vst2Host* host = effect && effect->user ? static_cast<Vst2Host*>(effect->user) : g_creating;
    if (!host)
        return 0;
    host->m_calls.push_back({opcode, index, opt});
    if (opcode == vst2::audioMasterVersion)
        return host->m_hostVersion;
    return 0;
}

intptr_t Vst2Host::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Without a record every dispatch answers 0, so tests after a failed load still run without
    // touching a null pointer.
    return m_effect ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

std::string Vst2Host::text(int32_t opcode, int32_t index)
{
    // The buffer is zeroed first, so a call that writes nothing yields an empty string. The result
    // stops at the first zero byte.
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    return buffer;
}

void Vst2Host::start(float sampleRate, int32_t blockSize)
{
    dispatch(vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst2::effSetBlockSize, 0, blockSize);
    dispatch(vst2::effMainsChanged, 0, 1);
}

void Vst2Host::process(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                       std::vector<float>& outRight)
{
    // The inputs are copied because processReplacing takes non-const pointers.
    std::vector<float> inL = left, inR = right;
    // Both outputs take the left input's length. The right input must be at least that long,
    // because that count of frames is read from it.
    outLeft.assign(left.size(), 0.0f);
    outRight.assign(left.size(), 0.0f);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    m_effect->processReplacing(m_effect, inputs, outputs, static_cast<int32_t>(left.size()));
}

void Vst2Host::sendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames)
{
    vst2::VstMidiEvent midi{};
    midi.type = vst2::kVstMidiType;
    midi.byteSize = sizeof(midi);
    midi.deltaFrames = deltaFrames;
    midi.midiData[0] = static_cast<char>(status);
    midi.midiData[1] = static_cast<char>(data1);
    midi.midiData[2] = static_cast<char>(data2);
    vst2::VstEvents events{};
    events.numEvents = 1;
    // A single event pointer matches numEvents = 1. The event lives on the stack, so it is valid
    // only during this dispatch.
    events.events[0] = reinterpret_cast<vst2::VstEvent*>(&midi);
    dispatch(vst2::effProcessEvents, 0, 0, &events);
}

} // namespace zelvar::test
