// The columns of the two lists, and the union that every report row is written under.
#include "report/Rows.h"

#include "locations/WindowsStartupCell.h"

#include <algorithm>
#include <array>

namespace report {

namespace {

constexpr std::array<const wchar_t*, 7> kRegistryColumns{
    L"Entry Name", L"Entry Data (Command)", L"Root", L"Type", L"Status", L"Full Path",
    locations::kWindowsStartupHeading,
};

constexpr std::array<const wchar_t*, 13> kFolderColumns{
    L"Entry Name",      L"File Path",       L"Company Name",       L"File Description",
    L"File Version",    L"Internal Name",   L"Legal Copyright",    L"Original File Name",
    L"Product Name",    L"Product Version", L"Comments",           L"Legal Trademarks",
    locations::kWindowsStartupHeading,
};

std::vector<std::wstring> MakeReportColumns()
{
    std::vector<std::wstring> columns{kLocationColumn};
    for (const RowForm form : {RowForm::Registry, RowForm::Folder}) {
        for (const wchar_t* column : ListColumns(form)) {
            if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
                columns.emplace_back(column);
            }
        }
    }
    return columns;
}

constexpr wchar_t kReplacement = 0xFFFD;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::span<const wchar_t* const> ListColumns(RowForm form)
{
    return form == RowForm::Registry ? std::span<const wchar_t* const>(kRegistryColumns)
                                     : std::span<const wchar_t* const>(kFolderColumns);
}

const std::vector<std::wstring>& ReportColumns()
{
    static const std::vector<std::wstring> columns = MakeReportColumns();
    return columns;
}

std::vector<std::wstring> ReportCells(const Row& row)
{
    const std::vector<std::wstring>& columns = ReportColumns();
    std::vector<std::wstring> cells(columns.size());
    cells[0] = WithoutLoneSurrogates(row.location);
    const auto listColumns = ListColumns(row.form);
    const auto place = [&columns](const wchar_t* heading) {
        return static_cast<size_t>(std::find(columns.begin(), columns.end(), heading) - columns.begin());
    };
    for (size_t position = 0; position < listColumns.size() && position < row.cells.size(); ++position) {
        cells[place(listColumns[position])] = WithoutLoneSurrogates(row.cells[position]);
    }
    if (row.portableStartup) {
        cells[place(locations::kWindowsStartupHeading)] = WithoutLoneSurrogates(*row.portableStartup);
    }
    return cells;
}

std::wstring WithoutLoneSurrogates(std::wstring_view text)
{
    std::wstring clean(text);
    for (size_t at = 0; at < clean.size(); ++at) {
        if (IsHighSurrogate(clean[at]) && at + 1 < clean.size() && IsLowSurrogate(clean[at + 1])) {
            ++at; // a whole pair
        } else if (IsHighSurrogate(clean[at]) || IsLowSurrogate(clean[at])) {
            clean[at] = kReplacement;
        }
    }
    return clean;
}

} // namespace report
