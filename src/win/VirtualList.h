// A report list view with LVS_OWNERDATA whose rows live here, in one vector: the control asks
// for the cells it draws (LVN_GETDISPINFO) and keeps only the selection and the focus. Filling
// it is telling it the row count, whatever the number of rows; sorting reorders the vector.
#pragma once

#include "win/Controls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

using ListCells = std::vector<std::wstring>;

struct ListRow {
    ListCells cells;          // in column order
    std::uint32_t flags = 0;  // the owner's own marks of the row (a warning, say), also its item data
};
using ListRows = std::vector<ListRow>;

[[nodiscard]] ListRows RowsOfCells(std::vector<ListCells> cells);

class VirtualListView : public ListView {
public:
    using ListView::ListView;

    // Replaces every row; the selection and the focus go with the old rows.
    void SetRows(ListRows rows);
    [[nodiscard]] const ListRows& Rows() const noexcept { return m_rows; }
    // One cell changed in place, and its row drawn again.
    void SetCell(size_t row, size_t column, std::wstring text);
    // The cell's text, empty past the row's cells.
    [[nodiscard]] const std::wstring& Cell(size_t row, size_t column) const noexcept;

    [[nodiscard]] std::vector<size_t> SelectedIndices() const;
    [[nodiscard]] int FocusedIndex() const noexcept;
    void SelectAll() const noexcept;
    // Only `row` selected and focused.
    void SelectOnly(int row) const noexcept;

    // Stable: rows of equal cells keep their order, so a second column sorts within the first.
    // Text is compared as the file browser compares names (numbers by value, any case). The
    // same rows stay selected and focused, wherever they move.
    void SortBy(int column, bool ascending);
    // The header's arrow on `column` (none elsewhere); -1 clears every arrow.
    void ShowSortArrow(int column, bool ascending) const noexcept;
    // The arrow the header shows: the column and whether it points up; nothing when none does.
    struct SortArrow {
        int column;
        bool ascending;
    };
    [[nodiscard]] std::optional<SortArrow> ShownSortArrow() const noexcept;

    // The notifications that ask for the rows' data; true when `header` was one of them, with
    // the answer for the dialog procedure.
    bool AnswerDataRequest(NMHDR& header, LRESULT& answer) const;
    // The whole text of the cell under `clientPoint` when its column cuts it; nothing otherwise.
    [[nodiscard]] std::optional<std::wstring> CutCellTextAt(POINT clientPoint) const;

private:
    void FillDisplayInfo(LVITEMW& item) const noexcept;
    [[nodiscard]] int FindByPrefix(const NMLVFINDITEMW& find) const;
    void AnswerInfoTip(NMLVGETINFOTIPW& tip) const;
    void RestoreSelection(const std::vector<size_t>& selectedBefore, const std::vector<size_t>& selectedAfter,
                          std::optional<size_t> focusedAfter) const noexcept;

    ListRows m_rows;
};

} // namespace win
