// The file dialog on Windows: the system's common dialog
// (GetOpenFileNameW), owned by the panel's top-level window. It is modal:
// open() runs the dialog's own message loop until the player is done (the
// host's windows, the panel's timer among them, go on being served by that
// loop meanwhile), and the answer is handed to `done` by the next poll(),
// as on the other platforms.
//
// The host may close the panel while the dialog is up: from inside the
// loop, poll() delivers nothing and open() is refused; cancel() and the
// destructor ask the dialog to close (it counts as open until its loop has
// ended), and open() touches nothing of a dialog object that was destroyed
// meanwhile.
#pragma once

#include "filedialog/FileDialog.h"

namespace zelvar::filedialog {

class Win32FileDialog final : public IFileDialog
{
public:
    Win32FileDialog();
    ~Win32FileDialog() override;
    Win32FileDialog(const Win32FileDialog&) = delete;
    Win32FileDialog& operator=(const Win32FileDialog&) = delete;

    // Returns when the dialog has closed; false when it could not be shown.
    bool open(const FileDialogRequest& request, FileDialogDone done) override;
    void poll() override;
    bool isOpen() const override;
    void cancel() override;

private:
    // Cleared when this object is destroyed, for an open() still inside
    // the dialog's loop.
    std::shared_ptr<bool> alive_;
    bool running_ = false;
    bool cancelled_ = false;
    std::string title_;
    FileDialogDone done_;
    std::optional<std::optional<std::string>> answer_;
};

} // namespace zelvar::filedialog
