// Drawing typed rows into a list's cells, and keeping those a search asks for.
#include "ui/ListedRows.h"

#include <windows.h>

#include <algorithm>
#include <cassert>
#include <numeric>

namespace {

// Lowers the text in place, one character for one. Both the rows' search text and the sought text
// pass through here, which is what makes a search ignore case.
std::wstring Folded(std::wstring text)
{
    if (!text.empty()) {
        ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

constexpr UINT kRedrawEveryMs = 100;
// The first tick, after the paint that asked, starts the work.
constexpr UINT kFirstTickMs = USER_TIMER_MINIMUM;

} // namespace

ListedRows::ListedRows(std::span<const report::ListColumn> columns) : m_columns(columns.begin(), columns.end()) {}

ListedRows::~ListedRows()
{
    // The timer's id is this object's address, so a tick after the object is gone would reach
    // freed memory.
    StopRedrawTimer();
}

void ListedRows::SetColumns(std::vector<report::ListColumn> columns)
{
    m_columns = std::move(columns);
    // The cached text was built from the old columns' cells; emptied, it no longer matches the row
    // count and SearchText builds it anew.
    m_searchText.clear();
    Filter(std::wstring(m_filter));
}

void ListedRows::Replace(entries::Rows rows)
{
    // The old rows go before the new ones are kept, and so does the finder that served them:
    // each refresh looks again at what may have changed on disk.
    DropPublisherWork();
    m_rows = {};
    m_searchText = {};
    m_rows = std::move(rows);
    m_completer = std::make_unique<entries::Completer>();
    // Read again, the rows keep the search the user typed.
    Filter(std::wstring(m_filter));
}

entries::Rows ListedRows::Release()
{
    entries::Rows rows = std::move(m_rows);
    // Clears what belonged to the rows just moved out: cached text, shown indices and publisher
    // work. The filter text stays for the rows that come next.
    Replace({});
    return rows;
}

void ListedRows::CompleteRowsOf(std::span<const locations::Node* const> leaves,
                                const std::function<void(entries::Row&)>& also)
{
    for (entries::Row& row : m_rows) {
        // Locations are matched by address, so the leaves must be the very node objects the rows
        // refer to, not equal copies.
        if (std::find(leaves.begin(), leaves.end(), &entries::LocationOf(row)) != leaves.end()) {
            m_completer->Complete(row);
            also(row);
        }
    }
}

void ListedRows::ShowPublishersIn(HWND list, std::shared_ptr<entries::PublisherCache> cache)
{
    // Must come before the handle changes: the running timer is killed through the old list's
    // handle.
    DropPublisherWork();
    m_publisherList = list;
    m_publisherCache = std::move(cache);
}

void ListedRows::MarkAgainst(entries::LastLook* look, std::function<void()> newChange)
{
    m_look = look;
    m_newChange = std::move(newChange);
    for (entries::Row& row : m_rows) {
        entries::SeenOf(row).state = entries::SeenState::NotAsked;
    }
    // The "Seen" cell is part of the search text, so text made against the former look is stale.
    m_searchText.clear();
}

void ListedRows::MarkSeen(entries::Row& row)
{
    if (m_look == nullptr || entries::SeenOf(row).state != entries::SeenState::NotAsked) {
        return;
    }
    m_completer->Complete(row);
    if (m_look->Mark(row) && m_newChange) {
        m_newChange();
    }
}

bool ListedRows::ArePublishersIn() const
{
    // Programs still waiting for the first tick count as due, although no work exists for them
    // yet.
    return m_unasked.empty() && (!m_publishers || m_publishers->IsIdle());
}

// Ends the questions of the current rows without waiting for them. Work that has ended is
// destroyed here; work still running is parked in m_stoppedPublishers and looked at again on the
// next call.
void ListedRows::DropPublisherWork()
{
    StopRedrawTimer();
    std::erase_if(m_stoppedPublishers, [](const auto& work) { return work->HasEnded(); });
    if (m_publishers) {
        m_publishers->Stop();
        if (!m_publishers->HasEnded()) {
            m_stoppedPublishers.push_back(std::move(m_publishers));
        }
        m_publishers.reset();
    }
    m_unasked.clear();
    m_answersDrawn = 0;
}

void ListedRows::StartRedrawTimer()
{
    if (!m_redrawTimer && m_publisherList != nullptr) {
        const UINT every = m_publishers ? kRedrawEveryMs : kFirstTickMs;
        // The callback gets this object back from the timer's id. If SetTimer fails the flag stays
        // false, so the next row that asks tries again.
        m_redrawTimer = ::SetTimer(m_publisherList, reinterpret_cast<UINT_PTR>(this), every, &OnRedrawTimer) != 0;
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
        self.StartPublisherWork();
        return;
    }
    // Idle is read before the count. The other way round, a last answer arriving between the two
    // reads, say the fifth after a count of four, would stop the timer with that answer never
    // drawn.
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

std::wstring ListedRows::PublisherCell(entries::Row& shown)
{
    m_completer->Complete(shown);
    AskPublisher(shown);
    return entries::PublisherText(entries::PublisherOf(shown));
}

void ListedRows::AskPublisher(entries::Row& shown)
{
    entries::Publisher& publisher = entries::PublisherOf(shown);
    // Checking passes as well as NotAsked: a row collects its answer by asking again on a later
    // paint. Any other state is final here.
    if (m_publisherList == nullptr || !m_publisherCache ||
        (publisher.state != entries::PublisherState::NotAsked && publisher.state != entries::PublisherState::Checking)) {
        return;
    }
    const std::wstring& program = entries::ProgramPathOf(shown);
    if (program.empty()) {
        // None is a settled state, so a row without a program is not asked about again.
        publisher = {entries::PublisherState::None, {}, {}};
        return;
    }
    if (!m_publishers) {
        m_unasked.push_back(program);
    } else if (std::optional<entries::Publisher> answer = m_publishers->Ask(program)) {
        publisher = std::move(*answer);
        // Held against the last look again: the publisher may be another than it was.
        entries::SeenOf(shown).state = entries::SeenState::NotAsked;
        return;
    }
    publisher.state = entries::PublisherState::Checking;
    StartRedrawTimer();
}

void ListedRows::StartPublisherWork()
{
    // StartRedrawTimer does nothing while a timer runs, so the first-tick timer has to go before
    // the slower one can be set below.
    StopRedrawTimer();
    if (m_unasked.empty()) {
        return;
    }
    m_publishers = std::make_unique<entries::PublisherWork>(m_publisherCache, nullptr);
    for (const std::wstring& program : m_unasked) {
        // An answer returned here is dropped because only paths are held, not rows; each row takes
        // its own when it next asks.
        static_cast<void>(m_publishers->Ask(program));
    }
    m_unasked.clear();
    StartRedrawTimer();
}

void ListedRows::ShowEveryRow()
{
    // Indices follow the order of m_rows itself, which Reorder rearranges, so a sort survives this
    // reset.
    m_shown.resize(m_rows.size());
    std::iota(m_shown.begin(), m_shown.end(), size_t{0});
}

const std::wstring& ListedRows::SearchText(size_t row)
{
    if (m_searchText.size() != m_rows.size()) {
        m_searchText.assign(m_rows.size(), std::wstring());
    }
    std::wstring& text = m_searchText[row];
    // Empty means not made yet: with at least one column, finished text holds at least a line
    // break.
    if (text.empty()) {
        m_completer->Complete(m_rows[row]);
        // Marked before the cells are read, so that a "Seen" column enters the text with its
        // state.
        MarkSeen(m_rows[row]);
        for (const report::ListColumn& column : m_columns) {
            // A line break never stands in a cell, so no text is found across two of them.
            text += report::Cell(m_rows[row], column.id, report::TimeForm::Local) + L'\n';
        }
        text = Folded(std::move(text));
    }
    return text;
}

void ListedRows::PrepareSearch()
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        static_cast<void>(SearchText(row));
    }
}

bool ListedRows::Filter(const std::wstring& text)
{
    m_filter = text;
    // Compares row indices, not contents: going from {0, 2} to {0, 2} returns false. After Replace
    // the same indices may stand for other rows.
    std::vector<size_t> before = std::move(m_shown);
    ShowEveryRow();
    if (!text.empty()) {
        const std::wstring sought = Folded(text);
        std::erase_if(m_shown,
                      [this, &sought](size_t row) { return SearchText(row).find(sought) == std::wstring::npos; });
    }
    return m_shown != before;
}

bool ListedRows::AnyFileRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const entries::Row& row) { return entries::IsFile(row); });
}

// The reference points into m_rows: Replace ends it, and Reorder may put another row there.
const entries::Row& ListedRows::At(size_t row)
{
    assert(row < m_shown.size());
    entries::Row& shown = m_rows[m_shown[row]];
    m_completer->Complete(shown);
    return shown;
}

entries::Rows ListedRows::At(const std::vector<size_t>& rows)
{
    entries::Rows picked;
    picked.reserve(rows.size());
    for (const size_t row : rows) {
        if (row < m_shown.size()) {
            // What the commands and the export are given has every cell the list shows.
            entries::Row& shown = m_rows[m_shown[row]];
            m_completer->Complete(shown);
            // Asked before the copy, so an answer already in goes along; otherwise the copy may
            // carry the Checking state.
            AskPublisher(shown);
            picked.push_back(shown);
            // The seen mark belongs to this window's look, not to the entry: no export carries it.
            entries::SeenOf(picked.back()) = {};
        }
    }
    return picked;
}

std::wstring ListedRows::CellText(size_t row, size_t column)
{
    if (row >= m_shown.size() || column >= m_columns.size()) {
        return {};
    }
    const report::ColumnId id = m_columns[column].id;
    if (id == report::ColumnId::Publisher) {
        return PublisherCell(m_rows[m_shown[row]]);
    }
    if (id == report::ColumnId::Seen) {
        entries::Row& shown = m_rows[m_shown[row]];
        // The order matters: an answer taken here resets the seen state, and MarkSeen then judges
        // the row with its publisher known.
        AskPublisher(shown);
        MarkSeen(shown);
        return report::Cell(shown, id, report::TimeForm::Local);
    }
    // Only the cells that need the late work pay for it: sorting 10,000 rows by name looks up
    // no program.
    const entries::Row& shown = report::NeedsCompletion(id) ? At(row) : m_rows[m_shown[row]];
    return report::Cell(shown, id, report::TimeForm::Local);
}

std::uint32_t ListedRows::RowFlags(size_t row)
{
    if (row >= m_shown.size()) {
        return 0;
    }
    entries::Row& shown = m_rows[m_shown[row]];
    m_completer->Complete(shown);
    MarkSeen(shown);
    const entries::SeenState seen = entries::SeenOf(shown).state;
    const bool marked = seen == entries::SeenState::New || seen == entries::SeenState::Changed;
    // The marks are separate bits: a new row whose program is missing gives 1 | 2 = 3.
    return (entries::IsProgramMissing(shown) ? kRowProgramMissing : 0) | (marked ? kRowSeenMarked : 0);
}

// The shown rows take, in their new order, the places the shown rows held: the rows a search
// hides keep theirs, so the order stays when the search changes.
void ListedRows::Reorder(const std::vector<size_t>& order)
{
    // `order` holds positions in m_shown, each expected once. With m_shown {1, 3, 4} and order {2,
    // 0, 1}, the rows at 4, 1 and 3 move to places 1, 3 and 4.
    std::vector<size_t> places = m_shown;
    std::sort(places.begin(), places.end());
    entries::Rows moved;
    std::vector<std::wstring> movedText;
    const bool haveText = m_searchText.size() == m_rows.size();
    moved.reserve(order.size());
    for (const size_t old : order) {
        // Every row is lifted out before any is put back, since writing straight into m_rows would
        // overwrite rows still to be moved.
        moved.push_back(std::move(m_rows[m_shown[old]]));
        if (haveText) {
            movedText.push_back(std::move(m_searchText[m_shown[old]]));
        }
    }
    for (size_t i = 0; i < places.size() && i < moved.size(); ++i) {
        m_rows[places[i]] = std::move(moved[i]);
        // Cached text is found by row index, so it has to travel with its row or a search would
        // match the wrong one.
        if (haveText) {
            m_searchText[places[i]] = std::move(movedText[i]);
        }
    }
    m_shown = std::move(places);
}
