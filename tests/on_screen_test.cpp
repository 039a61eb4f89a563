// What the main window shows on screen: every control drawn whole after a resize,
// maximise and restore, and the tree's selection visible while the list has the focus.
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"
#include "support/ScreenChecks.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";

} // namespace

TEST(OnScreen, EveryControlIsDrawnWholeAfterResizeMaximiseAndRestore)
{
    ScratchKey run(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    run.SetString(L"Tool", L"C:\\tool.exe /quiet");
    MainDialogDriver driver(kRunLeaf);
    ExpectEveryControlDrawnWholeAfterResizing(driver);
}

TEST(OnScreen, TheTreesSelectionStaysVisibleWhileTheListHasTheFocus)
{
    MainDialogDriver driver(kRunLeaf);
    ExpectTreeSelectionVisibleWithoutFocus(driver);
}
