// The colours of the main window by scheme: ours, or the system's in high-contrast mode; and the
// tree's selection, which stays visible on screen while the list has the focus.
#include "locations/LocationTree.h"
#include "res/resource.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "ui/SchemeColours.h"
#include "ui/WarningColour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace testing_support;

TEST(SchemeColours, HighContrastTakesTheSystemsColoursOtherwiseOursStay)
{
    const TextColours lists = ListColours(false);
    EXPECT_EQ(lists.background, kListBackground);
    EXPECT_EQ(lists.text, RGB(0, 0, 0));
    EXPECT_EQ(CaptionColours(false).background, RGB(255, 160, 122));
    EXPECT_EQ(CaptionColours(false).text, RGB(255, 255, 255));

    EXPECT_EQ(ListColours(true).background, ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ListColours(true).text, ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(CaptionColours(true).background, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CaptionColours(true).text, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
}

// Whatever the tree stands on, the highlight passes; so does the text on it.
TEST(SchemeColours, TheUnfocusedTreeSelectionHasAtLeastThreeToOneAgainstAnyBackground)
{
    const COLORREF backgrounds[] = {RGB(255, 255, 255), RGB(0, 0, 0), kListBackground, RGB(0, 120, 215),
                                    RGB(128, 128, 128), ::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_HIGHLIGHT),
                                    ::GetSysColor(COLOR_BTNFACE)};
    for (const COLORREF background : backgrounds) {
        const TextColours selection = UnfocusedTreeSelection(background);
        EXPECT_GE(ContrastRatio(selection.background, background), kLeastHighlightContrast) << std::hex << background;
        EXPECT_GE(ContrastRatio(selection.text, selection.background), 4.5) << std::hex << background;
    }
}

namespace {

// The colour most pixels of the rectangle (screen coordinates) show on screen.
COLORREF CommonestColourOn(const RECT& rect)
{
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
        if (count > most) {
            commonest = colour;
            most = count;
        }
    }
    return commonest;
}

} // namespace

// Read from the screen: the window is shown for it (and, as the repaint test, runs alone).
TEST(TreeSelection, StaysVisibleWhileTheListHasTheFocus)
{
    MainDialogDriver driver(kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    const CStartupDlg& dialog = driver.Dialog();
    ::SetWindowPos(driver.Hwnd(), HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(driver.Hwnd());
    ::SetFocus(dialog.m_listEntries.Hwnd());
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
    ASSERT_TRUE(::SendMessageW(dialog.m_treeLocations.Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
    ::MapWindowPoints(dialog.m_treeLocations.Hwnd(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    COLORREF background = TreeView_GetBkColor(dialog.m_treeLocations.Hwnd());
    if (background == CLR_NONE) {
        background = ::GetSysColor(COLOR_WINDOW);
    }
    const COLORREF highlight = CommonestColourOn(item);
    EXPECT_GE(ContrastRatio(highlight, background), kLeastHighlightContrast)
        << std::hex << highlight << " on " << background;
    ::ShowWindow(driver.Hwnd(), SW_HIDE);
}
