// What a user sees of sizes and places: control rectangles in dialog coordinates, font
// heights, column widths.
#pragma once

#include "win/Controls.h"

#include <windows.h>

#include <vector>

namespace testing_support {

// The control's rectangle in the client coordinates of its dialog.
inline RECT PlaceOf(HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline RECT WindowRectOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

inline POINT CentreOf(const RECT& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline LONG WidthOf(const RECT& rect) { return rect.right - rect.left; }
inline LONG HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

// lfHeight of the font the window draws with (0 when it has none).
inline LONG FontHeightOf(HWND window)
{
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    if (font == nullptr || ::GetObjectW(font, sizeof(description), &description) == 0) {
        return 0;
    }
    return description.lfHeight;
}

inline std::vector<int> ColumnWidthsOf(const win::ListView& list)
{
    std::vector<int> widths;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        widths.push_back(list.ColumnWidth(i));
    }
    return widths;
}

inline std::vector<int> Scaled(const std::vector<int>& sizes, int dpi)
{
    std::vector<int> scaled;
    for (const int size : sizes) {
        scaled.push_back(::MulDiv(size, dpi, 96));
    }
    return scaled;
}

} // namespace testing_support
