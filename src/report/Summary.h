// One line that sums a listing up, for the tools that keep only the last line of a program's
// output (Intune's remediations keep at most 2,048 characters of it).
#pragma once

#include "entries/LastSeen.h"
#include "entries/Rows.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace report {

inline constexpr size_t kSummaryLimit = 2048;

// The parts of a listing's line that only some listings have.
struct SummaryParts {
    std::optional<size_t> newSinceLastLook;  // when there is a record of the last look
    bool countUnsigned = false;              // when the publishers were asked for
};

// "12 entries, 2 new since last look, 1 program not found (Updater), 3 unsigned, 1 location not
// read": the rows, those new since the last look, those whose program is not there (named while
// the line has room, then "and N more"), those without a signature, and the locations that
// could not be read; a part that counts none is left out. At most kSummaryLimit characters, no
// line break. The rows must be complete.
[[nodiscard]] std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations,
                                       const SummaryParts& parts = {});

// "2 added (Updater, Helper), 1 changed (Tray), 0 removed since 2026-12-24T05:00:00Z", the
// entries named while the line has room; "Nothing added, changed or removed since ..."; or,
// without a record, "No earlier look is recorded". The same bound.
[[nodiscard]] std::wstring ChangesSummaryLine(const std::vector<entries::EntryChange>& changes, bool hadRecord,
                                              const FILETIME& since, size_t unreadableLocations);

// What SummaryLine counts, gathered a row at a time as a listing is written: the names kept
// are only those that could still fit on the line.
class SummaryTally {
public:
    void Add(const entries::Row& row);
    [[nodiscard]] std::wstring Line(size_t unreadableLocations, const SummaryParts& parts = {}) const;

private:
    size_t m_rows = 0;
    size_t m_missing = 0;
    size_t m_unsigned = 0;
    std::vector<std::wstring> m_named;
    size_t m_namedLength = 0;
};

} // namespace report
