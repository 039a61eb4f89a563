// Drawing typed rows into a list's cells.
#include "ui/ListedRows.h"

#include <cassert>

namespace {

constexpr UINT kRedrawEveryMs = 150;

} // namespace

ListedRows::ListedRows(std::span<const report::ListColumn> columns) : m_columns(columns) {}

ListedRows::~ListedRows()
{
    StopRedrawTimer();
}

void ListedRows::Replace(entries::Rows rows)
{
    // The old rows go before the new ones are kept, and so does the finder that served them:
    // each refresh looks again at what may have changed on disk.
    m_publishers.reset();
    m_rows.clear();
    m_rows = std::move(rows);
    m_completer = std::make_unique<entries::Completer>();
    DropPublisherWork();
}

void ListedRows::ShowPublishersIn(HWND list)
{
    m_publisherList = list;
    DropPublisherWork();
}

bool ListedRows::ArePublishersIn() const
{
    return !m_publishers || m_publishers->IsIdle();
}

void ListedRows::DropPublisherWork()
{
    StopRedrawTimer();
    m_publishers.reset();
    m_answersDrawn = 0;
}

void ListedRows::StartRedrawTimer()
{
    if (!m_redrawTimer && m_publisherList != nullptr) {
        m_redrawTimer = ::SetTimer(m_publisherList, reinterpret_cast<UINT_PTR>(this), kRedrawEveryMs, &OnRedrawTimer) != 0;
    }
}

void ListedRows::StopRedrawTimer()
{
    if (m_redrawTimer) {
        ::KillTimer(m_publisherList, reinterpret_cast<UINT_PTR>(this));
        m_redrawTimer = false;
    }
}

void CALLBACK ListedRows::OnRedrawTimer(HWND list, UINT, UINT_PTR id, DWORD)
{
    ListedRows& self = *reinterpret_cast<ListedRows*>(id);
    if (!self.m_publishers) {
        self.StopRedrawTimer();
        return;
    }
    const bool idle = self.m_publishers->IsIdle();
    const size_t answers = self.m_publishers->AnswerCount();
    if (answers != self.m_answersDrawn) {
        self.m_answersDrawn = answers;
        ::InvalidateRect(list, nullptr, FALSE);
    }
    if (idle) {
        self.StopRedrawTimer();
    }
}

std::wstring ListedRows::PublisherCell(size_t row)
{
    entries::Row& shown = m_rows[row];
    m_completer->Complete(shown);
    AskPublisher(shown);
    return entries::PublisherText(entries::PublisherOf(shown));
}

void ListedRows::AskPublisher(entries::Row& shown)
{
    entries::Publisher& publisher = entries::PublisherOf(shown);
    // Made with the first question, so a start that draws no row starts no worker and reads no cache.
    if (!m_publishers && m_publisherList != nullptr) {
        m_publishers = std::make_unique<entries::PublisherWork>(entries::UserPublisherCache(), nullptr);
    }
    if (m_publishers && (publisher.state == entries::PublisherState::NotAsked ||
                         publisher.state == entries::PublisherState::Checking)) {
        const std::wstring& program = entries::ProgramPathOf(shown);
        if (program.empty()) {
            publisher = {entries::PublisherState::None, {}, {}};
        } else if (std::optional<entries::Publisher> answer = m_publishers->Ask(program)) {
            publisher = std::move(*answer);
        } else {
            publisher.state = entries::PublisherState::Checking;
            StartRedrawTimer();
        }
    }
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
            // What the commands and the export are given has every cell the list shows.
            m_completer->Complete(m_rows[row]);
            AskPublisher(m_rows[row]);
            picked.push_back(m_rows[row]);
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
    if (id == report::ColumnId::Publisher) {
        return PublisherCell(row);
    }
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
