// Where zelvar-live keeps its state, and how the file is replaced and set
// aside.
#include "live/StateFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using zelvar::live::StateFile;

namespace {

// Each test gets a folder named after the process id, removed both before and after.
// XDG_CONFIG_HOME and HOME are put back afterwards because the tests change them.
class StateFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zelvar-statefile-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // An unset variable leaves the optional empty, so TearDown unsets it again rather than
        // setting it to an empty string.
        saveVariable("XDG_CONFIG_HOME", xdg);
        saveVariable("HOME", home);
    }
    void TearDown() override
    {
        restoreVariable("XDG_CONFIG_HOME", xdg);
        restoreVariable("HOME", home);
        fs::remove_all(folder);
    }
    static void saveVariable(const char* name, std::optional<std::string>& into)
    {
        if (const char* v = std::getenv(name))
            into = v;
    }
    // An empty optional unsets the variable; anything else sets it, overwriting any current value.
    static void restoreVariable(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    fs::path folder;
    std::optional<std::string> xdg, home;
};

TEST_F(StateFileTest, TheDefaultPlaceFollowsTheXdgRules)
{
    struct Case
    {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // XDG_CONFIG_HOME is used only when it is set, non-empty and absolute; otherwise the path
    // falls back to HOME/.config, and with neither variable set the result is empty.
    const Case cases[] = {
        {"/tmp/config", "/home/p", "/tmp/config/zelvar/live.state"},
        {nullptr, "/home/p", "/home/p/.config/zelvar/live.state"},
        {"", "/home/p", "/home/p/.config/zelvar/live.state"},
        {"relative/config", "/home/p", "/home/p/.config/zelvar/live.state"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
    {
        restoreVariable("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        restoreVariable("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        EXPECT_EQ(zelvar::live::defaultStatePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(StateFileTest, WritingCreatesTheFolderAndReplacesTheFileWhole)
{
    // None of the folders on this path exist yet, so the write has to create them.
    const StateFile file((folder / "deep" / "zelvar" / "live.state").string());
    std::string error;
    // A missing file gives no content and leaves the error text empty.
    EXPECT_FALSE(file.read(error));
    EXPECT_TRUE(error.empty()) << "a missing file is not an error";

    ASSERT_TRUE(file.write({1, 2, 3}, error)) << error;
    ASSERT_TRUE(file.write({4, 5}, error)) << error;
    EXPECT_EQ(file.read(error), (std::vector<std::uint8_t>{4, 5}));
    // After two writes the folder holds exactly one entry: the state file, with no temporary left
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "deep" / "zelvar"), fs::directory_iterator{}), 1)
        << "no temporary file is left";
}

TEST_F(StateFileTest, AFileThatCannotBeWrittenLeavesTheOldOne)
{
    const StateFile file((folder / "live.state").string());
    std::string error;
    ASSERT_TRUE(file.write({7}, error)) << error;
    // A folder where the temporary file would go makes the write fail.
    fs::create_directories(folder / "live.state.part");
    EXPECT_FALSE(file.write({8, 9}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(file.read(error), (std::vector<std::uint8_t>{7}));
}

TEST_F(StateFileTest, MovingAsideNeverOverwritesAnEarlierOne)
{
    const StateFile file((folder / "live.state").string());
    std::string error;
    ASSERT_TRUE(file.write({1}, error));
    // The first move-aside takes ".corrupt". The second finds that name taken and uses "-2", and
    // the third fails with an error because no state file is left.
    EXPECT_EQ(file.moveAside(error), (folder / "live.state.corrupt").string());
    ASSERT_TRUE(file.write({2}, error));
    EXPECT_EQ(file.moveAside(error), (folder / "live.state.corrupt-2").string());
    EXPECT_FALSE(fs::exists(folder / "live.state"));
    EXPECT_FALSE(file.moveAside(error)) << "nothing left to move";
    EXPECT_FALSE(error.empty());
}

} // namespace
