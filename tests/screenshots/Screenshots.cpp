// The main window as a user sees it, saved as pictures for a person to look at: the root with
// registry and folder rows, a folder leaf, a search, and the window maximised. Each is the
// real dialog, shown, captured from the screen into a 24-bit BMP in the folder given.
// Run by scripts/screenshots in a throwaway prefix, which it fills with sample entries.
#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "support/ColumnChecks.h"
#include "ui/StartupDlg.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

struct Value {
    const wchar_t* name;
    const wchar_t* command;
    DWORD type;
};

// Quoted and bare paths, a variable, a missing program, a name in another script, an empty name.
constexpr Value kValues[] = {
    {L"OneDrive", L"\"C:\\Program Files\\Microsoft OneDrive\\OneDrive.exe\" /background", REG_SZ},
    {L"SecurityHealth", L"%windir%\\system32\\SecurityHealthSystray.exe", REG_EXPAND_SZ},
    {L"Gone Updater", L"C:\\Program Files\\Gone\\updater.exe /check", REG_SZ},
    {L"\u0417\u0430\u043c\u0435\u0442\u043a\u0438", L"notepad.exe", REG_SZ},
    {L"", L"C:\\Tools\\default.exe", REG_SZ},
};

void FillSamples()
{
    win::UniqueKey run;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, run.put(), nullptr);
    for (const Value& value : kValues) {
        const std::wstring data = value.command;
        ::RegSetValueExW(run.get(), value.name, 0, value.type, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    const DWORD one = 1;
    ::RegSetValueExW(run.get(), L"Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));

    if (const auto folder = disabled::GetDisabledStoreFolder(); folder && disabled::EnsureDisabledStoreFolder(*folder) == 0) {
        const std::wstring section = L"HKEY_CURRENT_USER\\" + std::wstring(kRunKey);
        ::WritePrivateProfileStringW(section.c_str(), L"Parked Tool", L"\"C:\\Parked\\parked.exe\" --tray",
                                     (*folder + disabled::kStoreFileName).c_str());
    }
    wchar_t startup[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, startup, CSIDL_STARTUP, TRUE);
    for (const wchar_t* name : {L"Notes.txt", L"Backup Tool.cmd"}) {
        (void)win::Files::Real().WriteNewFile(std::wstring(startup) + L"\\" + name, "echo");
    }
}

void Settle(HWND window)
{
    for (int round = 0; round < 5; ++round) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        ::Sleep(100);
    }
}

// The window as drawn, frame and all, as a bottom-up 24-bit BMP. Read from the window's own
// surface: a maximised window read from the screen's DC came out black under Xvfb.
bool Capture(HWND window, const std::wstring& path)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HDC screen = ::GetWindowDC(window);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    bytes.append(static_cast<const char*>(bits), imageSize);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);
    return win::Files::Real().WriteNewFile(path, bytes) == 0;
}

struct Pose {
    const wchar_t* file;
    const wchar_t* node;
    const wchar_t* search;
    bool maximised;
    bool fitted;
    bool scrolledRight;
};

const wchar_t kFolderLeaf[] = L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User";

constexpr Pose kPoses[] = {
    {L"root", L"Startup Entries", L"", false, false, false},
    {L"folder-leaf", kFolderLeaf, L"", false, false, false},
    {L"search", L"Startup Entries", L"tool", false, false, false},
    {L"maximised", L"Startup Entries", L"", true, false, false},
    {L"maximised-fitted", L"Startup Entries", L"", true, true, false},
    {L"maximised-fitted-right", L"Startup Entries", L"", true, true, true},
    {L"folder-leaf-maximised-fitted-right", kFolderLeaf, L"", true, true, true},
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: nolt_screenshots FOLDER\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    ::OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    FillSamples();
    int failures = 0;
    for (const Pose& pose : kPoses) {
        CStartupDlg dialog(nullptr, pose.node);
        if (dialog.Create() == nullptr) {
            std::fprintf(stderr, "the main dialog could not be made (error %lu)\n", ::GetLastError());
            return 1;
        }
        ::ShowWindow(dialog.Hwnd(), SW_SHOWNORMAL);
        ::SetForegroundWindow(dialog.Hwnd());
        Settle(dialog.Hwnd());
        // Once shown, as a user maximises it: a window made hidden and shown maximised at once
        // stays at its size under Wine without a window manager.
        if (pose.maximised) {
            ::ShowWindow(dialog.Hwnd(), SW_MAXIMIZE);
            Settle(dialog.Hwnd());
        }
        const HWND list = dialog.m_listEntries.IsVisible() ? dialog.m_listEntries.Hwnd() : dialog.m_listFiles.Hwnd();
        if (pose.fitted) {
            const win::ListView fitted(list);
            for (int column = 0; column < fitted.ColumnCount(); ++column) {
                testing_support::DoubleClickDivider(fitted, column);
            }
            ::SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(-100000), 0);
            Settle(dialog.Hwnd());
        }
        if (pose.scrolledRight) {
            ::SendMessageW(list, LVM_SCROLL, 100000, 0);
            Settle(dialog.Hwnd());
        }
        if (*pose.search != L'\0') {
            ::SetWindowTextW(dialog.m_editSearch.Hwnd(), pose.search);
            Settle(dialog.Hwnd());
        }
        const std::wstring path = folder + L"\\" + pose.file + L".bmp";
        RECT shown{};
        ::GetWindowRect(dialog.Hwnd(), &shown);
        std::printf("%ls: %ldx%ld\n", pose.file, shown.right - shown.left, shown.bottom - shown.top);
        if (!Capture(dialog.Hwnd(), path)) {
            std::fprintf(stderr, "could not write %ls\n", path.c_str());
            ++failures;
        }
    }
    ::OleUninitialize();
    return failures == 0 ? 0 : 1;
}
