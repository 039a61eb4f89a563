// One line that sums a listing up, for the tools that keep only the last line of a program's
// output (Intune's remediations keep at most 2,048 characters of it).
#pragma once

#include "entries/Rows.h"

#include <string>
#include <vector>

namespace report {

inline constexpr size_t kSummaryLimit = 2048;

// "12 entries, 1 program not found (Updater), 1 location not read": the rows, those whose
// program is not there (named while the line has room, then "and N more"), and the locations
// that could not be read; at most kSummaryLimit characters, no line break. The rows must be
// complete.
[[nodiscard]] std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations);

// What SummaryLine counts, gathered a row at a time as a listing is written: the names kept
// are only those that could still fit on the line.
class SummaryTally {
public:
    void Add(const entries::Row& row);
    [[nodiscard]] std::wstring Line(size_t unreadableLocations) const;

private:
    size_t m_rows = 0;
    size_t m_missing = 0;
    std::vector<std::wstring> m_named;
    size_t m_namedLength = 0;
};

} // namespace report
