// The driver of the real main dialog.
#include "support/MainDialogDriver.h"

#include "locations/LocationTree.h"
#include "res/resource.h"
#include "ui/RememberedLook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testing_support {

// Runs a hidden main dialog on the test's own thread, turning test steps into window messages and
// list reads. Construction clears the remembered look when asked, creates the window and empties
// the message queue. SelectNode and Command empty it again, so what they caused to be posted is
// handled before they return. The row readers are static and take text from whichever list they
// are given, with the "Seen" column kept apart. SettledRows ties both halves together: it reads,
// pumps while publishers are outstanding, then reads again.
MainDialogDriver::Forget::Forget(Memory memory)
{
    // The result is ignored because on a first start there is no key to delete.
    if (memory == Memory::Forgotten) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kRememberedLookKey);
    }
}

// m_forget is declared before m_dialog and so initialised first; in the other order the dialog
// could read the old look before it is deleted.
MainDialogDriver::MainDialogDriver(std::wstring treePathAtStart, Memory memory)
    : m_forget(memory), m_dialog(nullptr, std::move(treePathAtStart))
{
    const HWND hwnd = m_dialog.Create();
    // EXPECT rather than ASSERT, because ASSERT returns a value expression, which a constructor
    // does not allow.
    EXPECT_NE(hwnd, nullptr) << "the main dialog could not be created";
    // Left hidden: without a window manager Wine waits two seconds for a shown top-level
    // window to be withdrawn when it is hidden or destroyed. Controls still show and hide.
    PumpMessages();
}

MainDialogDriver::~MainDialogDriver()
{
    // The body runs before the members are destroyed, so queued messages still find a living
    // dialog.
    PumpMessages();
}

void MainDialogDriver::Close() const
{
    Command(IDC_BTN_CANCEL);
    PumpMessages();
}

HTREEITEM MainDialogDriver::FindNode(const std::wstring& path) const
{
    return locations::FindTreeNode(m_dialog.m_treeLocations, path);
}

void MainDialogDriver::SelectNode(const std::wstring& path) const
{
    const HTREEITEM item = FindNode(path);
    // ASSERT leaves only this function; the calling test runs on with the previous selection.
    ASSERT_NE(item, nullptr) << "no tree node " << ::testing::PrintToString(path);
    m_dialog.m_treeLocations.Select(item);
    PumpMessages();
}

void MainDialogDriver::ClearTreeSelection() const
{
    // Nothing is pumped here, so messages posted by the change wait for the next pump.
    m_dialog.m_treeLocations.Select(nullptr);
}

namespace {

// Compared with the heading text itself, so it must equal what the dialog shows, or the column
// would turn up in Rows.
constexpr wchar_t kSeenHeading[] = L"Seen";

// Every column but the "Seen" one, asked once per reading: a list of 100,000 rows would
// otherwise ask the header for every cell.
std::vector<int> ColumnsWithoutSeen(const win::ListView& list)
{
    // Real column indexes: headings Name, Seen, Path give 0 and 2, and the row then has two cells.
    std::vector<int> columns;
    for (int column = 0; column < list.ColumnCount(); ++column) {
        if (list.ColumnHeading(column) != kSeenHeading) {
            columns.push_back(column);
        }
    }
    return columns;
}

Row CellsOf(const win::ListView& list, int item, const std::vector<int>& columns)
{
    Row row;
    for (const int column : columns) {
        row.push_back(list.ItemText(item, column));
    }
    return row;
}

} // namespace

std::vector<Row> MainDialogDriver::Rows(const win::ListView& list)
{
    const std::vector<int> columns = ColumnsWithoutSeen(list);
    std::vector<Row> rows;
    for (int item = 0; item < list.ItemCount(); ++item) {
        rows.push_back(CellsOf(list, item, columns));
    }
    return rows;
}

std::vector<std::wstring> MainDialogDriver::SeenCells(const win::ListView& list)
{
    std::vector<std::wstring> cells;
    for (int column = 0; column < list.ColumnCount(); ++column) {
        // A list without this column gives an empty result, not one empty cell per row.
        if (list.ColumnHeading(column) == kSeenHeading) {
            for (int item = 0; item < list.ItemCount(); ++item) {
                cells.push_back(list.ItemText(item, column));
            }
        }
    }
    return cells;
}

std::vector<Row> MainDialogDriver::SettledRows(const win::ListView& list, const ListedRows& rows)
{
    static_cast<void>(Rows(list));  // asks for the publishers of every row
    // Gives up after 1000 rounds of 5 ms, about five seconds, without failing; the rows are then
    // returned as they stand.
    for (int waited = 0; waited < 1000 && !rows.ArePublishersIn(); ++waited) {
        PumpMessages();  // the list's timer starts the work
        ::Sleep(5);
    }
    return Rows(list);
}

std::vector<std::wstring> MainDialogDriver::Headings(const win::ListView& list)
{
    std::vector<std::wstring> headings;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        headings.push_back(list.ColumnHeading(i));
    }
    return headings;
}

std::vector<Row> MainDialogDriver::CellsUnder(const win::ListView& list, const std::vector<std::wstring>& columns)
{
    const std::vector<std::wstring> headings = Headings(list);
    std::vector<Row> rows;
    for (const Row& row : Rows(list)) {
        Row cells;
        for (const std::wstring& column : columns) {
            const auto at = std::find(headings.begin(), headings.end(), column);
            cells.push_back(at == headings.end() ? L"<no column>" : row.at(static_cast<size_t>(at - headings.begin())));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::vector<Row> MainDialogDriver::SelectedRows(const win::ListView& list)
{
    const std::vector<int> columns = ColumnsWithoutSeen(list);
    std::vector<Row> rows;
    // -1 starts the search before the first row and is also the answer when no selected row is
    // left.
    for (int item = list.NextSelected(-1); item != -1; item = list.NextSelected(item)) {
        rows.push_back(CellsOf(list, item, columns));
    }
    return rows;
}

void MainDialogDriver::SelectRows(const win::ListView& list, std::initializer_list<int> rows)
{
    // Clearing every row first makes the result exactly the given rows; an empty list leaves
    // nothing selected.
    for (int item = 0; item < list.ItemCount(); ++item) {
        list.SetSelected(item, false);
    }
    for (int item : rows) {
        list.SetSelected(item, true);
    }
}

void MainDialogDriver::SelectAllRows(const win::ListView& list)
{
    for (int item = 0; item < list.ItemCount(); ++item) {
        list.SetSelected(item, true);
    }
}

void MainDialogDriver::Command(UINT id) const
{
    ::SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // SendMessage has already waited for the handler; this handles what the handler posted.
    PumpMessages();
}

bool MainDialogDriver::MenuItemEnabled(UINT id) const
{
    const UINT state = ::GetMenuState(::GetMenu(Hwnd()), id, MF_BYCOMMAND);
    // GetMenuState answers -1 for an id the menu lacks, so an unknown item counts as not enabled.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

bool MainDialogDriver::IsShown(int controlId) const
{
    return win::Window(::GetDlgItem(Hwnd(), controlId)).IsVisible();
}

bool MainDialogDriver::IsEnabled(int controlId) const
{
    return ::IsWindowEnabled(::GetDlgItem(Hwnd(), controlId)) != FALSE;
}

void MainDialogDriver::PumpMessages()
{
    MSG message;
    // The null window takes messages for all windows of this thread, the dialog's controls
    // included.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace testing_support
