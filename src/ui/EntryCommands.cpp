// Remove, execute, open the location of, and turn off: the commands on selected rows.
#include "ui/EntryCommands.h"

#include "disabled/MoveText.h"
#include "disabled/RemoveStored.h"
#include "disabled/StoreTarget.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryWriter.h"
#include "locations/SwitchCleanup.h"
#include "win/CommandLine.h"
#include "win/Files.h"
#include "win/Shell.h"
#include "win/Text.h"

#include <optional>

namespace {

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
constexpr wchar_t kNoneToOpen[] = L"You have selected no entry/entries to open the location of.";
constexpr wchar_t kNotDeleted[] = L"could not be deleted";
constexpr wchar_t kNotStarted[] = L"could not be started";
constexpr wchar_t kNotOpened[] = L"could not be shown in its folder";

// Nothing removed can be brought back, so the user is asked first, with No as the default.
bool ConfirmRemove(const CommandContext& context, const entries::Rows& rows)
{
    if (rows.empty()) {
        return true; // nothing would go: the message says why
    }
    const std::wstring what = rows.size() == 1 ? win::Quoted(entries::NameOf(rows.front()))
                                               : win::Format(L"%d entries", static_cast<int>(rows.size()));
    return Tell(context, L"Remove " + what + L"? This cannot be undone.", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// What Remove says when it deleted nothing of the `selected` rows: the reasons follow.
std::wstring NoneDeletedText(size_t selected)
{
    return selected == 1 ? L"Unable to delete the selected entry." : L"Unable to delete selected entries.";
}

// The entries deleted, counted and named.
std::wstring DeletedText(const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> quoted;
    for (const std::wstring& name : names) {
        quoted.push_back(win::Quoted(name));
    }
    const std::wstring count = names.size() == 1 ? L"1 entry" : std::to_wstring(names.size()) + L" entries";
    return count + L" deleted successfully: " + win::Join(quoted, L", ") + L".";
}

// How many of the selected entries went, the noun agreeing with the number selected.
std::wstring DeletedOfText(int deleted, size_t selected)
{
    return win::Format(selected == 1 ? L"%d of %d entry deleted successfully." : L"%d of %d entries deleted successfully.",
                       deleted, static_cast<int>(selected));
}

// Whether the list shows what the registry holds no more: a value went, or one was found gone
// or changed since it was listed. Only then is the view read again.
bool IsStaleAfter(const locations::RegistryResult& result)
{
    using locations::RegistryOutcome;
    return result.outcome == RegistryOutcome::NotFound || result.outcome == RegistryOutcome::KeyNotFound ||
           result.outcome == RegistryOutcome::Changed;
}

// What one kind of row's removal tells, and whether the list shows what is no longer there.
struct Removal {
    std::wstring message;
    bool accessDenied = false;
    bool stale = false;
};

Removal RemoveRegistryRows(const entries::Rows& wanted)
{
    const std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(wanted);
    const locations::DeleteResult result = locations::DeleteRegistryEntries(registryRows);
    const std::wstring message = result.deleted.empty() ? NoneDeletedText(registryRows.size())
                                                        : DeletedText(result.deleted);
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    bool stale = !result.deleted.empty();
    for (const locations::RowFailure& failure : result.failed) {
        problems.push_back(ProblemLine(failure.name, kNotDeleted, locations::RegistryOutcomeSentence(failure.result)));
        accessDenied = accessDenied || failure.result.outcome == locations::RegistryOutcome::AccessDenied;
        stale = stale || IsStaleAfter(failure.result);
    }
    // Each entry's switch goes after the entry itself; one that stays behind is named.
    for (std::wstring& line : locations::ForgetSwitchesOf(locations::DeletedRows(registryRows, result))) {
        problems.push_back(std::move(line));
    }
    return {WithProblems(message, problems), accessDenied, stale};
}

// The lines of disabled rows go from the store, under its lock; no registry value is touched.
Removal RemoveStoredRows(const entries::Rows& wanted)
{
    const disabled::StoreTarget store = disabled::FindStoreTarget(disabled::MoveDirection::Enable);
    if (!store.path) {
        return {store.trouble};
    }
    const disabled::StoredRemoval result = disabled::RemoveStoredEntries(RegistryRowsOf(wanted), *store.path);
    std::wstring message;
    if (result.failed.empty()) {
        message = result.removed.size() == 1
                      ? win::Quoted(result.removed.front()) + L" was removed from the disabled entries."
                      : win::Format(L"%d disabled entries were removed.", static_cast<int>(result.removed.size()));
    } else {
        message = L"Not every selected disabled entry could be removed:";
        for (const disabled::MoveFailure& failure : result.failed) {
            message += L"\n" + win::Quoted(failure.name) + L": " + disabled::MoveFailureText(failure, L"");
        }
        if (const size_t removed = result.removed.size(); removed > 0) {
            message += L"\n\n" + std::to_wstring(removed) +
                       (removed == 1 ? L" other entry was removed." : L" other entries were removed.");
        }
    }
    Removal removal{std::move(message), false, !result.removed.empty()};
    for (const disabled::MoveFailure& failure : result.failed) {
        // As for Disable and Enable: a store denied may be granted to administrators, a busy one not.
        removal.accessDenied = removal.accessDenied || ((failure.problem == disabled::MoveProblem::Store ||
                                                         failure.problem == disabled::MoveProblem::StoreUnreadable) &&
                                                        failure.storeError == ERROR_ACCESS_DENIED);
        removal.stale = removal.stale || failure.problem == disabled::MoveProblem::LineGone ||
                        failure.problem == disabled::MoveProblem::LineChanged;
    }
    return removal;
}

// Deletes the file of each folder row, the one it names and no other, and tells how many of
// them went; whether the list shows what is no longer there (a file went, or was gone already).
Removal RemoveFolderRows(const entries::Rows& wanted)
{
    int deleted = 0;
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    bool stale = false;
    for (const entries::Row& row : wanted) {
        const auto& file = std::get<entries::FileRow>(row);
        const DWORD error = folders::DeleteFolderFile(file.path);
        if (error == 0) {
            ++deleted;
            for (std::wstring& line : locations::ForgetSwitchesOf(*file.location->folder, {file.name})) {
                problems.push_back(std::move(line));
            }
            continue;
        }
        problems.push_back(ProblemLine(file.name, kNotDeleted, win::SystemErrorText(error)));
        accessDenied = accessDenied || error == ERROR_ACCESS_DENIED;
        stale = stale || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    const std::wstring message = deleted == 0 ? NoneDeletedText(wanted.size()) : DeletedOfText(deleted, wanted.size());
    return {WithProblems(message, problems), accessDenied, deleted > 0 || stale};
}

// Registry rows and folder rows each go their own way; a list of both tells both in one box.
Removal RemoveRowsOfKind(const RowsByKind& rows, RowKind kind)
{
    if (kind != RowKind::EnabledEntryOrFile) {
        return kind == RowKind::FolderFile ? RemoveFolderRows(rows.wanted) : RemoveRegistryRows(rows.wanted);
    }
    RowsByKind split = SplitRowsByKind(rows.wanted, RowKind::FolderFile, Change::Remove);
    if (split.wanted.empty() || split.others.empty()) {
        return split.others.empty() ? RemoveFolderRows(split.wanted) : RemoveRegistryRows(split.others);
    }
    const Removal registry = RemoveRegistryRows(split.others);
    const Removal files = RemoveFolderRows(split.wanted);
    return {win::WithParagraph(registry.message, files.message), registry.accessDenied || files.accessDenied,
            registry.stale || files.stale};
}

// What Execute and Open location do to one row; a problem line when it did not happen.
using RegistryRowAction = std::optional<std::wstring> (*)(const locations::RegistryRow& row);
using FolderRowAction = std::optional<std::wstring> (*)(const entries::FileRow& row);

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
std::optional<std::wstring> ExecuteFolderRow(const entries::FileRow& row)
{
    const DWORD error = win::SystemShell().Execute(nullptr, L"open", row.path, L"", SW_SHOWNORMAL);
    if (error == 0) {
        return std::nullopt;
    }
    return ProblemLine(row.name, kNotStarted, win::SystemErrorText(error));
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

std::optional<std::wstring> OpenFolderRowLocation(const entries::FileRow& row)
{
    if (!win::IsExistingFile(row.path)) {
        return ProblemLine(row.name, kNotOpened, L"The file \"" + row.path + L"\" is no longer there.");
    }
    return ShowInFolder(row.name, row.path);
}

// A packaged program is started as the Start menu starts the app, by its application's id in
// the shell's Apps folder: started by its path it would run outside its package, or not at all.
std::optional<std::wstring> ExecuteTaskRow(const entries::PlaceRow& row)
{
    const entries::PackagedTask& task = *row.task;
    if (task.familyName.empty() || task.appId.empty()) {
        return ProblemLine(row.name, kNotStarted, L"Its package names no application to start.");
    }
    const DWORD error = win::SystemShell().Execute(nullptr, L"open", L"shell:AppsFolder\\" + task.familyName + L"!" +
                                                                         task.appId, L"", SW_SHOWNORMAL);
    if (error == 0) {
        return std::nullopt;
    }
    return ProblemLine(row.name, kNotStarted, win::SystemErrorText(error));
}

// The program in the package's folder, or the folder when the program is not there.
std::optional<std::wstring> OpenTaskRowLocation(const entries::PlaceRow& row)
{
    const entries::PackagedTask& task = *row.task;
    if (!task.executable.empty() && win::IsExistingFile(task.executable)) {
        return ShowInFolder(row.name, task.executable);
    }
    if (!task.packageFolder.empty() && win::IsDirectory(task.packageFolder)) {
        return ShowInFolder(row.name, task.packageFolder);
    }
    return ProblemLine(row.name, kNotOpened, L"Its package's folder is not there.");
}

using TaskRowAction = std::optional<std::wstring> (*)(const entries::PlaceRow&);

struct RowActions {
    const wchar_t* noneSelected;
    RegistryRowAction onRegistryRow;
    FolderRowAction onFolderRow;
    TaskRowAction onTaskRow;
};

constexpr RowActions kExecute{kNoneToExecute, ExecuteRegistryRow, ExecuteFolderRow, ExecuteTaskRow};
constexpr RowActions kOpenLocation{kNoneToOpen, OpenRegistryRowLocation, OpenFolderRowLocation, OpenTaskRowLocation};

// Acts on each selected row in turn; a row that fails never stops the others, and the user is
// told once, about every row that failed. Any registry row of the entries list has a command
// to act on, an enabled or a disabled one.
void ActOnRows(const entries::Rows& selected, const RowActions& actions, const CommandContext& context)
{
    if (selected.empty()) {
        Tell(context, actions.noneSelected);
        return;
    }
    std::vector<std::wstring> problems;
    for (const entries::Row& row : selected) {
        std::optional<std::wstring> problem;
        if (const auto* file = std::get_if<entries::FileRow>(&row)) {
            problem = actions.onFolderRow(*file);
        } else if (const auto* place = std::get_if<entries::PlaceRow>(&row)) {
            problem = place->task ? actions.onTaskRow(*place)
                                  : actions.onRegistryRow({nullptr, place->name, place->command});
        } else {
            const auto& entry = std::get<entries::EntryRow>(row);
            problem = actions.onRegistryRow({&entry.Registry(), entry.name.Copy(), entry.command.Copy()});
        }
        if (problem) {
            problems.push_back(std::move(*problem));
        }
    }
    const std::wstring message = WithProblems(L"", problems);
    if (!message.empty()) {
        Tell(context, message);
    }
}

} // namespace

void RemoveRows(entries::Rows selected, RowKind kind, const CommandContext& context)
{
    if (selected.empty()) {
        Tell(context, kNoneToDelete);
        return;
    }
    // Stored lines can be removed wherever a list shows them: they go from the store alone.
    RowsByKind rows = SplitRowsByKind(std::move(selected), kind, Change::Remove);
    RowsByKind stored = SplitRowsByKind(std::move(rows.others), RowKind::DisabledEntry, Change::Remove);
    rows.others = std::move(stored.others);
    if (rows.wanted.empty() && stored.wanted.empty()) {
        Tell(context, WithLeftAlone(kNoneToDelete, rows.others, kind, Change::Remove));
        return;
    }
    entries::Rows asked = rows.wanted;
    asked.insert(asked.end(), stored.wanted.begin(), stored.wanted.end());
    if (!ConfirmRemove(context, asked)) {
        return;
    }
    Removal removal = stored.wanted.empty() ? RemoveRowsOfKind(rows, kind) : RemoveStoredRows(stored.wanted);
    if (!rows.wanted.empty() && !stored.wanted.empty()) {
        const Removal live = RemoveRowsOfKind(rows, kind);
        removal = {win::WithParagraph(live.message, removal.message), live.accessDenied || removal.accessDenied,
                   live.stale || removal.stale};
    }
    TellOrOfferRestart(context, WithLeftAlone(removal.message, rows.others, kind, Change::Remove), removal.accessDenied);
    // After No, or when the system refused every row, nothing changed: the view stays as it is.
    if (removal.stale && context.refresh) {
        context.refresh();
    }
}

void ExecuteRows(const entries::Rows& selected, const CommandContext& context)
{
    ActOnRows(selected, kExecute, context);
}

void OpenRowLocations(const entries::Rows& selected, const CommandContext& context)
{
    ActOnRows(selected, kOpenLocation, context);
}

void TurnOffComputer(const CommandContext& context)
{
    if (Tell(context, L"Do you really want to shut down the system?", MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    if (const DWORD error = win::ShutdownComputer(); error != 0) {
        Tell(context, L"The system did not shut down: " + win::SystemErrorText(error));
    }
}
