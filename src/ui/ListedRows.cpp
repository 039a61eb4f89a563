// Drawing typed rows into a list's cells.
#include "ui/ListedRows.h"

#include <algorithm>
#include <cassert>

ListedRows::ListedRows(std::span<const report::ListColumn> columns) : m_columns(columns.begin(), columns.end()) {}

void ListedRows::SetColumns(std::vector<report::ListColumn> columns)
{
    m_columns = std::move(columns);
}

void ListedRows::Replace(entries::Rows rows)
{
    // The old rows go before the new ones are kept, and so does the finder that served them:
    // each refresh looks again at what may have changed on disk.
    m_rows.clear();
    m_rows = std::move(rows);
    m_completer = std::make_unique<entries::Completer>();
}

bool ListedRows::AnyFileRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const entries::Row& row) { return entries::IsFile(row); });
}

const entries::Row& ListedRows::At(size_t row)
{
    assert(row < m_rows.size());
    m_completer->Complete(m_rows[row]);
    return m_rows[row];
}

entries::Rows ListedRows::At(const std::vector<size_t>& rows)
{
    entries::Rows picked;
    picked.reserve(rows.size());
    for (const size_t row : rows) {
        if (row < m_rows.size()) {
            picked.push_back(At(row));
        }
    }
    return picked;
}

std::wstring ListedRows::CellText(size_t row, size_t column)
{
    if (row >= m_rows.size() || column >= m_columns.size()) {
        return {};
    }
    const report::ColumnId id = m_columns[column].id;
    // Only the cells that need the late work pay for it: sorting 10,000 rows by name looks up
    // no program.
    const entries::Row& shown = report::NeedsCompletion(id) ? At(row) : m_rows[row];
    return report::Cell(shown, id, report::TimeForm::Local);
}

std::uint32_t ListedRows::RowFlags(size_t row)
{
    if (row >= m_rows.size()) {
        return 0;
    }
    return entries::IsProgramMissing(At(row)) ? kRowProgramMissing : 0;
}

void ListedRows::Reorder(const std::vector<size_t>& order)
{
    entries::Rows sorted;
    sorted.reserve(m_rows.size());
    for (const size_t old : order) {
        sorted.push_back(std::move(m_rows[old]));
    }
    m_rows = std::move(sorted);
}
