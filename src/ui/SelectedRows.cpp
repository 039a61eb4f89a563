// The selected rows of a list, read cell by cell: no joining and splitting, so a cell that
// holds a comma, or an empty first cell, keeps every other cell in its column.
#include "ui/SelectedRows.h"

#include <algorithm>

std::vector<RowCells> CollectSelectedRows(const win::ListView& list)
{
    std::vector<RowCells> rows;
    int item = list.NextSelected(-1);
    if (item < 0) {
        return rows;
    }
    const int columns = list.ColumnCount();
    for (; item >= 0; item = list.NextSelected(item)) {
        RowCells cells;
        cells.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            cells.push_back(list.ItemText(item, column));
        }
        const bool allEmpty = std::all_of(cells.begin(), cells.end(), [](const std::wstring& c) { return c.empty(); });
        if (!allEmpty) {
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}
