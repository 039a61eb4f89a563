// What the main window shows on screen at 144 DPI (this test program's prefix is set to it): every control drawn whole after a resize,
// maximise and restore, and the tree's selection visible while the list has the focus.
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"
#include "support/ScreenChecks.h"
#include "win/Dpi.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";

} // namespace

TEST(OnScreenAt144Dpi, EveryControlIsDrawnWholeAfterResizeMaximiseAndRestore)
{
    ScratchKey run(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    run.SetString(L"Tool", L"C:\\tool.exe /quiet");
    MainDialogDriver driver(kRunLeaf);
    ASSERT_EQ(win::DpiOf(driver.Hwnd()), 144u) << "the checks here mean nothing";
    ExpectEveryControlDrawnWholeAfterResizing(driver);
}

TEST(OnScreenAt144Dpi, TheTreesSelectionStaysVisibleWhileTheListHasTheFocus)
{
    MainDialogDriver driver(kRunLeaf);
    ASSERT_EQ(win::DpiOf(driver.Hwnd()), 144u) << "the checks here mean nothing";
    ExpectTreeSelectionVisibleWithoutFocus(driver);
}
