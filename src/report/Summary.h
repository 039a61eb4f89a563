// One line that sums a listing up, for the tools that keep only the last line of a program's
// output (Intune's remediations keep at most 2,048 characters of it).
#pragma once

#include "entries/Rows.h"

#include <string>

namespace report {

inline constexpr size_t kSummaryLimit = 2048;

// "12 entries, 1 program not found (Updater), 1 location not read": the rows, those whose
// program is not there (named while the line has room, then "and N more"), and the locations
// that could not be read; at most kSummaryLimit characters, no line break. The rows must be
// complete.
[[nodiscard]] std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations);

} // namespace report
