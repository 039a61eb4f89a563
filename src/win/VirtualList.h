// A report list view with LVS_OWNERDATA whose rows live here, in one vector: the control asks
// for the cells it draws (LVN_GETDISPINFO) and keeps only the selection and the focus. Filling
// it is telling it the row count, whatever the number of rows; sorting reorders the vector.
#pragma once

#include "win/Controls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win {

using ListCells = std::vector<std::wstring>;

struct ListRow {
    ListCells cells;          // in column order
    std::uint32_t flags = 0;  // the owner's own marks of the row (a warning, say), also its item data
    bool late = false;        // its late cell (see LateCell) is still to be completed
};
using ListRows = std::vector<ListRow>;

// Work a refresh leaves until a row is first read: `complete` finishes one cell and the row's
// flags of a row marked late, once, the first time that cell or the flags are read (drawn,
// asked for, sorted by, or handed out as the row). A look-up per row of 100,000 rows is then
// paid for the rows on screen, not for all of them.
struct LateCell {
    size_t column = static_cast<size_t>(-1);  // none: no row is ever completed
    std::function<void(ListRow&)> complete;
};

[[nodiscard]] ListRows RowsOfCells(std::vector<ListCells> cells);

class VirtualListView : public ListView {
public:
    using ListView::ListView;

    // Replaces every row; the selection and the focus go with the old rows. `late` completes
    // the rows marked late, as they are read, until the next SetRows.
    void SetRows(ListRows rows, LateCell late = {});
    [[nodiscard]] size_t RowCount() const noexcept { return m_rows.size(); }
    // The row, completed; `row` must be below RowCount().
    [[nodiscard]] const ListRow& Row(size_t row) const;
    // Every row, completed: this pays for all the work left for later.
    [[nodiscard]] const ListRows& Rows() const;
    // One cell changed in place, and its row drawn again.
    void SetCell(size_t row, size_t column, std::wstring text);
    // The cell's text, empty past the row's cells.
    [[nodiscard]] const std::wstring& Cell(size_t row, size_t column) const;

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
    void Complete(size_t row) const;
    void FillDisplayInfo(LVITEMW& item) const;
    [[nodiscard]] int FindByPrefix(const NMLVFINDITEMW& find) const;
    void AnswerInfoTip(NMLVGETINFOTIPW& tip) const;
    void RestoreSelection(const std::vector<size_t>& selectedBefore, const std::vector<size_t>& selectedAfter,
                          std::optional<size_t> focusedAfter) const noexcept;

    // Completing a late row changes nothing the list's user can tell apart, so reads that
    // complete one stay const.
    mutable ListRows m_rows;
    LateCell m_late;
};

} // namespace win
