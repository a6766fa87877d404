#include "filedialog/X11FileDialog.h"

#include "filedialog/FileDialogView.h"
#include "filedialog/PollRunLoop.h"
#include "filedialog/Utf8Text.h"

#include "vstgui/lib/CFrame.h"
#include "vstgui/x11/X11ErrorTrap.h"
#include "vstgui/x11/X11PlatformFrame.h"

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace zelvar::filedialog {

using namespace VSTGUI;

namespace {

// Events of the top-level window handled per poll().
constexpr int kMaxEventsPerPoll = 64;

// The frame hands every key to the dialog's content, whichever view the
// pointer or the focus is on: a dialog's keys all mean the dialog.
class DialogFrame : public CFrame
{
public:
    using CFrame::CFrame;
    FileDialogView* content = nullptr;

    int32 onKeyDown(VstKeyCode& key) override { return content ? content->onKeyDown(key) : -1; }
};

bool hasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// The top-level window a window belongs to: the nearest ancestor a window
// manager marked as a client (WM_STATE), else the one right below the
// root. 0 when the window does not exist.
Window topLevelOf(Display* display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    Window current = window;
    // A bound on the depth, against a tree that changes under us.
    for (int depth = 0; depth < 64 && current; ++depth)
    {
        if (wmState != None && hasProperty(display, current, wmState))
            return current;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
    return 0;
}

} // namespace

struct X11FileDialog::Impl
{
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> hostLoop;
    PollRunLoop ownLoop;

    Display* display = nullptr;
    bool broken = false;
    Window window = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    int width = 0;
    int height = 0;
    DialogFrame* frame = nullptr;
    FileDialogView* view = nullptr;
    X11PlatformFrame* platformFrame = nullptr;

    FileDialogDone done;
    // Set once the player is done (the inner optional is the answer).
    std::optional<std::optional<std::string>> answer;

    Steinberg::Linux::IRunLoop* runLoop() { return hostLoop ? hostLoop.get() : &ownLoop; }
    bool createWindow(const FileDialogRequest& request);
    bool createFrame(const FileDialogRequest& request);
    void focusFrame();
    void handleEvent(XEvent& event);
    // Makes the frame and its content as big as the window.
    void followSize();
    void close();
};

bool X11FileDialog::Impl::createWindow(const FileDialogRequest& request)
{
    X11ErrorTrap trap(display);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    width = std::min(static_cast<int>(FileDialogView::kDefaultWidth), std::max(200, screenWidth - 40));
    height = std::min(static_cast<int>(FileDialogView::kDefaultHeight), std::max(160, screenHeight - 40));

    // Centred over the panel's window when there is one, else on the screen.
    int x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;
    Window owner = 0;
    if (request.parentWindow)
    {
        // A parent that is gone only costs the placement.
        X11ErrorTrap ownerTrap(display);
        owner = topLevelOf(display, static_cast<Window>(request.parentWindow));
        XWindowAttributes attributes{};
        Window child = 0;
        int ownerX = 0, ownerY = 0;
        if (owner && XGetWindowAttributes(display, owner, &attributes) &&
            XTranslateCoordinates(display, owner, root, 0, 0, &ownerX, &ownerY, &child))
        {
            x = ownerX + (attributes.width - width) / 2;
            y = ownerY + (attributes.height - height) / 2;
        }
        XSync(display, False);
        if (ownerTrap.hadError())
            owner = 0;
    }
    x = std::clamp(x, 0, std::max(0, screenWidth - width));
    y = std::clamp(y, 0, std::max(0, screenHeight - height));

    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = StructureNotifyMask | FocusChangeMask;
    window = XCreateWindow(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (!window)
        return false;

    const std::string title = validUtf8(request.title);
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint* classHint = XAllocClassHint();
    if (classHint)
    {
        classHint->res_name = const_cast<char*>("zelvar-file-dialog");
        classHint->res_class = const_cast<char*>("Zelvar");
        XSetClassHint(display, window, classHint);
        XFree(classHint);
    }
    protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
    if (owner)
        XSetTransientForHint(display, window, owner);
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints)
    {
        wmHints->flags = InputHint;
        wmHints->input = True;
        XSetWMHints(display, window, wmHints);
        XFree(wmHints);
    }
    XSizeHints* sizeHints = XAllocSizeHints();
    if (sizeHints)
    {
        sizeHints->flags = PPosition | PMinSize;
        sizeHints->x = x;
        sizeHints->y = y;
        sizeHints->min_width = static_cast<int>(FileDialogView::kMinWidth);
        sizeHints->min_height = static_cast<int>(FileDialogView::kMinHeight);
        XSetWMNormalHints(display, window, sizeHints);
        XFree(sizeHints);
    }
    XMapRaised(display, window);
    XSync(display, False);
    return !trap.hadError() && !broken;
}

bool X11FileDialog::Impl::createFrame(const FileDialogRequest& request)
{
    const CRect size(0, 0, width, height);
    frame = new DialogFrame(size);
    view = new FileDialogView(size, request, [this](std::optional<std::string> path) {
        if (!answer)
            answer = std::move(path);
    });
    frame->content = view;
    frame->addView(view);
    auto platform = X11PlatformFrame::create(frame, size, static_cast<uint32_t>(window), runLoop());
    if (!platform)
        return false;
    platformFrame = platform.get();
    frame->attachPlatformFrame(std::move(platform));
    return true;
}

void X11FileDialog::Impl::focusFrame()
{
    if (!platformFrame || broken)
        return;
    // Keys go to the frame's window, not to our top-level around it. Only
    // a viewable window can take the focus: without a window manager ours
    // is viewable at once, with one only after it mapped it.
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, static_cast<Window>(platformFrame->getWindow()), RevertToParent, CurrentTime);
    XFlush(display);
}

void X11FileDialog::Impl::handleEvent(XEvent& event)
{
    if (event.xany.window != window)
        return;
    switch (event.type)
    {
        case ClientMessage:
            // The window manager's close button.
            if (event.xclient.message_type == protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow && !answer)
                answer = std::optional<std::string>();
            break;
        case MapNotify: focusFrame(); break;
        case FocusIn:
            // The window manager gave the focus to our top-level: pass it on.
            if (event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
                focusFrame();
            break;
        case ConfigureNotify:
            if (event.xconfigure.width != width || event.xconfigure.height != height)
            {
                width = std::max(1, event.xconfigure.width);
                height = std::max(1, event.xconfigure.height);
                // The frame's window follows on the frame's next tick: from
                // inside its own callback, the frame sends what it changed
                // at once (here, outside it, the request could wait for
                // the next event on its connection).
                frame->startTimer(1, [this] { followSize(); });
            }
            break;
        case DestroyNotify:
            window = 0;
            if (!answer)
                answer = std::optional<std::string>();
            break;
        default: break;
    }
}

void X11FileDialog::Impl::followSize()
{
    const CRect size(0, 0, width, height);
    frame->setViewSize(size);
    view->setViewSize(size);
    frame->stopTimer();
}

void X11FileDialog::Impl::close()
{
    if (frame)
    {
        // Removes the views and the frame's window and unregisters it from
        // the run loop; the frame goes with its last reference.
        frame->close();
        frame = nullptr;
        view = nullptr;
        platformFrame = nullptr;
    }
    if (display)
    {
        {
            X11ErrorTrap trap(display);
            if (window && !broken)
                XDestroyWindow(display, window);
        }
        X11ErrorTrap trap(display);
        XCloseDisplay(display);
        display = nullptr;
    }
    window = 0;
    broken = false;
}

// ---------------------------------------------------------------------------

X11FileDialog::X11FileDialog(Steinberg::Linux::IRunLoop* runLoop) : impl_(std::make_unique<Impl>())
{
    impl_->hostLoop = runLoop;
}

X11FileDialog::~X11FileDialog()
{
    cancel();
}

bool X11FileDialog::open(const FileDialogRequest& request, FileDialogDone done)
{
    if (isOpen())
        return false;
    Impl& d = *impl_;
    d.display = XOpenDisplay(nullptr);
    if (!d.display)
        return false;
    X11ErrorTrap::watchConnection(d.display, &d.broken);
    d.answer.reset();
    if (!d.createWindow(request) || !d.createFrame(request))
    {
        d.close();
        return false;
    }
    d.done = std::move(done);
    d.focusFrame();
    return true;
}

void X11FileDialog::poll()
{
    Impl& d = *impl_;
    if (!d.display)
        return;
    if (!d.hostLoop)
        d.ownLoop.serve();
    if (!d.broken)
    {
        X11ErrorTrap trap(d.display);
        for (int i = 0; i < kMaxEventsPerPoll && !d.broken && XPending(d.display) > 0; ++i)
        {
            XEvent event;
            XNextEvent(d.display, &event);
            d.handleEvent(event);
        }
    }
    if (!d.answer && (d.broken || (d.platformFrame && d.platformFrame->isConnectionBroken())))
        d.answer = std::optional<std::string>();
    if (!d.answer)
        return;
    d.close();
    // Last: `done` may open the dialog again.
    auto done = std::move(d.done);
    d.done = nullptr;
    auto answer = std::move(*d.answer);
    d.answer.reset();
    if (done)
        done(std::move(answer));
}

bool X11FileDialog::isOpen() const
{
    return impl_->display != nullptr;
}

void X11FileDialog::cancel()
{
    impl_->close();
    impl_->done = nullptr;
    impl_->answer.reset();
}

uint32_t X11FileDialog::window() const
{
    return static_cast<uint32_t>(impl_->window);
}

FileDialogView* X11FileDialog::view() const
{
    return impl_->view;
}

} // namespace zelvar::filedialog
