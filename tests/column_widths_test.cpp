// The widths of the lists' columns: the command and path columns take what the window gains, a
// double-click on a divider fits the column to all of its cells and its heading, and the header
// is as tall as its font at every DPI (the tests send WM_DPICHANGED, as Wine 8 never does).
#include "support/ColumnChecks.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";

void Resize(HWND window, LONG width, LONG height)
{
    ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MainDialogDriver::PumpMessages();
}

// The index of the column with this heading; -1 when the list shows none.
int ColumnNamed(const win::ListView& list, const std::wstring& heading)
{
    for (int i = 0; i < list.ColumnCount(); ++i) {
        if (list.ColumnHeading(i) == heading) {
            return i;
        }
    }
    return -1;
}

const std::wstring kCommand = L"Entry Data (Command)";
const std::wstring kFilePath = L"File Path";

std::vector<int> WithGrowth(std::vector<int> widths, size_t column, int growth)
{
    widths[column] += growth;
    return widths;
}

} // namespace

TEST(ColumnWidths, TheCommandAndPathColumnsTakeTheWidthTheWindowGains)
{
    MainDialogDriver driver;
    const CStartupDlg& dialog = driver.Dialog();
    const RECT window = WindowRectOf(driver.Hwnd());
    const std::vector<int> entries = ColumnWidthsOf(dialog.m_listEntries);
    const std::vector<int> files = ColumnWidthsOf(dialog.m_listFiles);
    const int command = ColumnNamed(dialog.m_listEntries, kCommand);
    const int path = ColumnNamed(dialog.m_listFiles, kFilePath);
    ASSERT_GE(command, 0);
    ASSERT_GE(path, 0);

    for (const LONG growth : {300L, 41L, 450L}) {
        Resize(driver.Hwnd(), WidthOf(window) + growth, HeightOf(window) + 50);
        EXPECT_EQ(ColumnWidthsOf(dialog.m_listEntries), WithGrowth(entries, command, growth)) << growth;
        EXPECT_EQ(ColumnWidthsOf(dialog.m_listFiles), WithGrowth(files, path, growth)) << growth;
    }
    Resize(driver.Hwnd(), WidthOf(window), HeightOf(window));
    EXPECT_EQ(ColumnWidthsOf(dialog.m_listEntries), entries);
    EXPECT_EQ(ColumnWidthsOf(dialog.m_listFiles), files);
}

// Another node makes its columns anew: its command column has the growth too.
TEST(ColumnWidths, ANodeShownAfterTheWindowGrewGivesItsCommandColumnTheGrowth)
{
    MainDialogDriver driver;
    const win::ListView& list = driver.Dialog().m_listEntries;
    const RECT window = WindowRectOf(driver.Hwnd());
    driver.SelectNode(kRunLeaf);
    const int atTemplateSize = list.ColumnWidth(ColumnNamed(list, kCommand));
    driver.SelectNode(kEnabled);
    Resize(driver.Hwnd(), WidthOf(window) + 222, HeightOf(window));
    driver.SelectNode(kRunLeaf);
    EXPECT_EQ(list.ColumnWidth(ColumnNamed(list, kCommand)), atTemplateSize + 222);
}

TEST(ColumnWidths, AColumnTheUserNarrowedGivesBackNoMoreThanItHas)
{
    MainDialogDriver driver;
    const win::ListView& list = driver.Dialog().m_listEntries;
    const RECT window = WindowRectOf(driver.Hwnd());
    const int command = ColumnNamed(list, kCommand);
    Resize(driver.Hwnd(), WidthOf(window) + 200, HeightOf(window));
    list.SetColumnWidth(command, 30);
    Resize(driver.Hwnd(), WidthOf(window), HeightOf(window));
    EXPECT_EQ(list.ColumnWidth(command), 30);
    Resize(driver.Hwnd(), WidthOf(window) + 100, HeightOf(window));
    EXPECT_EQ(list.ColumnWidth(command), 130);
}

// The longest cell is far below the rows on screen: the fit reads every row, not those drawn.
TEST(ColumnWidths, ADoubleClickOnADividerFitsTheColumnToItsLongestCellAndHeading)
{
    ScratchKey run(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const std::wstring longest = L"A very long entry name that no default width shows whole, far down";
    for (int i = 0; i < 60; ++i) {
        run.SetString(L"Entry " + std::to_wstring(100 + i), L"C:\\e.exe");
    }
    run.SetString(L"zz " + longest, L"C:\\e.exe");
    MainDialogDriver driver(kRunLeaf);
    const win::ListView& list = driver.Dialog().m_listEntries;
    ASSERT_EQ(driver.EntryRows().size(), 61u);

    DoubleClickDivider(list, 0);
    const int fitted = list.ColumnWidth(0);
    EXPECT_GT(fitted, CellTextWidth(list, L"zz " + longest));
    EXPECT_LT(fitted, CellTextWidth(list, L"zz " + longest) + 60) << "no more than a margin beside it";

    // A column whose heading is longer than its cells ("Type" holds "REG_SZ" ... or less).
    for (int column = 0; column < list.ColumnCount(); ++column) {
        DoubleClickDivider(list, column);
        EXPECT_GT(list.ColumnWidth(column), HeadingTextWidth(list, column)) << column;
    }
}

class HeaderHeightAt : public ::testing::TestWithParam<int> {};

TEST_P(HeaderHeightAt, TheHeaderIsAsTallAsItsFontNeeds)
{
    const int dpi = GetParam();
    MainDialogDriver driver;
    const RECT window = WindowRectOf(driver.Hwnd());
    if (dpi != 96) {
        RECT place{window.left, window.top, window.left + ::MulDiv(WidthOf(window), dpi, 96),
                   window.top + ::MulDiv(HeightOf(window), dpi, 96)};
        ::SendMessageW(driver.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
        MainDialogDriver::PumpMessages();
    }
    for (const win::ListView* list : {&driver.Dialog().m_listEntries, &driver.Dialog().m_listFiles}) {
        EXPECT_GE(HeaderHeight(*list), HeaderFontLineHeight(*list) + 2) << dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpis, HeaderHeightAt, ::testing::Values(96, 144, 192));
