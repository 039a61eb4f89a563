// Rows as labelled blocks, built from each row's cells, so a comma inside a cell or an empty
// first cell never moves a cell under another label.
#include "report/TextReport.h"

#include "report/Columns.h"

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

std::wstring FormatTextBlock(const entries::Row& row, WithLocation withLocation)
{
    std::wstring block = std::wstring(kTextSeparator) + kLineEnd;
    if (withLocation == WithLocation::Yes) {
        AddLine(block, Heading(ColumnId::Location), Cell(row, ColumnId::Location));
        // Only rows read for a named user (the console's) have one; the dialog's never do.
        if (entries::UserOf(row) != nullptr) {
            AddLine(block, Heading(ColumnId::User), Cell(row, ColumnId::User));
        }
    }
    const auto columns = ListColumnsOf(row);
    for (size_t position = 0; position < columns.size(); ++position) {
        // A listing that asked for no publisher, or no record of the last look, has no line for it.
        if ((columns[position].id == ColumnId::Publisher &&
             entries::PublisherOf(row).state == entries::PublisherState::NotAsked) ||
            (columns[position].id == ColumnId::Seen && entries::SeenOf(row).state == entries::SeenState::NotAsked)) {
            continue;
        }
        std::wstring cell = position > 0 ? L" " : L"";
        cell += Cell(row, columns[position].id, TimeForm::Local);
        AddLine(block, Heading(columns[position].id), cell);
    }
    block += kTextSeparator;
    block += kLineEnd;
    return block;
}

std::wstring FormatText(const entries::Rows& rows, WithLocation withLocation)
{
    std::wstring text;
    for (const entries::Row& row : rows) {
        text += FormatTextBlock(row, withLocation);
    }
    return text;
}

} // namespace report
