// Rows as CSV (RFC 4180): a heading record, then one record per row under ReportColumns().
#pragma once

#include "entries/Rows.h"
#include "report/RecordCells.h"

#include <string>
#include <vector>

namespace report {

// UTF-8 without the byte-order mark, records ending in CR LF. A cell is quoted, its quotes
// doubled, when it holds a comma, a quote or a line break, or begins or ends with a blank.
[[nodiscard]] std::string FormatCsv(const entries::Rows& rows);

// One record of `cells`, quoted as above, with its CR LF.
[[nodiscard]] std::string CsvRecord(const std::vector<std::wstring>& cells);
// The heading record alone, and the records of rows one after another: the pieces FormatCsv and
// a report written as it goes (ReportWriter) are made of.
[[nodiscard]] const std::string& CsvHeadingRecord();

class CsvRecords {
public:
    CsvRecords();
    // The row's record appended to `csv`; the row must be complete (entries::Complete).
    void Append(std::string& csv, const entries::Row& row);

private:
    RecordCells m_cells;
};

} // namespace report
