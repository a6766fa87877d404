// The file dialog on Linux: the desktop's file chooser through the portal,
// and where no portal takes the request (no session bus, no portal on it,
// an error, no answer within the answer time), a dialog of our own opened
// with the same request, so the player always gets a dialog. Either way
// `done` is called once, from poll().
#pragma once

#include "filedialog/PortalFileDialog.h"

namespace zelvar::filedialog {

class LinuxFileDialog final : public IFileDialog
{
public:
    // Makes our own dialog when it is needed.
    using FallbackFactory = std::function<std::unique_ptr<IFileDialog>()>;

    explicit LinuxFileDialog(FallbackFactory makeFallback,
                             std::chrono::milliseconds answerTime = PortalFileDialog::kDefaultAnswerTime);
    ~LinuxFileDialog() override;

    bool open(const FileDialogRequest& request, FileDialogDone done) override;
    void poll() override;
    bool isOpen() const override;
    void cancel() override;

private:
    bool openFallback();
    void deliver(std::optional<std::string> path);

    FallbackFactory makeFallback_;
    PortalFileDialog portal_;
    std::unique_ptr<IFileDialog> fallback_;
    FileDialogRequest request_;
    FileDialogDone done_;
    bool fallbackDue_ = false;
};

} // namespace zelvar::filedialog
