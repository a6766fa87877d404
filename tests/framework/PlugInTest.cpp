/*
 * Checks the plug-in base class outside of controls and joystick mixing: its initial field values,
 * the default return of each overridable hook, the copying of host information from host messages,
 * the freeing of a linked-change list, and the rebuilding of the control index. Most tests use a
 * bare CPlugIn to see the defaults, and RecordingEffect where a protected member must be read.
 */
#include "RecordingEffect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A new effect names the two joystick axes and leaves their ids at 0. It has the default effect
// name, button label and 44100 Hz rate, no preset names, no controls and zeroed host info.
TEST(PlugIn, StartsWithTheJoystickAxesNamedAndEverythingElseEmpty)
{
    RecordingEffect effect;
    EXPECT_STREQ(effect.joystickX.name, "MIDI JS X");
    EXPECT_STREQ(effect.joystickY.name, "MIDI JS Y");
    EXPECT_EQ(effect.joystickX.controlId, 0u);
    EXPECT_EQ(effect.joystickY.controlId, 0u);
    EXPECT_STREQ(effect.effectName, "Name Not Set.");
    EXPECT_STREQ(effect.buttonLabels[2], "B3");
    EXPECT_EQ(effect.sampleRate, 44100);
    for (const char* name : effect.presetNames)
        EXPECT_EQ(name, nullptr);
    EXPECT_EQ(effect.controls().count(), 0);
    EXPECT_EQ(effect.controlAt(0), nullptr);
    EXPECT_EQ(effect.hostInfo().samplePosition, 0u);
    EXPECT_EQ(effect.hostInfo().tempo, 0.0);
}

// The base hooks return true and leave the audio frame untouched. The exceptions are
// collectLinkedChanges, which returns false without setting the list, and handleEditorMessage,
// which returns null even for kCreateCustomView.
TEST(PlugIn, DefaultOperationsAnswerTrueExceptTheEditorHooks)
{
    CPlugIn effect;
    float frame[2] = {0.25f, -0.25f};
    float* channels[2] = {&frame[0], &frame[1]};
    CSidechainInfo sidechain;
    CEditorMessage message;
    message.messageCode = kCreateCustomView;
    CLinkedChange* linked = nullptr;

    EXPECT_TRUE(effect.prepareStream());
    EXPECT_TRUE(effect.processFrame(frame, frame, 2, 2));
    EXPECT_TRUE(effect.onControlChange(1));
    EXPECT_TRUE(effect.postCreate());
    EXPECT_TRUE(effect.onJoystickMix(0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_TRUE(effect.processInterleavedBlock(frame, frame, 2, 1));
    EXPECT_TRUE(effect.processBlock(channels, channels, 2, 1));
    EXPECT_TRUE(effect.noteOn(0, 60, 100));
    EXPECT_TRUE(effect.noteOff(0, 60, 0, false));
    EXPECT_TRUE(effect.modWheel(0, 64));
    EXPECT_TRUE(effect.pitchBend(0, -8192, -1.0f));
    EXPECT_TRUE(effect.midiClock());
    EXPECT_TRUE(effect.midiMessage(0, 0xB0, 7, 100));
    EXPECT_TRUE(effect.buildControlTable());
    EXPECT_FALSE(effect.collectLinkedChanges(1, 0.5f, linked, false));
    EXPECT_EQ(linked, nullptr);
    EXPECT_EQ(effect.handleEditorMessage(message), nullptr);
    EXPECT_TRUE(effect.processSidechain(sidechain));
    EXPECT_TRUE(effect.reservedOperation());
    EXPECT_EQ(frame[0], 0.25f);
    EXPECT_EQ(frame[1], -0.25f);
}

TEST(PlugIn, HostInfoMessageIsCopiedAndOthersAreIgnored)
{
    RecordingEffect effect;
    CHostInfo info;
    info.samplePosition = 123456789012ull;
    info.timeInSeconds = 2.5;
    info.tempo = 128.0;
    info.timeSigNumerator = 7.0f;
    info.timeSigDenominator = 8;
    CHostMessage message;
    message.messageType = kHostMessageHostInfo;
    message.payload = &info;
    message.payloadSize = sizeof info;

    // Host info is copied in. Changing tempo in the source afterwards must not show through
    // hostInfo().
    EXPECT_TRUE(effect.handleHostMessage(kHostMessageHostInfo, &message));
    info.tempo = 60.0; // a copy, not a reference
    EXPECT_EQ(effect.hostInfo().samplePosition, 123456789012ull);
    EXPECT_EQ(effect.hostInfo().timeInSeconds, 2.5);
    EXPECT_EQ(effect.hostInfo().tempo, 128.0);
    EXPECT_EQ(effect.hostInfo().timeSigNumerator, 7.0f);
    EXPECT_EQ(effect.hostInfo().timeSigDenominator, 8u);

    // A MIDI message with a payload, a message with no payload and a null message are each
    // accepted with true, and none of them changes the stored host info.
    CHostMessage midi;
    midi.messageType = kHostMessageMidiEvents;
    midi.payload = &info; // must not be taken for host information
    EXPECT_TRUE(effect.handleHostMessage(kHostMessageMidiEvents, &midi));
    CHostMessage empty;
    EXPECT_TRUE(effect.handleHostMessage(kHostMessageHostInfo, &empty));
    EXPECT_TRUE(effect.handleHostMessage(kHostMessageHostInfo, nullptr));
    EXPECT_EQ(effect.hostInfo().tempo, 128.0);
}

TEST(PlugIn, FreeLinkedChangesFreesEveryNodeAndClearsTheHead)
{
    CPlugIn effect;
    CLinkedChange* list = nullptr;
    // Each new node is put in front of the list, so the head ends up as id 3.
    for (uint32_t id = 0; id < 4; ++id)
        list = new CLinkedChange{id, 0.5f, list};
    // The list is passed by reference: every node is freed and the head is set to null. A second
    // call on the null head does nothing.
    effect.freeLinkedChanges(list); // the leak checker sees any node left behind
    EXPECT_EQ(list, nullptr);
    effect.freeLinkedChanges(list);
    EXPECT_EQ(list, nullptr);
}

// The index points at the list's own descriptors and covers only what was there at the last build.
// After an append or a clear it must be rebuilt, and a rebuild over an empty list leaves no
// positions.
TEST(PlugIn, ControlIndexFollowsTheListAndCanBeRebuilt)
{
    RecordingEffect effect;
    for (uint32_t id : {5u, 6u})
        effect.controls().append(makeControl(id, kDataNone, 0.0f, 0.0f));
    effect.buildControlIndex();
    ASSERT_EQ(effect.indexedControls(), 2);
    EXPECT_EQ(effect.controlAt(0), effect.controls().at(0));
    EXPECT_EQ(effect.controlAt(1), effect.controls().at(1));
    EXPECT_EQ(effect.controlAt(2), nullptr);

    effect.controls().append(makeControl(7, kDataNone, 0.0f, 0.0f));
    effect.buildControlIndex();
    ASSERT_EQ(effect.indexedControls(), 3);
    EXPECT_EQ(effect.controlAt(2)->controlId, 7u);

    effect.controls().clear();
    effect.buildControlIndex();
    EXPECT_EQ(effect.indexedControls(), 0);
    EXPECT_EQ(effect.controlAt(0), nullptr);
}

} // namespace
