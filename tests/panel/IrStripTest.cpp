// The IR strip on the amplifier's real panel: files dropped and stepped
// through load off the user-interface thread and switch "User IR" on, a
// file that fails leaves its message and the sound as it was, the bank's
// cabinet menus go inactive while the file plays, and the strip fits the
// panel beside the cabinet controls.
#include "AmplifierPanelFixture.h"
#include "PrivateBus.h"
#include "StandInPortal.h"
#include "TestWav.h"
#include "editor/CIrStripView.h"
#include "plugin/UserIrPanelLink.h"
#include "userir/UserSettings.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/COptionMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Sock2VST3::CIrStripView;

namespace {

constexpr ParamID kUserIr = 2058;

// A short decaying response, different for each seed.
std::vector<std::vector<float>> response(int seed)
{
    std::vector<float> samples(2000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::exp(-0.004 * static_cast<double>(i)) *
                                        std::cos(0.05 * (seed + 1) * static_cast<double>(i)));
    return {samples};
}

class IrStrip : public AmplifierPanel
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zelvar-irstrip-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "config");
        fs::create_directories(root / "irs");
        // What the panel remembers goes to the test's folder.
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        savedConfig = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);

        AmplifierPanel::SetUp();
        for (CView* v : views)
            if (auto* s = dynamic_cast<CIrStripView*>(v))
                strip = s;
        ASSERT_NE(strip, nullptr);
        processor = dynamic_cast<Sock2VST3::Processor*>(instance->controller());
        ASSERT_NE(processor, nullptr);
        ASSERT_NE(processor->userIrPanel(), nullptr);
    }

    void TearDown() override
    {
        AmplifierPanel::TearDown();
        if (savedConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::string irFile(const std::string& name, int seed)
    {
        const std::string path = (root / "irs" / name).string();
        EXPECT_TRUE(testwav::writeFile(path, testwav::floatWav(response(seed), 48000)));
        return path;
    }

    std::string junkFile(const std::string& name)
    {
        const std::string path = (root / "irs" / name).string();
        EXPECT_TRUE(testwav::writeFile(path, std::vector<uint8_t>(300, 'x')));
        return path;
    }

    // Lets the load under way end, then gives the panel an idle tick.
    void settle()
    {
        processor->userIrPanel()->waitUntilIdle();
        editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
    }

    void click(CIrStripView::Part part)
    {
        const CRect r = strip->partRect(part);
        CPoint where((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(strip->partAt(where), part);
        strip->onMouseDown(where, CButtonState(kLButton));
        settle();
    }

    std::string playing() const { return processor->userIr().name(); }

    std::vector<COptionMenu*> bankMenus() const
    {
        std::vector<COptionMenu*> menus;
        for (CView* v : views)
            if (auto* menu = dynamic_cast<COptionMenu*>(v))
                if (menu->getTag() == 25 || (menu->getTag() >= 44 && menu->getTag() <= 46) ||
                    menu->getTag() == 52 || menu->getTag() == 53)
                    menus.push_back(menu);
        return menus;
    }

    fs::path root;
    std::optional<std::string> savedConfig;
    CIrStripView* strip = nullptr;
    Sock2VST3::Processor* processor = nullptr;
};

} // namespace

// Four impulses, a broken file and a text file in one folder: a drop loads
// one and switches "User IR" on; > and < walk the folder in natural order,
// wrap around at either end and skip the broken file with its message; the
// wheel walks it too.
TEST_F(IrStrip, StepsThroughAFolderInOrderSkippingABrokenFile)
{
    irFile("cab 1.wav", 1);
    const std::string second = irFile("cab 2.wav", 2);
    irFile("Cab 3.WAV", 3);
    junkFile("cab 5 broken.wav");
    irFile("cab 10.wav", 4);
    junkFile("notes.txt");

    EXPECT_EQ(strip->shownText(), "Bank cabinet");
    EXPECT_EQ(instance->normalized(kUserIr), 0.0);
    ASSERT_TRUE(strip->drop({second}));
    settle();
    EXPECT_EQ(strip->shownText(), "cab 2");
    EXPECT_EQ(instance->normalized(kUserIr), 1.0);
    EXPECT_EQ(strip->getValueNormalized(), 1.0f);
    EXPECT_EQ(zelvar::userir::lastImpulseFolder(), (root / "irs").string());

    click(CIrStripView::kNextPart);
    EXPECT_EQ(playing(), "Cab 3.WAV");
    EXPECT_FALSE(strip->showsMessage());
    click(CIrStripView::kNextPart);
    EXPECT_EQ(playing(), "cab 10.wav");
    EXPECT_EQ(strip->shownText(), "skipped: cannot load 'cab 5 broken.wav': not an audio file");
    click(CIrStripView::kNextPart);
    EXPECT_EQ(playing(), "cab 1.wav");
    click(CIrStripView::kPreviousPart);
    EXPECT_EQ(playing(), "cab 10.wav");
    click(CIrStripView::kPreviousPart);
    EXPECT_EQ(playing(), "Cab 3.WAV");
    EXPECT_TRUE(strip->showsMessage());

    // The wheel turned down walks on, up walks back.
    EXPECT_TRUE(strip->onWheel(CPoint(), kMouseWheelAxisY, -1.f, CButtonState()));
    settle();
    EXPECT_EQ(playing(), "cab 10.wav");
    EXPECT_TRUE(strip->onWheel(CPoint(), kMouseWheelAxisY, 1.f, CButtonState()));
    settle();
    EXPECT_EQ(playing(), "Cab 3.WAV");
}

// A file that fails leaves the last good impulse playing and says why on
// the strip; a drop of anything but one audio file is refused.
TEST_F(IrStrip, AFailedLoadShowsItsMessageAndKeepsTheSound)
{
    const std::string good = irFile("good.wav", 1);
    const std::string bad = junkFile("bad.wav");
    ASSERT_TRUE(strip->drop({good}));
    settle();
    ASSERT_EQ(playing(), "good.wav");

    ASSERT_TRUE(strip->drop({bad}));
    settle();
    EXPECT_EQ(playing(), "good.wav");
    EXPECT_TRUE(strip->showsMessage());
    EXPECT_EQ(strip->shownText(), "cannot load 'bad.wav': not an audio file");

    // Of several files the first audio file loads; without one, nothing
    // does, and the strip says why.
    EXPECT_FALSE(CIrStripView::acceptsDrop({(root / "irs" / "notes.txt").string()}));
    EXPECT_FALSE(CIrStripView::acceptsDrop({}));
    EXPECT_TRUE(CIrStripView::acceptsDrop({(root / "x" / "Any Cab.FLAC").string()}));
    EXPECT_FALSE(strip->drop({(root / "irs" / "notes.txt").string()}));
    EXPECT_EQ(strip->shownText(), "cannot load 'notes.txt': not a WAV, AIFF or FLAC file");
    const std::string other = irFile("other.wav", 2);
    EXPECT_TRUE(strip->drop({(root / "irs" / "notes.txt").string(), other, good}));
    settle();
    EXPECT_EQ(playing(), "other.wav");

    // The strip takes the frame's drops.
    EXPECT_EQ(editor->getFrame()->getFileDropHandler(), strip);
}

// The strip is the "User IR" switch: a click on "IR" sets the parameter
// through the host, and the host's automation moves the strip. The bank's
// cabinet menus are inactive only while the file plays.
TEST_F(IrStrip, TheSwitchFollowsTheHostAndTheBankMenusFollowTheSwitch)
{
    const auto menus = bankMenus();
    ASSERT_EQ(menus.size(), 6u);
    click(CIrStripView::kSwitchPart);
    EXPECT_EQ(instance->normalized(kUserIr), 1.0);
    // On with nothing loaded: the bank's cabinet still plays.
    EXPECT_FALSE(strip->bankInactive());
    for (COptionMenu* menu : menus)
        EXPECT_TRUE(menu->getMouseEnabled());

    ASSERT_TRUE(strip->drop({irFile("mine.wav", 1)}));
    settle();
    EXPECT_TRUE(strip->bankInactive());
    for (COptionMenu* menu : menus)
    {
        EXPECT_FALSE(menu->getMouseEnabled());
        EXPECT_FLOAT_EQ(menu->getAlphaValue(), CIrStripView::kInactiveAlpha);
    }

    // The host turns it off (automation, a preset): the strip and the
    // menus follow at the next tick.
    ASSERT_EQ(instance->controller()->setParamNormalized(kUserIr, 0.0), kResultOk);
    editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
    EXPECT_EQ(strip->getValueNormalized(), 0.0f);
    EXPECT_FALSE(strip->bankInactive());
    for (COptionMenu* menu : menus)
    {
        EXPECT_TRUE(menu->getMouseEnabled());
        EXPECT_FLOAT_EQ(menu->getAlphaValue(), 1.f);
    }
    EXPECT_EQ(strip->shownText(), "mine");
}

// The strip lies inside the panel, beside the cabinet's knobs, and covers
// no other view.
TEST_F(IrStrip, FitsThePanelWithoutCoveringAnything)
{
    auto* container = strip->getParentView();
    ASSERT_NE(container, nullptr);
    const CRect mine = strip->getViewSize();
    EXPECT_GE(mine.left, 0);
    EXPECT_GE(mine.top, 0);
    EXPECT_LE(mine.right, container->getWidth());
    EXPECT_LE(mine.bottom, container->getHeight());
    for (int32 i = 0; i < container->getNbViews(); ++i)
    {
        CView* other = container->getView(i);
        if (other == strip)
            continue;
        EXPECT_FALSE(other->getViewSize().rectOverlap(mine))
            << "covers a view at " << other->getViewSize().left << ", " << other->getViewSize().top;
    }
    // Each part is wide enough to hit.
    for (auto part : {CIrStripView::kSwitchPart, CIrStripView::kPreviousPart, CIrStripView::kNamePart,
                      CIrStripView::kNextPart, CIrStripView::kLoadPart})
        EXPECT_GE(strip->partRect(part).getWidth(), 14) << part;
    EXPECT_GE(strip->partRect(CIrStripView::kNamePart).getWidth(), 120);
}

// Opening and closing the panel again and again with an impulse loaded and
// a load under way leaves nothing behind (the sanitizer build checks).
TEST_F(IrStrip, OpensAndClosesAgainWithAnImpulseLoaded)
{
    const std::string file = irFile("mine.wav", 1);
    ASSERT_TRUE(strip->drop({file}));
    settle();
    editor->close();
    editor = nullptr;
    view = nullptr;
    for (int round = 0; round < 10; ++round)
    {
        IPtr<IPlugView> again = Steinberg::owned(instance->controller()->createView("editor"));
        auto* panel = dynamic_cast<Sock2VST3::VST3EditorKV*>(again.get());
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->open(nullptr, PlatformType::kNull));
        std::vector<CView*> all;
        panel_test::collect(panel->getFrame(), all);
        CIrStripView* s = nullptr;
        for (CView* v : all)
            if (auto* candidate = dynamic_cast<CIrStripView*>(v))
                s = candidate;
        ASSERT_NE(s, nullptr);
        panel->notify(nullptr, VSTGUIEditor::kMsgTimer);
        EXPECT_EQ(s->shownText(), "mine");
        // Leave a load running on every other round.
        if (round % 2 == 0)
            s->drop({file});
        panel->close();
    }
    processor->userIrPanel()->waitUntilIdle();
    EXPECT_EQ(playing(), "mine.wav");
}

// A project keeps where its file was: reopened, > steps on from that file,
// and a damaged path in the stream is refused like any other damage.
TEST_F(IrStrip, AReopenedProjectStepsOnFromItsFile)
{
    irFile("cab 1.wav", 1);
    const std::string second = irFile("cab 2.wav", 2);
    irFile("cab 3.wav", 3);
    ASSERT_TRUE(strip->drop({second}));
    settle();
    std::vector<uint8_t> state;
    ASSERT_EQ(instance->getState(state), kResultOk);

    PluginInstance reopened(*module);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    ASSERT_EQ(reopened.setState(state), kResultOk);
    auto* other = dynamic_cast<Sock2VST3::Processor*>(reopened.controller());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->userIr().path(), second);
    ASSERT_NE(other->userIrPanel(), nullptr);
    other->userIrPanel()->stepImpulse(1);
    other->userIrPanel()->waitUntilIdle();
    EXPECT_EQ(other->userIr().name(), "cab 3.wav");

    // The path's length claims more than the stream holds.
    std::vector<uint8_t> cut(state.begin(), state.end() - 3);
    PluginInstance damaged(*module);
    ASSERT_TRUE(damaged.ok());
    EXPECT_NE(damaged.setState(cut), kResultOk);
    EXPECT_EQ(dynamic_cast<Sock2VST3::Processor*>(damaged.controller())->userIr().name(), "");
}

// "Load..." asks the desktop's file chooser (here a stand-in portal on a
// bus of the test's own), opened in the folder last loaded from; the file
// it answers with loads, and its name shows.
TEST_F(IrStrip, TheDesktopsFileChooserLoadsTheChosenFile)
{
    if (!FileDialogTest::PrivateBus::available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    FileDialogTest::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error();
    const std::string first = irFile("first.wav", 1);
    irFile("Chosen Cab 1.wav", 2);
    ASSERT_TRUE(strip->drop({first}));
    settle();

    FileDialogTest::StandInPortal::Behaviour behaviour;
    behaviour.uris = {"file://" + (root / "irs").string() + "/Chosen%20Cab%201.wav"};
    FileDialogTest::StandInPortal portal(bus.address(), behaviour);
    ASSERT_TRUE(portal.isReady());
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> savedAddress = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

    click(CIrStripView::kLoadPart);
    ASSERT_NE(strip->dialog(), nullptr);
    for (int tick = 0; tick < 200 && playing() != "Chosen Cab 1.wav"; ++tick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        settle();
    }
    // The load may finish between a tick and the check: the strip shows it
    // at the next tick.
    settle();
    EXPECT_EQ(playing(), "Chosen Cab 1.wav");
    EXPECT_EQ(strip->shownText(), "Chosen Cab 1");
    ASSERT_EQ(portal.calls().size(), 1u);
    EXPECT_EQ(portal.calls()[0].title, "Load a cabinet impulse response");
    ASSERT_TRUE(portal.calls()[0].currentFolder.has_value());
    EXPECT_EQ(portal.calls()[0].currentFolder->c_str(), (root / "irs").string());

    if (savedAddress)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
