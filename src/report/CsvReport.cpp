// CSV records: quoted only where a reader would otherwise split or trim the cell.
#include "report/CsvReport.h"

#include "report/Columns.h"
#include "report/ReportWriter.h"
#include "report/Rows.h"
#include "win/Text.h"

#include <algorithm>

namespace report {

namespace {

// One pass over the characters: find_first_of would search the set once per character.
bool NeedsQuotes(std::wstring_view cell)
{
    const bool special = std::any_of(cell.begin(), cell.end(), [](wchar_t c) {
        return c == L',' || c == L'"' || c == L'\r' || c == L'\n';
    });
    return special || (!cell.empty() && (win::IsBlank(cell.front()) || win::IsBlank(cell.back())));
}

// The cell as UTF-8 straight into the record, its quotes doubled where it is quoted.
void AppendField(std::string& record, std::wstring_view cell)
{
    if (cell.empty()) {
        return;  // most of a record's cells
    }
    if (!NeedsQuotes(cell)) {
        win::AppendUtf8(record, cell);
        return;
    }
    record += '"';
    for (size_t start = 0;;) {
        const size_t quote = cell.find(L'"', start);
        win::AppendUtf8(record, cell.substr(start, quote == std::wstring_view::npos ? quote : quote + 1 - start));
        if (quote == std::wstring_view::npos) {
            break;
        }
        record += '"';
        start = quote + 1;
    }
    record += '"';
}

void AppendRecord(std::string& csv, const std::vector<std::wstring>& cells)
{
    for (size_t position = 0; position < cells.size(); ++position) {
        if (position > 0) {
            csv += ',';
        }
        AppendField(csv, cells[position]);
    }
    csv += "\r\n";
}

} // namespace

const std::string& CsvHeadingRecord()
{
    static const std::string heading = [] {
        std::string record;
        AppendRecord(record, ReportHeadings());
        return record;
    }();
    return heading;
}

CsvRecords::CsvRecords() : m_cells(AppendField) {}

void CsvRecords::Append(std::string& csv, const entries::Row& row)
{
    // Each cell straight from the row into the record: a listing of many rows makes no string
    // per cell.
    const size_t columns = ReportColumns().size();
    for (size_t position = 0; position < columns; ++position) {
        if (position > 0) {
            csv += ',';
        }
        m_cells.Append(csv, row, position);
    }
    csv += "\r\n";
}

std::string FormatCsv(const entries::Rows& rows)
{
    return WholeReport(Format::Csv, Destination::Pipe, rows);
}

std::string CsvRecord(const std::vector<std::wstring>& cells)
{
    std::string record;
    AppendRecord(record, cells);
    return record;
}

} // namespace report
