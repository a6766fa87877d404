// The Windows file dialog: the strings the common dialog is given and gives
// back, and the dialog itself under Wine, driven from a timer of the
// test's thread while the dialog's own loop runs (it dispatches the
// thread's timers): its title, owner, filters and start folder as asked,
// a file chosen, and a cancel.
#include "filedialog/Utf8Text.h"
#include "filedialog/Win32DialogStrings.h"
#include "filedialog/Win32FileDialog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zelvar::filedialog;

std::u16string u16(const wchar_t* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

TEST(Win32DialogStrings, FilterListPathsAndTheChosenFile)
{
    // Each part ends with a NUL, the list with one more.
    const auto list = [](std::initializer_list<std::u16string> parts) {
        std::u16string joined;
        for (const auto& part : parts)
            joined += part + u'\0';
        return joined + u'\0';
    };
    EXPECT_EQ(win32FilterList({{"Audio files", {"*.wav", "*.aif", "*.aiff", "*.flac"}},
                               {"Nothing", {}},
                               {"Caf\xC3\xA9", {std::string("*.w\0v", 5), ""}}}),
              list({u"Audio files (*.wav;*.aif;*.aiff;*.flac)", u"*.wav;*.aif;*.aiff;*.flac", u"Caf\u00E9 (*.wv)",
                    u"*.wv", u"All files (*.*)", u"*.*"}));
    EXPECT_EQ(win32FilterList({}), list({u"All files (*.*)", u"*.*"}));

    EXPECT_EQ(win32Path("Z:/home/ana/Caixa \xC3\xA9"), u"Z:\\home\\ana\\Caixa \u00E9");
    EXPECT_EQ(win32Path(""), u"");

    const char16_t chosen[] = u"C:\\IRs\\Fr\u00FChling \U0001F3B8.wav\0garbage";
    EXPECT_EQ(utf8PathFromDialog(chosen, sizeof(chosen) / 2),
              std::optional<std::string>("C:\\IRs\\Fr\xC3\xBChling \xF0\x9F\x8E\xB8.wav"));
    EXPECT_EQ(utf8PathFromDialog(chosen, 6), std::optional<std::string>("C:\\IRs"));
    EXPECT_EQ(utf8PathFromDialog(u"", 1), std::nullopt);
    EXPECT_EQ(utf8PathFromDialog(nullptr, 10), std::nullopt);
    // An unpaired surrogate (a name Windows allows) is no UTF-8: U+FFFD.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(utf8PathFromDialog(lone, 4), std::optional<std::string>("a\xEF\xBF\xBD" "b"));
}

// ---- the dialog under Wine -------------------------------------------------

constexpr const char* kTitle = "Load a cabinet impulse response";

// What the timer saw of the dialog, and what it does to it.
struct Driver
{
    std::function<void(HWND)> act;
    HWND dialog = nullptr;
    std::u16string title;
    HWND owner = nullptr;
    std::vector<std::u16string> filters;
    std::u16string folder;
    std::u16string fileName;
    int ticks = 0;
    int actedAt = -1;
    // Whether the dialog outlived what was done to it and had to be closed
    // (a message box about a file that is not there, say).
    bool forced = false;
};
Driver* driver = nullptr;

bool isShownDialog(HWND window)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    return std::wstring(className) == L"#32770" && IsWindowVisible(window);
}

BOOL CALLBACK findDialog(HWND window, LPARAM)
{
    if (!isShownDialog(window))
        return TRUE;
    driver->dialog = window;
    return FALSE;
}

BOOL CALLBACK closeDialog(HWND window, LPARAM)
{
    if (isShownDialog(window))
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

std::u16string textOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return u16(text);
}

// Every 50 ms while the dialog's loop runs: once the dialog shows, reads
// it and acts on it; when it is still there two seconds later, closes
// whatever dialog boxes are up, so that a failing test never hangs.
void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++driver->ticks;
    if (driver->actedAt >= 0)
    {
        if (driver->ticks - driver->actedAt > 40)
        {
            driver->forced = true;
            EnumThreadWindows(GetCurrentThreadId(), closeDialog, 0);
        }
        return;
    }
    EnumThreadWindows(GetCurrentThreadId(), findDialog, 0);
    HWND dialog = driver->dialog;
    if (!dialog)
        return;
    driver->actedAt = driver->ticks;
    driver->title = textOf(dialog);
    driver->owner = GetWindow(dialog, GW_OWNER);
    HWND types = GetDlgItem(dialog, cmb1);
    const LRESULT count = types ? SendMessageW(types, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i)
    {
        wchar_t item[256] = {};
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        driver->filters.push_back(u16(item));
    }
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    driver->folder = u16(folder);
    HWND name = GetDlgItem(dialog, cmb13) ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
    driver->fileName = name ? textOf(name) : u"";
    driver->act(dialog);
}

void press(HWND dialog, int button)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class Win32Dialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZelvarDialogTestPanel";
        RegisterClassW(&windowClass);
        topLevel = CreateWindowExW(0, L"ZelvarDialogTestPanel", L"Panel host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(topLevel, nullptr);
        panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, topLevel, nullptr,
                                windowClass.hInstance, nullptr);
        ASSERT_NE(panel, nullptr);

        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // A new name every run: the dialog remembers where it was last time
        // (and Wine's process ids repeat from run to run).
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        folder = std::wstring(temp) + L"zelvar dialog " + std::to_wstring(now.QuadPart) + L" Caixa \u00E9";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* name : {L"\\cab 1.wav", L"\\notes.txt"})
        {
            HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        driver = &seen;
    }
    void TearDown() override
    {
        driver = nullptr;
        DeleteFileW((folder + L"\\cab 1.wav").c_str());
        DeleteFileW((folder + L"\\notes.txt").c_str());
        RemoveDirectoryW(folder.c_str());
        if (topLevel)
            DestroyWindow(topLevel);
    }

    std::string folderUtf8() const { return utf8FromUtf16(reinterpret_cast<const char16_t*>(folder.c_str())); }

    FileDialogRequest request(const std::string& start) const
    {
        FileDialogRequest r;
        r.title = kTitle;
        r.folder = start;
        r.filters = {{"Audio files", {"*.wav", "*.aif", "*.aiff", "*.flac"}}};
        r.parentWindow = reinterpret_cast<uintptr_t>(panel);
        return r;
    }

    // Opens the dialog on `start` with the timer doing `act`; returns what
    // `done` received, or "<none>" when it was not called.
    std::optional<std::string> run(const std::string& start, std::function<void(HWND)> act)
    {
        seen = Driver();
        seen.act = std::move(act);
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, onTimer);
        int calls = 0;
        std::optional<std::string> answer = std::string("<none>");
        EXPECT_TRUE(dialog.open(request(start), [&](std::optional<std::string> path) {
            ++calls;
            answer = std::move(path);
        }));
        KillTimer(nullptr, timer);
        EXPECT_NE(seen.dialog, nullptr) << "the dialog did not show";
        EXPECT_FALSE(seen.forced) << "the dialog had to be closed";
        // Delivered by poll(), not from inside open().
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(dialog.isOpen());
        dialog.poll();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(dialog.isOpen());
        return answer;
    }

    HWND topLevel = nullptr;
    HWND panel = nullptr;
    std::wstring folder;
    Driver seen;
    Win32FileDialog dialog;
};

TEST_F(Win32Dialog, ShowsWhatWasAskedAndChoosesATypedFile)
{
    const auto answer = run(folderUtf8(), [](HWND d) {
        SetDlgItemTextW(d, GetDlgItem(d, cmb13) ? cmb13 : edt1, L"cab 1.wav");
        press(d, IDOK);
    });
    EXPECT_EQ(seen.title, u16(L"Load a cabinet impulse response"));
    EXPECT_EQ(seen.owner, topLevel);
    EXPECT_EQ(seen.filters, (std::vector<std::u16string>{u"Audio files (*.wav;*.aif;*.aiff;*.flac)", u"All files (*.*)"}));
    EXPECT_EQ(seen.folder, reinterpret_cast<const char16_t*>(folder.c_str()));
    EXPECT_EQ(answer, std::optional<std::string>(folderUtf8() + "\\cab 1.wav"));
}

TEST_F(Win32Dialog, StartsOnAFileItIsGivenAndCancels)
{
    // Named by a start "folder" that is a file: its folder, its name filled in.
    const auto chosen = run(folderUtf8() + "/cab 1.wav", [](HWND d) { press(d, IDOK); });
    EXPECT_EQ(seen.fileName, u"cab 1.wav");
    EXPECT_EQ(chosen, std::optional<std::string>(folderUtf8() + "\\cab 1.wav"));

    const auto cancelled = run(folderUtf8(), [](HWND d) { press(d, IDCANCEL); });
    EXPECT_EQ(cancelled, std::nullopt);
}

TEST_F(Win32Dialog, TheOwnerMayGiveItUpWhileItsLoopRuns)
{
    // As a host that closes the panel while the dialog is up: the panel's
    // timer polls, then the editor cancels and destroys its dialog, all
    // from inside the dialog's loop.
    auto owned = std::make_unique<Win32FileDialog>();
    Win32FileDialog* inside = owned.get();
    int calls = 0;
    bool openedTwice = true;
    seen = Driver();
    seen.act = [&](HWND) {
        inside->poll();
        openedTwice = inside->open(request(folderUtf8()), [](std::optional<std::string>) {});
        inside->cancel();
        EXPECT_TRUE(inside->isOpen()) << "until its loop has ended";
        owned.reset();
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, onTimer);
    EXPECT_TRUE(inside->open(request(folderUtf8()), [&](std::optional<std::string>) { ++calls; }));
    KillTimer(nullptr, timer);
    EXPECT_NE(seen.dialog, nullptr);
    EXPECT_FALSE(seen.forced) << "cancel() did not close the dialog";
    EXPECT_FALSE(openedTwice);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 0);
}

} // namespace
