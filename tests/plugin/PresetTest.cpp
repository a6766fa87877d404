// Factory presets: units, the program list and what a program change loads
// into the effect and the host parameters.
#include "ProcessorFixture.h"

#include "plugin/ParameterIds.h"
#include "plugin/Utf16.h"

#include <cmath>

namespace {

using namespace probe_fixture;

// This is the program-change parameter's id. The tests also compare it with the program list id
// and with the presets unit's programListId.
constexpr ParamID kPrograms = 0x70727374;

class PresetTest : public ProcessorTest
{
protected:
    // Fills ProbeEffect::config.presetNames before create(), so the constructed effect copies the
    // names. Unnamed slots stay null and, as ProgramsFollowTheNamedSlots shows, are left out of
    // the program list.
    void name(std::initializer_list<int> slots)
    {
        static const char* names[16] = {"Clean", "Crunch", "Lead", "Corner", "Four", "Five", "Six", "Seven", "Eight",
                                        "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen"};
        for (int slot : slots)
            ProbeEffect::config.presetNames[slot] = names[slot];
    }

    // Maps a program number to the list parameter's normalized value, program / (count - 1). With
    // 9 programs, program 4 is 0.5. A list with one program always uses 0.
    void choose(int program)
    {
        const auto count = instance->programNames(0).size();
        ASSERT_GT(count, 0u);
        const double value = count > 1 ? static_cast<double>(program) / static_cast<double>(count - 1) : 0.0;
        ASSERT_EQ(instance->setNormalized(kPrograms, value), kResultOk);
    }

    // When the index has no unit, this records a failure but still returns a zeroed UnitInfo, so
    // the caller's later checks run.
    UnitInfo unit(int32 index)
    {
        UnitInfo info{};
        EXPECT_EQ(instance->unitInfo()->getUnitInfo(index, info), kResultOk) << index;
        return info;
    }
};

TEST_F(PresetTest, WithoutNamesThereIsNoProgramList)
{
    create();
    EXPECT_EQ(instance->unitInfo()->getUnitCount(), 1);
    EXPECT_EQ(instance->programListCount(), 0);
    // With no named slot, no program-change parameter is registered either.
    EXPECT_FALSE(instance->findParameter("Factory Presets").has_value());
    const UnitInfo root = unit(0);
    EXPECT_EQ(Sock2VST3::utf16ToUtf8(root.name), "RootUnit");
    EXPECT_EQ(root.id, 1);
    EXPECT_EQ(root.programListId, kNoProgramListId);
    ProgramListInfo list{};
    EXPECT_EQ(instance->unitInfo()->getProgramListInfo(0, list), kResultFalse);
}

TEST_F(PresetTest, NamedSlotsBecomeTheProgramList)
{
    name({0, 1, 2, 3, 4, 5, 6, 7, 8});
    create();
    EXPECT_EQ(instance->unitInfo()->getUnitCount(), 2);
    const UnitInfo presets = unit(1);
    EXPECT_EQ(Sock2VST3::utf16ToUtf8(presets.name), "PresetsUnit");
    EXPECT_EQ(presets.id, 0);
    EXPECT_EQ(presets.parentUnitId, kNoParentUnitId); // the top of the tree: no cycle with "RootUnit"
    EXPECT_EQ(presets.programListId, static_cast<ProgramListID>(kPrograms));
    UnitInfo none{};
    EXPECT_EQ(instance->unitInfo()->getUnitInfo(2, none), kResultFalse);

    ProgramListInfo list{};
    ASSERT_EQ(instance->unitInfo()->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kPrograms));
    EXPECT_EQ(Sock2VST3::utf16ToUtf8(list.name), "Presets");
    EXPECT_EQ(list.programCount, 9);
    const auto names = instance->programNames(0);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[2], "Lead");
    String128 text{};
    // Index 9 is one past the nine programs, and 1234 is no list id.
    EXPECT_EQ(instance->unitInfo()->getProgramName(kPrograms, 9, text), kResultFalse);
    EXPECT_EQ(instance->unitInfo()->getProgramName(1234, 0, text), kResultFalse);

    auto programs = instance->findParameter("Factory Presets");
    ASSERT_TRUE(programs.has_value());
    EXPECT_EQ(programs->id, kPrograms);
    EXPECT_EQ(programs->flags, ParameterInfo::kIsList | ParameterInfo::kIsProgramChange);
    EXPECT_EQ(programs->stepCount, 8);
}

TEST_F(PresetTest, AProgramLoadsItsSlotIntoTheEffectAndTheParameters)
{
    name({0, 1, 2, 3, 4, 5, 6, 7, 8});
    create();
    // Handler and log are cleared after create, so only what the program change itself causes is
    // counted.
    instance->componentHandler().clear();
    ProbeEffect::log.clear();
    choose(4);

    // Program 4 loads slot 4: Gain 0.4, Mode 4 % 3 = 1, Steps 4, Fine -1 + 0.8 = -0.2, Freq 0.005
    // * 2^4 = 0.08 and Level 20 * 2^4 = 320.
    EXPECT_FLOAT_EQ(effect().gain, 0.4f);
    EXPECT_EQ(effect().mode, 1u);
    EXPECT_EQ(effect().steps, 4);
    EXPECT_NEAR(effect().fine, -0.2, 1e-6);
    EXPECT_NEAR(effect().freq, 0.08, 1e-6);
    EXPECT_NEAR(effect().level, 320.0, 1e-3);

    EXPECT_NEAR(instance->normalized(kGain), 0.4, 1e-7);
    // Mode 1 of the three items 0..2 normalizes to 1/2.
    EXPECT_NEAR(instance->normalized(kMode), 0.5, 1e-7);
    // A log-taper control's parameter holds (10^u - 1) / 9 of its linear
    // position u, the inverse of what automation of that value applies.
    const double u = (320.0 - 20.0) / 19980.0;
    // Here u = 300 / 19980 ≈ 0.01502, so the parameter holds about (1.0352 - 1) / 9 ≈ 0.0039.
    EXPECT_NEAR(instance->normalized(kLevel), (std::pow(10.0, u) - 1.0) / 9.0, 1e-6);
    // Freq is compared after converting back to plain units, against slot 4's 0.08.
    EXPECT_NEAR(instance->normalizedToPlain(kFreq, instance->normalized(kFreq)), 0.08, 1e-4);

    // One request to re-read everything, and the editor hears of each change.
    EXPECT_EQ(instance->componentHandler().restarts(), (std::vector<int32>{kParamValuesChanged}));
    // The editor message carries id 0 and slot 4's Gain of 0.4.
    EXPECT_TRUE(ProbeEffect::log.contains("editor changed 0 0.400"));
}

TEST_F(PresetTest, ProgramsFollowTheNamedSlots)
{
    // With names only in slots 0 and 2, the second program is the preset
    // named in slot 2 and loads slot 2's values.
    name({0, 2});
    create();
    ASSERT_EQ(instance->programNames(0), (std::vector<std::string>{"Clean", "Lead"}));
    choose(1);
    // With two programs, program 1 is normalized 1.0. It loads slot 2, whose Gain is 0.2 and Steps
    // is 2.
    EXPECT_FLOAT_EQ(effect().gain, 0.2f);
    EXPECT_EQ(effect().steps, 2);
}

TEST_F(PresetTest, JoystickCornerOfAPreset)
{
    name({0, 1, 2, 3});
    create();
    choose(3);
    // Slot 3 holds the corner a = 1, b = 0. Both axes are expected at 1 / 1.41421356 / 1.414 ≈
    // 0.500075.
    const float expected = static_cast<float>(1.0 / 1.41421356 / 1.414);
    EXPECT_FLOAT_EQ(effect().getJoystick().x, expected);
    EXPECT_FLOAT_EQ(effect().getJoystick().y, expected);
    EXPECT_NEAR(expected, 0.500075, 1e-6);
    // Parameters 0x8005 and 0x8006 read (1 + 0.500075) / 2 = 0.7500375, consistent with a
    // coordinate in -1..1 placed onto 0..1.
    EXPECT_NEAR(instance->normalized(0x8005), 0.7500375, 1e-6);
    EXPECT_NEAR(instance->normalized(0x8006), 0.7500375, 1e-6);
}

TEST_F(PresetTest, OnlyTheProgramParameterLoadsPresets)
{
    name({0, 1, 2});
    create();
    effect().gain = 0.77f;
    // Setting an ordinary parameter from the controller side leaves the effect's variable
    // untouched, so Gain stays at the 0.77 written just before.
    ASSERT_EQ(instance->setNormalized(kGain, 0.1), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.77f);
    // With three programs, 1.0 is the last one, slot 2, whose Gain is 0.2.
    ASSERT_EQ(instance->setNormalized(kPrograms, 1.0), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.2f);
    // In processing the program-change parameter acts on nothing.
    ProcessConfig config;
    // Fresh buffers and setupProcessing prepare the processing path before a block carrying a
    // program change runs.
    buffers = std::make_unique<ProcessBuffers>(config);
    ASSERT_EQ(instance->setupProcessing(48000.0, 512), kResultOk);
    buffers->inputChanges().add(kPrograms, 0, 0.0);
    ASSERT_EQ(run(4), kResultOk);
    // Gain stays at slot 2's 0.2, although the block asked for program 0, whose Gain would be 0.0.
    EXPECT_FLOAT_EQ(effect().gain, 0.2f);
}

} // namespace
