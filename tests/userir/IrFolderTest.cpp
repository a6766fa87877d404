// Stepping through a folder of impulse files, and the folder remembered for
// the next session.
#include "userir/IrFolder.h"
#include "userir/UserSettings.h"

#include "UserIrFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace zelvar::userir;
using userir_test::TempFolder;

namespace {

void touch(const std::string& path)
{
    std::ofstream(std::filesystem::u8path(path)) << "x";
}

std::string nameOf(const std::string& path)
{
    return std::filesystem::u8path(path).filename().u8string();
}

} // namespace

TEST(IrFolder, NaturalOrderReadsNumbersByValueAndIgnoresCase)
{
    struct Case
    {
        const char* a;
        const char* b;
    };
    // Each a comes strictly before b.
    const Case cases[] = {
        {"cab 2.wav", "cab 10.wav"},    {"cab 9", "cab 10"},          {"Cab 3.wav", "cab 10.wav"},
        {"a.wav", "B.wav"},             {"cab 02.wav", "cab 3.wav"},  {"cab", "cab 1"},
        {"V30 57 1in.wav", "V30 57 2in.wav"}, {"x1y2", "x1y10"},       {"99999999999999999999", "100000000000000000000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(naturalLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(naturalLess(c.b, c.a)) << c.b << " > " << c.a;
    }
    // Equal but for case or leading zeros: still a strict, stable order.
    EXPECT_NE(naturalLess("cab.wav", "Cab.wav"), naturalLess("Cab.wav", "cab.wav"));
    EXPECT_NE(naturalLess("cab 1.wav", "cab 01.wav"), naturalLess("cab 01.wav", "cab 1.wav"));
    EXPECT_FALSE(naturalLess("same", "same"));
}

TEST(IrFolder, StepsThroughTheAudioFilesInOrderAndWrapsAround)
{
    TempFolder folder;
    for (const char* name : {"cab 10.wav", "cab 2.wav", "Cab 3.AIFF", "cab 1.flac", "notes.txt", "cab 4.wav.bak"})
        touch(folder.file(name));
    std::filesystem::create_directories(folder.path() / "sub.wav");

    std::vector<std::string> names;
    for (const std::string& path : audioFilesIn(folder.path().u8string()))
        names.push_back(nameOf(path));
    EXPECT_EQ(names, (std::vector<std::string>{"cab 1.flac", "cab 2.wav", "Cab 3.AIFF", "cab 10.wav"}));

    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 2.wav"), 1)), "Cab 3.AIFF");
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 2.wav"), -1)), "cab 1.flac");
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 10.wav"), 1)), "cab 1.flac");
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 1.flac"), -1)), "cab 10.wav");
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 1.flac"), 6)), "Cab 3.AIFF");
    // A file that is gone counts from where it stood.
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 5.wav"), 1)), "cab 10.wav");
    EXPECT_EQ(nameOf(steppedFile(folder.file("cab 5.wav"), -1)), "Cab 3.AIFF");
    // From the folder itself: its first and its last file.
    EXPECT_EQ(nameOf(steppedFile((folder.path() / "").u8string(), 1)), "cab 1.flac");
    EXPECT_EQ(nameOf(steppedFile((folder.path() / "").u8string(), -1)), "cab 10.wav");

    EXPECT_EQ(steppedFile(folder.file("gone/x.wav"), 1), "");
    TempFolder empty;
    EXPECT_EQ(steppedFile(empty.file("x.wav"), 1), "");
}

TEST(UserSettings, RemembersTheLastFolderInTheUsersConfiguration)
{
    TempFolder config;
    TempFolder irs;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

    EXPECT_EQ(settingsFolder(), (config.path() / "zelvar").string());
    EXPECT_EQ(lastImpulseFolder(), "");
    ASSERT_TRUE(rememberImpulseFolder(irs.path().string()));
    EXPECT_EQ(lastImpulseFolder(), irs.path().string());
    // A folder that has gone since is not offered.
    ASSERT_TRUE(rememberImpulseFolder((irs.path() / "gone").string()));
    EXPECT_EQ(lastImpulseFolder(), "");
    EXPECT_FALSE(rememberImpulseFolder("two\nlines"));

    // A relative XDG_CONFIG_HOME does not count (the XDG base directory rules).
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_NE(settingsFolder().rfind("relative", 0), 0u);

    if (saved)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
