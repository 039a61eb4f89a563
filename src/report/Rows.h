// A report's records: the cells of every row under the one set of columns that CSV and JSON
// write, drawn by the column table.
#pragma once

#include "entries/Rows.h"

#include <string>
#include <vector>

namespace report {

// The headings of ReportColumns(), in order.
[[nodiscard]] const std::vector<std::wstring>& ReportHeadings();

// A row's cells under ReportColumns(), every cell the row does not have empty, its moments in
// ISO 8601 UTC. The row must be complete (entries::Complete).
[[nodiscard]] std::vector<std::wstring> ReportCells(const entries::Row& row);

} // namespace report
