// Rows as text: each row a block of labelled lines, one label per column of its list.
#pragma once

#include "report/Rows.h"

#include <string>
#include <vector>

namespace report {

// "=" * 61, the line that opens and closes every block.
inline constexpr wchar_t kTextSeparator[] = L"=============================================================";

enum class WithLocation { No, Yes };

// One block: the separator, "heading: " + cell for every column of the row's list, the
// separator; CR LF after each line. The first cell is written as it is, every later cell after
// one blank, as the cells stood joined by ", " in the row text. A cell missing from a short
// row is written empty. With the location, a "Location: " line comes first.
[[nodiscard]] std::wstring FormatTextBlock(const Row& row, WithLocation withLocation);

// The blocks of all rows, in order, with nothing between them.
[[nodiscard]] std::wstring FormatText(const std::vector<Row>& rows, WithLocation withLocation);

} // namespace report
