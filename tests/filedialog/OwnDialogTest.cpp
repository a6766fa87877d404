// Our own file dialog on a virtual display (Xvfb), with no portal on the
// session bus, driven like a player would: keys and clicks through XTest,
// the window served by a host's run loop (or by poll() alone). Skipped
// where Xvfb is missing.
#include "PrivateBus.h"
#include "TestRunLoop.h"
#include "XvfbServer.h"

#include "filedialog/DialogButton.h"
#include "filedialog/FileDialogView.h"
#include "filedialog/FileListView.h"
#include "filedialog/X11FileDialog.h"
#include "vstgui/x11/X11HostWindow.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace zelvar::filedialog;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using VSTGUI::CRect;

// The same title goes into the request and is used by findWindow to locate the dialog's window, so
// the two must stay equal.
constexpr const char* kTitle = "Load a cabinet impulse response";

// Each test gets its own Xvfb display, and its own session bus with no portal on it, or a bus
// address that cannot be reached. A host window with XTest drives input. A second display
// connection inspects windows, and a temporary tree supplies the files.
class OwnDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a running Xvfb the test is skipped rather than failed.
        xvfb = std::make_unique<PanelTest::XvfbServer>();
        if (!xvfb->isRunning())
            GTEST_SKIP() << xvfb->error();
        // The old values are recorded before setenv changes them, so TearDown can put them back.
        remember("DISPLAY");
        remember("DBUS_SESSION_BUS_ADDRESS");
        setenv("DISPLAY", xvfb->displayName().c_str(), 1);
        // A session bus without a portal; without dbus-daemon, no bus.
        if (FileDialogTest::PrivateBus::available())
            bus = std::make_unique<FileDialogTest::PrivateBus>();
        // With no private bus, the address names a socket that does not exist, so connecting fails
        // at once instead of reaching the desktop's real session bus.
        setenv("DBUS_SESSION_BUS_ADDRESS",
               bus && bus->isRunning() ? bus->address().c_str() : "unix:path=/nonexistent/bus", 1);

        // The host window stands for the panel's window: it is the dialog's parent and the source
        // of XTest input.
        host = std::make_unique<VSTGUI::X11HostWindow>(320, 200);
        ASSERT_TRUE(host->isValid());
        ASSERT_TRUE(host->hasXTest());
        // This connection is separate from the host's and is used only to query windows,
        // properties, focus and pixels.
        display = XOpenDisplay(xvfb->displayName().c_str());
        ASSERT_NE(display, nullptr);

        char pattern[] = "/tmp/zelvar-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directory(root / "Cabs");
        fs::create_directory(root / "Many");
        for (const char* file : {"alpha.wav", "zeta.flac", "notes.txt", ".hidden.wav", "Cabs/greenback 2.wav",
                                 "Cabs/greenback 10.wav", "Cabs/readme.txt"})
            std::ofstream(root / file) << "x";
        // Forty files need more rows than the list shows, so scrolling can be tested; with ".."
        // the list has 41 rows.
        for (int i = 1; i <= 40; ++i)
            std::ofstream(root / "Many" / ("ir " + std::to_string(i) + ".wav")) << "x";
    }

    void TearDown() override
    {
        // The display connection and host window go first, then the files, and finally the
        // environment variables are restored.
        if (display)
            XCloseDisplay(display);
        host.reset();
        if (!root.empty())
        {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        for (auto& [name, value] : saved)
        {
            // A variable that had no value before the test is unset rather than set to an empty
            // string.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void remember(const char* name)
    {
        const char* value = std::getenv(name);
        // nullopt records that the variable was absent, and TearDown relies on that.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    FileDialogRequest request() const
    {
        FileDialogRequest r;
        r.title = kTitle;
        r.folder = root.string();
        r.filters = {{"Audio files", {"*.wav", "*.aif", "*.aiff", "*.flac"}}};
        // The host window is passed as parent; the transient-for check in the first test depends
        // on it.
        r.parentWindow = host->getWindow();
        return r;
    }

    void open(IFileDialog& dialog)
    {
        // The counters are reset on each open, so a dialog reopened in a loop is judged only on
        // its latest answer.
        answers = 0;
        answer.reset();
        ASSERT_TRUE(dialog.open(request(), [this](std::optional<std::string> path) {
            ++answers;
            answer = std::move(path);
        }));
    }

    // Serves the host's run loop and the owner's poll() until `until`
    // holds; false when the time ran out.
    bool pump(IFileDialog& dialog, const std::function<bool()>& until, std::chrono::milliseconds timeout = 5s)
    {
        // The condition is tested before each round, so an already true condition returns at once.
        // Each round runs the host's loop for 10 ms and then the dialog's poll().
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!until())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            runLoop.pumpFor(10ms);
            dialog.poll();
        }
        return true;
    }

    std::string windowName(Window window)
    {
        char* name = nullptr;
        std::string result;
        // XFetchName returns zero when the window has no name; the buffer is freed with XFree only
        // when one was handed out.
        if (XFetchName(display, window, &name) && name)
            result = name;
        if (name)
            XFree(name);
        return result;
    }

    // The top-level window of that title, 0 when there is none.
    Window findWindow(const std::string& title)
    {
        // Only direct children of the root window are searched, and the search stops at the first
        // child whose name matches.
        Window rootWindow = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && !found; ++i)
                if (windowName(children[i]) == title)
                    found = children[i];
            if (children)
                XFree(children);
        }
        return found;
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes{};
        // IsViewable needs the window and all its ancestors mapped; a zero window gives false
        // without querying the server.
        return window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Whether the keyboard focus is on a window inside `window`.
    bool focusedInside(Window window)
    {
        // The walk goes up from the focus window through its parents, for at most eight levels. A
        // focus of None (0) or PointerRoot (1) ends it with false.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int i = 0; i < 8 && focus > 1; ++i)
        {
            if (focus == window)
                return true;
            Window rootWindow = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focus, &rootWindow, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    // Waits until the dialog's window shows and has the keyboard.
    Window awaitWindow(IFileDialog& dialog)
    {
        // The last window found is returned even when the wait ran out, so callers still check
        // viewable themselves.
        Window window = 0;
        pump(dialog, [&] {
            window = findWindow(kTitle);
            return viewable(window) && focusedInside(window);
        });
        return window;
    }

    // A click (or a double click) at the centre of a rectangle of the
    // dialog's content.
    void click(Window window, const CRect& r, int times = 1)
    {
        // Content coordinates are translated to root coordinates because the pointer is moved in
        // root coordinates. times = 2 makes a double click from two quick press and release pairs.
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), static_cast<int>(r.getCenter().x),
                              static_cast<int>(r.getCenter().y), &x, &y, &child);
        host->movePointer(x, y);
        for (int i = 0; i < times; ++i)
        {
            host->pressButton(1);
            host->releaseButton(1);
        }
        host->sync();
    }

    void keys(std::initializer_list<const char*> names)
    {
        // The loop stops at the first name the host cannot type.
        for (const char* name : names)
            ASSERT_TRUE(host->tapKey(name)) << name;
        host->sync();
    }

    std::vector<std::string> rowNames(const FileDialogView& view)
    {
        std::vector<std::string> names;
        for (const auto& row : view.list()->rows())
            names.push_back(row.name);
        return names;
    }

    std::unique_ptr<PanelTest::XvfbServer> xvfb;
    std::unique_ptr<FileDialogTest::PrivateBus> bus;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::unique_ptr<VSTGUI::X11HostWindow> host;
    Display* display = nullptr;
    PanelTest::TestRunLoop runLoop;
    fs::path root;
    int answers = 0;
    std::optional<std::string> answer;
};

TEST_F(OwnDialog, KeysChooseAFileInASubfolder)
{
    // The platform's dialog finds no portal and opens ours.
    auto dialog = createFileDialog(static_cast<Steinberg::IPlugFrame*>(&runLoop));
    // The dialog is created through the platform entry point, with the test's run loop as host.
    // The bus has no portal, so it opens the fallback dialog.
    open(*dialog);
    const Window window = awaitWindow(*dialog);
    ASSERT_TRUE(viewable(window));
    ASSERT_TRUE(focusedInside(window));

    // A dialog of the panel's window.
    Window owner = 0;
    EXPECT_TRUE(XGetTransientForHint(display, window, &owner));
    EXPECT_EQ(owner, host->getWindow());
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // One 32-bit item is read from the window type property, which must hold exactly the dialog
    // type atom.
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM,
                       &type, &format, &count, &after, &data);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<Atom*>(data), XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    XFree(data);

    // "c" jumps to Cabs, Enter opens it, Backspace comes back to Cabs,
    // Enter again, Down past "greenback 2.wav" (natural order), Enter.
    keys({"c", "Return", "BackSpace", "Return", "Down", "Return"});
    ASSERT_TRUE(pump(*dialog, [&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::optional<std::string>((root / "Cabs" / "greenback 10.wav").string()));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(findWindow(kTitle), 0u);
    // After the answer, the dialog has removed every event handler and timer it had registered
    // with the host's loop.
    EXPECT_EQ(runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ(runLoop.timerCount(), 0u);
}

TEST_F(OwnDialog, MouseFiltersScrollsAndChooses)
{
    X11FileDialog dialog(&runLoop);
    open(dialog);
    const Window window = awaitWindow(dialog);
    ASSERT_TRUE(viewable(window));
    ASSERT_EQ(window, dialog.window());
    FileDialogView& view = *dialog.view();
    EXPECT_EQ(view.folder(), root.string());

    // The content follows the window's size (everything below uses the new
    // layout).
    XResizeWindow(display, window, 700, 480);
    // The window size is changed from outside the dialog; the wait below also needs the window's
    // single child to reach 700×480 before the layout is checked.
    XFlush(display);
    const auto frameWindowIs = [&](int width, int height) {
        Window rootWindow = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XWindowAttributes attributes{};
        if (XQueryTree(display, window, &rootWindow, &parent, &children, &count) && count == 1)
            XGetWindowAttributes(display, children[0], &attributes);
        if (children)
            XFree(children);
        return attributes.width == width && attributes.height == height;
    };
    ASSERT_TRUE(pump(dialog, [&] { return view.getWidth() == 700 && view.getHeight() == 480 && frameWindowIs(700, 480); }));
    // A 700 wide window puts the right edge of both the Open button and the list at 690.
    EXPECT_EQ(view.openButton()->getViewSize().right, 690);
    EXPECT_EQ(view.list()->getViewSize().right, 690);

    // The filter hides what is no audio file; "Show all files" shows it.
    const std::vector<std::string> filtered = {"..", "Cabs", "Many", "alpha.wav", "zeta.flac"};
    // Index 0 is "..", then the folders, then the files that pass the filter.
    EXPECT_EQ(rowNames(view), filtered);
    click(window, view.showAllBox()->getViewSize());
    // Seven rows are expected: "..", two folders, and four files, which now include the hidden one
    // and "notes.txt".
    ASSERT_TRUE(pump(dialog, [&] { return view.list()->rows().size() == 7; }));
    EXPECT_EQ(rowNames(view),
              (std::vector<std::string>{"..", "Cabs", "Many", ".hidden.wav", "alpha.wav", "notes.txt", "zeta.flac"}));
    click(window, view.showAllBox()->getViewSize());
    ASSERT_TRUE(pump(dialog, [&] { return rowNames(view) == filtered; }));

    // A click selects; the selection is drawn on the window.
    click(window, view.list()->rowRect(4));
    // Row 4 is "zeta.flac" in the filtered list.
    ASSERT_TRUE(pump(dialog, [&] { return view.list()->selected() == 4; }));
    // The extra 50 ms lets the redraw reach the window before its pixel is read.
    runLoop.pumpFor(50ms);
    {
        const CRect row = view.list()->rowRect(4);
        // A single pixel 3 px inside the row's top-left corner is read; the mask keeps only the 24
        // colour bits.
        XImage* image = XGetImage(display, window, static_cast<int>(row.left) + 3, static_cast<int>(row.top) + 3, 1, 1,
                                  AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x3465A4u); // the selection's colour
        XDestroyImage(image);
    }

    // A double click opens Many; two notches of the wheel scroll six rows.
    click(window, view.list()->rowRect(2), 2);
    // Row 2 is "Many". Its 41 rows are ".." followed by "ir 1.wav" to "ir 40.wav" in natural
    // order.
    ASSERT_TRUE(pump(dialog, [&] { return view.folder() == (root / "Many").string(); }));
    ASSERT_EQ(view.list()->rows().size(), 41u);
    int x = 0, y = 0;
    Window child = 0;
    const auto centre = view.list()->getViewSize().getCenter();
    XTranslateCoordinates(display, window, DefaultRootWindow(display), static_cast<int>(centre.x),
                          static_cast<int>(centre.y), &x, &y, &child);
    host->movePointer(x, y);
    // Button 5 is the wheel's downward notch in X. Two notches moving six rows means three rows
    // per notch.
    for (int notch = 0; notch < 2; ++notch)
    {
        host->pressButton(5);
        host->releaseButton(5);
    }
    host->sync();
    ASSERT_TRUE(pump(dialog, [&] { return view.list()->firstVisible() == 6; }));

    // The top row in sight is "ir 6.wav"; a click and "Open" choose it.
    click(window, view.list()->rowRect(6));
    // Row 6 is "ir 6.wav", because ".." holds index 0.
    ASSERT_TRUE(pump(dialog, [&] { return view.list()->selected() == 6; }));
    click(window, view.openButton()->getViewSize());
    ASSERT_TRUE(pump(dialog, [&] { return answers > 0; }));
    EXPECT_EQ(answer, std::optional<std::string>((root / "Many" / "ir 6.wav").string()));
    EXPECT_FALSE(dialog.isOpen());
}

TEST_F(OwnDialog, EscapeCancelAndTheCloseButtonEndWithoutAFile)
{
    // Served by poll() alone: no run loop from the host.
    X11FileDialog dialog(nullptr);
    // With no host loop, each event the dialog sees arrives through pump()'s calls to poll().
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Each way must end the dialog without a file; the same dialog object is reopened for every
    // way.
    const std::vector<std::pair<const char*, std::function<void(Window)>>> ways = {
        {"Escape", [&](Window) { keys({"Escape"}); }},
        {"Cancel", [&](Window w) { click(w, dialog.view()->cancelButton()->getViewSize()); }},
        {"the window manager's close button",
         [&](Window w) {
             // The ClientMessage is built as a window manager sends it for a close request:
             // WM_PROTOCOLS, format 32, and the WM_DELETE_WINDOW atom in the first slot.
             XEvent event{};
             event.xclient.type = ClientMessage;
             event.xclient.window = w;
             event.xclient.message_type = protocols;
             event.xclient.format = 32;
             event.xclient.data.l[0] = static_cast<long>(deleteWindow);
             XSendEvent(display, w, False, NoEventMask, &event);
             XFlush(display);
         }},
    };
    for (const auto& [way, act] : ways)
    {
        SCOPED_TRACE(way);
        open(dialog);
        const Window window = awaitWindow(dialog);
        ASSERT_TRUE(viewable(window));
        act(window);
        ASSERT_TRUE(pump(dialog, [&] { return answers > 0; }));
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(findWindow(kTitle), 0u);
    }

    // The owner's cancel closes the window and reports nothing.
    open(dialog);
    // The owner's cancel removes the window at once. The 100 ms of polling with a condition that
    // never holds gives any late answer time to arrive, and none may.
    ASSERT_TRUE(viewable(awaitWindow(dialog)));
    dialog.cancel();
    XSync(display, False);
    EXPECT_EQ(findWindow(kTitle), 0u);
    pump(dialog, [] { return false; }, 100ms);
    EXPECT_EQ(answers, 0);
}

} // namespace
