// At 144 DPI (this test program's prefix is set to it): the shield beside the greyed restart
// item is grey at its scaled size, and a new location's list starts at its first column.
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "win/Dpi.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace testing_support;

namespace {

// The tests drive the main dialog with window messages, then ask Windows through menu, bitmap and
// scroll-bar calls what came of it. One opens a menu and inspects an item's bitmap pixel by pixel;
// the other scrolls one location's list and moves to another. Both assert a precondition first, so
// a wrong DPI or a list that cannot scroll fails the test instead of letting it pass for nothing.
constexpr UINT kDpi = 144;

} // namespace

TEST(KeysAndMenusAt144Dpi, TheGreyedRestartItemsShieldIsGreyAtItsScaledSize)
{
    const RecordingElevation rights(true);
    const MainDialogDriver driver;
    ASSERT_EQ(win::DpiOf(driver.Hwnd()), kDpi) << "the prefix is not at 144 DPI";
    const HMENU bar = ::GetMenu(driver.Hwnd());
    ::SendMessageW(driver.Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(bar, 0)), 0);
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(bar, ID_FILE_RESTART_ADMIN, FALSE, &item));
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller BITMAP size, and there would be no bits to read.
    ASSERT_EQ(::GetObjectW(item.hbmpItem, sizeof(section), &section), static_cast<int>(sizeof(section)));
    ASSERT_NE(section.dsBm.bmBits, nullptr);
    // 144 is one and a half times 96 DPI, so 16 becomes 24 pixels.
    EXPECT_EQ(section.dsBm.bmWidth, win::ScaleForDpi(16, kDpi));
    EXPECT_EQ(section.dsBm.bmHeight, win::ScaleForDpi(16, kDpi));
    const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    bool seen = false;
    for (int i = 0; i < section.dsBm.bmWidth * section.dsBm.bmHeight; ++i) {
        const std::uint32_t p = pixels[i];
        // The top byte is alpha, and fully transparent pixels are skipped. Grey means equal red,
        // green and blue: 0xFF808080 passes, 0xFF0000FF does not.
        if ((p >> 24) != 0) {
            seen = true;
            EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)) << std::hex << p;
        }
    }
    EXPECT_TRUE(seen) << "the shield is drawn fully transparent";
}

TEST(KeysAndMenusAt144Dpi, ANewLocationsListStartsAtItsFirstColumn)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey runOnce(HKEY_CURRENT_USER, locations::kRunOnceKey64);
    run.SetString(L"Run entry", L"C:\\run.exe");
    runOnce.SetString(L"Once entry", L"C:\\once.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const win::ListView& entries = driver.Dialog().m_listEntries;
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    for (int page = 0; page < 3; ++page) {
        ::SendMessageW(entries.Hwnd(), WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    }
    ASSERT_GT(::GetScrollPos(entries.Hwnd(), SB_HORZ), 0) << "the list did not scroll: the test shows nothing";
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\RunOnce\\64Bit\\");
    EXPECT_EQ(::GetScrollPos(entries.Hwnd(), SB_HORZ), 0);
    RECT header{};
    ::GetWindowRect(entries.Header(), &header);
    ::MapWindowPoints(nullptr, entries.Hwnd(), reinterpret_cast<POINT*>(&header), 2);
    // The header is a window of its own that shifts left as the list scrolls, so its edge is
    // checked besides the scroll position.
    EXPECT_EQ(header.left, 0);
}
