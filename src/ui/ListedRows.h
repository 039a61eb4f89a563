// The typed rows one of the dialog's lists shows, drawn into cells by the column table; the
// list reads them through win::ListSource as it draws.
#pragma once

#include "entries/Complete.h"
#include "entries/Rows.h"
#include "report/Columns.h"
#include "win/VirtualList.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A row's mark: set when its program (or a shortcut's target) is not found, for the warning colour.
inline constexpr std::uint32_t kRowProgramMissing = 1;

class ListedRows : public win::ListSource {
public:
    explicit ListedRows(std::span<const report::ListColumn> columns);

    // The columns drawn from now on; the list's own columns are the caller's to match.
    void SetColumns(std::vector<report::ListColumn> columns);
    // Replaces every row; what is left for later is done as the new rows are read.
    void Replace(entries::Rows rows);
    [[nodiscard]] std::span<const report::ListColumn> Columns() const noexcept { return m_columns; }

    // The row, completed; `row` must be below RowCount().
    [[nodiscard]] const entries::Row& At(size_t row);
    // The rows at these indices, completed, in the order given; indices past the rows are skipped.
    [[nodiscard]] entries::Rows At(const std::vector<size_t>& rows);

    // The shown row as read, without the work left for later (a row's identity and read cells).
    [[nodiscard]] const entries::Row& ShownAsRead(size_t row) const { return m_rows[m_shown[row]]; }
    // Every row as read, also those the filter hides, in no particular order.
    [[nodiscard]] const entries::Rows& AllAsRead() const noexcept { return m_rows; }

    // Whether any row is a Startup folder's file.
    [[nodiscard]] bool AnyFileRows() const;

    // Keeps only the rows one of whose cells holds `text`, ignoring case; empty keeps every row.
    // Returns whether the rows shown changed: most keystrokes of a search keep every row.
    bool Filter(const std::wstring& text);
    // Reads every row's cells for the search now, so that no keystroke waits for it.
    void PrepareSearch();
    // Every row, also those the filter hides.
    [[nodiscard]] size_t AllRowCount() const noexcept { return m_rows.size(); }

    [[nodiscard]] size_t RowCount() const override { return m_shown.size(); }
    [[nodiscard]] std::wstring CellText(size_t row, size_t column) override;
    [[nodiscard]] std::uint32_t RowFlags(size_t row) override;
    void Reorder(const std::vector<size_t>& order) override;

private:
    std::vector<report::ListColumn> m_columns;
    // The text a filter looks in, made the first time one asks: every cell of the row, folded.
    [[nodiscard]] const std::wstring& SearchText(size_t row);
    void ShowEveryRow();

    entries::Rows m_rows;
    std::vector<size_t> m_shown;  // the rows the filter keeps, in the order shown
    std::vector<std::wstring> m_searchText;
    std::wstring m_filter;
    std::unique_ptr<entries::Completer> m_completer = std::make_unique<entries::Completer>();
};
