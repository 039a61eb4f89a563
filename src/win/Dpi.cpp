// DPI queries and the dialog manager's DPI switches, loaded from user32 at run time.
#include "win/Dpi.h"

namespace win {

namespace {

template <class Function>
Function User32Function(const char* name) noexcept
{
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    // Through void*: FARPROC has no parameters, and a direct cast is a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

// The values of the SDK's DIALOG_DPI_CHANGE_BEHAVIORS and DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS,
// written here since older headers lack them.
constexpr int kDialogDisableAll = 0x0001;
constexpr int kDialogDisableResize = 0x0002;
constexpr int kDialogDisableRelayout = 0x0004;
constexpr int kControlDisableFontUpdate = 0x0001;
constexpr int kControlDisableRelayout = 0x0002;

using SetDialogBehaviour = BOOL(WINAPI*)(HWND, int, int);
using SetControlBehaviour = BOOL(WINAPI*)(HWND, int, int);

} // namespace

UINT DpiOf(HWND window) noexcept
{
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindow>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen == nullptr ? 0 : ::GetDeviceCaps(screen, LOGPIXELSY);
    if (screen != nullptr) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

bool TakeOverDialogDpiScaling(HWND dialog) noexcept
{
    static const auto setDialog = User32Function<SetDialogBehaviour>("SetDialogDpiChangeBehavior");
    static const auto setControl = User32Function<SetControlBehaviour>("SetDialogControlDpiChangeBehavior");
    if (setDialog == nullptr) {
        return false;
    }
    const int dialogMask = kDialogDisableAll | kDialogDisableResize | kDialogDisableRelayout;
    bool taken = setDialog(dialog, dialogMask, dialogMask) != FALSE;
    if (setControl != nullptr) {
        const int controlMask = kControlDisableFontUpdate | kControlDisableRelayout;
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            taken = setControl(child, controlMask, controlMask) != FALSE && taken;
        }
    }
    return taken;
}

} // namespace win
