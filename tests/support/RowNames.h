// Rows picked and read by their first cell, the name a user tells them apart by.
#pragma once

#include "support/MainDialogDriver.h"
#include "win/Controls.h"

#include <string>
#include <vector>

namespace testing_support {

// Selects exactly the rows whose first cell is one of `names`.
void SelectNamed(const win::ListView& list, const std::vector<std::wstring>& names);

// The first cell of each row, sorted: what a list holds whatever its order.
[[nodiscard]] std::vector<std::wstring> SortedNames(const std::vector<Row>& rows);

} // namespace testing_support
