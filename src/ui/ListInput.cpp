// The keys and the mouse on the tree and the lists: F5, Delete, Ctrl+A, double-click, the
// header's sorting and the menu of the commands that apply to the selected rows. A modal
// dialog translates no accelerators, so every key comes from the controls' own notifications.
#include "ui/StartupDlg.h"

#include "res/resource.h"
#include "ui/RowKinds.h"
#include "ui/ScheduledTaskSwitch.h"
#include "ui/TaskSwitch.h"
#include "win/Handles.h"
#include "win/Prompts.h"

#include <windowsx.h>

namespace {

// What the selected rows are, as the commands sort them: a row counts for a command only where
// its location takes the command.
struct SelectedKinds {
    size_t total = 0;
    size_t toDisable = 0;     // enabled registry entries and files of a Startup folder itself
    size_t toEnable = 0;      // disabled entries and files of a disabled subfolder
    size_t editable = 0;
    size_t removable = 0;
    size_t allowable = 0;
};

SelectedKinds KindsOf(const entries::Rows& rows)
{
    SelectedKinds kinds;
    kinds.total = rows.size();
    for (const entries::Row& row : rows) {
        const auto* file = std::get_if<entries::FileRow>(&row);
        const bool liveFile = file != nullptr && file->location->side == locations::Side::Enabled;
        if (IsScheduledTaskRow(row)) {
            // Offered as it would change the task: Disable for one that runs, Enable for one that does not.
            const bool enabled = std::get<entries::PlaceRow>(row).enabled;
            kinds.toDisable += enabled ? 1 : 0;
            kinds.toEnable += enabled ? 0 : 1;
        } else {
            kinds.toDisable += TakesChange(row, RowKind::EnabledEntry, Change::Disable) || liveFile ? 1 : 0;
            // A packaged app's task is enabled where it is listed, on the enabled side.
            kinds.toEnable += TakesChange(row, RowKind::DisabledEntry, Change::Enable) ||
                                      (file != nullptr && !liveFile) || IsTaskRow(row)
                                  ? 1
                                  : 0;
        }
        kinds.editable += TakesChange(row, RowKind::EnabledEntry, Change::Edit) ? 1 : 0;
        kinds.removable += RefusalOf(row, Change::Remove) == nullptr ? 1 : 0;
        kinds.allowable += TakesChange(row, RowKind::EnabledEntryOrFile, Change::Allow) ? 1 : 0;
    }
    return kinds;
}

// The row menu, in order: an item is offered when it applies to the selected rows and the
// main menu offers it in the current view. Its text is the main menu's, key and all.
struct RowCommand {
    UINT id;  // 0: a separator, shown between two groups that both have items
    bool (*applies)(const SelectedKinds& kinds);
};

bool AnyToDisable(const SelectedKinds& kinds) { return kinds.toDisable > 0; }
bool AnyToEnable(const SelectedKinds& kinds) { return kinds.toEnable > 0; }
bool OneEditable(const SelectedKinds& kinds) { return kinds.total == 1 && kinds.editable == 1; }
bool AnyRemovable(const SelectedKinds& kinds) { return kinds.removable > 0; }
bool AnyAllowable(const SelectedKinds& kinds) { return kinds.allowable > 0; }
bool AnyRow(const SelectedKinds& kinds) { return kinds.total > 0; }

constexpr RowCommand kRowCommands[] = {
    {ID_EDIT_DISABLE, AnyToDisable},
    {ID_EDIT_ENABLE, AnyToEnable},
    {ID_EDIT_EDIT, OneEditable},
    {ID_EDIT_REMOVE, AnyRemovable},
    {ID_EDIT_ALLOW, AnyAllowable},
    {0, nullptr},
    {ID_TOOLS_EXECUTE, AnyRow},
    {ID_TOOLS_OPENLOCATION, AnyRow},
    {ID_TOOLS_EXPORT, AnyRow},
};

bool Offered(HMENU menuBar, UINT id)
{
    const UINT state = ::GetMenuState(menuBar, id, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::wstring MenuText(HMENU menuBar, UINT id)
{
    const int length = ::GetMenuStringW(menuBar, id, nullptr, 0, MF_BYCOMMAND);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetMenuStringW(menuBar, id, text.data(), static_cast<int>(text.size()), MF_BYCOMMAND);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

// What a double-click on the row does, where the view offers it: 0 for nothing.
UINT DoubleClickCommand(const entries::Row& row, HMENU menuBar)
{
    if (TakesChange(row, RowKind::EnabledEntry, Change::Edit) && Offered(menuBar, ID_EDIT_EDIT)) {
        return ID_EDIT_EDIT;
    }
    return IsRowOfKind(row, RowKind::FolderFile) ? ID_TOOLS_OPENLOCATION : 0;
}

// Fills `menu` with the commands for the rows, `defaultCommand` (the double-click's) in bold
// when it is one of them; returns how many items it holds.
int FillRowMenu(HMENU menu, HMENU menuBar, const SelectedKinds& kinds, UINT defaultCommand)
{
    int items = 0;
    bool separatorDue = false;
    for (const RowCommand& command : kRowCommands) {
        if (command.id == 0) {
            separatorDue = items > 0;
            continue;
        }
        if (!command.applies(kinds) || !Offered(menuBar, command.id)) {
            continue;
        }
        if (separatorDue) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            separatorDue = false;
        }
        ::AppendMenuW(menu, MF_STRING, command.id, MenuText(menuBar, command.id).c_str());
        if (command.id == defaultCommand) {
            ::SetMenuDefaultItem(menu, command.id, FALSE);
        }
        ++items;
    }
    return items;
}

bool ControlDown()
{
    return (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

bool ShiftDown()
{
    return (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace

win::VirtualListView* CStartupDlg::ListOf(HWND hwnd)
{
    if (hwnd == m_listEntries.Hwnd()) {
        return &m_listEntries;
    }
    return hwnd == m_listFiles.Hwnd() ? &m_listFiles : nullptr;
}

LRESULT CStartupDlg::OnTreeKeyDown(NMHDR& header)
{
    const WORD key = reinterpret_cast<NMTVKEYDOWN&>(header).wVKey;
    if (key == VK_F5) {
        RefreshSelectedView();
    } else if (key == 'F' && ControlDown()) {
        FocusSearch();
    }
    return 0;
}

LRESULT CStartupDlg::OnListNotify(NMHDR& header)
{
    win::VirtualListView* list = ListOf(header.hwndFrom);
    if (list == nullptr) {
        return 0;
    }
    LRESULT answer = 0;
    if (list->AnswerDataRequest(header, answer)) {
        return answer;
    }
    switch (header.code) {
    case LVN_COLUMNCLICK:
        OnColumnClick(*list, reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
        break;
    case LVN_KEYDOWN:
        OnListKeyDown(*list, reinterpret_cast<NMLVKEYDOWN&>(header));
        break;
    case NM_DBLCLK:
        OnListDoubleClick(*list, reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
        break;
    default:
        break;
    }
    return 0;
}

void CStartupDlg::OnColumnClick(win::VirtualListView& list, int column) const
{
    const auto arrow = list.ShownSortArrow();
    const bool ascending = !(arrow && arrow->column == column && arrow->ascending);
    list.SortBy(column, ascending);
    list.ShowSortArrow(column, ascending);
}

void CStartupDlg::OnListKeyDown(win::VirtualListView& list, const NMLVKEYDOWN& key)
{
    switch (key.wVKey) {
    case VK_F5:
        RefreshSelectedView();
        break;
    case VK_DELETE:
        // What the Remove button does, where the view offers it.
        if (m_btnRemove.IsEnabled()) {
            OnRemoveEntry();
        }
        break;
    case 'F':
        if (ControlDown()) {
            FocusSearch();
        }
        break;
    case 'A':
        if (ControlDown()) {
            list.SelectAll();
        }
        break;
    case VK_APPS:
        // Wine turns this key into no WM_CONTEXTMENU; on Windows the menu's own loop takes
        // the key's release, so the menu opens once either way.
        ShowRowMenuFromKeyboard(list);
        break;
    case VK_F10:
        if (ShiftDown()) {
            ShowRowMenuFromKeyboard(list);
        }
        break;
    default:
        break;
    }
}

void CStartupDlg::OnListDoubleClick(win::VirtualListView& list, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= list.RowCount()) {
        return;
    }
    const UINT command = DoubleClickCommand(RowsOf(list).At(static_cast<size_t>(row)), ::GetMenu(Hwnd()));
    if (command != 0) {
        ::SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}

INT_PTR CStartupDlg::OnContextMenu(UINT /*message*/, WPARAM wParam, LPARAM lParam)
{
    const win::VirtualListView* list = ListOf(reinterpret_cast<HWND>(wParam));
    if (list == nullptr) {
        return FALSE;
    }
    if (lParam == -1) {
        ShowRowMenuFromKeyboard(*list);
        return TRUE;
    }
    // From the mouse: only over a row, which the click has selected.
    const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    POINT client = screen;
    ::ScreenToClient(list->Hwnd(), &client);
    if (list->HitTest(client) >= 0) {
        ShowRowMenu(*list, screen);
    }
    return TRUE;
}

namespace {

// The focused row, or the first selected one when the focus is elsewhere; -1 when none.
int RowOfMenu(const win::VirtualListView& list)
{
    const int row = list.FocusedIndex();
    return row >= 0 && list.IsSelected(row) ? row : list.NextSelected(-1);
}

} // namespace

void CStartupDlg::ShowRowMenuFromKeyboard(const win::VirtualListView& list)
{
    // Below the focused row, or the first selected one; else at the list's corner.
    const int row = RowOfMenu(list);
    const RECT place = list.ItemRect(row, LVIR_LABEL).value_or(RECT{});
    POINT screen{place.left, place.bottom};
    ::ClientToScreen(list.Hwnd(), &screen);
    ShowRowMenu(list, screen);
}

void CStartupDlg::ShowRowMenu(const win::VirtualListView& list, POINT screen)
{
    const SelectedKinds kinds = KindsOf(RowsOf(list).At(list.SelectedIndices()));
    if (kinds.total == 0) {
        return;
    }
    const HMENU menuBar = ::GetMenu(Hwnd());
    const int row = RowOfMenu(list);
    const UINT defaultCommand =
        row >= 0 ? DoubleClickCommand(RowsOf(list).At(static_cast<size_t>(row)), menuBar) : 0;
    win::UniqueMenu menu(::CreatePopupMenu());
    if (!menu || FillRowMenu(menu.get(), menuBar, kinds, defaultCommand) == 0) {
        return;
    }
    const UINT command = win::UserPrompts().ChooseFromMenu(Hwnd(), menu.get(), screen);
    menu.reset();
    if (command != 0) {
        ::SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}
