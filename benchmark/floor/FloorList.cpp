// The memory floor of the window: a bare virtual list of the user's 64-bit Run key, read as the
// program reads it (the key, its switches, the store), shown and painted; WM_COMMAND with
// kFloorRefreshCommand reads it again, WM_CLOSE ends it. The command line gives the list's
// size and its column widths: `W H width...`.
#include "../Floors.h"

#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring StorePath()
{
    wchar_t appData[MAX_PATH]{};
    ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    return std::wstring(appData) + L"\\NoltStartupManager\\DisabledEntries_Reg.ini";
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    std::vector<int> numbers;
    for (const wchar_t* at = commandLine; *at != L'\0';) {
        wchar_t* end = nullptr;
        numbers.push_back(static_cast<int>(std::wcstol(at, &end, 10)));
        if (end == at) {
            break;
        }
        at = end;
    }
    if (numbers.size() < 3) {
        return 2;
    }
    const SIZE size{numbers[0], numbers[1]};
    const std::vector<int> widths(numbers.begin() + 2, numbers.end());
    bench::RegistryFloor floor(widths, size,
                               {{HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                 KEY_WOW64_64KEY,
                                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run",
                                 StorePath()}},
                               false);
    // Read before the first frame, as the program reads the node it starts on.
    floor.Refresh();
    floor.Show();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
