// The text of an export: each row as a block of labelled lines, one label per column.
#pragma once

#include "ui/SelectedRows.h"

#include <string>
#include <vector>

enum class ExportForm {
    Registry, // the registry and disabled entries list: seven labels
    Folder,   // the Startup-folder list: thirteen labels
};

// "=" * 61, the line that opens and closes every block.
inline constexpr wchar_t kExportSeparator[] = L"=============================================================";

// One block: the separator, "label" + field for every label of the form, the separator; CR LF
// after each line. The first cell is written as it is, every later cell after one blank, as the
// cells stood joined by ", " in the row text. A cell missing from a short row is written empty.
[[nodiscard]] std::wstring FormatExportBlock(const RowCells& cells, ExportForm form);

// The blocks of all rows, in order, with nothing between them.
[[nodiscard]] std::wstring FormatExport(const std::vector<RowCells>& rows, ExportForm form);
