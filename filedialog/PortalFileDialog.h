// The desktop's file chooser through the XDG desktop portal: the method
// OpenFile of org.freedesktop.portal.FileChooser on the session bus, the
// answer arriving later as the Response signal of the request object the
// portal makes for us.
//
// Nothing here waits. open() connects and queues the bus's Hello; each
// poll() reads what the connection holds without blocking and takes the
// next step: with our unique name known, it subscribes to the Response of
// the request object it is about to cause, then calls OpenFile (the bus
// handles our messages in order, so the subscription is in place before
// the portal can answer).
//
// The connection is our own, opened privately to the session bus's
// address, never one a host or a toolkit in the same process shares: our
// messages, subscriptions and reads stay out of their way and theirs out
// of ours.
//
// When no portal takes the request within the answer time (no such name on
// the bus, an error reply, no reply at all), or the bus goes away before
// it does, the dialog closes and calls `onUnavailable` instead of `done`:
// the owner then shows a dialog of its own. Once the portal has the
// request, the player may take as long as they like.
#pragma once

#include "filedialog/FileDialog.h"

#include <chrono>

namespace zelvar::filedialog {

class PortalFileDialog final : public IFileDialog
{
public:
    static constexpr std::chrono::milliseconds kDefaultAnswerTime{1000};

    explicit PortalFileDialog(std::function<void()> onUnavailable,
                              std::chrono::milliseconds answerTime = kDefaultAnswerTime);
    ~PortalFileDialog() override;
    PortalFileDialog(const PortalFileDialog&) = delete;
    PortalFileDialog& operator=(const PortalFileDialog&) = delete;

    // False when there is no session bus to ask (no address, or it cannot
    // be connected to).
    bool open(const FileDialogRequest& request, FileDialogDone done) override;
    void poll() override;
    bool isOpen() const override;
    // Also asks the portal to close its dialog.
    void cancel() override;

    // $DBUS_SESSION_BUS_ADDRESS, else the per-user bus socket
    // $XDG_RUNTIME_DIR/bus when it exists; "" when neither. (Never a bus
    // started for the purpose: a plug-in does not spawn daemons.)
    static std::string sessionBusAddress();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvar::filedialog
