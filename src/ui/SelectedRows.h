// The selected rows of a list, each as the list of its cells.
#pragma once

#include "win/VirtualList.h"

#include <string>
#include <vector>

using RowCells = win::ListCells;

// Every selected row of `list` in ascending order, its cells in column order and exactly as
// shown (not trimmed); rows whose cells are all empty are left out.
[[nodiscard]] std::vector<RowCells> CollectSelectedRows(const win::VirtualListView& list);
