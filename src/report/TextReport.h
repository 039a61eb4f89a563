// Rows as text: each row a block of labelled lines, one label per column of its list.
#pragma once

#include "entries/Rows.h"

#include <string>
#include <vector>

namespace report {

// "=" * 61, the line that opens and closes every block.
inline constexpr wchar_t kTextSeparator[] = L"=============================================================";

enum class WithLocation { No, Yes };

// One block: the separator, "heading: " + cell for every column of the row's list (moments in
// local time, as the list shows them), the separator; CR LF after each line. The first cell is
// written as it is, every later cell after one blank, as the cells stood joined by ", " in the
// row text. With the location, a "Location: " line comes first, and a "User: " line after it
// when the row has a user. The row must be complete.
[[nodiscard]] std::wstring FormatTextBlock(const entries::Row& row, WithLocation withLocation);

// The blocks of all rows, in order, with nothing between them.
[[nodiscard]] std::wstring FormatText(const entries::Rows& rows, WithLocation withLocation);

} // namespace report
