// The change commands read the named entries of the location by their names, and hand them to
// the same code as the dialog's commands; the result becomes one line per entry.
#include "cli/Changes.h"

#include "entries/Read.h"
#include "cli/Run.h"
#include "cli/ScheduledTaskChanges.h"
#include "cli/TaskChanges.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveText.h"
#include "disabled/StoreTarget.h"
#include "disabled/SwitchFollowUp.h"
#include "folders/DisabledFiles.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryWriter.h"
#include "locations/SwitchCleanup.h"
#include "locations/WindowsStartupCell.h"
#include "win/Text.h"

#include <unordered_map>

namespace cli {

namespace {

using entries::Rows;

// Lines are gathered while the work runs and written by Change at the end. A single line in
// `failed` makes the exit code kExitIncomplete, even when it is about something left behind after
// an entry was moved or deleted.
struct Outcome {
    std::vector<std::wstring> done;    // lines for the standard output
    std::vector<std::wstring> failed;  // lines for the standard error
};

// The participle has to fit "not disabled: ", "disabled, now in" and "nothing is disabled in", the
// sentences built around it.
const wchar_t* VerbName(Verb verb)
{
    switch (verb) {
    case Verb::Disable:
        return L"disabled";
    case Verb::Enable:
        return L"enabled";
    default:
        return L"removed";
    }
}

// The same location on the other branch: where a moved entry is now.
const locations::Node& Counterpart(const locations::Node& leaf)
{
    // Needs a registry leaf, since `registry` is dereferenced untested. Move satisfies this by
    // sending folder leaves to MoveFiles first.
    return locations::LeafOf(*leaf.registry,
                             leaf.side == locations::Side::Enabled ? locations::Side::Disabled : locations::Side::Enabled);
}

// Rows of another kind are skipped without a line. Name and command are copied, but the registry
// location is kept as a pointer, so what it points to must outlive the result.
std::vector<locations::RegistryRow> RegistryRowsOf(const Rows& rows)
{
    std::vector<locations::RegistryRow> registryRows;
    for (const entries::Row& row : rows) {
        if (const auto* entry = std::get_if<entries::EntryRow>(&row)) {
            registryRows.push_back({&entry->Registry(), entry->name.Copy(), entry->command.Copy()});
        }
    }
    return registryRows;
}

std::wstring Line(std::wstring_view name, const std::wstring& text)
{
    return win::Quoted(name) + L": " + text;
}

// The names given, each once (the registry, the store and the file system compare names
// without regard to case), in the order given.
std::vector<std::wstring> DistinctNames(const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> distinct;
    // The first spelling is the one kept: "Foo", "FOO", "Bar" become "Foo", "Bar".
    locations::NameSet seen;
    for (const std::wstring& name : names) {
        if (!seen.Has(name)) {
            seen.Add(name);
            distinct.push_back(name);
        }
    }
    return distinct;
}

// The rows whose Entry Name is one of `names`, in the order of the names, and a line for every
// name that is not there.
Rows NamedRows(Rows found, const std::vector<std::wstring>& names, const locations::Node& leaf, Outcome& outcome)
{
    std::unordered_map<std::wstring, size_t> byName;  // by folded name, the first row of each
    for (size_t position = 0; position < found.size(); ++position) {
        // emplace leaves an existing key alone, which is what keeps the first of two rows whose
        // names fold to the same text.
        byName.emplace(win::FoldCase(entries::NameOf(found[position])), position);
    }
    Rows rows;
    for (const std::wstring& name : names) {
        const auto row = byName.find(win::FoldCase(name));
        if (row == byName.end()) {
            outcome.failed.push_back(Line(name, L"not found in " + win::Quoted(leaf.path) + L"."));
        } else {
            // The row is moved out of `found`, so each name may occur only once: a repeat would
            // find the same position and push an emptied row. Change therefore passes the result
            // of DistinctNames.
            rows.push_back(std::move(found[row->second]));
        }
    }
    return rows;
}

// A Run key's or a store section's entries are read by name alone, whatever the number of
// their others; a Startup folder's few files, and a place's entries, are listed.
entries::LocationRead ReadNamed(const locations::Node& leaf, const std::vector<std::wstring>& names)
{
    if (leaf.registry != nullptr && leaf.place == nullptr) {
        return entries::ReadNamedEntries(leaf, names);
    }
    entries::LocationRead read;
    entries::Reading reading = entries::ReadLocations({&leaf});
    read.rows = std::move(reading.rows);
    // Only one location was asked for, so the first error speaks for the whole read; 0 means it
    // succeeded.
    read.error = reading.errors.empty() ? 0 : reading.errors.front().error;
    return read;
}

// Begins with a space because it is appended to a finished sentence.
std::wstring StaysIn(const locations::Node& leaf)
{
    return L" It stays in " + win::Quoted(leaf.path) + L".";
}

// A Startup-folder file into its folder's disabled subfolder or back, in one rename; a file
// of the same name there is replaced only with --yes.
void MoveFiles(Verb verb, const Rows& rows, const locations::Node& leaf, bool yes, Outcome& outcome)
{
    // Looked up once, but a missing folder is reported inside the loop, so that every named file
    // gets its own line.
    const auto startup = locations::FolderPath(*leaf.folder);
    const locations::Node& other = locations::LeafOf(
        *leaf.folder, leaf.side == locations::Side::Enabled ? locations::Side::Disabled : locations::Side::Enabled);
    for (const entries::Row& row : rows) {
        // std::get throws when the row is of another kind, so a folder leaf must bring file rows
        // only.
        const auto& file = std::get<entries::FileRow>(row);
        const std::wstring notMoved = std::wstring(L"not ") + VerbName(verb) + L": ";
        if (!startup) {
            outcome.failed.push_back(Line(file.name, notMoved + L"the shell names no such folder." + StaysIn(leaf)));
            continue;
        }
        // Only Disable and Enable get here; Remove has its own function. Disabling goes down into
        // the subfolder, enabling goes back up to the Startup folder itself.
        const std::wstring to = verb == Verb::Disable ? folders::DisabledSubfolder(*startup) : *startup;
        if (!yes && folders::HoldsName(to, file.name)) {
            outcome.failed.push_back(Line(file.name, notMoved + L"a file of that name is already in " +
                                                         win::Quoted(to) + L" (--yes replaces it)." + StaysIn(leaf)));
            continue;
        }
        // The test for the name and the move are separate steps, and a file may appear between
        // them, so the move is told the clash rule as well.
        const DWORD error =
            folders::MoveFileInto(file.path, to, yes ? folders::FileClash::Replace : folders::FileClash::Keep);
        if (error != 0) {
            outcome.failed.push_back(Line(file.name, notMoved + win::SystemErrorText(error) + StaysIn(leaf)));
            continue;
        }
        outcome.done.push_back(Line(file.name, std::wstring(VerbName(verb)) + L", now in " + win::Quoted(other.path) + L"."));
    }
}

void Move(Verb verb, const Rows& rows, const locations::Node& leaf, bool yes, Outcome& outcome)
{
    if (leaf.folder != nullptr) {
        MoveFiles(verb, rows, leaf, yes, outcome);
        return;
    }
    const bool disable = verb == Verb::Disable;
    const auto direction = disable ? disabled::MoveDirection::Disable : disabled::MoveDirection::Enable;
    const disabled::StoreTarget store = disabled::FindStoreTarget(direction);
    // Without a usable store nothing is moved, and each entry is named with the same trouble.
    if (!store.trouble.empty() || !store.path) {
        for (const entries::Row& row : rows) {
            outcome.failed.push_back(
                Line(entries::NameOf(row), std::wstring(L"not ") + VerbName(verb) + L": " + store.trouble));
        }
        return;
    }
    // Stands in for the dialog's question: whatever would be replaced, the answer is the one --yes
    // gave for the whole command.
    const auto answer = [yes](const disabled::ReplaceQuestion&) { return yes; };
    std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(rows);
    // Only the chosen side of the conditional runs, so the rows are moved from once. They are
    // empty afterwards; all that follows is told from `result`.
    const disabled::MoveResult result = disable ? disabled::DisableEntries(std::move(registryRows), *store.path, answer)
                                                : disabled::EnableEntries(std::move(registryRows), *store.path, answer);
    // As in the dialog: Windows' switch follows each moved entry; a switch left as it was is
    // named, the move stands.
    for (const std::wstring& line : result.switchLines) {
        // Such an entry can also be in `result.moved`: it then has a line on each stream, and the
        // exit code is kExitIncomplete.
        outcome.failed.push_back(line);
    }
    for (const std::wstring& name : result.moved) {
        outcome.done.push_back(Line(name, std::wstring(VerbName(verb)) + L", now in " +
                                              win::Quoted(Counterpart(leaf).path) + L"."));
    }
    // A key that had to be made is news, not a failure, so it does not affect the exit code.
    for (const std::wstring& key : result.keysMade) {
        outcome.done.push_back(disabled::KeyMadeSentence(key));
    }
    // The clash is at the destination: in the store when disabling, in the registry when enabling.
    const wchar_t* keptExisting = disable ? L"a disabled entry of that name is already stored (--yes replaces it)"
                                          : L"the registry already holds a value of that name (--yes replaces it)";
    for (const disabled::MoveFailure& failure : result.failed) {
        outcome.failed.push_back(Line(failure.name, std::wstring(L"not ") + VerbName(verb) + L": " +
                                                        disabled::MoveFailureText(failure, keptExisting)));
    }
}

void Remove(const Rows& rows, const locations::Node& leaf, bool yes, Outcome& outcome)
{
    // Decided before anything is touched: without --yes every row is refused and nothing is
    // deleted.
    if (!yes) {
        for (const entries::Row& row : rows) {
            outcome.failed.push_back(Line(entries::NameOf(row),
                                          L"not removed: removing cannot be undone, and --yes is not given." +
                                              StaysIn(leaf)));
        }
        return;
    }
    // Each entry's switch goes after the entry itself; one that stays behind is named.
    if (leaf.folder != nullptr) {
        // Holds only the files really deleted, so a file that could not be removed keeps its
        // switch.
        std::vector<std::wstring> removed;
        for (const entries::Row& row : rows) {
            const auto& file = std::get<entries::FileRow>(row);
            if (const DWORD error = folders::DeleteFolderFile(file.path); error == 0) {
                outcome.done.push_back(Line(file.name, L"removed from " + win::Quoted(leaf.path) + L"."));
                removed.push_back(file.name);
            } else {
                outcome.failed.push_back(Line(file.name, L"not removed: " + win::SystemErrorText(error) + StaysIn(leaf)));
            }
        }
        for (std::wstring& line : locations::ForgetSwitchesOf(*leaf.folder, removed)) {
            outcome.failed.push_back(std::move(line));
        }
        return;
    }
    // Not moved into the deletion, unlike in Move: the rows are needed again below, to pick out
    // those deleted and forget their switches.
    const std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(rows);
    const locations::DeleteResult result = locations::DeleteRegistryEntries(registryRows);
    for (const std::wstring& name : result.deleted) {
        outcome.done.push_back(Line(name, L"removed from " + win::Quoted(leaf.path) + L"."));
    }
    for (const locations::RowFailure& failure : result.failed) {
        outcome.failed.push_back(Line(failure.name, L"not removed: " + locations::RegistryOutcomeSentence(failure.result) +
                                                        StaysIn(leaf)));
    }
    for (std::wstring& line : locations::ForgetSwitchesOf(locations::DeletedRows(registryRows, result))) {
        outcome.failed.push_back(std::move(line));
    }
}

} // namespace

// An empty string means the verb may go ahead. The location's own refusal comes first, then the
// side of the tree is checked.
std::wstring CheckChangeLocation(Verb verb, const locations::Node& leaf)
{
    const locations::Change change = verb == Verb::Disable  ? locations::Change::Disable
                                     : verb == Verb::Enable ? locations::Change::Enable
                                                            : locations::Change::Remove;
    if (const wchar_t* refusal = locations::RefusalAt(leaf, change)) {
        return std::wstring(L"nothing is ") + VerbName(verb) + L" in " + win::Quoted(leaf.path) + L": " + refusal + L".";
    }
    const bool enabledRegistry = leaf.registry != nullptr && leaf.side == locations::Side::Enabled;
    // Must come before the side checks, as enable would otherwise be refused at a location on the
    // enabled side. Change treats every verb but Enable as switching off at such a location, so
    // Remove has to be turned away by the refusal above.
    if (locations::AnyLeafSwitchedInPlace(leaf)) {
        return L"";  // a packaged app's task and a scheduled task are enabled where they are listed
    }
    switch (verb) {
    case Verb::Disable:
        return leaf.side == locations::Side::Enabled ? L""
                                                     : L"disable takes a location under \"Startup Entries\\Enabled Entries\".";
    case Verb::Enable:
        return leaf.side == locations::Side::Disabled
                   ? L""
                   : L"enable takes a location under \"Startup Entries\\Disabled Entries\".";
    default:
        // Startup folders allow removal on both sides, registry locations only on the enabled one:
        // a stored registry entry must be enabled before it can be removed here.
        return enabledRegistry || leaf.folder != nullptr
                   ? L""
                   : L"remove takes a location under \"Startup Entries\\Enabled Entries\".";
    }
}

// The kind of leaf chooses the code that does the work. Whether the verb suits the leaf is not
// tested here; that is CheckChangeLocation's answer.
int Change(const Arguments& arguments, const locations::Node& leaf, const Streams& streams)
{
    Outcome outcome;
    const std::vector<std::wstring> names = DistinctNames(arguments.names);
    entries::LocationRead read = ReadNamed(leaf, names);
    // A read error does not end the command: it is recorded, and whatever rows did arrive are
    // still handled.
    if (read.error != 0) {
        outcome.failed.push_back(entries::ErrorText({&leaf, read.error}));
    }
    // Asked before the general test below, which also holds for scheduled tasks and would send
    // them to SwitchNamedTasks, where --yes is not passed on.
    if (leaf.place != nullptr && leaf.place->kind == locations::PlaceKind::ScheduledTasks) {
        TaskLines tasks = SwitchNamedScheduledTasks(read.rows, arguments.names, arguments.verb == Verb::Enable,
                                                    arguments.yes, leaf);
        // `done` is still empty and can be assigned; `failed` may already hold the read error, so
        // lines are added to it.
        outcome.done = std::move(tasks.done);
        outcome.failed.insert(outcome.failed.end(), tasks.failed.begin(), tasks.failed.end());
    } else if (locations::AnyLeafSwitchedInPlace(leaf)) {
        TaskLines tasks = SwitchNamedTasks(read.rows, arguments.names, arguments.verb == Verb::Enable, leaf);
        outcome.done = std::move(tasks.done);
        // NamedRows runs as part of the condition, so names not found are recorded even when no
        // row is left and neither command runs.
        outcome.failed.insert(outcome.failed.end(), tasks.failed.begin(), tasks.failed.end());
    } else if (const Rows rows = NamedRows(std::move(read.rows), names, leaf, outcome); !rows.empty()) {
        if (arguments.verb == Verb::Remove) {
            Remove(rows, leaf, arguments.yes, outcome);
        } else {
            Move(arguments.verb, rows, leaf, arguments.yes, outcome);
        }
    }
    // All successes are written before the first failure, whatever order the entries were handled
    // in.
    for (const std::wstring& line : outcome.done) {
        WriteText(streams.out, line + L"\n");
    }
    for (const std::wstring& line : outcome.failed) {
        WriteText(streams.error, line + L"\n");
    }
    return outcome.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace cli
