// A report list view with LVS_OWNERDATA whose rows live with its owner: the control asks for
// the cells it draws (LVN_GETDISPINFO) and keeps only the selection and the focus. Filling it
// is telling it the row count, whatever the number of rows; sorting reorders the owner's rows.
#pragma once

#include "win/Controls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

// What the list shows, kept by its owner: the control asks for the cells of the rows it
// draws, and reading a row may finish work left for later (a look-up per row of 100,000 rows
// is then paid for the rows on screen, not for all of them).
class ListSource {
public:
    virtual ~ListSource() = default;
    [[nodiscard]] virtual size_t RowCount() const = 0;
    [[nodiscard]] virtual std::wstring CellText(size_t row, size_t column) = 0;
    // The owner's own marks of the row (a warning, say), also its item data.
    [[nodiscard]] virtual std::uint32_t RowFlags(size_t row) = 0;
    // The rows in a new order: `order[i]` is the index before of the row now at i.
    virtual void Reorder(const std::vector<size_t>& order) = 0;
};

class VirtualListView : public ListView {
public:
    using ListView::ListView;

    // Shows the rows of `source`, which its owner keeps for as long as the list shows it; the
    // selection and the focus go with the old rows. Called again after the rows changed.
    void SetSource(ListSource& source);
    [[nodiscard]] size_t RowCount() const noexcept { return m_source ? m_source->RowCount() : 0; }
    // The cell's text, empty past the rows and the row's cells.
    [[nodiscard]] std::wstring Cell(size_t row, size_t column) const;
    [[nodiscard]] std::uint32_t Flags(size_t row) const;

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
    void FillDisplayInfo(LVITEMW& item) const;
    [[nodiscard]] int FindByPrefix(const NMLVFINDITEMW& find) const;
    void AnswerInfoTip(NMLVGETINFOTIPW& tip) const;
    void RestoreSelection(const std::vector<size_t>& selectedBefore, const std::vector<size_t>& selectedAfter,
                          std::optional<size_t> focusedAfter) const noexcept;

    ListSource* m_source = nullptr;
};

} // namespace win
