// The change commands read the location's rows as its view shows them, keep the named ones, and
// hand them to the same code as the dialog's commands; the result becomes one line per entry.
#include "cli/Changes.h"

#include "cli/Listing.h"
#include "cli/Run.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveText.h"
#include "disabled/SwitchFollowUp.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryWriter.h"
#include "win/Text.h"

#include <algorithm>

namespace cli {

namespace {

using Rows = std::vector<std::vector<std::wstring>>;

struct Outcome {
    std::vector<std::wstring> done;    // lines for the standard output
    std::vector<std::wstring> failed;  // lines for the standard error
};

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
const locations::Leaf& Counterpart(const locations::Leaf& leaf)
{
    for (const locations::Leaf& other : locations::Leaves()) {
        if (other.registry == leaf.registry && other.side != leaf.side) {
            return other;
        }
    }
    return leaf;
}

std::wstring Line(const std::wstring& name, const std::wstring& text)
{
    return win::Quoted(name) + L": " + text;
}

// The rows of the location whose Entry Name is one of `names` (the registry, the store and the
// file system compare names without regard to case), in the order the names were given, and a
// line for every name that is not there.
Rows NamedRows(const Listing& listing, const std::vector<std::wstring>& names, const locations::Leaf& leaf,
               Outcome& outcome)
{
    Rows rows;
    std::vector<std::wstring> seen;
    for (const std::wstring& name : names) {
        const auto same = [&name](const std::wstring& other) { return win::EqualsNoCase(other, name); };
        if (std::any_of(seen.begin(), seen.end(), same)) {
            continue;
        }
        seen.push_back(name);
        const auto row = std::find_if(listing.rows.begin(), listing.rows.end(), [&same](const report::Row& candidate) {
            return !candidate.cells.empty() && same(candidate.cells[0]);
        });
        if (row == listing.rows.end()) {
            outcome.failed.push_back(Line(name, L"not found in " + win::Quoted(leaf.path) + L"."));
        } else {
            rows.push_back(row->cells);
        }
    }
    return rows;
}

void Move(Verb verb, const Rows& rows, const locations::Leaf& leaf, bool yes, Outcome& outcome)
{
    const bool disable = verb == Verb::Disable;
    const auto direction = disable ? disabled::MoveDirection::Disable : disabled::MoveDirection::Enable;
    const disabled::StoreTarget store = disabled::FindStoreTarget(direction);
    if (!store.trouble.empty() || !store.path) {
        for (const auto& cells : rows) {
            outcome.failed.push_back(Line(cells[0], std::wstring(L"not ") + VerbName(verb) + L": " + store.trouble));
        }
        return;
    }
    const auto answer = [yes](const disabled::ReplaceQuestion&) { return yes; };
    const auto registryRows = locations::RegistryRowsFromCells(rows);
    const disabled::MoveResult result = disable ? disabled::DisableEntries(registryRows, *store.path, answer)
                                                : disabled::EnableEntries(registryRows, *store.path, answer);
    // As in the dialog: Windows' switch follows each moved entry; a switch left as it was is
    // named, the move stands.
    for (std::wstring& line : disabled::FollowSwitchesOfMovedRows(registryRows, result.movedRows, direction)) {
        outcome.failed.push_back(std::move(line));
    }
    for (const std::wstring& name : result.moved) {
        outcome.done.push_back(Line(name, std::wstring(VerbName(verb)) + L", now in " +
                                              win::Quoted(Counterpart(leaf).path) + L"."));
    }
    const wchar_t* keptExisting = disable ? L"a disabled entry of that name is already stored (--yes replaces it)"
                                          : L"the registry already holds a value of that name (--yes replaces it)";
    for (const disabled::MoveFailure& failure : result.failed) {
        outcome.failed.push_back(Line(failure.name, std::wstring(L"not ") + VerbName(verb) + L": " +
                                                        disabled::MoveFailureText(failure, keptExisting)));
    }
}

std::wstring StaysIn(const locations::Leaf& leaf)
{
    return L" It stays in " + win::Quoted(leaf.path) + L".";
}

void Remove(const Rows& rows, const locations::Leaf& leaf, bool yes, Outcome& outcome)
{
    if (!yes) {
        for (const auto& cells : rows) {
            outcome.failed.push_back(Line(cells[0], L"not removed: removing cannot be undone, and --yes is not given." +
                                                        StaysIn(leaf)));
        }
        return;
    }
    if (leaf.folder != nullptr) {
        for (const auto& cells : rows) {
            if (const DWORD error = folders::DeleteListedFile(cells[1]); error == 0) {
                outcome.done.push_back(Line(cells[0], L"removed from " + win::Quoted(leaf.path) + L"."));
            } else {
                outcome.failed.push_back(Line(cells[0], L"not removed: " + win::SystemErrorText(error) + StaysIn(leaf)));
            }
        }
        return;
    }
    const locations::DeleteResult result = locations::DeleteRegistryEntries(locations::RegistryRowsFromCells(rows));
    for (const std::wstring& name : result.deleted) {
        outcome.done.push_back(Line(name, L"removed from " + win::Quoted(leaf.path) + L"."));
    }
    for (const locations::RowFailure& failure : result.failed) {
        outcome.failed.push_back(Line(failure.name, L"not removed: " + locations::RegistryOutcomeSentence(failure.result) +
                                                        StaysIn(leaf)));
    }
}

} // namespace

std::wstring CheckChangeLocation(Verb verb, const locations::Leaf& leaf)
{
    const bool enabledRegistry = leaf.registry != nullptr && leaf.side == locations::Side::Enabled;
    switch (verb) {
    case Verb::Disable:
        return enabledRegistry ? L"" : L"disable takes a location under \"Startup Entries\\Enabled Entries\\Registry\".";
    case Verb::Enable:
        return leaf.side == locations::Side::Disabled
                   ? L""
                   : L"enable takes a location under \"Startup Entries\\Disabled Entries\\Registry\".";
    default:
        return enabledRegistry || leaf.folder != nullptr
                   ? L""
                   : L"remove takes a location under \"Startup Entries\\Enabled Entries\".";
    }
}

int Change(const Arguments& arguments, const locations::Leaf& leaf, const Streams& streams)
{
    Outcome outcome;
    const Listing listing = ListLocations({&leaf});
    outcome.failed = listing.unreadable;
    const Rows rows = NamedRows(listing, arguments.names, leaf, outcome);
    if (!rows.empty()) {
        if (arguments.verb == Verb::Remove) {
            Remove(rows, leaf, arguments.yes, outcome);
        } else {
            Move(arguments.verb, rows, leaf, arguments.yes, outcome);
        }
    }
    for (const std::wstring& line : outcome.done) {
        WriteText(streams.out, line + L"\n");
    }
    for (const std::wstring& line : outcome.failed) {
        WriteText(streams.error, line + L"\n");
    }
    return outcome.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace cli
