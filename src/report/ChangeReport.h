// What changed since the last look, as text, CSV, JSON or NDJSON: one record per added, removed
// or changed entry, with the entry's cells before and after.
#pragma once

#include "entries/LastSeen.h"
#include "report/Columns.h"
#include "report/Formats.h"

#include <string>
#include <vector>

namespace report {

// Who the changes are of, on every record.
struct ChangeSource {
    std::wstring computer;
    const entries::User* user = nullptr;
};

// "added", "removed", "changed".
[[nodiscard]] const wchar_t* ChangeName(entries::ChangeKind kind);

// The headings of an entry's cells in a change record, in order.
[[nodiscard]] const std::vector<std::wstring>& ChangeCellHeadings();
// The entry's cells under ChangeCellHeadings(), its moments in `time`.
[[nodiscard]] std::vector<std::wstring> ChangeCells(const entries::SeenEntry& entry, TimeForm time);

// UTF-8 without a byte-order mark. CSV: "Change", "Computer", "User", "User SID", "Location",
// "Entry Name", then "Before <heading>" and "After <heading>" for each cell; JSON: an array of
// objects with "change", those names, and "before" and "after" objects (null when the entry
// was not there); NDJSON: those objects one per line; text: a block per change.
[[nodiscard]] std::string FormatChanges(Format format, const std::vector<entries::EntryChange>& changes,
                                        const ChangeSource& source);

} // namespace report
