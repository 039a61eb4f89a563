// The DPI a window is drawn at, and scaling of sizes given for 96 DPI. The functions that are
// not in every Windows (nor in Wine 8) are looked up at run time.
#pragma once

#include <windows.h>

namespace win {

inline constexpr UINT kDefaultDpi = 96;

// The DPI of the monitor the window is on (per-monitor aware), else the system's.
[[nodiscard]] UINT DpiOf(HWND window) noexcept;

// A size given at 96 DPI, at `dpi`.
[[nodiscard]] inline int ScaleForDpi(int size, UINT dpi) noexcept
{
    return ::MulDiv(size, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

// A size measured at `from` DPI, at `to` DPI.
[[nodiscard]] inline int Rescale(int size, UINT from, UINT to) noexcept
{
    return ::MulDiv(size, static_cast<int>(to), static_cast<int>(from));
}

// Tells the dialog manager to leave a dialog's size, layout and fonts alone when its DPI
// changes, for the dialog and each of its controls: the dialog then rescales them itself.
// Returns false where the system has no such switch (before Windows 10 1703, and Wine 8),
// where nothing is rescaled for the dialog anyway.
bool TakeOverDialogDpiScaling(HWND dialog) noexcept;

} // namespace win
