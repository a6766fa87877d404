// zelvar-live with its panel, on a virtual display: the window appears with
// the plug-in's editor in it, its title carries the status, and closing it
// stops the program with the state saved. The window's picture is kept
// beside the test (the README shows it). With --scale the panel opens at
// that scale, and the window resizes with the panel's proportions kept.
#include "ChildProcess.h"
#include "JackServer.h"
#include "ProbeClient.h"
#include "XvfbServer.h"

// Before Xlib, whose macros (None, Bool) would rename gtest's own names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace livetest;

namespace {

struct Display_
{
    // Owns the connection: a failed open leaves d null, which the tests assert against, and the
    // destructor closes only a real one.
    explicit Display_(const std::string& name) : d(XOpenDisplay(name.c_str())) {}
    ~Display_()
    {
        if (d)
            XCloseDisplay(d);
    }
    Display* d;
};

// Our top-level window: the one whose class names zelvar-live.
Window findLiveWindow(Display* d)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only the root's direct children are searched, so the match is on the top-level window's
    // res_name.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        XClassHint hint{};
        if (XGetClassHint(d, children[i], &hint))
        {
            if (hint.res_name && std::string(hint.res_name) == "zelvar-live")
                found = children[i];
            // Both hint strings are freed once XGetClassHint succeeds, whether or not the window
            // matched.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool hasViewableChild(Display* d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool viewable = false;
    if (XQueryTree(d, w, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a{};
            // True once any child is mapped and viewable; the first child that is viewable settles
            // it, but every child is still visited.
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                viewable = true;
        }
    if (children)
        XFree(children);
    return viewable;
}

// A text property as it is stored, and its type's name.
std::string textProperty(Display* d, Window w, const char* property, std::string* type = nullptr)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in 32-bit units, so up to 4096 bytes of text are read.
    if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1024, False, AnyPropertyType, &actualType,
                           &format, &count, &after, &data) == Success &&
        data)
    {
        // Only 8-bit data is kept as text; any other format leaves it empty, while the type name
        // is still reported.
        if (format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    if (type)
    {
        char* name = actualType != None ? XGetAtomName(d, actualType) : nullptr;
        *type = name ? name : "";
        if (name)
            XFree(name);
    }
    return text;
}

std::string title(Display* d, Window w)
{
    return textProperty(d, w, "_NET_WM_NAME");
}

// The window's pixels, and how many distinct colours they hold; written as
// a PNG when a path is given.
struct Picture
{
    std::vector<unsigned long> pixels;
    int colours = 0;
};

Picture grabWindow(Display* d, Window w, const std::string& path = {})
{
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    // Reads the whole window at its current size; if no image comes back, an empty Picture with
    // zero colours is returned.
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    Picture picture;
    if (!image)
        return picture;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned long> colours;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.pixels.push_back(pixel);
            *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = static_cast<uint32_t>(pixel & 0xFFFFFF);
            // Counting stops at 64 distinct colours, which is enough for the "more than 16" check
            // and keeps the search short.
            if (colours.size() < 64 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
                colours.push_back(pixel);
        }
    // Tells cairo its buffer was written directly, before it is saved as a PNG.
    cairo_surface_mark_dirty(surface);
    if (!path.empty())
        cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    picture.colours = static_cast<int>(colours.size());
    return picture;
}

// What a window manager sends for the close button.
void sendClose(Display* d, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which is what
    // a window manager's close request does.
    XSendEvent(d, window, False, NoEventMask, &close);
    XFlush(d);
}

// The size of a window and of its first child (the editor's).
struct Sizes
{
    int width = 0, height = 0, childWidth = 0, childHeight = 0;
};

Sizes sizesOf(Display* d, Window w)
{
    Sizes sizes;
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a))
    {
        sizes.width = a.width;
        sizes.height = a.height;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Child sizes stay zero when the window has no children yet.
    if (XQueryTree(d, w, &root, &parent, &children, &count) && count > 0 && XGetWindowAttributes(d, children[0], &a))
    {
        sizes.childWidth = a.width;
        sizes.childHeight = a.height;
    }
    if (children)
        XFree(children);
    return sizes;
}

TEST(LiveWindowTest, ThePanelPlaysInItsWindowAndClosingItStopsWithTheStateSaved)
{
    if (!jackdAvailable())
        GTEST_SKIP() << "no jackd here (the full package set installs jackd2)";
    PanelTest::XvfbServer xvfb(24, 1024, 480);
    if (!xvfb.isRunning())
        GTEST_SKIP() << xvfb.error();
    const fs::path folder = fs::temp_directory_path() / ("zelvar-live-window-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The pid in the server and folder names keeps parallel runs of the test apart.
    JackServer server("zelvar-window-" + std::to_string(::getpid()), 48000, 128, folder.string());
    ASSERT_TRUE(server.ready()) << server.log();

    // JACK_DEFAULT_SERVER points the program at the private server, and XDG_CONFIG_HOME puts its
    // saved state under the folder, where the test later looks for zelvar/live.state.
    ChildProcess live({ZELVAR_LIVE_EXE, "--no-connect"},
                      {{"JACK_DEFAULT_SERVER", server.name()}, {"XDG_CONFIG_HOME", folder.string()},
                       {"DISPLAY", xvfb.displayName()}, {"GDK_SCALE", ""}},
                      (folder / "out").string(), (folder / "err").string());
    Display_ display(xvfb.displayName());
    ASSERT_NE(display.d, nullptr);
    Window window = 0;
    // The wait also ends if the program exits early; `&& window` then fails the assertion and
    // prints its errors.
    ASSERT_TRUE(waitUntil([&] { return (window = findLiveWindow(display.d)) != 0 || !live.running(); },
                          std::chrono::seconds(20)) &&
                window)
        << live.errors();
    EXPECT_TRUE(waitUntil([&] { return hasViewableChild(display.d, window); }, std::chrono::seconds(10)))
        << "the plug-in's editor is in the window";
    EXPECT_TRUE(waitUntil([&] { return title(display.d, window).find("DSP") != std::string::npos; },
                          std::chrono::seconds(10)))
        << "the status reaches the title: \"" << title(display.d, window) << "\"";
    // UTF-8 for window managers that read _NET_WM_NAME, ASCII (a valid
    // Latin-1 STRING) in the legacy WM_NAME for the rest.
    std::string type, legacyType;
    const std::string utf8 = textProperty(display.d, window, "_NET_WM_NAME", &type);
    const std::string legacy = textProperty(display.d, window, "WM_NAME", &legacyType);
    EXPECT_EQ(type, "UTF8_STRING");
    // rfind with position 0 checks that the title starts with the prefix.
    EXPECT_EQ(utf8.rfind("Zelvar  \u00b7  DSP ", 0), 0u) << utf8;
    EXPECT_EQ(legacyType, "STRING");
    EXPECT_EQ(legacy.rfind("Zelvar  -  DSP ", 0), 0u) << legacy;
    // Every byte of the legacy title must lie between 1 and 126, within ASCII.
    EXPECT_TRUE(std::all_of(legacy.begin(), legacy.end(), [](char c) { return c > 0 && c < 0x7f; })) << legacy;
    XWindowAttributes a{};
    XGetWindowAttributes(display.d, window, &a);
    // 855 x 325 is the panel's size at scale 1; the scale test's numbers derive from it.
    EXPECT_EQ(a.width, 855);
    EXPECT_EQ(a.height, 325);
    // Let the panel's first paint land, then play into it: the meters
    // follow, carried from the audio thread to the panel's controller.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture quiet = grabWindow(display.d, window);
    EXPECT_GT(quiet.colours, 16) << "the panel is drawn";
    ProbeClient probe(server.name(), "probe", 1024);
    ASSERT_TRUE(probe.ok());
    // The probe plays into the program's ports directly because it was started with --no-connect.
    ASSERT_TRUE(probe.connectTo("zelvar"));
    probe.playTone(0.3f, 110.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // ZELVAR_LIVE_SCREENSHOT=docs/live.png puts the picture in the README.
    const char* screenshot = std::getenv("ZELVAR_LIVE_SCREENSHOT");
    const Picture playing =
        grabWindow(display.d, window, screenshot ? screenshot : ZELVAR_LIVE_OUTPUT "/zelvar-live-window.png");
    // Differs from the quiet picture only if something on the panel changed while the tone played.
    EXPECT_NE(playing.pixels, quiet.pixels) << "the meters move while it plays";

    sendClose(display.d, window);
    int status = -100;
    // A close from the window manager must end the process within 20 s, with status 0, and leave
    // the saved state behind.
    ASSERT_TRUE(live.wait(std::chrono::seconds(20), status)) << "closing the window stops the program";
    EXPECT_EQ(status, 0) << live.errors();
    EXPECT_TRUE(fs::exists(folder / "zelvar" / "live.state"));
    EXPECT_EQ(findLiveWindow(display.d), 0u);
    fs::remove_all(folder);
}

TEST(LiveWindowTest, ScaleOpensThePanelAtItsSizeAndResizingKeepsItsProportions)
{
    if (!jackdAvailable())
        GTEST_SKIP() << "no jackd here (the full package set installs jackd2)";
    PanelTest::XvfbServer xvfb(24, 1800, 700);
    if (!xvfb.isRunning())
        GTEST_SKIP() << xvfb.error();
    const fs::path folder = fs::temp_directory_path() / ("zelvar-live-scale-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_CONFIG_HOME", folder.string()}, {"DISPLAY", xvfb.displayName()}, {"GDK_SCALE", ""}};

    // A scale out of range is a bad command line.
    for (const char* bad : {"0.5", "4", "two", "1.5x"})
    {
        ChildProcess refused({ZELVAR_LIVE_EXE, "--scale", bad}, env, (folder / "out").string(), (folder / "err").string());
        int status = -100;
        ASSERT_TRUE(refused.wait(std::chrono::seconds(20), status));
        EXPECT_EQ(status, 1) << bad;
    }

    JackServer server("zelvar-scale-" + std::to_string(::getpid()), 48000, 128, folder.string());
    ASSERT_TRUE(server.ready()) << server.log();
    auto withServer = env;
    withServer.emplace_back("JACK_DEFAULT_SERVER", server.name());
    ChildProcess live({ZELVAR_LIVE_EXE, "--no-connect", "--scale", "2"}, withServer, (folder / "out").string(),
                      (folder / "err").string());
    Display_ display(xvfb.displayName());
    ASSERT_NE(display.d, nullptr);
    Window window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = findLiveWindow(display.d)) != 0 || !live.running(); },
                          std::chrono::seconds(20)) &&
                window)
        << live.errors();
    ASSERT_TRUE(waitUntil([&] { return hasViewableChild(display.d, window); }, std::chrono::seconds(10)));
    Sizes sizes = sizesOf(display.d, window);
    // Scale 2 doubles 855 x 325 to 1710 x 650, and the editor fills the window exactly.
    EXPECT_EQ(sizes.width, 1710);
    EXPECT_EQ(sizes.height, 650);
    EXPECT_EQ(sizes.childWidth, 1710);
    EXPECT_EQ(sizes.childHeight, 650);

    // The window manager learns the range (0.75x..3x) and the proportions.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display.d, window, &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), PMinSize | PMaxSize | PAspect);
    // The range 0.75x to 3x: 855 x 0.75 = 641.25 gives 641, 325 x 0.75 = 243.75 gives 244, and 3x
    // gives 2565 x 975.
    EXPECT_EQ(hints.min_width, 641);
    EXPECT_EQ(hints.min_height, 244);
    EXPECT_EQ(hints.max_width, 2565);
    EXPECT_EQ(hints.max_height, 975);
    // Cross-multiplying checks that the minimum aspect equals 855:325 without relying on how the
    // ratio is reduced.
    EXPECT_EQ(hints.min_aspect.x * 325, hints.min_aspect.y * 855);

    // A resize that ignores the proportions: the panel follows the width
    // (moved more) and the window takes the panel's shape.
    XResizeWindow(display.d, window, 1282, 600);
    XFlush(display.d);
    EXPECT_TRUE(waitUntil(
        [&] {
            // Sizes are refreshed on each poll, so a failure prints the last sizes seen.
            sizes = sizesOf(display.d, window);
            return sizes.width == 1282 && sizes.height == 487 && sizes.childWidth == 1282 && sizes.childHeight == 487;
        },
        std::chrono::seconds(10)))
        << sizes.width << " x " << sizes.height << ", panel " << sizes.childWidth << " x " << sizes.childHeight;

    sendClose(display.d, window);
    int status = -100;
    ASSERT_TRUE(live.wait(std::chrono::seconds(20), status));
    EXPECT_EQ(status, 0) << live.errors();
    // The folder is removed only when the run reaches this line; an earlier failed assertion
    // leaves it behind.
    fs::remove_all(folder);
}

} // namespace
