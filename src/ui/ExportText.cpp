// The text of an export, built from each row's cells, so a comma inside a cell or an empty
// first cell never moves a field under another label.
#include "ui/ExportText.h"

#include <array>
#include <span>

namespace {

// Pairs each cell of a row with the label at the same position in the table its form selects, and
// strings the resulting blocks together. The order of a table is therefore the column order its
// cells must arrive in: moving one label puts it before another column's field.
constexpr std::array<const wchar_t*, 7> kRegistryLabels{
    L"Entry Name: ", L"Entry Data (Command): ", L"Root: ", L"Type: ", L"Status: ", L"Full Path: ",
    L"Windows Startup: ",
};

constexpr std::array<const wchar_t*, 13> kFolderLabels{
    L"Entry Name: ",      L"File Path: ",          L"Company Name: ",    L"File Description: ",
    L"File Version: ",    L"Internal Name: ",      L"Legal Copyright: ", L"Original File Name: ",
    L"Product Name: ",    L"Product Version: ",    L"Comments: ",        L"Legal Trademarks: ",
    L"Windows Startup: ",
};

std::span<const wchar_t* const> Labels(ExportForm form)
{
    return form == ExportForm::Registry ? std::span<const wchar_t* const>(kRegistryLabels)
                                        : std::span<const wchar_t* const>(kFolderLabels);
}

constexpr wchar_t kLineEnd[] = L"\r\n";

} // namespace

std::wstring FormatExportBlock(const RowCells& cells, ExportForm form)
{
    std::wstring block = std::wstring(kExportSeparator) + kLineEnd;
    const auto labels = Labels(form);
    // The labels set the block's length: an empty row still gives seven labelled lines in the
    // Registry form, and an eighth cell would be left out.
    for (size_t position = 0; position < labels.size(); ++position) {
        block += labels[position];
        // The label already ends in a blank, so the second field of a block follows its colon
        // after two.
        if (position > 0) {
            block += L' ';
        }
        if (position < cells.size()) {
            block += cells[position];
        }
        block += kLineEnd;
    }
    block += kExportSeparator;
    block += kLineEnd;
    return block;
}

std::wstring FormatExport(const std::vector<RowCells>& rows, ExportForm form)
{
    std::wstring text;
    for (const RowCells& cells : rows) {
        text += FormatExportBlock(cells, form);
    }
    return text;
}
