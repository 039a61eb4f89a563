// Each location the tree shows starts with its list scrolled to the first column, wherever the
// user had scrolled the list before, in either list and across them.
#include "locations/Catalogue.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kRunOnceLeaf = kEnabledRegistry + L"CurrentUser\\RunOnce\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";
const std::wstring kCommonFolder = kStartupFolders + L"All Users\\";

// Where the list is scrolled to, as its scroll bar and its header (which moves with the
// columns) say.
struct Scrolled {
    int bar;
    int headerLeft;
};

Scrolled ScrolledOf(const win::ListView& list)
{
    RECT header{};
    ::GetWindowRect(list.Header(), &header);
    ::MapWindowPoints(nullptr, list.Hwnd(), reinterpret_cast<POINT*>(&header), 2);
    return {::GetScrollPos(list.Hwnd(), SB_HORZ), header.left};
}

void ScrollRight(const win::ListView& list)
{
    for (int page = 0; page < 3; ++page) {
        ::SendMessageW(list.Hwnd(), WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    }
    MainDialogDriver::PumpMessages();
    ASSERT_GT(ScrolledOf(list).bar, 0) << "the list did not scroll: the test shows nothing";
}

void ExpectAtTheLeft(const win::ListView& list)
{
    const Scrolled scrolled = ScrolledOf(list);
    EXPECT_EQ(scrolled.bar, 0);
    EXPECT_EQ(scrolled.headerLeft, 0);
}

} // namespace

TEST(ListScroll, EveryLocationStartsAtTheFirstColumn)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey runOnce(HKEY_CURRENT_USER, locations::kRunOnceKey64);
    run.SetString(L"Run entry", L"C:\\run.exe");
    runOnce.SetString(L"Once entry", L"C:\\once.exe");
    StartupFolderFiles user(FOLDERID_Startup);
    StartupFolderFiles common(FOLDERID_CommonStartup);
    user.Add(L"user file.txt", "x");
    common.Add(L"common file.txt", "x");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const win::ListView& entries = driver.Dialog().m_listEntries;
    const win::ListView& files = driver.Dialog().m_listFiles;

    driver.SelectNode(kRunLeaf);
    ScrollRight(entries);
    driver.SelectNode(kRunOnceLeaf);
    ExpectAtTheLeft(entries);

    driver.SelectNode(kUserFolder);
    ScrollRight(files);
    driver.SelectNode(kCommonFolder);
    ExpectAtTheLeft(files);

    // Scrolled, then away to the other list and back to another location of this one.
    ScrollRight(files);
    driver.SelectNode(kRunLeaf);
    ExpectAtTheLeft(entries);
    ScrollRight(entries);
    driver.SelectNode(kUserFolder);
    ExpectAtTheLeft(files);
    driver.SelectNode(kRunOnceLeaf);
    ExpectAtTheLeft(entries);
}
