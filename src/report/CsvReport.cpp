// CSV records: quoted only where a reader would otherwise split or trim the cell.
#include "report/CsvReport.h"

#include "report/Rows.h"
#include "win/Text.h"

namespace report {

namespace {

bool NeedsQuotes(std::wstring_view cell)
{
    return cell.find_first_of(L",\"\r\n") != std::wstring_view::npos ||
           (!cell.empty() && (win::IsBlank(cell.front()) || win::IsBlank(cell.back())));
}

std::wstring Field(const std::wstring& cell)
{
    if (!NeedsQuotes(cell)) {
        return cell;
    }
    return L"\"" + win::ReplaceAll(cell, L"\"", L"\"\"") + L"\"";
}

} // namespace

std::string CsvRecord(const std::vector<std::wstring>& cells)
{
    std::wstring record;
    for (size_t position = 0; position < cells.size(); ++position) {
        if (position > 0) {
            record += L',';
        }
        record += Field(cells[position]);
    }
    record += L"\r\n";
    return win::ToUtf8(record);
}

std::string FormatCsv(const entries::Rows& rows)
{
    std::string csv = CsvRecord(ReportHeadings());
    for (const entries::Row& row : rows) {
        csv += CsvRecord(ReportCells(row));
    }
    return csv;
}

} // namespace report
