// The program's own main dialog, from its own resources (manifest included), with COM and the
// common controls set up as the program sets them up, and a dialog procedure that does nothing:
// what the prescribed window costs before any work of the program's.
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cwchar>

namespace {

INT_PTR CALLBACK TemplateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDC_BTN_CANCEL)) {
        ::EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

} // namespace

// `--no-com` leaves COM out, to tell what starting it costs.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    const bool withCom = std::wcsstr(commandLine, L"--no-com") == nullptr;
    const HRESULT com = withCom ? ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    const auto result = ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_STARTUPMANAGER_DIALOG), nullptr,
                                          &TemplateProc, 0);
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return static_cast<int>(result);
}
