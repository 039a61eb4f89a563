// Which of the selected rows a command acts on. A list may show rows of more than one kind, so
// every command keeps the rows of its kind that their location lets it change, and names the
// others in its message, all in the same words:
//   Disable, Edit, Remove on the entries list: RowKind::EnabledEntry
//   Enable:                                   RowKind::DisabledEntry
//   commands on the folder list:              RowKind::FolderFile
//   Remove and Allow on a list of registry and folder rows: RowKind::EnabledEntryOrFile
//   Disable and Enable when folder rows are among the selected: RowKind::EnabledSide, DisabledSide
// A row of a place that refuses the change (a read-only place, Edit on a policy entry) is left
// alone with its location's reason (locations::RefusalAt). For example:
//   const RowsByKind rows = SplitRowsByKind(std::move(selected), RowKind::EnabledEntry, Change::Disable);
//   ... act on rows.wanted ...
//   Tell(context, WithLeftAlone(message, rows.others, RowKind::EnabledEntry));
#pragma once

#include "entries/Rows.h"
#include "locations/RegistryWriter.h"

#include <string>
#include <vector>

enum class RowKind {
    EnabledEntry,   // a live registry value (a read-only place's rows are live values too)
    DisabledEntry,  // a line of the store
    FolderFile,     // a file of a Startup folder
    EnabledEntryOrFile,  // either of what starts at logon: a live value or a folder's file
    // Disable and Enable on a list of registry and folder rows: a live value or a file of a
    // Startup folder itself; a stored line or a file of a disabled subfolder.
    EnabledSide,
    DisabledSide,
};

using locations::Change;

struct RowsByKind {
    entries::Rows wanted;  // in the order given
    entries::Rows others;
};

[[nodiscard]] bool IsRowOfKind(const entries::Row& row, RowKind kind);
// Why the row's location does not take `change`; nullptr when it does.
[[nodiscard]] const wchar_t* RefusalOf(const entries::Row& row, Change change);
// Whether the row is of `kind` and its location takes `change`.
[[nodiscard]] bool TakesChange(const entries::Row& row, RowKind kind, Change change);
[[nodiscard]] RowsByKind SplitRowsByKind(entries::Rows rows, RowKind kind, Change change);

// `message`, and when there are other rows, a blank line and a sentence naming each of them
// by its name in double quotes: the rows of another kind with the kind's words, those of
// another kind of location (RefusalOf) with their location's reason, one sentence each.
[[nodiscard]] std::wstring WithLeftAlone(std::wstring message, const entries::Rows& others, RowKind kind,
                                         Change change);

// The registry rows a command acts on, as the registry writer and the store take them; rows
// of other kinds are skipped.
[[nodiscard]] std::vector<locations::RegistryRow> RegistryRowsOf(const entries::Rows& rows);
