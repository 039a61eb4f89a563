// The lists as a user works them: header clicks sort (numbers by value) and keep the selected
// rows; F5, Delete and Ctrl+A; double-click; the row menu from the keys and the mouse; typing
// a name's first letters; the tooltip of a cut cell. Everything goes through the real dialog
// and the real controls, which send the notifications the dialog answers.
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/FolderSelectingShell.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/RowNames.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/Shell.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// Paths of tree nodes, as SelectNode takes them. The fixture writes its values under kRunKey and
// then selects this node, so the two constants have to name the same location.
const std::wstring kUserRun64 = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserRunOnce64 = kEnabledRegistry + L"CurrentUser\\RunOnce\\64Bit\\";
const std::wstring kStoredUserRun64 = kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";

using Names = std::vector<std::wstring>;

// Reads the rows from top to bottom as the list shows them, so comparing the result also checks
// the order. The column is used as an index unchecked and has to exist in each row.
Names Column(const win::ListView& list, int column)
{
    Names cells;
    for (const Row& row : MainDialogDriver::Rows(list)) {
        cells.push_back(row[static_cast<size_t>(column)]);
    }
    return cells;
}

Names SelectedNames(const win::VirtualListView& list)
{
    Names names;
    for (const Row& cells : MainDialogDriver::SelectedRows(list)) {
        names.push_back(cells[0]);
    }
    return names;
}

// Finds the first row whose name matches exactly, case included, or gives -1. With the fixture's
// rows as first read, "tool 9" gives 3 and "Tool 9" gives -1.
int RowNamed(const win::ListView& list, const std::wstring& name)
{
    const Names names = Column(list, 0);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

void Focus(const win::ListView& list, int row)
{
    LVITEMW state{};
    // The mask names the focus bit alone, so moving the focus leaves the selection as it was. The
    // sorting test needs this, because it selects two rows before it focuses one.
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    ::SendMessageW(list.Hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

std::wstring FocusedName(const win::VirtualListView& list)
{
    const int row = list.FocusedIndex();
    return row < 0 ? L"(none)" : list.ItemText(row, 0);
}

// A click on a column's header, which the header tells the list and the list the dialog.
void ClickHeader(const win::ListView& list, int column)
{
    RECT item{};
    ::SendMessageW(list.Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    // The rectangle and the button messages both use the header's client coordinates, so nothing
    // needs converting. The middle of the item keeps clear of the dividers at its edges, where a
    // press would start resizing the column instead of clicking it.
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::SendMessageW(list.Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(list.Header(), WM_LBUTTONUP, 0, at);
    MainDialogDriver::PumpMessages();
}

struct Modifiers {
    bool control = false;
    bool shift = false;
};

// A key pressed on a control, with the modifiers held as the thread's key state shows them.
void PressKey(HWND control, WPARAM key, Modifiers held = {})
{
    // One byte for each virtual key. The present state is copied first, so that only Ctrl and
    // Shift are changed and the other keys stay as they were.
    BYTE state[256]{};
    ::GetKeyboardState(state);
    // The high bit, 0x80, means the key is down. The table has to be set before the key message is
    // sent, since a handler that asks GetKeyState sees this thread's table.
    state[VK_CONTROL] = held.control ? 0x80 : 0;
    state[VK_SHIFT] = held.shift ? 0x80 : 0;
    ::SetKeyboardState(state);
    ::SendMessageW(control, WM_KEYDOWN, key, 1);
    // Both modifiers are released once SendMessage has returned, that is, after the key was
    // handled. Left down, they would turn a later plain key into a Ctrl or Shift combination.
    state[VK_CONTROL] = 0;
    state[VK_SHIFT] = 0;
    ::SetKeyboardState(state);
    MainDialogDriver::PumpMessages();
}

POINT RowPoint(const win::ListView& list, int row)
{
    RECT rect{};
    // LVM_GETITEMRECT reads the wanted part of the row from the left field before it fills the
    // rectangle, so this has to be set before the call.
    rect.left = LVIR_LABEL;
    ::SendMessageW(list.Hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // A point just inside the label's left edge, halfway down the row, in the list's client
    // coordinates. A row from 20 to 38 gives y = 29.
    return {rect.left + 4, (rect.top + rect.bottom) / 2};
}

// WM_CONTEXTMENU carries screen coordinates, while RowPoint gives client ones. The point is taken
// by value, so the caller's own stays in client coordinates.
POINT OnScreen(const win::ListView& list, POINT client)
{
    ::ClientToScreen(list.Hwnd(), &client);
    return client;
}

// Four entries whose names hold numbers; Wine lists them by name as text.
class Lists : public ::testing::Test {
protected:
    Lists()
    {
        // The commands run against the names' number order: a.exe belongs to Tool 100, b.exe to
        // Tool 10, c.exe to tool 9 and d.exe to Alpha. Sorting by command therefore gives the
        // reverse of sorting by name. The values are written before the node is selected, so that
        // the list shows them.
        key.SetString(L"Tool 10", L"C:\\b.exe");
        key.SetString(L"tool 9", L"C:\\c.exe");
        key.SetString(L"Tool 100", L"C:\\a.exe");
        key.SetString(L"Alpha", L"C:\\d.exe");
        driver.SelectNode(kUserRun64);
    }
    win::VirtualListView& Entries() { return driver.Dialog().m_listEntries; }

    // Members are built in this order and destroyed in reverse, so the key and the prompts exist
    // for as long as the dialog does. Keep the driver last.
    ScratchKey key{HKEY_CURRENT_USER, kRunKey};
    RecordingPrompts prompts;
    MainDialogDriver driver;
};

} // namespace

// ---- sorting ----

TEST_F(Lists, HeaderClicksSortByTheColumnNumbersByValueAndTheSameRowsStaySelected)
{
    // As text "Tool 100" comes before "tool 9", because 1 sorts before 9. The first click thus has
    // to change the order, which a list already sorted by value would not show.
    ASSERT_EQ(Column(Entries(), 0), (Names{L"Alpha", L"Tool 10", L"Tool 100", L"tool 9"})) << "the order read";
    // The first sort moves Tool 10 from row 1 to row 2 and puts tool 9 at row 1. A selection kept
    // by row number would then name the wrong entry.
    SelectNamed(Entries(), {L"Tool 10", L"Alpha"});
    Focus(Entries(), RowNamed(Entries(), L"Tool 10"));

    struct Step {
        int column;
        Names order;
        int arrowColumn;
        bool ascending;
    };
    // The steps build on each other: a second click on a column turns the order round, and a click
    // on another column starts ascending again. The second and third steps expect the same rows,
    // so there only the arrow, moving to column 1 and pointing up, shows that the click worked.
    const Step steps[] = {
        {0, {L"Alpha", L"tool 9", L"Tool 10", L"Tool 100"}, 0, true},
        {0, {L"Tool 100", L"Tool 10", L"tool 9", L"Alpha"}, 0, false},
        {1, {L"Tool 100", L"Tool 10", L"tool 9", L"Alpha"}, 1, true},
        {1, {L"Alpha", L"tool 9", L"Tool 10", L"Tool 100"}, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        ClickHeader(Entries(), step.column);
        EXPECT_EQ(Column(Entries(), 0), step.order);
        const auto arrow = Entries().ShownSortArrow();
        ASSERT_TRUE(arrow.has_value());
        EXPECT_EQ(arrow->column, step.arrowColumn);
        EXPECT_EQ(arrow->ascending, step.ascending);
        // The rows the commands read are the rows the user selected, wherever they moved.
        Names selected = SelectedNames(Entries());
        // Sorted so that the comparison is about which rows are selected and not about the order
        // they are listed in.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (Names{L"Alpha", L"Tool 10"}));
        EXPECT_EQ(FocusedName(Entries()), L"Tool 10");
        // A row's cells move together.
        for (const Row& row : driver.EntryRows()) {
            // The values come from the registry again and are looked up by the row's name, so a
            // sort that moved names without their commands would fail here.
            const auto values = key.StringValues();
            const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == row[0]; });
            ASSERT_NE(value, values.end());
            EXPECT_EQ(row[1], value->second);
        }
    }

    // The command reads the moved row: the one shown, not the one that was at its place.
    SelectNamed(Entries(), {L"tool 9"});
    // The answer has to be in place before the key is pressed, because the question is asked and
    // answered while PressKey is still running.
    prompts.answers = {IDYES};
    PressKey(Entries().Hwnd(), VK_DELETE);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.front().text, L"Remove \"tool 9\"? This cannot be undone.");
    EXPECT_FALSE(key.Get(L"tool 9").has_value());
    // After the last step tool 9 stands at row 1, where Tool 10 stood when the list was read. A
    // command that used the order read would have removed Tool 10.
    EXPECT_TRUE(key.Get(L"Tool 10").has_value());
}

TEST_F(Lists, TheOrderStaysAcrossARefreshAndANewLocationStartsInTheOrderRead)
{
    ScratchKey runOnce(HKEY_CURRENT_USER, kRunOnceKey);
    runOnce.SetString(L"Zulu", L"z.exe");
    runOnce.SetString(L"Echo", L"e.exe");
    // Two clicks on the name column: the first sorts ascending, the second descending.
    ClickHeader(Entries(), 0);
    ClickHeader(Entries(), 0);
    // Written straight to the registry, so the list learns of it only by reading again. The
    // refresh must also sort it into place by value, between Tool 100 and Tool 10.
    key.SetString(L"Tool 50", L"C:\\e.exe");

    PressKey(Entries().Hwnd(), VK_F5);
    EXPECT_EQ(Column(Entries(), 0), (Names{L"Tool 100", L"Tool 50", L"Tool 10", L"tool 9", L"Alpha"}));
    ASSERT_TRUE(Entries().ShownSortArrow().has_value());

    driver.SelectNode(kUserRunOnce64);
    EXPECT_EQ(Column(Entries(), 0), (Names{L"Echo", L"Zulu"}));
    EXPECT_FALSE(Entries().ShownSortArrow().has_value());
    // Coming back does not bring the earlier sort back: the rows are in text order again, with
    // Tool 50 between Tool 100 and tool 9, and there is no arrow.
    driver.SelectNode(kUserRun64);
    EXPECT_EQ(Column(Entries(), 0), (Names{L"Alpha", L"Tool 10", L"Tool 100", L"Tool 50", L"tool 9"}));
    EXPECT_FALSE(Entries().ShownSortArrow().has_value());
}

// ---- keys ----

TEST_F(Lists, KeysOfTheListAndTheTree)
{
    // F5 reads the shown location again, from the list and from the tree alike.
    for (HWND control : {Entries().Hwnd(), driver.Dialog().m_treeLocations.Hwnd()}) {
        // Written anew in each round, since the round before deleted it. The first F5 has to show
        // the new value and the second has to drop it, so a refresh that only adds rows would
        // fail.
        key.SetString(L"Arrived", L"C:\\arrived.exe");
        PressKey(control, VK_F5);
        EXPECT_NE(RowNamed(Entries(), L"Arrived"), -1);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey.c_str(), L"Arrived");
        PressKey(control, VK_F5);
        EXPECT_EQ(RowNamed(Entries(), L"Arrived"), -1);
    }

    // Ctrl+A selects every row; A alone selects nothing.
    PressKey(Entries().Hwnd(), 'A');
    // The key message is sent straight to the control and no WM_CHAR follows it, so the list's
    // search by typed letters plays no part here.
    EXPECT_TRUE(SelectedNames(Entries()).empty());
    PressKey(Entries().Hwnd(), 'A', {.control = true});
    EXPECT_EQ(SelectedNames(Entries()).size(), 4u);

    // Delete is Remove: it asks first, and No keeps every entry.
    prompts.answers = {IDNO};
    // Acts on the four rows that Ctrl+A has just selected, which is why the question counts
    // entries instead of naming one.
    PressKey(Entries().Hwnd(), VK_DELETE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Remove 4 entries? This cannot be undone.");
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit removes nothing.
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(key.StringValues().size(), 4u);
}

// A stored entry can be removed too: Delete asks as for a live one, and No keeps its line.
TEST(ListKeys, DeleteOnAStoredEntryAsksAsRemoveDoes)
{
    ScopedStoreFile store;
    store.WriteText(L"[HKEY_CURRENT_USER\\" + kRunKey + L"]\r\nParked=C:\\p.exe\r\n");
    // Kept to compare the file byte for byte at the end: answering No must leave it unwritten or
    // identical, not merely equal in meaning.
    const std::string bytes = store.Bytes();
    RecordingPrompts prompts;
    prompts.answers = {IDNO};
    MainDialogDriver driver;
    driver.SelectNode(kStoredUserRun64);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    PressKey(driver.Dialog().m_listEntries.Hwnd(), VK_DELETE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Remove \"Parked\"? This cannot be undone.");
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(driver.EntryRows().size(), 1u);
    EXPECT_EQ(store.Bytes(), bytes);
}

TEST_F(Lists, TypingANamesFirstLettersSelectsItsRow)
{
    // Sent without a pause, so the letters add up to one search text, matched without regard to
    // case. Both Tool 10 and Tool 100 begin with it, and the upper row wins.
    for (wchar_t c : std::wstring(L"tool 1")) {
        ::SendMessageW(Entries().Hwnd(), WM_CHAR, c, 1);
    }
    EXPECT_EQ(SelectedNames(Entries()), (Names{L"Tool 10"}));
    ::Sleep(1100);  // the list starts a new search after a pause
    ::SendMessageW(Entries().Hwnd(), WM_CHAR, L'a', 1);
    // Had the search not started anew, the text would be "tool 1a", which matches no name.
    EXPECT_EQ(SelectedNames(Entries()), (Names{L"Alpha"}));
}

// ---- the mouse ----

TEST(ListMouse, DoubleClickEditsAnEnabledEntryShowsAFileInItsFolderAndLeavesAStoredEntry)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Live", L"C:\\live.exe");
    ScopedStoreFile store;
    store.WriteText(L"[HKEY_CURRENT_USER\\" + kRunKey + L"]\r\nParked=C:\\p.exe\r\n");
    StartupFolderFiles folder;
    folder.Add(L"Note.txt", "x");
    RecordingPrompts prompts;
    FolderSelectingShell shell;
    MainDialogDriver driver;
    // The four messages Windows sends for a double-click, in their order: the second press arrives
    // as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    auto doubleClick = [&](const win::ListView& list) {
        const POINT at = RowPoint(list, 0);
        ::SendMessageW(list.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ::SendMessageW(list.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        ::SendMessageW(list.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ::SendMessageW(list.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    std::vector<std::wstring> captions;
    // Notes the caption of each dialog that opens during the action and cancels it, so that a
    // modal dialog does not hold up the double-click that opened it.
    auto collectDialogs = [&](const std::function<void()>& act) {
        OnEveryDialog(act, [&](HWND dialog) {
            wchar_t caption[64]{};
            ::GetWindowTextW(dialog, caption, 64);
            captions.emplace_back(caption);
            Click(dialog, IDCANCEL);
        });
    };

    driver.SelectNode(kUserRun64);
    collectDialogs([&] { doubleClick(driver.Dialog().m_listEntries); });
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Edit Selected Entry"}));

    driver.SelectNode(kStoredUserRun64);
    collectDialogs([&] { doubleClick(driver.Dialog().m_listEntries); });
    // The captions add up over the whole test, so a count still at 1 means that this double-click
    // opened no dialog.
    EXPECT_EQ(captions.size(), 1u) << "a stored entry opens nothing";

    driver.SelectNode(kUserFolder);
    collectDialogs([&] { doubleClick(driver.Dialog().m_listFiles); });
    EXPECT_EQ(captions.size(), 1u);
    ASSERT_EQ(shell.selected.size(), 1u);
    EXPECT_NE(shell.selected[0].find(L"Note.txt"), std::wstring::npos);
    EXPECT_TRUE(prompts.messages.empty());
}

// ---- the row menu ----

TEST(RowMenu, OffersTheCommandsThatApplyToTheSelectedRowsWithTheMenusTexts)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"One", L"C:\\one.exe");
    key.SetString(L"Two", L"C:\\two.exe");
    ScopedStoreFile store;
    store.WriteText(L"[HKEY_CURRENT_USER\\" + kRunKey + L"]\r\nParked=C:\\p.exe\r\n");
    StartupFolderFiles folder;
    folder.Add(L"Note.txt", "x");
    struct Case {
        const char* what;
        std::wstring node;
        bool files;
        Names selected;
        Names items;  // empty: no menu opens
    };
    const Names common{L"-", L"E&xecute Entry", L"&Open Entry Location", L"Ex&port To Text File"};
    // The list is taken by value, so the shared tail is appended to a copy. Two commands for a
    // stored entry and the four common items, separator included, make six.
    auto with = [&common](Names first) {
        first.insert(first.end(), common.begin(), common.end());
        return first;
    };
    // Edit is expected for a single enabled registry entry only. A stored entry offers Enable in
    // place of Disable and has no startup item.
    const Case cases[] = {
        {"one enabled entry", kUserRun64, false, {L"One"},
         with({L"&Disable Entry", L"&Edit Entry", L"&Remove Entry\tDel", L"&Allow At Windows Startup"})},
        {"two enabled entries", kUserRun64, false, {L"One", L"Two"},
         with({L"&Disable Entry", L"&Remove Entry\tDel", L"&Allow At Windows Startup"})},
        {"a stored entry", kStoredUserRun64, false, {L"Parked"}, with({L"E&nable Entry", L"&Remove Entry\tDel"})},
        {"a Startup-folder file", kUserFolder, true, {L"Note.txt"},
         with({L"&Disable Entry", L"&Remove Entry\tDel", L"&Allow At Windows Startup"})},
        {"nothing selected", kUserRun64, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder and a new dialog for each case, so the menu count starts at zero and no
        // selection carries over.
        RecordingPrompts prompts;
        MainDialogDriver driver;
        driver.SelectNode(c.node);
        const win::VirtualListView& list = c.files ? driver.Dialog().m_listFiles : driver.Dialog().m_listEntries;
        // The message sent next has -1 for its position, which is how Windows marks a menu asked
        // for from the keyboard. No row lies under a pointer then, so the selection made here
        // decides the items.
        SelectNamed(list, c.selected);
        ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Hwnd()), -1);
        if (c.items.empty()) {
            EXPECT_TRUE(prompts.menus.empty());
            continue;
        }
        ASSERT_EQ(prompts.menus.size(), 1u);
        EXPECT_EQ(prompts.menus[0].items, c.items);
        EXPECT_EQ(prompts.menus[0].owner, driver.Hwnd());
    }
}

TEST_F(Lists, TheRowMenuOpensFromBothKeysAndOverARowAndRunsTheChosenCommand)
{
    SelectNamed(Entries(), {L"Alpha"});
    Focus(Entries(), 0);
    const POINT belowRow = RowPoint(Entries(), 0);
    struct Road {
        const char* what;
        std::function<void()> open;
        size_t menus;
    };
    // F10 alone is there to show that Shift is really looked at, since both cases send the same
    // key.
    const Road roads[] = {
        {"the context-menu key", [&] { PressKey(Entries().Hwnd(), VK_APPS); }, 1},
        {"Shift+F10", [&] { PressKey(Entries().Hwnd(), VK_F10, {.shift = true}); }, 1},
        {"F10 alone", [&] { PressKey(Entries().Hwnd(), VK_F10); }, 0},
        {"the right button over a row",
         [&] {
             const POINT at = OnScreen(Entries(), RowPoint(Entries(), 0));
             ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Entries().Hwnd()),
                            MAKELPARAM(at.x, at.y));
         },
         1},
        {"the right button below the rows",
         [&] {
             // 400 pixels below the middle of the first row is well past the last of the four
             // rows, so the point hits none and no menu is expected, although Alpha is still
             // selected.
             const POINT at = OnScreen(Entries(), {belowRow.x, belowRow.y + 400});
             ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Entries().Hwnd()),
                            MAKELPARAM(at.x, at.y));
         },
         0},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        prompts.menus.clear();
        road.open();
        EXPECT_EQ(prompts.menus.size(), road.menus);
    }

    // The menu opens below the focused row, and the chosen item runs its command.
    prompts.menus.clear();
    // Both the menu choice and the answer are set beforehand, because the menu, the command and
    // its question all run inside the one key press.
    prompts.menuChoice = ID_EDIT_REMOVE;
    prompts.answers = {IDNO};
    PressKey(Entries().Hwnd(), VK_APPS);
    ASSERT_EQ(prompts.menus.size(), 1u);
    const POINT row = OnScreen(Entries(), RowPoint(Entries(), 0));
    // Both values are screen coordinates. RowPoint gives the middle of the row, so this accepts a
    // menu that opens anywhere from there down.
    EXPECT_GE(prompts.menus[0].at.y, row.y);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Remove \"Alpha\"? This cannot be undone.");
}

// ---- full cells ----

TEST(ListTips, ACutCellShowsItsWholeTextAsATipAndAWholeCellNone)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    const std::wstring longCommand =
        L"\"C:\\Program Files\\A Rather Long Vendor Name\\Its Product\\bin\\product.exe\" --start-minimized";
    key.SetString(L"Long", longCommand);
    MainDialogDriver driver;
    driver.SelectNode(kUserRun64);
    const win::VirtualListView& list = driver.Dialog().m_listEntries;

    auto tipAt = [&](int column) {
        RECT cell{};
        // LVM_GETSUBITEMRECT reads its input from the rectangle: the column from top and the
        // wanted part from left. The call then overwrites both with the cell's position in row 0.
        cell.top = column;
        cell.left = LVIR_LABEL;
        ::SendMessageW(list.Hwnd(), LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
        const POINT at = OnScreen(list, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        ::SetCursorPos(at.x, at.y);
        // Wine sends no LVN_GETINFOTIP for a virtual list: the list's tooltip would, with the
        // cursor over the cell and a sub-item of 0.
        wchar_t text[1024] = L"untouched";
        // The buffer starts with a marker text, so an expected empty tip proves that the dialog
        // cleared it and not merely that nobody answered. The sub-item stays 0 from the
        // initialiser, which leaves the cursor, placed just before, as the only sign of the column
        // meant.
        NMLVGETINFOTIPW tip{};
        tip.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), LVN_GETINFOTIPW};
        tip.pszText = text;
        tip.cchTextMax = 1024;
        tip.iItem = 0;
        ::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&tip));
        return std::wstring(text);
    };
    EXPECT_EQ(tipAt(1), longCommand);
    EXPECT_EQ(tipAt(2), L"") << "HKEY_CURRENT_USER fits its column";
    EXPECT_EQ(tipAt(5), L"") << "the key path fits its column";
}
