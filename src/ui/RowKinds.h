// Which of the selected rows a command acts on. A list may show rows of more than one kind, so
// every command keeps the rows of its kind and names the others in its message, all in the
// same words:
//   Disable, Edit, Remove on the entries list: RowKind::EnabledEntry
//   Enable:                                   RowKind::DisabledEntry
//   commands on the folder list:              RowKind::FolderFile
//   Remove and Allow on a list of registry and folder rows: RowKind::EnabledEntryOrFile
// For example:
//   const RowsByKind rows = SplitRowsByKind(std::move(selected), RowKind::EnabledEntry);
//   ... act on rows.wanted ...
//   Tell(context, WithLeftAlone(message, rows.others, RowKind::EnabledEntry));
#pragma once

#include "entries/Rows.h"
#include "locations/RegistryWriter.h"

#include <string>
#include <vector>

enum class RowKind {
    EnabledEntry,   // a live registry value
    DisabledEntry,  // a line of the store
    FolderFile,     // a file of a Startup folder
    EnabledEntryOrFile,  // either of what starts at logon: a live value or a folder's file
};

struct RowsByKind {
    entries::Rows wanted;  // in the order given
    entries::Rows others;
};

[[nodiscard]] bool IsRowOfKind(const entries::Row& row, RowKind kind);
[[nodiscard]] RowsByKind SplitRowsByKind(entries::Rows rows, RowKind kind);

// `message`, and when there are other rows, a blank line and a sentence naming each of them
// by its name in double quotes.
[[nodiscard]] std::wstring WithLeftAlone(std::wstring message, const entries::Rows& others, RowKind kind);

// The registry rows a command acts on, as the registry writer and the store take them; rows
// of other kinds are skipped.
[[nodiscard]] std::vector<locations::RegistryRow> RegistryRowsOf(const entries::Rows& rows);
