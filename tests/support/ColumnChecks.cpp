// The column checks, through the controls' own messages and the fonts they draw with.
#include "support/ColumnChecks.h"

#include "support/Geometry.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Measures what the list and header controls show and compares it with what a user needs to see.
// Text is sized in the font that the control itself returns for WM_GETFONT, while widths, scroll
// range and divider positions come from the controls by message. The check at the end ties this
// together: it selects a node, maximises the window, compares scroll range with need, fits each
// column by its divider, and compares again. Messages are pumped between a change and a
// measurement, so the windows must exist and belong to this thread.
SIZE TextSize(HWND window, const std::wstring& text)
{
    const HDC dc = ::GetDC(window);
    // A DC from GetDC starts with the system font, so the control's own font must be selected
    // before measuring. The old object goes back before the DC is released.
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    return size;
}

} // namespace

int TextWidthIn(HWND control, const std::wstring& text)
{
    return static_cast<int>(TextSize(control, text).cx);
}

LONG HeaderFontLineHeight(const win::ListView& list)
{
    const HWND header = list.Header();
    const HDC dc = ::GetDC(header);
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(header, dc);
    return metrics.tmHeight;
}

LONG HeaderHeight(const win::ListView& list)
{
    return HeightOf(WindowRectOf(list.Header()));
}

int HeadingTextWidth(const win::ListView& list, int column)
{
    return TextSize(list.Header(), list.ColumnHeading(column)).cx;
}

int CellTextWidth(const win::ListView& list, const std::wstring& text)
{
    return static_cast<int>(::SendMessageW(list.Hwnd(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

Reach SidewaysReach(const win::ListView& list)
{
    RECT client{};
    ::GetClientRect(list.Hwnd(), &client);
    int total = 0;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        total += list.ColumnWidth(i);
    }
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    // Without the style bit, GetScrollInfo is not asked and `info` stays zero; the result then
    // reports nothing scrollable.
    const bool hasBar = (::GetWindowLongPtrW(list.Hwnd(), GWL_STYLE) & WS_HSCROLL) != 0 &&
                        ::GetScrollInfo(list.Hwnd(), SB_HORZ, &info) != FALSE;
    // A page of 0 counts as 1, because the last position is then nMax itself. For columns of 1000
    // pixels in a client area of 600, a range of 0 to 999 with a page of 600 gives 999 - 0 + 1 -
    // 600 = 400 scrollable, and 1000 - 600 = 400 needed.
    const int page = std::max(static_cast<int>(info.nPage), 1);
    return {hasBar ? std::max(info.nMax - info.nMin + 1 - page, 0) : 0, std::max(total - static_cast<int>(client.right), 0)};
}

void DoubleClickDivider(const win::ListView& list, int column)
{
    // As the mouse does it: on the header, at the divider right of the column, scrolled into
    // view first as a user would scroll to it.
    RECT item{};
    ::SendMessageW(list.Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    RECT shown{};
    ::GetClientRect(list.Hwnd(), &shown);
    POINT scrolled{};
    ::SendMessageW(list.Hwnd(), LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&scrolled));
    // Header coordinates do not move with the list, so the scroll origin is subtracted to get the
    // divider's place in the client area. With its right edge at 900, a client width of 600 and no
    // scrolling, 899 lies outside; the list is asked to scroll by 900 - 300 = 600, which brings
    // the divider to the middle.
    if (item.right - 1 - scrolled.x >= shown.right || item.right - 1 - scrolled.x < 0) {
        ::SendMessageW(list.Hwnd(), LVM_SCROLL, static_cast<WPARAM>(item.right - shown.right / 2 - scrolled.x), 0);
        ::SendMessageW(list.Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
    // One pixel inside the column's right edge, so the hit belongs to this column and not the
    // next. The point is in header coordinates, so no scroll offset is taken off here.
    const LPARAM at = MAKELPARAM(item.right - 1, (item.top + item.bottom) / 2);
    ::SendMessageW(list.Header(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(list.Header(), WM_LBUTTONUP, 0, at);
}

void WhileMaximised(MainDialogDriver& driver, const std::function<void()>& check)
{
    ::ShowWindow(driver.Hwnd(), SW_SHOWMAXIMIZED);
    // Lets messages queued by the size change be handled before `check` measures anything.
    MainDialogDriver::PumpMessages();
    check();
    ::ShowWindow(driver.Hwnd(), SW_HIDE);
    MainDialogDriver::PumpMessages();
}

} // namespace testing_support

namespace testing_support {

namespace {

void ExpectReachable(const win::ListView& list, const char* when)
{
    const Reach reach = SidewaysReach(list);
    EXPECT_GE(reach.scrollable, reach.needed) << when;
}

} // namespace

void ExpectEveryColumnReachableWhenMaximised(MainDialogDriver& driver)
{
    const CStartupDlg& dialog = driver.Dialog();
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    // `nodes` and `lists` are paired by index: the registry leaf with the entries list, the folder
    // leaf with the files list. A new case needs an element in both.
    const std::wstring nodes[] = {kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\", kStartupFolders + L"Current User\\"};
    const win::ListView* lists[] = {&dialog.m_listEntries, &dialog.m_listFiles};
    for (size_t i = 0; i < std::size(nodes); ++i) {
        driver.SelectNode(nodes[i]);
        const win::ListView& list = *lists[i];
        WhileMaximised(driver, [&] {
            const RECT place = WindowRectOf(list.Hwnd());
            EXPECT_LE(place.right, screenWidth) << "the list's right edge is on screen: " << place.right;
            EXPECT_GE(place.left, 0);
            ExpectReachable(list, "as it opens");
            for (int column = 0; column < list.ColumnCount(); ++column) {
                DoubleClickDivider(list, column);
            }
            MainDialogDriver::PumpMessages();
            ExpectReachable(list, "every column fitted");
            for (int column = 0; column < list.ColumnCount(); ++column) {
                // Strictly wider, since a column exactly as wide as its text leaves no room for
                // the margins around the heading.
                EXPECT_GT(list.ColumnWidth(column), HeadingTextWidth(list, column))
                    << ::testing::PrintToString(list.ColumnHeading(column));
            }
        });
    }
}

} // namespace testing_support
