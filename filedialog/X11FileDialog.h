// Our own file dialog on X11, for desktops without a portal: a top-level
// window of its own (a dialog, transient for the panel's top-level window
// and centred over it) holding a CFrame with a FileDialogView, drawn by
// the GUI layer exactly as the panel is.
//
// It runs on the panel's thread and never blocks it. The frame's window
// (an X11PlatformFrame inside our top-level) is driven by a run loop: the
// host's, when the owner passes it, so the dialog answers keys and clicks
// as promptly as the panel; else a PollRunLoop served from poll(). The
// top-level window itself (the window manager's close button, focus, size)
// is read in poll(), without waiting. When the player is done, the view
// records the answer; the next poll() closes the window and then calls
// `done`, so nothing is destroyed while its own event is being handled.
//
// X errors on our connections are trapped (X11ErrorTrap) and never reach
// the host; a lost connection ends the dialog with nullopt.
#pragma once

#include "filedialog/FileDialog.h"

namespace Steinberg::Linux {
class IRunLoop;
}

namespace zelvar::filedialog {

class FileDialogView;

class X11FileDialog final : public IFileDialog
{
public:
    // `runLoop` may be null; the dialog keeps a reference to it.
    explicit X11FileDialog(Steinberg::Linux::IRunLoop* runLoop = nullptr);
    ~X11FileDialog() override;
    X11FileDialog(const X11FileDialog&) = delete;
    X11FileDialog& operator=(const X11FileDialog&) = delete;

    // False when there is no display or the window cannot be made.
    bool open(const FileDialogRequest& request, FileDialogDone done) override;
    void poll() override;
    bool isOpen() const override;
    void cancel() override;

    // The dialog's top-level window (an XID), 0 when closed; its content,
    // null when closed. For the owner's tests.
    uint32_t window() const;
    FileDialogView* view() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvar::filedialog
