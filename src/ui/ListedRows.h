// The typed rows one of the dialog's lists shows, drawn into cells by the column table; the
// list reads them through win::ListSource as it draws.
#pragma once

#include "entries/Complete.h"
#include "entries/LastSeen.h"
#include "entries/PublisherWork.h"
#include "entries/Rows.h"
#include "report/Columns.h"
#include "win/VirtualList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// A row's mark: set when its program (or a shortcut's target) is not found, for the warning colour.
inline constexpr std::uint32_t kRowProgramMissing = 1;
// Set when the row is new or changed since the last look, for the bold "Seen" cell.
inline constexpr std::uint32_t kRowSeenMarked = 2;

class ListedRows : public win::ListSource {
public:
    explicit ListedRows(std::span<const report::ListColumn> columns);
    ~ListedRows() override;
    ListedRows(const ListedRows&) = delete;
    ListedRows& operator=(const ListedRows&) = delete;

    // The columns drawn from now on; the list's own columns are the caller's to match.
    void SetColumns(std::vector<report::ListColumn> columns);
    // Replaces every row; what is left for later is done as the new rows are read. The
    // publishers still asked for the old rows are no longer verified.
    void Replace(entries::Rows rows);
    // Lets go of every row as Replace does, and hands them over as they are.
    [[nodiscard]] entries::Rows Release();
    // The list to redraw as publishers come in, and the answers known so far (shared by the
    // window's lists); until a list is given, no publisher is asked.
    void ShowPublishersIn(HWND list, std::shared_ptr<entries::PublisherCache> cache);
    // The last look the rows' "Seen" cells are drawn against (none: empty cells), and what to
    // call when a row drawn shows a change the look had not counted (a publisher come in since).
    void MarkAgainst(entries::LastLook* look, std::function<void()> newChange);
    // Whether every publisher asked for the rows shown so far is in.
    [[nodiscard]] bool ArePublishersIn() const;
    [[nodiscard]] std::span<const report::ListColumn> Columns() const noexcept { return m_columns; }

    // The row, completed; `row` must be below RowCount().
    [[nodiscard]] const entries::Row& At(size_t row);
    // The rows at these indices, completed, in the order given; indices past the rows are skipped.
    [[nodiscard]] entries::Rows At(const std::vector<size_t>& rows);

    // The shown row as read, without the work left for later (a row's identity and read cells).
    [[nodiscard]] const entries::Row& ShownAsRead(size_t row) const { return m_rows[m_shown[row]]; }
    // Every row as read, also those the filter hides, in no particular order.
    [[nodiscard]] const entries::Rows& AllAsRead() const noexcept { return m_rows; }
    // Completes every row of these locations, also those the filter hides, each then handed to `also`.
    void CompleteRowsOf(std::span<const locations::Node* const> leaves, const std::function<void(entries::Row&)>& also);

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
    [[nodiscard]] std::wstring PublisherCell(entries::Row& row);
    // The row's seen state, held against the last look the first time it is read and again
    // once its publisher is in.
    void MarkSeen(entries::Row& row);
    // The answer in for the row's program, or "Checking…" with the question queued.
    void AskPublisher(entries::Row& row);
    // Made at the timer's first tick after the paint that asked, with what it asked: a paint
    // neither starts threads nor shares the machine with verifications, and a start that draws
    // no row starts no worker and reads no cache.
    void StartPublisherWork();
    void DropPublisherWork();
    // While answers are due, the list is looked at on its own thread a few times a second and
    // repainted when some came: the workers never call into the window.
    void StartRedrawTimer();
    void StopRedrawTimer();
    static void CALLBACK OnRedrawTimer(HWND list, UINT message, UINT_PTR id, DWORD time);

    entries::Rows m_rows;
    std::vector<size_t> m_shown;  // the rows the filter keeps, in the order shown
    std::vector<std::wstring> m_searchText;
    std::wstring m_filter;
    std::unique_ptr<entries::Completer> m_completer = std::make_unique<entries::Completer>();
    HWND m_publisherList = nullptr;
    entries::LastLook* m_look = nullptr;
    std::function<void()> m_newChange;
    std::vector<std::wstring> m_unasked;  // programs asked before the work started
    std::shared_ptr<entries::PublisherCache> m_publisherCache;
    bool m_redrawTimer = false;
    size_t m_answersDrawn = 0;
    // Stopped work of earlier rows whose files in flight are not all answered: a refresh waits
    // for none of them, and they are let go once they end (or when the list goes, up to a bound).
    std::vector<std::unique_ptr<entries::PublisherWork>> m_stoppedPublishers;
    std::unique_ptr<entries::PublisherWork> m_publishers;  // for the rows of now; last, so it goes first
};
