// Where windows open: centred on the work area of the monitor under the mouse, or centred on
// the window they belong to, and always inside the work area of the monitor they land on.
#pragma once

#include <windows.h>

namespace win {

// `rect` moved (not resized) so that its centre is `centre`, then pushed inside `area` as far as
// it fits (the top-left corner wins when it is larger than the area).
[[nodiscard]] RECT CentredWithin(const RECT& rect, POINT centre, const RECT& area) noexcept;

// The work area of the monitor that holds the mouse pointer (the nearest one, when none does).
[[nodiscard]] RECT WorkAreaUnderMouse() noexcept;

// The work area of the monitor the window is on (the nearest one, when it is on none).
[[nodiscard]] RECT WorkAreaOf(HWND window) noexcept;

// `rect` made no larger than `area`, then pushed inside it.
[[nodiscard]] RECT KeptInside(const RECT& rect, const RECT& area) noexcept;

// A window's restored place, in screen pixels, even while it is maximised or minimised; and
// whether a restore from a minimised state maximises it.
struct RestoredPlace {
    RECT rect;
    bool maximised;
};
[[nodiscard]] RestoredPlace RestoredPlaceOf(HWND window) noexcept;
// Gives the window `place`, kept inside the work area of the monitor nearest to it, and
// maximises it on that monitor when asked (which shows it).
void PlaceRestored(HWND window, const RestoredPlace& place) noexcept;

void CentreOnWorkAreaUnderMouse(HWND window) noexcept;
void CentreOnWindow(HWND window, HWND reference) noexcept;

// While it lives, the first window of this thread that becomes active is centred on
// `reference`: for the boxes that the system places by itself (message boxes, the shell's file
// dialogs). Nested scopes each place their own first window.
class CentreNextWindowOn {
public:
    explicit CentreNextWindowOn(HWND reference) noexcept;
    ~CentreNextWindowOn();
    CentreNextWindowOn(const CentreNextWindowOn&) = delete;
    CentreNextWindowOn& operator=(const CentreNextWindowOn&) = delete;

private:
    static LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam);

    HWND m_reference;
    HHOOK m_hook = nullptr;
    bool m_placed = false;
    CentreNextWindowOn* m_outer;
};

} // namespace win
