// The records of CSV and JSON.
#include "report/Rows.h"

#include "report/Columns.h"

namespace report {

// Both functions walk ReportColumns() in the same order, so a cell and its heading share one
// index.
const std::vector<std::wstring>& ReportHeadings()
{
    // Built on the first call only; later calls return a reference to this same vector.
    static const std::vector<std::wstring> headings = [] {
        std::vector<std::wstring> all;
        for (const ColumnId id : ReportColumns()) {
            all.emplace_back(Heading(id));
        }
        return all;
    }();
    return headings;
}

std::vector<std::wstring> ReportCells(const entries::Row& row)
{
    std::vector<std::wstring> cells;
    cells.reserve(ReportColumns().size());
    for (const ColumnId id : ReportColumns()) {
        cells.push_back(Cell(row, id, TimeForm::Utc));
    }
    return cells;
}

} // namespace report
