// The main dialog's commands: each handler gives its command the selected rows of the list it
// acts on and a context built here, and the command does the rest.
#include "ui/StartupDlg.h"

#include "disabled/MoveText.h"
#include "ui/AddEditCommands.h"
#include "ui/AllowCommand.h"
#include "ui/DisableEnable.h"
#include "ui/EntryCommands.h"
#include "ui/FolderDisableEnable.h"
#include "ui/ExportCommand.h"
#include "win/Prompts.h"

namespace {

// The kind of row a command that changes rows acts on in `list`: the entries list of a node
// above both registry keys and folders holds files too.
RowKind KindActedOnIn(const CStartupDlg& dialog, const win::VirtualListView& list)
{
    if (&list == &dialog.m_listFiles) {
        return RowKind::FolderFile;
    }
    return dialog.m_entryRows.AnyFileRows() ? RowKind::EnabledEntryOrFile : RowKind::EnabledEntry;
}

} // namespace

CommandContext CStartupDlg::CommandsContext(void (CStartupDlg::*refresh)())
{
    // A command posted before the first frame was drawn comes before the timer that starts COM.
    StartCom();
    CommandContext context{Hwnd(), win::UserPrompts(), {}, [this] { OnRestartAsAdministrator(); }};
    if (refresh != nullptr) {
        context.refresh = [this, refresh] { (this->*refresh)(); };
    }
    return context;
}

void CStartupDlg::OnAddNewEntry()
{
    AddNewEntry(SelectedNode(), CommandsContext(&CStartupDlg::RefreshEnabledView));
}

void CStartupDlg::OnEditEntry()
{
    if (m_listEntries.IsVisible()) {
        EditEntry(SelectedRows(m_listEntries), CommandsContext(&CStartupDlg::RefreshEnabledView));
    }
}

void CStartupDlg::OnRemoveEntry()
{
    if (const win::VirtualListView* list = ShownList()) {
        RemoveRows(SelectedRows(*list), KindActedOnIn(*this, *list), CommandsContext(&CStartupDlg::RefreshSelectedView));
    }
}

void CStartupDlg::OnAllowAtWindowsStartup()
{
    if (const win::VirtualListView* list = ShownList()) {
        AllowAtWindowsStartup(SelectedRows(*list), KindActedOnIn(*this, *list),
                              CommandsContext(&CStartupDlg::RefreshEnabledView));
    }
}

// The store's folder is made on Disable whatever is selected, so the store can be written.
void CStartupDlg::DisableSelectedEntries()
{
    const disabled::StoreTarget store = disabled::FindStoreTarget(disabled::MoveDirection::Disable);
    if (m_listEntries.IsVisible()) {
        MoveRows(SelectedRows(m_listEntries), disabled::MoveDirection::Disable, store,
                 CommandsContext(&CStartupDlg::RefreshEnabledView));
    } else if (m_listFiles.IsVisible()) {
        MoveFolderRows(SelectedRows(m_listFiles), disabled::MoveDirection::Disable,
                       CommandsContext(&CStartupDlg::RefreshSelectedView));
    }
}

void CStartupDlg::EnableSelectedEntries()
{
    const disabled::StoreTarget store = disabled::FindStoreTarget(disabled::MoveDirection::Enable);
    if (m_listEntries.IsVisible()) {
        // The selected view: a packaged app's task is enabled where it is listed.
        MoveRows(SelectedRows(m_listEntries), disabled::MoveDirection::Enable, store,
                 CommandsContext(&CStartupDlg::RefreshSelectedView));
    } else if (m_listFiles.IsVisible()) {
        MoveFolderRows(SelectedRows(m_listFiles), disabled::MoveDirection::Enable,
                       CommandsContext(&CStartupDlg::RefreshSelectedView));
    }
}

void CStartupDlg::OnExecuteEntry()
{
    if (const win::VirtualListView* list = ShownList()) {
        ExecuteRows(SelectedRows(*list), CommandsContext());
    }
}

void CStartupDlg::OnOpenEntryLocation()
{
    if (const win::VirtualListView* list = ShownList()) {
        OpenRowLocations(SelectedRows(*list), CommandsContext());
    }
}

void CStartupDlg::OnExportToTextFile()
{
    if (const win::VirtualListView* list = ShownList()) {
        ExportRows(SelectedRows(*list), CommandsContext());
    }
}

void CStartupDlg::OnTurnOffComputer()
{
    TurnOffComputer(CommandsContext());
}
