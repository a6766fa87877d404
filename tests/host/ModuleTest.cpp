/*
 * Tests Module, which loads a VST 3 bundle or shared object, calls its ModuleEntry and
 * GetPluginFactory exports, lists its classes and unloads it. The FIXTURE_* libraries call the
 * exported zelvarHostTestRecord, so gModuleEvents records which module entry points ran and in
 * what order. One test loads a good bundle and checks path resolution, class info, symbol lookup
 * and the teardown order. Parameterized cases check each load failure's error text and that
 * ModuleEntry is paired with ModuleExit only when it succeeded. A last test builds Module straight
 * from a factory function.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "host/Module.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace {

// Global because the fixture libraries reach it through the C export, not through the test object;
// SetUp clears it for each test.
std::vector<std::string> gModuleEvents;

} // namespace

// The loader fixtures call this to tell what the host did to them.
extern "C" __attribute__((visibility("default"))) void zelvarHostTestRecord(const char* event)
{
    gModuleEvents.emplace_back(event);
}

namespace zelvar::host {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty path means the temporary directory could not be created, so the test stops
        // here.
        ASSERT_FALSE(tmp.path().empty());
        gModuleEvents.clear();
    }

    // Lays out <name>.vst3/Contents/x86_64-linux/<name>.so with a copy of binary.
    fs::path makeBundle(const std::string& name, const fs::path& binary) const
    {
        const fs::path dir = tmp.makeDirs(name + ".vst3/Contents/x86_64-linux");
        fs::copy_file(binary, dir / (name + ".so"));
        // Returns the bundle root, not the copied binary, because Module is given the bundle.
        return tmp.path() / (name + ".vst3");
    }

    test::TempDir tmp;
};

TEST_F(ModuleTest, LoadsBundleListsClassesAndUnloadsInOrder)
{
    const fs::path bundle = makeBundle("Fixture", FIXTURE_OK);
    // With and without a trailing separator: both name the same bundle.
    for (const std::string& path : {bundle.string(), bundle.string() + "/"})
    {
        SCOPED_TRACE(path);
        gModuleEvents.clear();
        {
            // Scoped in a block so its destructor runs before the teardown events are checked.
            Module module(path);
            ASSERT_TRUE(module.ok()) << module.error();
            EXPECT_EQ(module.binaryPath(), (bundle / "Contents/x86_64-linux/Fixture.so").string());
            // Loading alone runs only ModuleEntry; factory release and exit wait for destruction.
            EXPECT_EQ(gModuleEvents, Events({"entry"}));

            const std::vector<ClassInfo> classes = module.classes();
            ASSERT_EQ(classes.size(), 1u);
            EXPECT_EQ(classes[0].name, "Fixture");
            EXPECT_EQ(classes[0].category, "Audio Module Class");
            EXPECT_EQ(classes[0].subCategories, "Fx|Distortion");
            EXPECT_EQ(classes[0].vendor, "Zelvar Tests");
            EXPECT_EQ(classes[0].version, "1.2.3");
            EXPECT_EQ(classes[0].sdkVersion, kVstVersionString);
            EXPECT_EQ(classes[0].cidString(), "0123456789ABCDEF02468ACE13579BDF");

            // symbol looks exports up in the loaded binary and gives null for names it lacks.
            EXPECT_NE(module.symbol("ModuleEntry"), nullptr);
            EXPECT_EQ(module.symbol("NoSuchExport"), nullptr);
        }
        // The factory goes before ModuleExit; ModuleExit before the code is unmapped.
        EXPECT_EQ(gModuleEvents, Events({"entry", "factory released", "exit"}));
    }
}

// One failure case: the path to load, the text the error must contain, and the events the module
// may record.
struct LoadFailure
{
    const char* name;
    // Builds the path to load inside the temp dir.
    fs::path (*makePath)(const test::TempDir&);
    const char* expectedError;
    Events expectedEvents; // what ran inside the module
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const LoadFailure& f, std::ostream* os)
{
    *os << f.name;
}

class ModuleLoadFailure : public ModuleTest, public ::testing::WithParamInterface<LoadFailure>
{
};

TEST_P(ModuleLoadFailure, ReportsAClearErrorAndRunsNoMoreModuleCodeThanAllowed)
{
    const LoadFailure& c = GetParam();
    // Either builds a broken layout in the temp dir or returns a prebuilt fixture path.
    const fs::path path = c.makePath(tmp);
    {
        Module module(path.string());
        EXPECT_FALSE(module.ok());
        EXPECT_EQ(module.factory(), nullptr);
        EXPECT_TRUE(module.classes().empty());
        EXPECT_NE(module.error().find(c.expectedError), std::string::npos) << module.error();
    }
    // Checked after the Module is gone, so an exit call made during destruction is counted.
    EXPECT_EQ(gModuleEvents, c.expectedEvents);
}

// Cases run roughly from path and bundle layout checks through opening the binary and finding
// exports to calling it; only the last two reach module code.
const LoadFailure kLoadFailures[] = {
    {"MissingPath", [](const test::TempDir& t) { return t.path() / "Nowhere.vst3"; }, "does not exist", {}},
    {"DirectoryThatIsNotABundle", [](const test::TempDir& t) { return t.makeDirs("plain"); },
     "not a VST 3 bundle", {}},
    {"BundleWithoutContents", [](const test::TempDir& t) { return t.makeDirs("Empty.vst3"); },
     "missing Contents/x86_64-linux", {}},
    {"BundleWithWronglyNamedBinary",
     [](const test::TempDir& t) {
         t.writeFile("Named.vst3/Contents/x86_64-linux/Other.so", "x");
         return t.path() / "Named.vst3";
     },
     "no Named.so inside", {}},
    {"GarbageSharedObject",
     [](const test::TempDir& t) { return t.writeFile("garbage.so", "this is not an ELF file at all"); },
     "cannot open", {}},
    {"NoModuleEntry", [](const test::TempDir&) { return fs::path(FIXTURE_NO_ENTRY); },
     "missing export ModuleEntry", {}},
    {"NoGetPluginFactory", [](const test::TempDir&) { return fs::path(FIXTURE_NO_FACTORY); },
     "missing export GetPluginFactory", {}},
    // A failed entry must not be paired with an exit.
    {"ModuleEntryFails", [](const test::TempDir&) { return fs::path(FIXTURE_ENTRY_FAILS); },
     "ModuleEntry returned false", {"entry"}},
    // A successful entry must be paired with an exit even though loading failed.
    {"NullFactory", [](const test::TempDir&) { return fs::path(FIXTURE_NULL_FACTORY); },
     "GetPluginFactory returned null", {"entry", "exit"}},
};

// Each case's name becomes the test's name suffix, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ModuleLoadFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const ::testing::TestParamInfo<LoadFailure>& p) { return p.param.name; });

TEST(ModuleInProcess, NullFunctionOrNullFactoryIsAnError)
{
    // This constructor takes the factory function directly, so no binary is loaded.
    Module noFunction(static_cast<::GetFactoryProc>(nullptr));
    EXPECT_FALSE(noFunction.ok());
    EXPECT_FALSE(noFunction.error().empty());

    Module nullFactory([]() -> Steinberg::IPluginFactory* { return nullptr; });
    EXPECT_FALSE(nullFactory.ok());
    EXPECT_NE(nullFactory.error().find("returned null"), std::string::npos);
    // With no loaded binary, symbol finds nothing, even for the usual factory export name.
    EXPECT_EQ(nullFactory.symbol("GetPluginFactory"), nullptr);
}

} // namespace
} // namespace zelvar::host
