// Rows as labelled blocks, built from each row's cells, so a comma inside a cell or an empty
// first cell never moves a cell under another label.
#include "report/TextReport.h"

namespace report {

namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr wchar_t kLabelEnd[] = L": ";

void AddLine(std::wstring& block, std::wstring_view heading, std::wstring_view cell)
{
    block += heading;
    block += kLabelEnd;
    block += cell;
    block += kLineEnd;
}

} // namespace

std::wstring FormatTextBlock(const Row& row, WithLocation withLocation)
{
    std::wstring block = std::wstring(kTextSeparator) + kLineEnd;
    if (withLocation == WithLocation::Yes) {
        AddLine(block, kLocationColumn, row.location);
    }
    const auto headings = ListColumns(row.form);
    for (size_t position = 0; position < headings.size(); ++position) {
        std::wstring cell = position > 0 ? L" " : L"";
        if (position < row.cells.size()) {
            cell += row.cells[position];
        }
        AddLine(block, headings[position], cell);
    }
    block += kTextSeparator;
    block += kLineEnd;
    return block;
}

std::wstring FormatText(const std::vector<Row>& rows, WithLocation withLocation)
{
    std::wstring text;
    for (const Row& row : rows) {
        text += FormatTextBlock(row, withLocation);
    }
    return text;
}

} // namespace report
