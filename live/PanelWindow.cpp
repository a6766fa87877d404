/*
 * Puts the plug-in's editor in a top-level X11 window and keeps the two the same size. The
 * constructor works in a fixed order: it opens the display, creates the view and gives it the
 * scale, then creates and maps the window with its hints and titles, and only after that attaches
 * the editor and watches the connection. Any failure stops there with error_ set, and the
 * destructor undoes only what got done. Afterwards, window-manager events come through
 * handleEvents and the editor's own size requests through resizeView, both sharing holdSize and
 * width_/height_.
 */
#include "live/PanelWindow.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

namespace zelvar::live {

using namespace Steinberg;

namespace {

// The constructor installs this for the whole process; returning 0 lets Xlib carry on after a
// protocol error instead of ending the program through its default handler.
int ignoreErrors(Display*, XErrorEvent*)
{
    // A stale window of the editor, a property on a dying window: nothing
    // the program needs to stop for.
    return 0;
}

// The title in ASCII: a middle dot becomes a hyphen, any other character
// beyond ASCII a question mark (one per character, not per byte).
std::string asciiTitle(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80)
        {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length, and a stray continuation byte counts as one
        // character. Clamping keeps a sequence cut short at the end inside the string.
        std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3
                                            : lead >= 0xc0   ? 2
                                                             : 1;
        length = std::min(length, utf8.size() - i);
        // The whole sequence must match the middle dot to become a hyphen; "é", two bytes, becomes
        // one question mark.
        out += utf8.compare(i, length, "\u00b7") == 0 ? '-' : '?';
        i += length;
    }
    return out;
}

} // namespace

// Xlib's handles live here, so the header only forward-declares this type; window stays 0 until it
// is created, which setTitle checks.
struct PanelWindow::X11
{
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    Atom netWmName = 0;
    Atom utf8 = 0;
};

PanelWindow::PanelWindow(Vst::IEditController* controller, RunLoop& runLoop, const std::string& title, double scale)
: x_(std::make_unique<X11>())
, runLoop_(runLoop)
{
    const char* name = std::getenv("DISPLAY");
    x_->display = XOpenDisplay(nullptr);
    if (!x_->display)
    {
        error_ = std::string("cannot open the X display") + (name && *name ? std::string(" ") + name : " ($DISPLAY is not set)") +
                 "; --headless runs without the panel";
        return;
    }
    XSetErrorHandler(ignoreErrors);

    view_ = controller ? controller->createView(Vst::ViewType::kEditor) : nullptr;
    if (!view_)
    {
        error_ = "the plug-in has no editor; --headless runs without one";
        return;
    }
    if (view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        error_ = "the plug-in's editor cannot live in an X11 window";
        return;
    }
    // Only a positive scale is passed on, and an editor without the scaling interface is left at
    // its own scale.
    if (scale > 0)
    {
        // As a host that scales its windows tells the editor, before it
        // asks for the size.
        IPlugViewContentScaleSupport* scaling = nullptr;
        if (view_->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) == kResultOk &&
            scaling)
        {
            scaling->setContentScaleFactor(static_cast<IPlugViewContentScaleSupport::ScaleFactor>(scale));
            scaling->release();
        }
    }
    ViewRect size{};
    // An editor that reports no size, or an empty one, gets a 640 by 400 window.
    if (view_->getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
        size = ViewRect(0, 0, 640, 400);
    const unsigned width = static_cast<unsigned>(size.getWidth());
    const unsigned height = static_cast<unsigned>(size.getHeight());
    // Recorded so that followWindowSize ignores the first ConfigureNotify at this size.
    width_ = size.getWidth();
    height_ = size.getHeight();

    Display* d = x_->display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d, screen);
    attributes.event_mask = StructureNotifyMask;
    x_->window = XCreateWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    // The hints are set before mapping, so the window manager already has them when it first
    // places the window.
    holdSize(static_cast<int>(width), static_cast<int>(height));
    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("zelvar-live");
    classHint->res_class = const_cast<char*>("Zelvar");
    XSetClassHint(d, x_->window, classHint);
    XFree(classHint);
    // The atoms are interned before setTitle, which needs the two name atoms; the delete atom is
    // kept to match the close message in handleEvents.
    x_->deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    x_->netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    x_->utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetWMProtocols(d, x_->window, &x_->deleteWindow, 1);
    setTitle(title);
    XMapWindow(d, x_->window);
    // The server has created and mapped the window before its ID is handed to the editor.
    XSync(d, False);

    // The frame is set before attached(), so an editor that asks for a new size while attaching
    // reaches resizeView.
    view_->setFrame(this);
    if (view_->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(x_->window)), kPlatformTypeX11EmbedWindowID) !=
        kResultOk)
    {
        error_ = "the plug-in's editor did not open";
        return;
    }
    attached_ = true;
    runLoop_.watch(ConnectionNumber(d), [this] { handleEvents(); });
}

PanelWindow::~PanelWindow()
{
    // The watch is removed first, so handleEvents cannot run while the editor and window are taken
    // down.
    if (x_->display)
        runLoop_.unwatch(ConnectionNumber(x_->display));
    if (view_)
    {
        if (attached_)
            view_->removed();
        view_->setFrame(nullptr);
        view_->release();
    }
    if (x_->display)
    {
        // Once the server has gone, the window no longer exists, so only the display is closed.
        if (x_->window && !displayLost_)
            XDestroyWindow(x_->display, x_->window);
        XCloseDisplay(x_->display);
    }
}

void PanelWindow::holdSize(int width, int height)
{
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    if (view_->canResize() == kResultTrue)
    {
        // The editor's constraint tells its range: the smallest and the
        // largest sizes it makes of absurd ones. The largest also gives the
        // proportions most exactly.
        ViewRect smallest(0, 0, 1, 1), largest(0, 0, 1 << 20, 1 << 20);
        // For example, an editor that clamps every size to between 480x300 and 1920x1200 gives
        // those as the minimum and maximum, with 1920:1200 as the fixed aspect.
        if (view_->checkSizeConstraint(&smallest) == kResultTrue && view_->checkSizeConstraint(&largest) == kResultTrue &&
            smallest.getWidth() > 0 && smallest.getHeight() > 0 && largest.getWidth() >= smallest.getWidth() &&
            largest.getHeight() >= smallest.getHeight())
        {
            hints->flags |= PAspect;
            hints->min_width = smallest.getWidth();
            hints->min_height = smallest.getHeight();
            hints->max_width = largest.getWidth();
            hints->max_height = largest.getHeight();
            hints->min_aspect.x = hints->max_aspect.x = largest.getWidth();
            hints->min_aspect.y = hints->max_aspect.y = largest.getHeight();
        }
        else
        {
            // A resizable editor whose constraint fails the probes gets no hints at all;
            // followWindowSize then fits the editor to whatever size the window takes.
            hints->flags = 0;
        }
    }
    XSetWMNormalHints(x_->display, x_->window, hints);
    XFree(hints);
}

void PanelWindow::followWindowSize(int width, int height)
{
    // This also ends the round trip of our own XResizeWindow, whose ConfigureNotify arrives at the
    // size already stored.
    if (width == width_ && height == height_)
        return;
    ViewRect rect(0, 0, width, height);
    if (view_->checkSizeConstraint(&rect) != kResultTrue)
        return;
    view_->onSize(&rect);
    width_ = rect.getWidth();
    height_ = rect.getHeight();
    // A window manager that ignores the proportions, or a resize from a
    // program, gets the window put back to the panel's shape.
    if (width_ != width || height_ != height)
    {
        // For example, an 8:5 editor given 1000x700 may answer 1000x625; the window is resized to
        // that, and the ConfigureNotify that follows stops at the first check.
        XResizeWindow(x_->display, x_->window, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        XFlush(x_->display);
    }
}

void PanelWindow::setTitle(const std::string& title)
{
    if (!x_->display || !x_->window || displayLost_)
        return;
    // Window managers that know _NET_WM_NAME show it as UTF-8; the legacy
    // WM_NAME is Latin-1 text to the rest, so it gets an ASCII form.
    XChangeProperty(x_->display, x_->window, x_->netWmName, x_->utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    const std::string ascii = asciiTitle(title);
    XChangeProperty(x_->display, x_->window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(ascii.data()), static_cast<int>(ascii.size()));
    XFlush(x_->display);
}

void PanelWindow::handleEvents()
{
    Display* d = x_->display;
    // A readable connection with nothing to read has been closed by the
    // server. Xlib would end the program on reading it; we leave through
    // our own path instead, which saves the state.
    if (XEventsQueued(d, QueuedAlready) == 0)
    {
        char probe;
        // The peek leaves any byte for Xlib. Only 0, end of stream, counts as closed; -1 with
        // nothing waiting does not.
        if (::recv(ConnectionNumber(d), &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
        {
            displayLost_ = true;
            closeRequested_ = true;
            // Unwatching stops the run loop waking on a closed connection; closeRequested_ sends
            // the program down its normal exit.
            runLoop_.unwatch(ConnectionNumber(d));
            return;
        }
    }
    // Drains every pending event, since one wakeup may bring several and Xlib may already hold
    // some in its queue.
    while (XPending(d) > 0)
    {
        XEvent event;
        XNextEvent(d, &event);
        // This message comes because the constructor registered WM_DELETE_WINDOW. A size change is
        // followed only for an editor that can resize; a fixed one is held by its hints.
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == x_->deleteWindow)
            closeRequested_ = true;
        else if (event.type == DestroyNotify && event.xdestroywindow.window == x_->window)
            closeRequested_ = true;
        else if (event.type == ConfigureNotify && event.xconfigure.window == x_->window && view_ &&
                 view_->canResize() == kResultTrue)
            followWindowSize(event.xconfigure.width, event.xconfigure.height);
    }
}

tresult PLUGIN_API PanelWindow::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || view != view_ || !newSize || !x_->display || displayLost_)
        return kInvalidArgument;
    const int width = newSize->getWidth(), height = newSize->getHeight();
    if (width <= 0 || height <= 0)
        return kInvalidArgument;
    // The hints are updated first so the window manager allows the new size. width_ and height_
    // are stored before XResizeWindow, so followWindowSize skips the ConfigureNotify it causes.
    holdSize(width, height);
    width_ = width;
    height_ = height;
    XResizeWindow(x_->display, x_->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(x_->display);
    view_->onSize(newSize);
    return kResultTrue;
}

tresult PLUGIN_API PanelWindow::queryInterface(const TUID queried, void** obj)
{
    // Both interfaces resolve to this object with no reference counting, since addRef and release
    // always return 1.
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    // The run-loop interface is answered by RunLoop itself, so the editor registers its event
    // handlers and timers with the program's loop.
    if (FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
        return runLoop_.queryInterface(queried, obj);
    *obj = nullptr;
    return kNoInterface;
}

} // namespace zelvar::live
