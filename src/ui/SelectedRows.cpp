// The selected rows of a list, read from the rows the list shows: no joining and splitting,
// so a cell that holds a comma, or an empty first cell, keeps every other cell in its column.
#include "ui/SelectedRows.h"

#include <algorithm>

std::vector<RowCells> CollectSelectedRows(const win::VirtualListView& list)
{
    std::vector<RowCells> rows;
    for (size_t item : list.SelectedIndices()) {
        if (item >= list.RowCount()) {
            continue;
        }
        const RowCells& cells = list.Row(item).cells;
        const bool allEmpty = std::all_of(cells.begin(), cells.end(), [](const std::wstring& c) { return c.empty(); });
        if (!allEmpty) {
            rows.push_back(cells);
        }
    }
    return rows;
}
