// The library as a VST 2 host meets it: VSTPluginMain through dlopen, the
// effect record, and the same processor seen through VST 3 for reference.
#include "Vst2Host.h"

#include "framework/DenormalGuard.h"
#include "host/SharedLibrary.h"

#include "host/Module.h"
#include "host/PluginInstance.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zelvar;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

#ifdef ZELVAR_VST2_LIBRARY
// Where VST 2 hosts find the library outside the bundle (the Windows .dll).
const std::string kLibrary = ZELVAR_VST2_LIBRARY;
#else
// The plug-in binary inside the built bundle, at the relative path bundleBinaryPath gives for the
// name.
const std::string kLibrary = std::string(ZELVAR_BUNDLE) + "/" + zelvar::host::SharedLibrary::bundleBinaryPath("Zelvar");
#endif

// Builds a 110 Hz sine at amplitude 0.3 whose exp(-3·(t mod 0.5)) envelope restarts every half
// second at 48 kHz. from offsets the time, so riff(512, 4096) continues exactly where riff(4096)
// ends.
std::vector<float> riff(size_t frames, size_t from = 0)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i + from) / 48000.0;
        x[i] = static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * 110.0 * t) * std::exp(-3.0 * std::fmod(t, 0.5)));
    }
    return x;
}

// The text the VST 2 side may show: cut to what its buffer holds, at a
// character boundary.
std::string cut(const std::string& text, size_t bytes)
{
    // bytes - 1 leaves room for the terminating zero. The loop then backs off continuation bytes
    // (10xxxxxx) so no UTF-8 character is split. For example, with bytes = 8 and "abcdef" followed
    // by the two bytes C3 A9, n starts at 7. Byte 7 is a continuation, so n becomes 6, and the
    // result is "abcdef". bytes must be at least 1.
    size_t n = std::min(text.size(), bytes - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

int32_t indexOfTitle(test::Vst2Host& host, const std::string& title)
{
    // Finds a parameter by its VST 2 name in a linear search. A miss is a non-fatal failure that
    // returns -1, so callers assert the index before using it.
    for (int32_t i = 0; i < host.effect()->numParams; ++i)
        if (host.text(vst2::effGetParamName, i) == title)
            return i;
    ADD_FAILURE() << "no parameter " << title;
    return -1;
}

} // namespace

TEST(Vst2Wrapper, AHostThatGivesNoVersionGetsNothing)
{
    // With host version 0 the plug-in must return no record. The first recorded request shows it
    // asked for the version before anything else.
    test::Vst2Host host(kLibrary, 0);
    EXPECT_EQ(host.effect(), nullptr);
    ASSERT_FALSE(host.calls().empty());
    EXPECT_EQ(host.calls().front().opcode, vst2::audioMasterVersion);
}

TEST(Vst2Wrapper, TheRecordDescribesTheEffect)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    const vst2::AEffect& e = *host.effect();
    EXPECT_EQ(e.magic, vst2::kEffectMagic);
    EXPECT_EQ(e.uniqueID, vst2::fourCharCode('Z', 'l', 'v', 'r'));
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.numPrograms, 9);
    EXPECT_TRUE(e.flags & vst2::effFlagsCanReplacing);
    EXPECT_TRUE(e.flags & vst2::effFlagsProgramChunks);
    EXPECT_EQ(e.version, 30);
    EXPECT_EQ(host.text(vst2::effGetEffectName), "ZelvarV0030");
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvessa");
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategEffect);
    EXPECT_EQ(host.dispatch(vst2::effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(vst2::effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(host.dispatch(vst2::effCanDo, 0, 0, const_cast<char*>("bypass")), 1);
    // A capability string the plug-in does not know is answered with 0.
    EXPECT_EQ(host.dispatch(vst2::effCanDo, 0, 0, const_cast<char*>("somethingElse")), 0);
}

TEST(Vst2Wrapper, ParametersMatchTheVst3Side)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    // Loads the same bundle through the VST 3 module as the reference for names, units, values and
    // display strings.
    host::Module module(ZELVAR_BUNDLE);
    host::PluginInstance instance(module);
    ASSERT_TRUE(instance.ok());
    const std::vector<host::ParameterDescription> parameters = instance.parameters();
    ASSERT_EQ(host.effect()->numParams, static_cast<int32_t>(parameters.size()));
    for (int32_t i = 0; i < host.effect()->numParams; ++i)
    {
        const host::ParameterDescription& p = parameters[static_cast<size_t>(i)];
        SCOPED_TRACE(p.title);
        // Each text is expected cut to the limit of its own VST 2 buffer: names to the extended
        // parameter length, labels to the parameter length, and displays to the program name
        // length.
        EXPECT_EQ(host.text(vst2::effGetParamName, i), cut(p.title, vst2::kVstExtMaxParamStrLen));
        EXPECT_EQ(host.text(vst2::effGetParamLabel, i), cut(p.units, vst2::kVstMaxParamStrLen));
        const float value = host.effect()->getParameter(host.effect(), i);
        EXPECT_FLOAT_EQ(value, static_cast<float>(instance.normalized(p.id)));
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, i),
                  cut(instance.valueToString(p.id, value).value_or(""), vst2::kVstMaxProgNameLen));
    }
}

TEST(Vst2Wrapper, ASetParameterIsHeardInTheNextBlock)
{
    // The two instances are identical. Equal output for the first block shows that any later
    // difference comes from the parameter change.
    test::Vst2Host changed(kLibrary), still(kLibrary);
    ASSERT_NE(changed.effect(), nullptr) << changed.error();
    changed.start();
    still.start();
    std::vector<float> l1, r1, l2, r2;
    const std::vector<float> first = riff(4096), second = riff(512, 4096);
    changed.process(first, first, l1, r1);
    still.process(first, first, l2, r2);
    ASSERT_EQ(l1, l2);

    const int32_t volume = indexOfTitle(changed, "Volume");
    ASSERT_GE(volume, 0);
    changed.effect()->setParameter(changed.effect(), volume, 0.25f);
    // getParameter must return the new value at once, before any block is processed.
    EXPECT_FLOAT_EQ(changed.effect()->getParameter(changed.effect(), volume), 0.25f);
    changed.process(second, second, l1, r1);
    still.process(second, second, l2, r2);
    // The second block continues the riff, so only the Volume change can make the outputs differ.
    EXPECT_NE(l1, l2);
}

// A host that declares a mono input feeds the left input only; the guitar
// then reaches both chains, as on a stereo track with it on both sides.
// Without the declaration the right input is the right chain's own.
TEST(Vst2Wrapper, AMonoInputArrangementFeedsBothSides)
{
    // Only mono declares an arrangement. stereo gets the riff on both inputs, and undeclared gets
    // the same inputs as mono.
    test::Vst2Host mono(kLibrary), stereo(kLibrary), undeclared(kLibrary);
    ASSERT_NE(mono.effect(), nullptr) << mono.error();
    vst2::VstSpeakerArrangementHead in{vst2::kSpeakerArrMono, 1}, out{vst2::kSpeakerArrStereo, 2};
    // value carries the pointer to the input arrangement, and ptr the output arrangement.
    EXPECT_EQ(mono.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    for (test::Vst2Host* host : {&mono, &stereo, &undeclared})
        host->start();
    const std::vector<float> x = riff(4096), silence(4096, 0.0f);
    std::vector<float> l1, r1, l2, r2, l3, r3;
    mono.process(x, silence, l1, r1);
    stereo.process(x, x, l2, r2);
    undeclared.process(x, silence, l3, r3);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    EXPECT_NE(r1, r3);
}

// The process entry scopes flush-to-zero to the call: the host's audio
// thread gets its own floating-point mode back.
TEST(Vst2Wrapper, ProcessingLeavesTheCallersFloatingPointModeAlone)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    host.start();
    // before and after start out different, so the check fails if the thread never records them.
    CDenormalGuard::Mode before = 1, after = 0;
    std::thread([&] {
        // Clears the flush bits on the worker thread, so a mode the plug-in leaves behind would
        // show up as a change in the controls read after processing.
        CDenormalGuard::setMode(CDenormalGuard::mode() & ~CDenormalGuard::kFlushBits);
        std::vector<float> l, r;
        const std::vector<float> input = riff(1024);
        before = CDenormalGuard::controls();
        host.process(input, input, l, r);
        after = CDenormalGuard::controls();
    }).join();
    EXPECT_EQ(after, before);
}

TEST(Vst2Wrapper, AChunkCarriesTheSoundToAFreshInstance)
{
    test::Vst2Host source(kLibrary);
    ASSERT_NE(source.effect(), nullptr) << source.error();
    // The parameters are set before start, so the chunk must carry values the instance received
    // while inactive.
    source.effect()->setParameter(source.effect(), indexOfTitle(source, "Gain"), 0.8f);
    source.effect()->setParameter(source.effect(), indexOfTitle(source, "Bass"), 0.2f);
    source.effect()->setParameter(source.effect(), indexOfTitle(source, "Cab"), 0.4f);
    source.effect()->setParameter(source.effect(), indexOfTitle(source, "Quality"), 0.0f); // "Exact"
    source.start();
    std::vector<float> silence(512, 0.0f), l1, r1, l2, r2;
    source.process(silence, silence, l1, r1);

    void* data = nullptr;
    const intptr_t size = source.dispatch(vst2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // The chunk bytes are copied out of the source's memory before the second instance reads them.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    test::Vst2Host copy(kLibrary);
    // For effSetChunk the size travels in value, and success is answered with 1.
    ASSERT_EQ(copy.dispatch(vst2::effSetChunk, 0, size, const_cast<uint8_t*>(chunk.data())), 1);
    copy.start();
    copy.process(silence, silence, l2, r2);
    EXPECT_EQ(copy.text(vst2::effGetParamDisplay, indexOfTitle(copy, "Quality")), "Exact");
    for (const char* title : {"Gain", "Bass", "Cab"})
        EXPECT_EQ(copy.text(vst2::effGetParamDisplay, indexOfTitle(copy, title)),
                  source.text(vst2::effGetParamDisplay, indexOfTitle(source, title)))
            << title;

    // Eight blocks of 512 frames continue the riff, and both channels must match sample for
    // sample, not just approximately.
    for (size_t block = 0; block < 8; ++block)
    {
        const std::vector<float> x = riff(512, block * 512);
        source.process(x, x, l1, r1);
        copy.process(x, x, l2, r2);
        ASSERT_EQ(l1, l2) << "block " << block;
        ASSERT_EQ(r1, r2) << "block " << block;
    }
}

TEST(Vst2Wrapper, ProgramFourLoadsPresetSlotFour)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    host::Module module(ZELVAR_BUNDLE);
    host::PluginInstance instance(module);
    const auto programs = instance.findParameter("Factory Presets");
    ASSERT_TRUE(programs.has_value());
    // With nine programs the reference's preset parameter steps in eighths, so slot 4 is 4/8 =
    // 0.5.
    instance.setNormalized(programs->id, 4.0 / 8.0);

    // A program leaves "Quality" alone.
    const int32_t quality = indexOfTitle(host, "Quality");
    ASSERT_GE(quality, 0);
    // Quality is set to 0 before the program change, so a program that touched it would show a
    // different value afterwards.
    host.effect()->setParameter(host.effect(), quality, 0.0f);
    host.dispatch(vst2::effSetProgram, 0, 4);
    EXPECT_EQ(host.effect()->getParameter(host.effect(), quality), 0.0f);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 4);
    char name[32] = {};
    // The indexed name call writes into a 32-byte buffer and must agree with effGetProgramName for
    // the current program.
    ASSERT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, 4, 0, name), 1);
    EXPECT_EQ(host.text(vst2::effGetProgramName), name);
    EXPECT_EQ(std::string(name), cut("Metal Rhythm Dist Guitar JTM", vst2::kVstMaxProgNameLen));
    const std::vector<host::ParameterDescription> parameters = instance.parameters();
    // The first 54 parameters must equal the reference instance's normalized values after preset
    // 4.
    for (int32_t i = 0; i < 54; ++i)
        EXPECT_FLOAT_EQ(host.effect()->getParameter(host.effect(), i),
                        static_cast<float>(instance.normalized(parameters[static_cast<size_t>(i)].id)))
            << parameters[static_cast<size_t>(i)].title;
}

TEST(Vst2Wrapper, AMappedMidiControllerMovesItsParameter)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    host::Module module(ZELVAR_BUNDLE);
    host::PluginInstance instance(module);
    ParamID id = 0;
    // Asks the VST 3 side which parameter controller kCtrlVolume on bus 0, channel 0 is mapped to.
    // Its position in the parameter list is its VST 2 index, the same order the parameter test
    // checks.
    ASSERT_EQ(instance.midiMapping()->getMidiControllerAssignment(0, 0, kCtrlVolume, id), kResultOk);
    int32_t index = -1;
    const std::vector<host::ParameterDescription> parameters = instance.parameters();
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id)
            index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0);

    host.start();
    // 0xB0 is a control change on the first channel with value 100 at frame 17. It takes effect in
    // the following process call, which is expected to give 100/127.
    host.sendMidi(0xB0, kCtrlVolume, 100, 17);
    std::vector<float> x(512, 0.0f), l, r;
    host.process(x, x, l, r);
    EXPECT_FLOAT_EQ(host.effect()->getParameter(host.effect(), index), 100.0f / 127.0f);
}

TEST(Vst2Wrapper, TheEditorRectangleIsThePanelsSize)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    if (!(host.effect()->flags & vst2::effFlagsHasEditor))
        GTEST_SKIP() << "the plug-in offers no editor in this build";
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // The editor rectangle must be 855 by 325.
    EXPECT_EQ(rect->right - rect->left, 855);
    EXPECT_EQ(rect->bottom - rect->top, 325);
}

TEST(Vst2Wrapper, BadCallsDoNothingAndNeverCrash)
{
    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    vst2::AEffect* e = host.effect();
    // Processing before mains on gives silence.
    std::vector<float> x = riff(256), l, r;
    // Before mains on the output is silence, even though the input is not.
    host.process(x, x, l, r);
    EXPECT_EQ(l, std::vector<float>(256, 0.0f));

    // Unhandled opcodes with arbitrary arguments must answer 0.
    for (int32_t opcode : {-1, 9, 16, 17, 18, 20, 21, 22, 30, 31, 32, 1000, 1 << 30})
        EXPECT_EQ(host.dispatch(opcode, 5, 7, nullptr, 1.0f), 0) << opcode;
    // Opcodes that read or write through ptr must answer 0 when ptr is null.
    for (int32_t opcode : {vst2::effGetParamName, vst2::effGetParamLabel, vst2::effGetParamDisplay,
                           vst2::effGetProgramName, vst2::effGetProgramNameIndexed, vst2::effGetChunk,
                           vst2::effSetChunk, vst2::effProcessEvents, vst2::effEditGetRect, vst2::effEditOpen,
                           vst2::effGetInputProperties, vst2::effString2Parameter, vst2::effCanDo,
                           vst2::effGetEffectName, vst2::effGetVendorString})
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    char text[256] = {};
    // The out-of-range indices are -1, one past the last parameter, and 1 << 30. Setting any of
    // them is ignored, and reading any of them gives 0.
    for (int32_t index : {-1, e->numParams, 1 << 30})
    {
        EXPECT_EQ(host.dispatch(vst2::effGetParamName, index, 0, text), 0);
        EXPECT_EQ(host.dispatch(vst2::effGetParamDisplay, index, 0, text), 0);
        EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, index, 0, text), 0);
        e->setParameter(e, index, 0.5f);
        EXPECT_EQ(e->getParameter(e, index), 0.0f);
    }
    // Setting NaN must leave the parameter reading back as a finite number.
    e->setParameter(e, 0, std::nanf(""));
    EXPECT_TRUE(std::isfinite(e->getParameter(e, 0)));
    // Programs 99 and -3 do not exist, so the current program must stay within 0 to 8.
    host.dispatch(vst2::effSetProgram, 0, 99);
    host.dispatch(vst2::effSetProgram, 0, -3);
    EXPECT_GE(host.dispatch(vst2::effGetProgram), 0);
    EXPECT_LT(host.dispatch(vst2::effGetProgram), 9);

    // A chunk that is too short or garbage is refused and leaves the
    // instance working.
    const uint8_t garbage[7] = {1, 2, 3, 4, 5, 6, 7};
    // The seven garbage bytes are refused, and so is a negative size.
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, sizeof garbage, const_cast<uint8_t*>(garbage)), 0);
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, -5, const_cast<uint8_t*>(garbage)), 0);
    // Block size 0 and sample rate -1 are passed before start sets 48000 and 512 again. The
    // instance must still produce finite output afterwards.
    host.dispatch(vst2::effSetBlockSize, 0, 0);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, -1.0f);
    host.start();
    // A call with more frames than the block size is split, not refused.
    std::vector<float> big = riff(5000);
    // A block of 5000 frames, far more than the 512 set by start, must give finite samples
    // throughout.
    host.process(big, big, l, r);
    for (float v : l)
        ASSERT_TRUE(std::isfinite(v));
    vst2::VstEvents none{};
    // An event list with no events is accepted and answered with 0.
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, &none), 0);
}
