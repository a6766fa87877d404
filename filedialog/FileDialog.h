// A file dialog for the panel: the player picks one file to open (a cabinet
// impulse response, say), and the answer comes back later, on the
// user-interface thread, so that the host's user-interface thread never
// waits while the player chooses.
//
// Everything here is called on the user-interface thread. The owner opens
// the dialog, calls poll() from its timer (about every 50 ms) and gets the
// chosen file's path, or nothing, through the `done` it gave to open():
//
//     dialog = createFileDialog(plugFrame);
//     dialog->open(request, [this](std::optional<std::string> path) { ... });
//     ... on every tick of the panel's timer: dialog->poll();
//
// Which dialog: on Linux the desktop's own file chooser through the XDG
// desktop portal (D-Bus), and where no portal answers, a dialog of our own
// drawn with the panel's GUI layer in a window of its own; on Windows the
// system's common dialog, which runs its own message loop while it is open
// (that is how Windows does it), so its answer too is delivered by poll().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Steinberg {
class FUnknown;
}

namespace zelvar::filedialog {

struct FileDialogRequest
{
    std::string title;  // "Load a cabinet impulse response"
    // Where to start (UTF-8); empty: the user's home. A file stands for its
    // folder (our own dialog and Windows' then have it selected).
    std::string folder;
    // Named groups of glob patterns, for example
    // {"Audio files", {"*.wav", "*.aif", "*.aiff", "*.flac"}}; a file
    // matching any of them is shown. Empty: every file.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    // The panel's native window: an X11 window id, or an HWND. The dialog
    // stays above the window this belongs to. 0: none.
    uintptr_t parentWindow = 0;
};

// The chosen file's path (UTF-8), or nullopt when the player cancelled or
// the dialog failed.
using FileDialogDone = std::function<void(std::optional<std::string>)>;

class IFileDialog
{
public:
    virtual ~IFileDialog() = default;
    // Opens the dialog; `done` is called once, later, on the UI thread from
    // poll(), with the chosen file's path (UTF-8) or nullopt when cancelled
    // or failed. False when it could not open at all, or when it is open
    // already.
    virtual bool open(const FileDialogRequest& request, FileDialogDone done) = 0;
    // The owner's timer (about every 50 ms on the UI thread) calls this; it
    // never blocks. `done` may open the dialog again.
    virtual void poll() = 0;
    // From open() until `done` has been called (or cancel()).
    virtual bool isOpen() const = 0;
    // Closes a dialog that is still open; `done` is not called afterwards.
    // The destructor does the same.
    virtual void cancel() = 0;
};

// The platform's dialog: on Linux the portal, falling back to our own; on
// Windows the common dialog.
//
// `hostServices` is what the host lends the panel, asked for the services
// the dialog can use: on Linux the host's run loop (Linux::IRunLoop, which
// a VST 3 host offers through the view's IPlugFrame), which then carries
// the events of our own dialog's window, so that it answers at once;
// without one, that window is served from poll(). The dialog keeps a
// reference to the run loop: destroy the dialog before the view is removed.
// Windows needs nothing.
std::unique_ptr<IFileDialog> createFileDialog(Steinberg::FUnknown* hostServices = nullptr);

} // namespace zelvar::filedialog
