// zelvar-panel-legend against the panel and against docs/controls.md: the
// tool numbers every bound control of the real panel once, its picture is
// the panel at 2x, and the guide's table lists the same numbers with the
// same parameter titles, so the guide cannot drift from the panel.
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/Utf16.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CControl.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The plug-in's factory entry point, resolved at link time, so the plug-in is hosted inside the
// test process.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace fs = std::filesystem;
using namespace Steinberg;

namespace {

using Numbered = std::map<int, std::string>;

// A status of -1 means the pipe could not be opened.
struct ToolRun
{
    int status = -1;
    std::string out;
};

// Runs the tool with the PNG path as its only argument and collects all of its standard output;
// status is the raw pclose value, which is 0 only after a clean exit with code 0.
ToolRun runTool(const fs::path& png)
{
    ToolRun run;
    const std::string command = std::string("'") + ZELVAR_PANEL_LEGEND_TOOL + "' '" + png.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 512> buffer {};
    // Reads at most 511 characters per call and appends each chunk, so long lines arrive whole.
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        run.out += buffer.data();
    run.status = pclose(pipe);
    return run;
}

// "number<TAB>title" lines; a repeated number fails the test.
Numbered parseToolList(const std::string& text)
{
    Numbered list;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
        {
            // A line without a tab is reported as a failure, and parsing goes on with the next
            // line.
            ADD_FAILURE() << "not a numbered line: " << line;
            continue;
        }
        // std::stoi throws if the text before the tab does not start with a number.
        const int number = std::stoi(line.substr(0, tab));
        EXPECT_TRUE(list.emplace(number, line.substr(tab + 1)).second) << "number " << number << " twice";
    }
    return list;
}

// The guide's table rows: "| 7 | label | "Title" ... |", the parameter's
// title the first double-quoted text of the third cell.
Numbered parseGuideTable(const fs::path& guide)
{
    Numbered table;
    std::ifstream in(guide);
    // Captures the digits of the first cell and the first double-quoted text in the third cell,
    // which must not contain a bar before the quote. For example, | 7 | Gain knob | "Gain" (dB) |
    // gives 7 and Gain; lines that do not match are skipped.
    const std::regex row(R"(^\|\s*(\d+)\s*\|[^|]*\|[^"|]*"([^"]+)\"[^|]*\|)");
    std::string line;
    while (std::getline(in, line))
    {
        std::smatch m;
        if (std::regex_search(line, m, row))
        {
            EXPECT_TRUE(table.emplace(std::stoi(m[1]), m[2]).second) << "row " << m[1] << " twice in the guide";
        }
    }
    return table;
}

// The same depth-first walk over the view tree that the tool uses.
void collectControls(VSTGUI::CView* view, std::vector<VSTGUI::CControl*>& controls)
{
    if (auto* control = dynamic_cast<VSTGUI::CControl*>(view))
        controls.push_back(control);
    if (auto* container = dynamic_cast<VSTGUI::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectControls(container->getView(i), controls);
}

// The titles of the panel's controls that a host parameter backs, as a
// sorted list (a parameter on two controls would count twice).
std::vector<std::string> boundControlTitles()
{
    // Hosts the plug-in in this process through its own factory.
    zelvar::host::Module module(&GetPluginFactory);
    EXPECT_TRUE(module.ok()) << module.error();
    zelvar::host::PluginInstance instance(module);
    EXPECT_TRUE(instance.ok()) << instance.error();
    std::vector<std::string> titles;
    if (!instance.ok())
        return titles;
    std::map<int32_t, std::string> parameters;
    for (int32 i = 0; i < instance.controller()->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (instance.controller()->getParameterInfo(i, info) == kResultOk)
            parameters[static_cast<int32_t>(info.id)] = Sock2VST3::utf16ToUtf8(info.title, 128);
    }
    // owned() takes over the reference that createView returns, so view releases the editor.
    IPtr<IPlugView> view = owned(instance.controller()->createView("editor"));
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    EXPECT_NE(editor, nullptr);
    // Opens without a parent window on the in-memory platform, which is what gives the editor a
    // frame to walk.
    if (!editor || !editor->open(nullptr, VSTGUI::PlatformType::kNull))
        return titles;
    std::vector<VSTGUI::CControl*> controls;
    collectControls(editor->getFrame(), controls);
    for (VSTGUI::CControl* control : controls)
    {
        const auto found = parameters.find(control->getTag());
        if (control->getTag() >= 0 && found != parameters.end())
            titles.push_back(found->second);
    }
    editor->close();
    // Sorted so that the comparison with the tool's titles ignores order but still counts
    // duplicates.
    std::sort(titles.begin(), titles.end());
    return titles;
}

// Reads the first 24 bytes of the file: the 8-byte signature, then the IHDR chunk's length and
// type, then width at offset 16 and height at offset 20, both big-endian. A short file or one
// whose bytes 1 to 3 do not spell PNG gives {0, 0}.
std::array<uint32_t, 2> pngSize(const fs::path& png)
{
    std::ifstream in(png, std::ios::binary);
    std::array<unsigned char, 24> head {};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    auto be32 = [&](size_t at) {
        return (uint32_t {head[at]} << 24) | (uint32_t {head[at + 1]} << 16) | (uint32_t {head[at + 2]} << 8) |
               uint32_t {head[at + 3]};
    };
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {0, 0};
    return {be32(16), be32(20)};
}

class PanelLegend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process ID keeps the folder apart from those of other test processes running at the
        // same time.
        folder = fs::temp_directory_path() / ("zelvar-panel-legend-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

} // namespace

TEST_F(PanelLegend, NumbersEveryBoundControlOnceAndDrawsThePanelAt2x)
{
    const fs::path png = folder / "controls.png";
    const ToolRun run = runTool(png);
    ASSERT_EQ(run.status, 0) << run.out;
    const Numbered list = parseToolList(run.out);
    ASSERT_FALSE(list.empty());
    // Numbered 1..n without a gap.
    EXPECT_EQ(list.begin()->first, 1);
    EXPECT_EQ(list.rbegin()->first, static_cast<int>(list.size()));

    std::vector<std::string> printed;
    for (const auto& [number, title] : list)
        printed.push_back(title);
    std::sort(printed.begin(), printed.end());
    // Both sides are sorted, so the tool must print each bound control's title exactly as often as
    // the panel has it.
    EXPECT_EQ(printed, boundControlTitles());

    // The panel is 855 x 325.
    const auto size = pngSize(png);
    // The PNG is twice the panel's 855 x 325.
    EXPECT_EQ(size[0], 1710u);
    EXPECT_EQ(size[1], 650u);
}

TEST_F(PanelLegend, TheGuideListsTheControlsUnderTheToolsNumbers)
{
    const ToolRun run = runTool(folder / "controls.png");
    ASSERT_EQ(run.status, 0) << run.out;
    const Numbered list = parseToolList(run.out);
    const Numbered guide = parseGuideTable(fs::path(ZELVAR_SOURCE_DIR) / "docs" / "controls.md");
    ASSERT_FALSE(guide.empty()) << "no table rows in docs/controls.md";
    for (const auto& [number, title] : list)
    {
        // Every number the tool prints must have a row in the guide, with the same title.
        const auto row = guide.find(number);
        if (row == guide.end())
        {
            ADD_FAILURE() << "docs/controls.md has no row " << number << " (\"" << title << "\")";
        }
        else
        {
            EXPECT_EQ(row->second, title) << "row " << number << " of docs/controls.md";
        }
    }
    // The reverse check: the guide lists no number that the tool did not print.
    for (const auto& [number, title] : guide)
        EXPECT_TRUE(list.count(number)) << "docs/controls.md lists " << number << " (\"" << title
                                        << "\"), which the panel does not have";
}
