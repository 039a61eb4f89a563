// Column widths that follow what a list shows: one column takes the width the list gains or
// loses, and a double-click on a header divider fits that column to its cells and heading.
#pragma once

#include "win/VirtualList.h"

#include <windows.h>

// The width that shows the whole of the column's heading and of every one of its cells.
[[nodiscard]] int FittedColumnWidth(const win::VirtualListView& list, int column);

// Fits a column to its cells when its header divider is double-clicked, for as long as the list
// lives. The list view would size it by the rows on screen alone and leave its heading cut.
void FitColumnsOnDividerDoubleClick(win::VirtualListView& list);

// One column of a list that takes every change of the list's width.
class StretchColumn {
public:
    explicit StretchColumn(int column) noexcept : m_column(column) {}

    // The list's present width is the one later changes are counted from.
    void Rebase(const win::ListView& list) noexcept;
    // Gives the column what the list gained (or takes what it lost, down to a narrow floor).
    void Follow(const win::ListView& list, UINT dpi) noexcept;

private:
    int m_column;
    LONG m_listWidth = -1;
};
