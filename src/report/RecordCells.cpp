// A shared cell is compared with its column's last one, which costs far less than encoding it
// again: most of the text of a Run key value's record is such cells. The state is an object's,
// not a thread's: a thread_local is reached through a call on MinGW, and was asked for every cell.
#include "report/RecordCells.h"

#include <cstring>

namespace report {

namespace {

bool RowsShare(ColumnId id) noexcept
{
    switch (id) {
    case ColumnId::Location:
    case ColumnId::Root:
    case ColumnId::Type:
    case ColumnId::Status:
    case ColumnId::FullPath:
    case ColumnId::Computer:
    case ColumnId::User:
    case ColumnId::UserSid:
    case ColumnId::Schema:
        return true;
    default:
        return false;
    }
}

// memcmp, not the character traits' wmemcmp, which the C runtime runs a character at a time.
bool SameText(const std::wstring& text, std::wstring_view other) noexcept
{
    return text.size() == other.size() && std::memcmp(text.data(), other.data(), other.size() * sizeof(wchar_t)) == 0;
}

} // namespace

RecordCells::RecordCells(Encode encode) : m_encode(encode), m_shared(ReportColumns().size()) {}

void RecordCells::Append(std::string& record, const entries::Row& row, size_t position)
{
    const ColumnId id = ReportColumns()[position];
    const std::wstring_view cell = CellView(row, id, TimeForm::Utc, m_scratch);
    if (!cell.empty() && RowsShare(id)) {
        AppendShared(record, position, cell);
    } else {
        m_encode(record, cell);
    }
}

void RecordCells::AppendShared(std::string& record, size_t position, std::wstring_view cell)
{
    Shared& shared = m_shared[position];
    if (!shared.made || !SameText(shared.text, cell)) {
        shared.text.assign(cell);
        shared.bytes.clear();
        m_encode(shared.bytes, cell);
        shared.made = true;
    }
    record += shared.bytes;
}

} // namespace report
