// Which of the selected rows a command acts on. After an intermediate node the entries list
// can still show rows of another location or side, so every command keeps the rows of its
// kind and names the others in its message, all in the same words:
//   Disable, Edit, Remove on the entries list: RowKind::EnabledEntry
//   Enable:                                   RowKind::DisabledEntry
//   commands on the folder list:              RowKind::FolderFile
// For example:
//   const RowsByKind rows = SplitRowsByKind(CollectSelectedRows(m_listEntries), RowKind::EnabledEntry);
//   ... act on rows.wanted ...
//   Tell(WithLeftAlone(message, rows.others, RowKind::EnabledEntry));
#pragma once

#include "ui/SelectedRows.h"

#include <string>
#include <vector>

enum class RowKind {
    EnabledEntry,   // a registry row whose Status is "Enabled"
    DisabledEntry,  // a registry row whose Status is "Disabled"
    FolderFile,     // a row of the Startup-folder list
};

struct RowsByKind {
    std::vector<RowCells> wanted;  // in the order given
    std::vector<RowCells> others;
};

[[nodiscard]] bool IsRowOfKind(const RowCells& cells, RowKind kind);
[[nodiscard]] RowsByKind SplitRowsByKind(std::vector<RowCells> rows, RowKind kind);

// `message`, and when there are other rows, a blank line and a sentence naming each of them
// by its Entry Name in double quotes.
[[nodiscard]] std::wstring WithLeftAlone(std::wstring message, const std::vector<RowCells>& others, RowKind kind);
