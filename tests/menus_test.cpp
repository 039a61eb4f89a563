// The menus as a keyboard user meets them: a mnemonic for every item, none twice in a menu
// (the menu bar, each of its menus, the row menu of every kind of row); Refresh with its key in
// the View menu; the row menu's default item, the double-click's, in bold; and the shield beside
// the greyed restart item drawn grey.
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <set>

using namespace testing_support;

namespace {

// Drives a real main dialog by window messages and compares its menus with what a user should
// meet. Menu texts come either straight from the window's menu handles or, for the row menu, from
// what RecordingPrompts noted when the menu was to be shown. The helpers turn a menu into a list
// of texts and check the mnemonics in it; the RowMenus fixture supplies rows of several kinds and
// opens the menu over them. Registry keys, store file and prompts are set up around the dialog, so
// a node has to be selected after its rows are written.
const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kUserRun64 = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kStoredUserRun64 = kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";

// Looks the item up by position, not by command id, since separators and submenus need reading
// too. A separator comes back as "-", which the other helpers rely on.
std::wstring ItemText(HMENU menu, int position)
{
    wchar_t text[256]{};
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE | MIIM_STRING;
    item.dwTypeData = text;
    // One less than the zeroed buffer, leaving room for the terminator.
    item.cch = 255;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item);
    return (item.fType & MFT_SEPARATOR) != 0 ? std::wstring(L"-") : std::wstring(text);
}

std::vector<std::wstring> ItemsOf(HMENU menu)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        items.push_back(ItemText(menu, i));
    }
    return items;
}

// The letter after the one lone "&" of the text; 0 when there is none, or more than one.
wchar_t MnemonicOf(const std::wstring& text)
{
    wchar_t mnemonic = 0;
    // Stops one short of the end, so a trailing "&" with no letter after it counts as no mnemonic.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') {
            continue;
        }
        // A doubled "&" is drawn as a literal ampersand. Both characters are skipped: "A && &b"
        // gives B.
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        if (mnemonic != 0) {
            return 0;
        }
        // Upper case makes "&x" and "&X" the same key, as they are at the keyboard.
        mnemonic = static_cast<wchar_t>(std::towupper(text[i + 1]));
    }
    return mnemonic;
}

// Separators are passed over. A text without a usable mnemonic yields 0 and fails the first check;
// a second such text in the same menu fails the second check as well.
void ExpectMnemonicsUnique(const std::vector<std::wstring>& items)
{
    std::set<wchar_t> seen;
    for (const std::wstring& item : items) {
        if (item == L"-") {
            continue;
        }
        const wchar_t mnemonic = MnemonicOf(item);
        EXPECT_NE(mnemonic, 0) << "no mnemonic: " << win::ToUtf8(item);
        EXPECT_TRUE(seen.insert(mnemonic).second) << "a mnemonic twice: " << win::ToUtf8(item);
    }
}

// Rows not named are deselected, so nothing is left over from an earlier selection. A name that is
// not in the list is passed over silently.
void SelectNamed(const win::ListView& list, const std::vector<std::wstring>& names)
{
    for (int item = 0; item < list.ItemCount(); ++item) {
        const bool wanted = std::find(names.begin(), names.end(), list.ItemText(item, 0)) != names.end();
        list.SetSelected(item, wanted);
        if (wanted) {
            // The mask covers the focus bit alone, so the selection just set is left as it is.
            // With several names, the last matching row ends up with the focus.
            LVITEMW state{};
            state.stateMask = LVIS_FOCUSED;
            state.state = LVIS_FOCUSED;
            ::SendMessageW(list.Hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
        }
    }
}

// The rows of every kind, for the row menus.
class RowMenus : public ::testing::Test {
protected:
    // The members, the dialog among them, are already built when this body writes the rows; Open
    // selects the node afterwards.
    RowMenus()
    {
        key.SetString(L"One", L"C:\\one.exe");
        key.SetString(L"Two", L"C:\\two.exe");
        store.WriteText(L"[HKEY_CURRENT_USER\\" + kRunKey + L"]\r\nParked=C:\\p.exe\r\n");
        folder.Add(L"Note.txt", "x");
    }

    // The node is the tree path to select, files picks which of the dialog's two lists holds the
    // rows, and selected names them by their first column.
    struct Case {
        const char* what;
        std::wstring node;
        bool files;
        std::vector<std::wstring> selected;
        UINT defaultCommand;  // -1: none
    };
    static std::vector<Case> Cases()
    {
        return {
            {"one enabled entry", kUserRun64, false, {L"One"}, ID_EDIT_EDIT},
            {"two enabled entries", kUserRun64, false, {L"One", L"Two"}, static_cast<UINT>(-1)},
            {"a stored entry", kStoredUserRun64, false, {L"Parked"}, static_cast<UINT>(-1)},
            {"a Startup-folder file", kUserFolder, true, {L"Note.txt"}, ID_TOOLS_OPENLOCATION},
        };
    }
    // The row menu as it opens from the keyboard over the case's rows.
    ShownMenu Open(const Case& c)
    {
        driver.SelectNode(c.node);
        const win::VirtualListView& list = c.files ? driver.Dialog().m_listFiles : driver.Dialog().m_listEntries;
        SelectNamed(list, c.selected);
        // Cleared so that menus[0] can only be the menu opened next. The -1 sent as position with
        // WM_CONTEXTMENU is how Windows reports a menu asked for from the keyboard.
        prompts.menus.clear();
        ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Hwnd()), -1);
        EXPECT_EQ(prompts.menus.size(), 1u);
        // A gtest ASSERT cannot be used in a function that returns a value, so an empty menu is
        // returned and the caller's checks fail instead of indexing an empty vector.
        return prompts.menus.empty() ? ShownMenu{} : prompts.menus[0];
    }

    // Members are destroyed in reverse order: the driver, declared last, goes first, while the
    // prompts, files and key it works with still exist.
    ScratchKey key{HKEY_CURRENT_USER, kRunKey};
    ScopedStoreFile store;
    StartupFolderFiles folder;
    RecordingPrompts prompts;
    MainDialogDriver driver;
};

} // namespace

TEST(Menus, EveryItemOfTheMenuBarHasAMnemonicOfItsOwnInItsMenu)
{
    const RecordingElevation rights(false);
    const MainDialogDriver driver;
    const HMENU bar = ::GetMenu(driver.Hwnd());
    const std::vector<std::wstring> menus = ItemsOf(bar);
    EXPECT_EQ(menus, (std::vector<std::wstring>{L"&File", L"&Edit", L"&View", L"&Tools", L"&Help"}));
    ExpectMnemonicsUnique(menus);
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
        SCOPED_TRACE(win::ToUtf8(menus[static_cast<size_t>(i)]));
        const std::vector<std::wstring> items = ItemsOf(::GetSubMenu(bar, i));
        EXPECT_FALSE(items.empty());
        ExpectMnemonicsUnique(items);
    }
}

TEST_F(RowMenus, EveryItemHasAMnemonicOfItsOwnAndTheDoubleClicksCommandIsInBold)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const ShownMenu menu = Open(c);
        ExpectMnemonicsUnique(menu.items);
        EXPECT_EQ(menu.defaultCommand, c.defaultCommand);
    }
}

// Chosen from the menu, the bold item does what the double-click does: one Edit or one Open.
TEST_F(RowMenus, TheBoldItemIsTheOneADoubleClickRuns)
{
    for (const Case& c : Cases()) {
        if (c.defaultCommand == static_cast<UINT>(-1)) {
            continue;
        }
        SCOPED_TRACE(c.what);
        const ShownMenu menu = Open(c);
        const win::VirtualListView& list = c.files ? driver.Dialog().m_listFiles : driver.Dialog().m_listEntries;
        int clicked = -1;
        for (int item = 0; item < list.ItemCount(); ++item) {
            // Keeps the earlier index when the row does not match; -1 remains if no row does.
            clicked = list.ItemText(item, 0) == c.selected[0] ? item : clicked;
        }
        ASSERT_GE(clicked, 0);
        // What the double-click runs reaches the dialog as this command: caught by a window
        // procedure of the test placed before the dialog's.
        static UINT s_seen = 0;
        // Static because only a lambda without captures converts to a window procedure, so it
        // cannot reach local variables.
        static WNDPROC s_dialogProc = nullptr;
        // Reset for each case, so a command seen in the previous one cannot pass for this one's.
        s_seen = 0;
        s_dialogProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            driver.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                // Swallowed here, so the command is noted but not carried out; every other message
                // goes on to the dialog's own procedure.
                if (m == WM_COMMAND) {
                    s_seen = LOWORD(w);
                    return 0;
                }
                return ::CallWindowProcW(s_dialogProc, h, m, w, l);
            })));
        NMITEMACTIVATE activate{};
        activate.hdr = {list.Hwnd(), static_cast<UINT_PTR>(::GetDlgCtrlID(list.Hwnd())), static_cast<UINT>(NM_DBLCLK)};
        activate.iItem = clicked;
        ::SendMessageW(driver.Hwnd(), WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
        ::SetWindowLongPtrW(driver.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_dialogProc));
        EXPECT_EQ(s_seen, menu.defaultCommand);
    }
}

TEST(Menus, RefreshWithItsKeyIsInTheViewMenuAndReadsTheViewAgain)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Before", L"C:\\before.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    // Position 2 counts from zero: File, Edit, View.
    const HMENU view = ::GetSubMenu(::GetMenu(driver.Hwnd()), 2);
    EXPECT_EQ(ItemsOf(view), (std::vector<std::wstring>{L"&Refresh\tF5", L"-", L"&Mark All As Seen"}));
    EXPECT_EQ(::GetMenuItemID(view, 0), static_cast<UINT>(ID_VIEW_REFRESH));
    EXPECT_EQ(::GetMenuItemID(view, 2), static_cast<UINT>(ID_VIEW_MARKSEEN));

    driver.SelectNode(kUserRun64);
    ASSERT_EQ(driver.EntryRows().size(), 1u);
    // Written behind the dialog's back; the step from one row to two shows that the command read
    // the key again.
    key.SetString(L"After", L"C:\\after.exe");
    EXPECT_TRUE(driver.MenuItemEnabled(ID_VIEW_REFRESH));
    driver.Command(ID_VIEW_REFRESH);
    EXPECT_EQ(driver.EntryRows().size(), 2u);
    EXPECT_TRUE(prompts.messages.empty());
}

namespace {

struct ShieldPixels {
    bool any = false;       // a pixel that can be seen
    bool anyColour = false;  // a seen pixel whose red, green and blue differ
};

// Sends the File menu's WM_INITMENUPOPUP first, as Windows does when it opens, then reads the
// item's bitmap.
ShieldPixels ShieldOf(HWND dialog)
{
    const HMENU bar = ::GetMenu(dialog);
    ::SendMessageW(dialog, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(bar, 0)), 0);
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    ShieldPixels seen;
    DIBSECTION section{};
    // FALSE searches by command id, submenus included. GetObjectW fills a whole DIBSECTION only
    // for a DIB section; a plain bitmap gives a smaller size and has no bits to read.
    if (!::GetMenuItemInfoW(bar, ID_FILE_RESTART_ADMIN, FALSE, &item) ||
        ::GetObjectW(item.hbmpItem, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
        ADD_FAILURE() << "no shield beside the restart item";
        return seen;
    }
    const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    // The bits are read as 32-bit pixels, whose rows have no padding, so width times height covers
    // them all.
    const size_t count = static_cast<size_t>(section.dsBm.bmWidth) * static_cast<size_t>(section.dsBm.bmHeight);
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        // The top byte is alpha; a fully transparent pixel is skipped, whatever colour it holds.
        if ((p >> 24) == 0) {
            continue;
        }
        seen.any = true;
        // Two comparisons suffice for three channels: 0xFF808080 is grey, while 0xFF0078D7 differs
        // at red against green.
        seen.anyColour = seen.anyColour || ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
    }
    return seen;
}

} // namespace

TEST(Menus, TheShieldOfTheGreyedRestartItemIsGreyAndInColourWhenOffered)
{
    for (const bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated: greyed" : "offered");
        const RecordingElevation rights(elevated);
        const MainDialogDriver driver;
        // Without this state the colour checks below would be about the wrong look, so the test
        // stops here.
        ASSERT_EQ(driver.MenuItemEnabled(ID_FILE_RESTART_ADMIN), !elevated);
        const ShieldPixels shield = ShieldOf(driver.Hwnd());
        EXPECT_TRUE(shield.any);
        EXPECT_EQ(shield.anyColour, !elevated);
        // Opened again, the menu keeps the look.
        EXPECT_EQ(ShieldOf(driver.Hwnd()).anyColour, !elevated);
    }
}
