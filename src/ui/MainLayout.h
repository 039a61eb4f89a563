// How the main dialog's controls follow the size of its window and the DPI it is drawn at.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

// The places of the controls as the dialog template gives them, taken once at start at the
// DPI the dialog was made at; every later layout is computed from them, never from the
// controls' current places, so no rounding adds up over many resizes and DPI changes.
class MainLayout {
public:
    // The share of the window's growth that an edge of a control moves by, in halves.
    enum Share : int { Stays = 0, Half = 1, Whole = 2 };
    struct Anchor {
        int id;
        Share left;
        Share right;
        Share top;
        Share bottom;
    };

    // `templateSize`, in dialog units, is the client size the places were made for: the window
    // itself may have been made smaller, to fit the screen at a high DPI.
    void Capture(HWND dialog, UINT dpi, SIZE templateSize);
    [[nodiscard]] bool IsCaptured() const noexcept { return m_dpi != 0; }
    // The DPI the template's places were taken at.
    [[nodiscard]] UINT Dpi() const noexcept { return m_dpi; }

    // Places every control for the dialog's present client area, drawn at `dpi`, in one
    // deferred move.
    void Apply(HWND dialog, UINT dpi) const;
    // How much wider than the template's (at `dpi`) the dialog's client area is now: what the
    // lists have gained.
    [[nodiscard]] LONG WidthGrowth(HWND dialog, UINT dpi) const noexcept;
    // The smallest window: the template's size, at `dpi`.
    [[nodiscard]] SIZE MinimumWindowSize(UINT dpi) const noexcept;

private:
    struct Place {
        const Anchor* anchor; // which edges follow the window
        RECT rect;
    };
    [[nodiscard]] RECT ScaledRect(const RECT& rect, UINT dpi) const noexcept;
    // How far the lines shown above the lists move the lines (by id) and the lists' tops down.
    struct LinesDown {
        std::map<int, LONG> lines;
        LONG lists = 0;
    };
    [[nodiscard]] LinesDown LinesShown(HWND dialog, UINT dpi) const;

    std::vector<Place> m_places;
    SIZE m_client{};
    SIZE m_window{};
    UINT m_dpi = 0;
};
