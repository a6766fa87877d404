/*
 * Runs the portal dialog first and opens the fallback dialog with the same request when the portal
 * gives up, routing both answers through one stored `done`.
 */
#include "filedialog/LinuxFileDialog.h"

#include "filedialog/X11FileDialog.h"

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

namespace zelvar::filedialog {

LinuxFileDialog::LinuxFileDialog(FallbackFactory makeFallback, std::chrono::milliseconds answerTime)
: makeFallback_(std::move(makeFallback))
, portal_([this] { fallbackDue_ = true; }, answerTime)
{
}

LinuxFileDialog::~LinuxFileDialog()
{
    cancel();
}

bool LinuxFileDialog::open(const FileDialogRequest& request, FileDialogDone done)
{
    if (isOpen())
        return false;
    request_ = request;
    done_ = std::move(done);
    fallbackDue_ = false;
    if (portal_.open(request, [this](std::optional<std::string> path) { deliver(std::move(path)); }))
        return true;
    // A portal that cannot even connect hands the request straight to the fallback.
    if (openFallback())
        return true;
    done_ = nullptr;
    return false;
}

bool LinuxFileDialog::openFallback()
{
    // The fallback is made on first need and kept for later requests.
    if (!fallback_ && makeFallback_)
        fallback_ = makeFallback_();
    return fallback_ && fallback_->open(request_, [this](std::optional<std::string> path) { deliver(std::move(path)); });
}

void LinuxFileDialog::deliver(std::optional<std::string> path)
{
    // It is taken out before the call, so `done` may open a new dialog and a second deliver finds
    // nothing to call.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(std::move(path));
}

void LinuxFileDialog::poll()
{
    portal_.poll();
    if (fallbackDue_)
    {
        // The portal did not take the request: ours does, or the dialog
        // has failed.
        fallbackDue_ = false;
        if (!openFallback())
            return deliver(std::nullopt);
    }
    if (fallback_)
        fallback_->poll();
}

bool LinuxFileDialog::isOpen() const
{
    // Counting fallbackDue_ makes open() refuse in the gap between the portal giving up and the
    // fallback opening.
    return portal_.isOpen() || fallbackDue_ || (fallback_ && fallback_->isOpen());
}

void LinuxFileDialog::cancel()
{
    portal_.cancel();
    fallbackDue_ = false;
    if (fallback_)
        fallback_->cancel();
    done_ = nullptr;
}

std::unique_ptr<IFileDialog> createFileDialog(Steinberg::FUnknown* hostServices)
{
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    // Without host services, or when the host lends no run loop, the fallback gets a null run
    // loop.
    if (hostServices)
        runLoop = Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop>(hostServices);
    return std::make_unique<LinuxFileDialog>(
        [runLoop]() -> std::unique_ptr<IFileDialog> { return std::make_unique<X11FileDialog>(runLoop.get()); });
}

} // namespace zelvar::filedialog
