// The panel in a VST 2 host's X11 window: opened by effEditOpen, drawn
// and driven by nothing but the host's idle calls, edits reported to the
// host as automation, and gone after effEditClose.
#include "Vst2Host.h"

#include "host/SharedLibrary.h"

#include "TestWav.h"
#include "XvfbServer.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/x11/X11DragSource.h"
#include "vstgui/x11/X11HostWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <cstdlib>
#include <thread>

using namespace zelvar;

namespace {

// The plug-in binary inside the built bundle, at the relative path bundleBinaryPath gives for the
// name.
const std::string kLibrary = std::string(ZELVAR_BUNDLE) + "/" + zelvar::host::SharedLibrary::bundleBinaryPath("Zelvar");

// One round is one host idle call, a sync of the host window's X connection, and a 10 ms pause.
// The editor advances only through these calls, so every wait in the tests below is a loop of
// rounds.
void idle(test::Vst2Host& host, VSTGUI::X11HostWindow& window, int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        host.dispatch(vst2::effEditIdle);
        window.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Idles until the host has seen `opcode` for parameter 0 since `from`
// calls, or two seconds went by (a loaded machine is slow to deliver).
bool idleUntilCall(test::Vst2Host& host, VSTGUI::X11HostWindow& window, int32_t opcode, size_t from)
{
    // 200 rounds of at least 10 ms each give the limit of about two seconds.
    for (int i = 0; i < 200; ++i)
    {
        // Only calls recorded at or after from are scanned, so calls made before the gesture began
        // cannot satisfy the wait.
        for (size_t k = from; k < host.calls().size(); ++k)
            if (host.calls()[k].opcode == opcode && host.calls()[k].index == 0)
                return true;
        idle(host, window, 1);
    }
    return false;
}

} // namespace

TEST(Vst2EditorWindow, OpensDrawsTakesEditsAndCloses)
{
    // Starts a virtual X display, and the test is skipped if none can be started. Setting DISPLAY
    // makes the plug-in's own X connection open on it.
    PanelTest::XvfbServer xvfb(24, 1024, 512);
    if (!xvfb.isRunning())
        GTEST_SKIP() << "no virtual display: " << xvfb.error();
    ::setenv("DISPLAY", xvfb.displayName().c_str(), 1);

    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    // The test opens the editor, so the record must announce one.
    ASSERT_TRUE(host.effect()->flags & vst2::effFlagsHasEditor);
    // Sample rate, block size and mains on are set before the editor is opened, as a host would
    // do.
    host.start();
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    // The host window is sized from the editor rectangle: width is right minus left, height is
    // bottom minus top.
    VSTGUI::X11HostWindow window(rect->right - rect->left, rect->bottom - rect->top, xvfb.displayName().c_str());
    ASSERT_TRUE(window.isValid());

    // The editor gets the host window's handle as its parent and must answer 1. The test then
    // expects exactly one child window, the panel, visible after 20 idle rounds.
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, window.getParentHandle()), 1);
    idle(host, window, 20);
    ASSERT_EQ(window.childWindows().size(), 1u);
    EXPECT_TRUE(window.isViewable(window.childWindows().front()));

    // The faceplate is drawn: the window is no longer one flat colour.
    const VSTGUI::COffscreenImage shot = window.screenshot();
    ASSERT_TRUE(shot.isValid());
    const uint32_t first = shot.getPixels().front();
    int different = 0;
    for (uint32_t p : shot.getPixels())
        different += p != first ? 1 : 0;
    // With N pixels, more than N/4 must differ from the first pixel, so a blank or single-colour
    // window fails.
    EXPECT_GT(different, static_cast<int>(shot.getPixels().size() / 4));

    // A drag on the Gain knob (its centre at 186, 117) is one automation
    // gesture for parameter 0.
    if (window.hasXTest())
    {
        const size_t before = host.calls().size();
        window.movePointer(186, 117);
        window.pressButton(1);
        EXPECT_TRUE(idleUntilCall(host, window, vst2::audioMasterBeginEdit, before));
        // The pointer moves 37 pixels up from the knob centre while button 1 is held, which is the
        // drag that should raise the parameter.
        window.movePointer(186, 80);
        EXPECT_TRUE(idleUntilCall(host, window, vst2::audioMasterAutomate, before));
        window.releaseButton(1);
        EXPECT_TRUE(idleUntilCall(host, window, vst2::audioMasterEndEdit, before));
        // Only calls for parameter 0 since the gesture began are counted. Begin and end must come
        // exactly once, while automation may come once per pointer motion, so at least one is
        // required.
        int begins = 0, automations = 0, ends = 0;
        for (size_t i = before; i < host.calls().size(); ++i)
        {
            const test::Vst2Host::Call& call = host.calls()[i];
            if (call.index != 0)
                continue;
            begins += call.opcode == vst2::audioMasterBeginEdit ? 1 : 0;
            automations += call.opcode == vst2::audioMasterAutomate ? 1 : 0;
            ends += call.opcode == vst2::audioMasterEndEdit ? 1 : 0;
        }
        EXPECT_EQ(begins, 1);
        EXPECT_GE(automations, 1);
        EXPECT_EQ(ends, 1);
        // An upward drag must leave Gain above the middle of its range.
        EXPECT_GT(host.effect()->getParameter(host.effect(), 0), 0.5f);
    }

    EXPECT_EQ(host.dispatch(vst2::effEditClose), 1);
    window.sync();
    // After effEditClose the panel's child window must be gone from the host window.
    EXPECT_TRUE(window.childWindows().empty());
    // An idle call after the close must find nothing to serve and must not touch the destroyed
    // panel.
    host.dispatch(vst2::effEditIdle); // nothing left to serve
}

// A file manager drops a cabinet impulse on the panel (XDND, as the panel's
// window sees it in a host's window): it loads, and the project's state
// holds it; a text file dropped after it is refused and changes nothing.
TEST(Vst2EditorWindow, AnImpulseFileDroppedOnThePanelLoads)
{
    PanelTest::XvfbServer xvfb(24, 1024, 512);
    if (!xvfb.isRunning())
        GTEST_SKIP() << "no virtual display: " << xvfb.error();
    ::setenv("DISPLAY", xvfb.displayName().c_str(), 1);
    // The folder name carries the process id, so concurrent runs do not share files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelvar-vst2-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "config");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::string wav = (folder / "Dropped Cab.wav").string();
    std::vector<float> samples(1500);
    // The impulse is a decaying cosine of 1500 samples: sample i is exp(-0.005 i)·cos(0.1 i),
    // starting at 1 and falling to about exp(-7.5) at the end.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::exp(-0.005 * static_cast<double>(i)) * std::cos(0.1 * static_cast<double>(i)));
    ASSERT_TRUE(testwav::writeFile(wav, testwav::floatWav({samples}, 48000)));
    const std::string text = (folder / "notes.txt").string();
    // A two-byte text file serves as the kind of file the panel must refuse.
    ASSERT_TRUE(testwav::writeFile(text, {'h', 'i'}));

    test::Vst2Host host(kLibrary);
    ASSERT_NE(host.effect(), nullptr) << host.error();
    host.start();
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    VSTGUI::X11HostWindow window(rect->right - rect->left, rect->bottom - rect->top, xvfb.displayName().c_str());
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, window.getParentHandle()), 1);
    idle(host, window, 10);

    // effGetChunk fills data with a pointer and returns the size. The bytes are copied into a
    // string so the dropped file's name can be searched for. A null pointer or a size of zero
    // gives an empty string.
    const auto chunk = [&host] {
        void* data = nullptr;
        const intptr_t size = host.dispatch(vst2::effGetChunk, 0, 0, &data);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    };
    const auto dropOnPanel = [&](const std::string& path) {
        VSTGUI::X11DragSource source(xvfb.displayName().c_str());
        // The offer is one text/uri-list entry, a file URI ended by CR LF.
        source.offer({{"text/uri-list", "file://" + path + "\r\n"}});
        uint32_t topLevel = 0;
        // Asks which window lies under (400, 150) in the panel, and gets back the top-level window
        // that holds it as well. Both are needed to enter the drag.
        const uint32_t target = source.findTarget(400, 150, &topLevel);
        EXPECT_NE(target, 0u) << "the panel takes drops";
        source.enter(target, topLevel);
        source.position(400, 150);
        // Waits up to 200 idle rounds for the panel's first status reply. Only idle calls let the
        // panel handle the drag, so each poll is paired with a round.
        for (int i = 0; i < 200 && source.statuses().empty(); ++i)
        {
            idle(host, window, 1);
            source.poll();
        }
        EXPECT_FALSE(source.statuses().empty());
        // Up to 300 rounds are then allowed for the finish message, whose accepted flag becomes
        // the result.
        source.drop(1000);
        for (int i = 0; i < 300 && source.finishes().empty(); ++i)
        {
            idle(host, window, 1);
            source.poll();
        }
        EXPECT_EQ(source.finishes().size(), 1u);
        return !source.finishes().empty() && source.finishes().front().accepted;
    };

    EXPECT_TRUE(dropOnPanel(wav));
    bool loaded = false;
    // Loading may finish after the drop has been accepted, so the state is polled for up to 300
    // rounds until it names the dropped file.
    for (int i = 0; i < 300 && !loaded; ++i)
    {
        idle(host, window, 1);
        loaded = chunk().find("Dropped Cab.wav") != std::string::npos;
    }
    EXPECT_TRUE(loaded);

    // The text file must be refused, and ten more rounds later the state must still name the
    // impulse file.
    EXPECT_FALSE(dropOnPanel(text));
    idle(host, window, 10);
    EXPECT_NE(chunk().find("Dropped Cab.wav"), std::string::npos);

    EXPECT_EQ(host.dispatch(vst2::effEditClose), 1);
    host.dispatch(vst2::effEditIdle);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at the end of the test.
    std::filesystem::remove_all(folder, ec);
}
