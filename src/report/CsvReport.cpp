// CSV records: quoted only where a reader would otherwise split or trim the cell.
#include "report/CsvReport.h"

#include "report/ReportWriter.h"
#include "report/Rows.h"
#include "win/Text.h"

namespace report {

namespace {

bool NeedsQuotes(std::wstring_view cell)
{
    return cell.find_first_of(L",\"\r\n") != std::wstring_view::npos ||
           (!cell.empty() && (win::IsBlank(cell.front()) || win::IsBlank(cell.back())));
}

void AppendField(std::wstring& record, const std::wstring& cell)
{
    if (!NeedsQuotes(cell)) {
        record += cell;
        return;
    }
    record += L'"';
    record += win::ReplaceAll(cell, L"\"", L"\"\"");
    record += L'"';
}

std::string Record(const std::vector<std::wstring>& cells)
{
    std::wstring record;
    for (size_t position = 0; position < cells.size(); ++position) {
        if (position > 0) {
            record += L',';
        }
        AppendField(record, cells[position]);
    }
    record += L"\r\n";
    return win::ToUtf8(record);
}

} // namespace

const std::string& CsvHeadingRecord()
{
    static const std::string heading = Record(ReportHeadings());
    return heading;
}

void AppendCsvRecord(std::string& csv, const entries::Row& row)
{
    csv += Record(ReportCells(row));
}

std::string FormatCsv(const entries::Rows& rows)
{
    return WholeReport(Format::Csv, Destination::Pipe, rows);
}

} // namespace report
