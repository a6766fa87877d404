/*
 * Shows the Windows open-file dialog and hands its answer over later. open() builds the dialog's
 * strings on its own stack, runs GetOpenFileNameW to the end and stores the result in answer_; the
 * next poll() passes that to done_. cancel() may run from inside the dialog's loop, so it only
 * posts a cancel and sets cancelled_, which open() checks when the call returns. alive_ lets
 * open() see that the object was destroyed meanwhile.
 */
#include "filedialog/Win32FileDialog.h"

#include "filedialog/Utf8Text.h"
#include "filedialog/Win32DialogStrings.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdlib>
#include <vector>

namespace zelvar::filedialog {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 code units");

namespace {

// Long paths (\\?\ form) may reach 32767 characters.
constexpr size_t kPathCapacity = 32768;

const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

struct FindDialog
{
    std::u16string title;
    HWND found = nullptr;
};

// Our dialog among the windows of this thread: a dialog box of our title.
BOOL CALLBACK findDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<FindDialog*>(data);
    wchar_t className[16] = {};
    wchar_t text[512] = {};
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, text, 512);
    // #32770 is the window class of a standard dialog box; matching the title as well picks ours
    // among the thread's other dialogs.
    if (std::wstring(className) == L"#32770" && reinterpret_cast<const char16_t*>(text) == search->title)
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

Win32FileDialog::Win32FileDialog() : alive_(std::make_shared<bool>(true)) {}

Win32FileDialog::~Win32FileDialog()
{
    cancel();
    *alive_ = false;
}

bool Win32FileDialog::open(const FileDialogRequest& request, FileDialogDone done)
{
    if (isOpen())
        return false;

    // Everything the dialog reads lives on this stack frame, which outlives
    // the dialog even when this object does not.
    const std::u16string filters = win32FilterList(request.filters);
    const std::u16string title = utf16FromUtf8(request.title);
    std::u16string folder = win32Path(request.folder);
    std::vector<char16_t> file(kPathCapacity, u'\0');
    if (folder.empty())
    {
        if (const wchar_t* profile = _wgetenv(L"USERPROFILE"))
            folder = reinterpret_cast<const char16_t*>(profile);
    }
    else
    {
        // A file to start from: its folder, with its name filled in.
        const DWORD attributes = GetFileAttributesW(wide(folder));
        const size_t slash = folder.find_last_of(u'\\');
        // Only an existing file, not a folder, is split: C:\Sounds\kick.wav gives the folder
        // C:\Sounds and puts kick.wav in the file buffer. The size check keeps the name, plus its
        // NUL, inside the buffer.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            slash != std::u16string::npos && folder.size() - slash < kPathCapacity)
        {
            const std::u16string name = folder.substr(slash + 1);
            std::copy(name.begin(), name.end(), file.begin());
            folder.resize(slash);
        }
    }
    // The panel's window may be a child window, so the dialog is owned by its top-level ancestor.
    HWND owner = request.parentWindow ? GetAncestor(reinterpret_cast<HWND>(request.parentWindow), GA_ROOT) : nullptr;

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = wide(filters);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = reinterpret_cast<wchar_t*>(file.data());
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : wide(folder);
    ofn.lpstrTitle = title.empty() ? nullptr : wide(title);
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                OFN_ENABLESIZING;

    running_ = true;
    cancelled_ = false;
    title_ = request.title;
    done_ = std::move(done);
    // A local copy of the shared flag: if the destructor runs inside the dialog's loop, this copy
    // still reads false afterwards, while the object's own members must not be touched.
    auto alive = alive_;
    const BOOL chosen = GetOpenFileNameW(&ofn);
    const DWORD failure = chosen ? 0 : CommDlgExtendedError();
    if (!*alive)
        return true;
    running_ = false;
    if (cancelled_)
    {
        cancelled_ = false;
        return true;
    }
    // Not shown at all: a dialog that could not be made.
    if (!chosen && failure != 0 && failure != FNERR_BUFFERTOOSMALL)
    {
        done_ = nullptr;
        return false;
    }
    // The outer optional says an answer is ready; a dismissed dialog or an empty choice is ready
    // as nullopt inside it.
    answer_ = chosen ? utf8PathFromDialog(file.data(), file.size()) : std::nullopt;
    return true;
}

void Win32FileDialog::poll()
{
    if (running_ || !answer_)
        return;
    // done_ and answer_ are emptied before the call, so isOpen() is already false and done may
    // open the dialog again.
    auto done = std::move(done_);
    done_ = nullptr;
    auto answer = std::move(*answer_);
    answer_.reset();
    if (done)
        done(std::move(answer));
}

bool Win32FileDialog::isOpen() const
{
    return running_ || answer_.has_value();
}

void Win32FileDialog::cancel()
{
    if (running_ && !cancelled_)
    {
        cancelled_ = true;
        // The dialog's loop ends when it handles this, after we return.
        FindDialog search{utf16FromUtf8(title_), nullptr};
        EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    done_ = nullptr;
    answer_.reset();
}

std::unique_ptr<IFileDialog> createFileDialog(Steinberg::FUnknown*)
{
    return std::make_unique<Win32FileDialog>();
}

} // namespace zelvar::filedialog
