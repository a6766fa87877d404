// The factory presets written into the bundle as .vstpreset files: one per
// program, each loading the same state as choosing that program.
#include "host/Module.h"
#include "host/PluginInstance.h"

#include "public.sdk/source/vst/vstpresetfile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

TEST(FactoryPresetFiles, EveryProgramIsAPresetFileThatLoadsItsState)
{
    Module module(ZELVAR_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error();
    PluginInstance reference(module);
    ASSERT_TRUE(reference.ok());
    const auto programs = reference.findParameter("Factory Presets");
    ASSERT_TRUE(programs.has_value());
    // Names of the entries of program list 0; nine are expected, matching the divisor 8 used to
    // select them.
    const auto names = reference.programNames(0);
    ASSERT_EQ(names.size(), 9u);

    for (size_t i = 0; i < names.size(); ++i)
    {
        const fs::path path = fs::path(ZELVAR_PRESET_DIR) / (names[i] + ".vstpreset");
        ASSERT_TRUE(fs::exists(path)) << path;
        // Program i is chosen by normalized i/8, e.g. i = 8 gives 1.0; the state after it is what
        // the file must reproduce.
        ASSERT_EQ(reference.setNormalized(programs->id, static_cast<double>(i) / 8.0), kResultOk);
        std::vector<uint8_t> expected;
        ASSERT_EQ(reference.getState(expected), kResultOk);

        // A new instance per file, so neither the reference's program nor an earlier file's load
        // can show through.
        PluginInstance fresh(module);
        ASSERT_TRUE(fresh.ok());
        IBStream* file = FileStream::open(path.string().c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(PresetFile::loadPreset(file, fresh.classId(), fresh.component(), fresh.controller()));
        // Drops the reference FileStream::open handed out.
        file->release();
        std::vector<uint8_t> loaded;
        ASSERT_EQ(fresh.getState(loaded), kResultOk);
        EXPECT_EQ(loaded, expected) << names[i];
    }
    size_t files = 0;
    // Adds 1 per .vstpreset file, so a stray preset without a program fails the count.
    for (const auto& entry : fs::directory_iterator(ZELVAR_PRESET_DIR))
        files += entry.path().extension() == ".vstpreset";
    EXPECT_EQ(files, names.size());
}
