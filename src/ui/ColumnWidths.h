// Column widths that follow what a list shows: one column takes the width the list gains or
// loses, and a double-click on a header divider fits that column to its cells and heading.
#pragma once

#include "report/Columns.h"
#include "win/VirtualList.h"

#include <windows.h>

// The width that shows the whole of the column's heading and of every one of its cells.
[[nodiscard]] int FittedColumnWidth(const win::VirtualListView& list, int column);

// Fits a column to its cells when its header divider is double-clicked, for as long as the list
// lives. The list view would size it by the rows on screen alone and leave its heading cut.
void FitColumnsOnDividerDoubleClick(win::VirtualListView& list);

// One column of a list, named by its id among the columns the list shows now, that takes every
// change of the list's width.
class StretchColumn {
public:
    explicit StretchColumn(report::ColumnId id) noexcept : m_id(id) {}

    // The list's present width is the one later changes are counted from.
    void Rebase(const win::ListView& list) noexcept;
    // Gives the column what the list gained (or takes what it lost, down to a narrow floor).
    void Follow(const win::ListView& list, std::span<const report::ListColumn> columns, UINT dpi) noexcept;
    // Columns just made at their table widths: the column takes what the list has grown by.
    void GiveGrowth(const win::ListView& list, std::span<const report::ListColumn> columns, LONG growth) const noexcept;

private:
    [[nodiscard]] int IndexIn(std::span<const report::ListColumn> columns) const noexcept;

    report::ColumnId m_id;
    LONG m_listWidth = -1;
};
