// The program started at 144 DPI (this test program's prefix is set to it): the caption band,
// the header fonts, the column widths and the About picture are scaled from their 96-DPI sizes,
// and the window opens at the template's size as the dialog manager scales it.
#include "res/resource.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "win/Dialog.h"
#include "win/Dpi.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A size drawn for 96 DPI grows by 144 / 96 = 1.5 here, so a column 100 wide is expected at 150
// and the 16 pixel shield at 24.
constexpr int kDpi = 144;

} // namespace

TEST(At144Dpi, ThePrefixIsSetTo144Dpi)
{
    // The DPI is read from the real dialog window. When this test fails, failures in the others
    // speak of the set-up, not of scaling.
    MainDialogDriver driver;
    ASSERT_EQ(win::DpiOf(driver.Hwnd()), static_cast<UINT>(kDpi)) << "the other tests here mean nothing";
}

TEST(At144Dpi, CaptionAndHeaderFontsAndColumnWidthsAreScaled)
{
    MainDialogDriver driver;
    const CStartupDlg& dialog = driver.Dialog();
    // The literals are the scaled results: 20 and 10 at 96 DPI give 30 and 15. The sign counts, as
    // a negative font height means the character height and a positive one the cell height.
    EXPECT_EQ(FontHeightOf(dialog.m_staticTitle.Hwnd()), 30);
    EXPECT_EQ(FontHeightOf(dialog.Item(IDC_STATIC_SUBTITLE)), 15);
    EXPECT_EQ(FontHeightOf(dialog.m_listEntries.Header()), -30);
    EXPECT_EQ(FontHeightOf(dialog.m_listFiles.Header()), -30);
    // "Startup Entries": the columns of every kind, put in when the node was shown.
    EXPECT_EQ(ColumnWidthsOf(dialog.m_listEntries),
              Scaled({250, 100, 160, 150, 50, 60, 300, 150, 200, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 200,
                      170},
                     kDpi));
    // Another node puts in other columns, so the scaling has to hold for columns replaced later
    // too.
    driver.SelectNode(testing_support::kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    EXPECT_EQ(ColumnWidthsOf(dialog.m_listEntries), Scaled({100, 160, 150, 50, 60, 300, 150, 200, 170}, kDpi));
    EXPECT_EQ(ColumnWidthsOf(dialog.m_listFiles),
              Scaled({130, 200, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 150, 200, 170}, kDpi));
}

TEST(At144Dpi, TheWindowOpensAtTheTemplatesScaledSizeAndNoSmaller)
{
    MainDialogDriver driver;
    // These are dialog units. MapDialogRect turns them into pixels by the dialog's own font, so
    // they have to change together with the template.
    RECT templateSize{0, 0, 445, 168};
    ::MapDialogRect(driver.Hwnd(), &templateSize);
    RECT client{};
    ::GetClientRect(driver.Hwnd(), &client);
    EXPECT_EQ(client.right, templateSize.right);
    EXPECT_EQ(client.bottom, templateSize.bottom);

    const RECT window = WindowRectOf(driver.Hwnd());
    // Zeroed first, so that a dialog that sets no minimum fails the comparison. The minimum is
    // that of the whole window, frame included, hence the window rectangle and not the client
    // area.
    MINMAXINFO limits{};
    ::SendMessageW(driver.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, WidthOf(window));
    EXPECT_EQ(limits.ptMinTrackSize.y, HeightOf(window));
}

TEST(At144Dpi, TheAboutPictureIsScaled)
{
    MainDialogDriver driver;
    SIZE picture{};
    // The picture is measured while the About box is being set up. Its cancel is posted, not sent,
    // so that it is handled after the set-up is done.
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) {
        BITMAP info{};
        ::GetObjectW(win::Static(dialog.Item(IDC_PICTURE)).Bitmap(), sizeof(info), &info);
        picture = {info.bmWidth, info.bmHeight};
        ::PostMessageW(dialog.Hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    driver.Command(ID_HELP_ABOUT);
    // The hook holds a reference to the local `picture`, so it must not outlive this test.
    win::DialogBase::SetInitHook(nullptr);
    EXPECT_EQ(picture.cx, 180);
    EXPECT_EQ(picture.cy, 270);
}

TEST(At144Dpi, TheShieldBesideTheRestartItemIsScaled)
{
    MainDialogDriver driver;
    // No menu is opened here, so the message that comes before a popup is shown is sent by hand.
    const HMENU menu = ::GetMenu(driver.Hwnd());
    ::SendMessageW(driver.Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(menu, 0)), 0);
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(menu, ID_FILE_RESTART_ADMIN, FALSE, &item));
    BITMAP shield{};
    // GetObjectW returns the bytes it filled in, so an item without a real bitmap stops the test
    // here.
    ASSERT_EQ(::GetObjectW(item.hbmpItem, sizeof(shield), &shield), static_cast<int>(sizeof(shield)));
    EXPECT_EQ(shield.bmWidth, win::ScaleForDpi(16, kDpi));
    EXPECT_EQ(shield.bmHeight, win::ScaleForDpi(16, kDpi));
}
