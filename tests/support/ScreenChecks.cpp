// The checks read from the screen, through the screen's device context.
#include "support/ScreenChecks.h"

#include "res/resource.h"
#include "support/Geometry.h"
#include "ui/SchemeColours.h"
#include "ui/WarningColour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace testing_support {

namespace {

// The controls that are captured and compared. Captured fills its map from this list and
// ExpectDrawnWhole looks up the same ids, so the at() calls there always find an entry.
constexpr int kControls[] = {IDC_STATIC_TITLE, IDC_STATIC_SUBTITLE, IDC_TREE_LOCATIONS, IDC_LIST_ENTRIES,
                             IDC_BTN_REMOVE,   IDC_BTN_ADDNEW,      IDC_BTN_CANCEL};

// The pixels on screen inside the control's window rectangle.
std::vector<COLORREF> PixelsOf(HWND control)
{
    const RECT rect = WindowRectOf(control);
    const int width = WidthOf(rect);
    const int height = HeightOf(rect);
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, and 32-bit rows need no padding. Pixel (x, y)
    // is therefore at index y * width + x, which ExpectDrawnWhole uses to turn an index back into
    // a position.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    // The bits may be read only after GdiFlush has completed the copy. Their bytes lie as blue,
    // green, red, so red and blue are exchanged compared with a true COLORREF; that does not
    // matter while captures are only compared with each other.
    const auto* first = static_cast<const COLORREF*>(bits);
    // The pixels are copied out here because deleting the bitmap also frees the memory that bits
    // points to.
    std::vector<COLORREF> pixels(first, first + static_cast<size_t>(width) * static_cast<size_t>(height));
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

void Settle(HWND window)
{
    // Handling messages and painting can each cause more of the other, so one pass may not be
    // enough.
    for (int round = 0; round < 3; ++round) {
        MainDialogDriver::PumpMessages();
        ::UpdateWindow(window);
    }
}

std::map<int, std::vector<COLORREF>> Captured(HWND dialog)
{
    std::map<int, std::vector<COLORREF>> drawn;
    for (const int id : kControls) {
        drawn[id] = PixelsOf(::GetDlgItem(dialog, id));
    }
    return drawn;
}

// Wine hands what a window drew to the X server a moment later, and later still on a busy
// machine: the screen is read until two looks agree (for at most about three seconds).
std::map<int, std::vector<COLORREF>> Drawn(HWND dialog)
{
    auto last = Captured(dialog);
    for (int look = 0; look < 60; ++look) {
        ::Sleep(50);
        MainDialogDriver::PumpMessages();
        auto now = Captured(dialog);
        if (now == last) {
            break;
        }
        // The newer capture becomes the one to compare with. If no two looks ever agree, the last
        // is returned without failing the test here.
        last = std::move(now);
    }
    return last;
}

// What each control drew after `change`, and after the whole window is repainted.
void ExpectDrawnWhole(HWND dialog, const std::function<void()>& change, const char* what)
{
    change();
    Settle(dialog);
    // This capture has to be complete before the forced repaint below, which would cover up
    // whatever the change left undrawn.
    const auto afterChange = Drawn(dialog);

    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(dialog);
    const auto repainted = Drawn(dialog);
    for (const int id : kControls) {
        const auto& before = afterChange.at(id);
        const auto& after = repainted.at(id);
        // Both captures are read with one index below, so a control whose size changed between
        // them ends the check here.
        ASSERT_EQ(before.size(), after.size());
        size_t differing = 0;
        POINT first{};
        const LONG width = WidthOf(WindowRectOf(::GetDlgItem(dialog, id)));
        for (size_t i = 0; i < before.size(); ++i) {
            // The counter goes up for each differing pixel, but only the first one sets the
            // position. In a control 200 pixels wide, index 450 gives x = 450 % 200 = 50 and y =
            // 450 / 200 = 2.
            if (before[i] != after[i] && differing++ == 0) {
                first = {static_cast<LONG>(i) % width, static_cast<LONG>(i) / width};
            }
        }
        EXPECT_EQ(differing, 0u) << what << ": control " << id << " differs in " << differing << " of "
                                 << before.size() << " pixels, the first at " << first.x << "," << first.y;
    }
}


// The colour most pixels of the rectangle (screen coordinates) show on screen.
COLORREF CommonestColourOn(const RECT& rect)
{
    // GetPixel returns true COLORREF values, unlike the raw bits in PixelsOf, so the result can be
    // compared with system and control colours.
    const HDC screen = ::GetDC(nullptr);
    std::map<COLORREF, int> counts;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        for (LONG x = rect.left; x < rect.right; ++x) {
            ++counts[::GetPixel(screen, x, y)];
        }
    }
    ::ReleaseDC(nullptr, screen);
    COLORREF commonest = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        // The map runs in ascending order of colour value and only a higher count replaces the
        // leader, so a tie goes to the lower value. An empty rectangle gives 0.
        if (count > most) {
            commonest = colour;
            most = count;
        }
    }
    return commonest;
}

} // namespace

void ExpectEveryControlDrawnWholeAfterResizing(MainDialogDriver& driver)
{
    const HWND dialog = driver.Hwnd();
    // Shown, unlike the other tests: only a window on screen draws anything to compare.
    ::SetWindowPos(dialog, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Settle(dialog);
    // Measured once, before any resizing: both sizes below are relative to it, not to each other.
    const RECT window = WindowRectOf(dialog);

    ExpectDrawnWhole(dialog, [&] {
        ::SetWindowPos(dialog, nullptr, 0, 0, WidthOf(window) + 230, HeightOf(window) + 90, SWP_NOMOVE | SWP_NOZORDER);
    }, "wider and taller");
    // Still 40 by 10 pixels larger than at the start, but 190 narrower and 80 lower than the step
    // before, so this one shrinks the window.
    ExpectDrawnWhole(dialog, [&] {
        ::SetWindowPos(dialog, nullptr, 0, 0, WidthOf(window) + 40, HeightOf(window) + 10, SWP_NOMOVE | SWP_NOZORDER);
    }, "narrower");
    // The order matters: restoring afterwards returns the window to the size of the "narrower"
    // step.
    ExpectDrawnWhole(dialog, [&] { ::ShowWindow(dialog, SW_MAXIMIZE); }, "maximised");
    ExpectDrawnWhole(dialog, [&] { ::ShowWindow(dialog, SW_RESTORE); }, "restored");
    ::ShowWindow(dialog, SW_HIDE);
}

void ExpectTreeSelectionVisibleWithoutFocus(MainDialogDriver& driver)
{
    const CStartupDlg& dialog = driver.Dialog();
    ::SetWindowPos(driver.Hwnd(), HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(driver.Hwnd());
    ::SetFocus(dialog.m_listEntries.Hwnd());
    // Twenty rounds of 50 ms give the change of focus and the drawing about a second to reach the
    // screen before any pixel is read.
    for (int round = 0; round < 20; ++round) {
        MainDialogDriver::PumpMessages();
        ::UpdateWindow(driver.Hwnd());
        ::Sleep(50);
    }
    ASSERT_NE(::GetFocus(), dialog.m_treeLocations.Hwnd());
    const HTREEITEM selected = dialog.m_treeLocations.Selection();
    ASSERT_NE(selected, nullptr);
    RECT item{};
    std::memcpy(&item, &selected, sizeof(selected));  // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the item's text rather than of its whole line, so the area
    // counted is the part that carries the highlight. The answer is in the tree's client
    // coordinates and is mapped to the screen next.
    ASSERT_TRUE(::SendMessageW(dialog.m_treeLocations.Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
    ::MapWindowPoints(dialog.m_treeLocations.Hwnd(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    COLORREF background = TreeView_GetBkColor(dialog.m_treeLocations.Hwnd());
    // CLR_NONE means that the tree has no colour of its own set and uses the system's window
    // colour.
    if (background == CLR_NONE) {
        background = ::GetSysColor(COLOR_WINDOW);
    }
    // The fill behind the text normally covers more pixels than the letters, so the commonest
    // colour is the highlight. If no highlight were drawn, it would be the background itself.
    const COLORREF highlight = CommonestColourOn(item);
    EXPECT_GE(ContrastRatio(highlight, background), kLeastHighlightContrast)
        << std::hex << highlight << " on " << background;
    ::ShowWindow(driver.Hwnd(), SW_HIDE);
}

} // namespace testing_support
