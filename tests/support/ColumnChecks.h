// What a user can see of a list's columns: whether the header is as tall as its font, whether
// every column can be scrolled to, and whether a heading fits its column.
#pragma once

#include "support/MainDialogDriver.h"

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// The height of a line of the header's font, and the header's own height.
[[nodiscard]] LONG HeaderFontLineHeight(const win::ListView& list);
[[nodiscard]] LONG HeaderHeight(const win::ListView& list);

// The width the heading's text takes in the header's font.
[[nodiscard]] int HeadingTextWidth(const win::ListView& list, int column);

// The width `text` takes in the control's own font.
[[nodiscard]] int TextWidthIn(HWND control, const std::wstring& text);

// The width of the column's cell text the list measures for `text` in its own font.
[[nodiscard]] int CellTextWidth(const win::ListView& list, const std::wstring& text);

// How far the list can scroll sideways, and how far past its client area its columns reach.
struct Reach {
    int scrollable;  // the horizontal scroll bar's range beyond one page; 0 without one
    int needed;      // the sum of the column widths beyond the client width; 0 when they fit
};
[[nodiscard]] Reach SidewaysReach(const win::ListView& list);

// Double-clicks the divider after `column` as the header tells its list.
void DoubleClickDivider(const win::ListView& list, int column);

// Maximises the main window (shown, as a maximised hidden window is not laid out) and runs
// `check` before it is hidden again.
void WhileMaximised(MainDialogDriver& driver, const std::function<void()>& check);

} // namespace testing_support

namespace testing_support {

// Maximised on the screen (1280 pixels wide under the tests' Xvfb), for a registry leaf and a
// folder leaf: the list lies within the screen, every column can be scrolled to, before and
// after every column is fitted by a double-click on its divider, and every heading is whole.
void ExpectEveryColumnReachableWhenMaximised(MainDialogDriver& driver);

} // namespace testing_support
