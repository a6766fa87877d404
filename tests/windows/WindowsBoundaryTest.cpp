// What only the Windows build can get wrong at its boundary: folder names
// outside the ANSI code page, and the optional InitDll/ExitDll calls.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/SharedLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace zelvar::host;

namespace {

TEST(WindowsBundle, LoadsFromAFolderWithSpacesAndNonAsciiLetters)
{
    // "Plug-ins Ωmega Žluť" (UTF-8), so the wide-character path is used.
    const std::string folder = "Plug-ins \xCE\xA9mega \xC5\xBDlu\xC5\xA5";
    const fs::path root = fs::temp_directory_path() / fs::u8path(folder);
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::u8path(ZELVAR_BUNDLE), root / "Zelvar.vst3", fs::copy_options::recursive);

    {
        Module module((root / "Zelvar.vst3").u8string());
        ASSERT_TRUE(module.ok()) << module.error();
        PluginInstance instance(module);
        EXPECT_TRUE(instance.ok()) << instance.error();
    }
    fs::remove_all(root);
}

TEST(WindowsBundle, InitDllAndExitDllSucceedHoweverOftenCalled)
{
    SharedLibrary library;
    std::string error;
    ASSERT_TRUE(library.open(std::string(ZELVAR_BUNDLE) + "/" + SharedLibrary::bundleBinaryPath("Zelvar"), error))
        << error;
    using EntryFunc = bool (*)();
    auto init = reinterpret_cast<EntryFunc>(library.symbol("InitDll"));
    auto exitDll = reinterpret_cast<EntryFunc>(library.symbol("ExitDll"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(exitDll, nullptr);
    // Unbalanced in both directions, as careless hosts call them.
    EXPECT_TRUE(exitDll());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(init());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(exitDll());
    EXPECT_TRUE(init());
    EXPECT_NE(library.symbol("GetPluginFactory"), nullptr);
    EXPECT_EQ(library.symbol("ModuleEntry"), nullptr);
}

} // namespace
