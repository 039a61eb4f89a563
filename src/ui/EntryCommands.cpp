// Remove, execute, open the location of, and turn off: the commands on selected rows.
#include "ui/StartupDlg.h"

#include "folders/StartupFolder.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryWriter.h"
#include "ui/RowKinds.h"
#include "ui/SelectedRows.h"
#include "win/CommandLine.h"
#include "win/Files.h"
#include "win/Shell.h"
#include "win/Text.h"

#include <optional>

namespace {

// The cells of a row of the folder list that the commands read; the name is the first cell
// of a registry row too.
constexpr size_t kNameCell = 0;
constexpr size_t kFilePathCell = 1;

// The file a folder row names, exactly as its File Path cell shows it, in the system's own separators.
std::wstring FolderFilePath(const RowCells& cells)
{
    return win::ReplaceAll(cells[kFilePathCell], L"/", L"\\");
}

// One line of a message about a row that the command could not act on.
std::wstring ProblemLine(const std::wstring& name, const wchar_t* what, const std::wstring& reason)
{
    return win::Quoted(name) + L" " + what + L": " + reason;
}

// `message`, and when there are problems, a blank line and one line per problem.
std::wstring WithProblems(std::wstring message, const std::vector<std::wstring>& problems)
{
    return problems.empty() ? message : win::WithParagraph(std::move(message), win::Join(problems, L"\n"));
}

constexpr wchar_t kNoneToDelete[] = L"You have selected no entry/entries to delete.";
constexpr wchar_t kNoneToExecute[] = L"You have selected no entry/entries to execute.";
constexpr wchar_t kNoneToOpen[] = L"You have selected no entry/entries to open its location.";
constexpr wchar_t kNotDeleted[] = L"could not be deleted";
constexpr wchar_t kNotStarted[] = L"could not be started";
constexpr wchar_t kNotOpened[] = L"could not be shown in its folder";

// Nothing removed can be brought back, so the user is asked first, with No as the default.
bool ConfirmRemove(const CStartupDlg& dialog, const std::vector<RowCells>& rows)
{
    if (rows.empty()) {
        return true; // nothing would go: the message says why
    }
    const std::wstring what = rows.size() == 1 ? win::Quoted(rows.front()[kNameCell])
                                               : win::Format(L"%d entries", static_cast<int>(rows.size()));
    return dialog.Tell(L"Remove " + what + L"? This cannot be undone.", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void RemoveRegistryRows(CStartupDlg& dialog)
{
    const std::vector<RowCells> selected = CollectSelectedRows(dialog.m_listEntries);
    if (selected.empty()) {
        dialog.Tell(kNoneToDelete);
        return;
    }
    const RowsByKind rows = SplitRowsByKind(selected, RowKind::EnabledEntry);
    if (!ConfirmRemove(dialog, rows.wanted)) {
        return;
    }
    const locations::DeleteResult result = locations::DeleteRegistryEntries(locations::RegistryRowsFromCells(rows.wanted));
    const std::wstring message = result.deleted.empty()
                                     ? std::wstring(L"Unable to delete selected entries.")
                                     : win::Join(result.deleted, L", ") + L" entries deleted successfully.";
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    for (const locations::RowFailure& failure : result.failed) {
        problems.push_back(ProblemLine(failure.name, kNotDeleted, locations::RegistryOutcomeSentence(failure.result)));
        accessDenied = accessDenied || failure.result.outcome == locations::RegistryOutcome::AccessDenied;
    }
    dialog.TellOrOfferRestart(WithLeftAlone(WithProblems(message, problems), rows.others, RowKind::EnabledEntry),
                              accessDenied);
}

// Deletes the file of each folder row, the one its File Path cell names and no other, and
// tells how many of them went.
void DeleteFolderEntries(CStartupDlg& owner, const std::vector<RowCells>& selected)
{
    const RowsByKind rows = SplitRowsByKind(selected, RowKind::FolderFile);
    if (!ConfirmRemove(owner, rows.wanted)) {
        return;
    }
    int deleted = 0;
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    for (const RowCells& cells : rows.wanted) {
        const DWORD error = folders::DeleteListedFile(cells[kFilePathCell]);
        if (error == 0) {
            ++deleted;
            continue;
        }
        problems.push_back(ProblemLine(cells[kNameCell], kNotDeleted, win::SystemErrorText(error)));
        accessDenied = accessDenied || error == ERROR_ACCESS_DENIED;
    }
    const std::wstring message =
        win::Format(L"%d outof %d entries deleted successfully.", deleted, static_cast<int>(rows.wanted.size()));
    owner.TellOrOfferRestart(WithLeftAlone(WithProblems(message, problems), rows.others, RowKind::FolderFile),
                             accessDenied);
}

void RemoveFolderRows(CStartupDlg& dialog)
{
    const std::vector<RowCells> selected = CollectSelectedRows(dialog.m_listFiles);
    if (selected.empty()) {
        dialog.Tell(kNoneToDelete);
        return;
    }
    DeleteFolderEntries(dialog, selected);
}

// What Execute and Open location do to one row; a problem line when it did not happen.
using RegistryRowAction = std::optional<std::wstring> (*)(const locations::RegistryRow& row);
using FolderRowAction = std::optional<std::wstring> (*)(const RowCells& cells);

// A registry row runs as the logon runs it: the command line, resolved by the system.
std::optional<std::wstring> ExecuteRegistryRow(const locations::RegistryRow& row)
{
    const DWORD error = win::StartCommandLine(win::Trim(row.command));
    if (error == 0) {
        return std::nullopt;
    }
    return ProblemLine(row.name, kNotStarted, win::SystemErrorText(error));
}

// Through the shell, so that shortcuts, scripts and documents start as a double click starts them.
std::optional<std::wstring> ExecuteFolderRow(const RowCells& cells)
{
    const DWORD error = win::SystemShell().Execute(nullptr, L"open", FolderFilePath(cells), L"", SW_SHOWNORMAL);
    if (error == 0) {
        return std::nullopt;
    }
    return ProblemLine(cells[kNameCell], kNotStarted, win::SystemErrorText(error));
}

std::optional<std::wstring> ShowInFolder(const std::wstring& name, const std::wstring& file)
{
    const HRESULT result = win::SystemShell().OpenFolderAndSelect(file);
    if (SUCCEEDED(result)) {
        return std::nullopt;
    }
    return ProblemLine(name, kNotOpened, win::SystemErrorTextOf(result));
}

// Only the program's own path goes to the shell, never the command's text, whose arguments
// could act as switches of the file browser.
std::optional<std::wstring> OpenRegistryRowLocation(const locations::RegistryRow& row)
{
    const std::optional<std::wstring> program = win::FindProgramOfCommandLine(row.command);
    if (!program) {
        return ProblemLine(row.name, kNotOpened, L"The program its command names was not found.");
    }
    return ShowInFolder(row.name, *program);
}

std::optional<std::wstring> OpenFolderRowLocation(const RowCells& cells)
{
    const std::wstring file = FolderFilePath(cells);
    if (!win::IsExistingFile(file)) {
        return ProblemLine(cells[kNameCell], kNotOpened, L"The file \"" + file + L"\" is no longer there.");
    }
    return ShowInFolder(cells[kNameCell], file);
}

struct RowActions {
    const wchar_t* noneSelected;
    RegistryRowAction onRegistryRow;
    FolderRowAction onFolderRow;
};

constexpr RowActions kExecute{kNoneToExecute, ExecuteRegistryRow, ExecuteFolderRow};
constexpr RowActions kOpenLocation{kNoneToOpen, OpenRegistryRowLocation, OpenFolderRowLocation};

// Acts on each selected row of the visible list in turn; a row that fails never stops the
// others, and the user is told once, about every row that failed. Any registry row of the
// entries list has a command to act on, an enabled or a disabled one.
void ActOnSelectedRows(const CStartupDlg& dialog, const RowActions& actions)
{
    const win::VirtualListView* shown = dialog.ShownList();
    if (shown == nullptr) {
        return;
    }
    const bool registry = shown == &dialog.m_listEntries;
    const std::vector<RowCells> selected = CollectSelectedRows(*shown);
    if (selected.empty()) {
        dialog.Tell(actions.noneSelected);
        return;
    }
    std::vector<std::wstring> problems;
    std::vector<RowCells> others;
    if (registry) {
        for (const locations::RegistryRow& row : locations::RegistryRowsFromCells(selected)) {
            if (auto problem = actions.onRegistryRow(row)) {
                problems.push_back(std::move(*problem));
            }
        }
    } else {
        RowsByKind rows = SplitRowsByKind(selected, RowKind::FolderFile);
        for (const RowCells& cells : rows.wanted) {
            if (auto problem = actions.onFolderRow(cells)) {
                problems.push_back(std::move(*problem));
            }
        }
        others = std::move(rows.others);
    }
    const std::wstring message = WithLeftAlone(WithProblems(L"", problems), others, RowKind::FolderFile);
    if (!message.empty()) {
        dialog.Tell(message);
    }
}

} // namespace

void CStartupDlg::OnRemoveEntry()
{
    if (m_listEntries.IsVisible()) {
        RemoveRegistryRows(*this);
    } else if (m_listFiles.IsVisible()) {
        RemoveFolderRows(*this);
    }
    RefreshEnabledView();
}

void CStartupDlg::OnExecuteEntry()
{
    ActOnSelectedRows(*this, kExecute);
}

void CStartupDlg::OnOpenEntryLocation()
{
    ActOnSelectedRows(*this, kOpenLocation);
}

void CStartupDlg::OnTurnOffComputer()
{
    if (Tell(L"Do you really want to shutdown the system?", MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    if (const DWORD error = win::ShutdownComputer(); error != 0) {
        Tell(L"The system did not shut down: " + win::SystemErrorText(error));
    }
}
