// What changed since the last look: the line above the list, its "Show" link, Mark All As Seen,
// and the record written as the window closes.
#include "ui/StartupDlg.h"

#include "entries/Complete.h"
#include "entries/PublisherWork.h"
#include "entries/Read.h"
#include "res/resource.h"
#include "win/Clock.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// The removed entries named in the "Show" box at most; the rest are counted.
constexpr size_t kRemovedShown = 40;

// The publisher already known for the row's program: nothing is verified here. A row without a
// program keeps none: the record tells it as nothing to judge (SeenEntryOf), and 100,000 such
// rows would otherwise each hold a publisher of their own.
void GiveKnownPublisher(entries::Row& row, entries::PublisherCache& cache)
{
    if (entries::ProgramPathOf(row).empty()) {
        return;
    }
    if (std::optional<entries::Publisher> known = cache.Known(entries::ProgramPathOf(row))) {
        entries::PublisherOf(row) = std::move(*known);
    }
}

// The rows a comparison with the record needs complete: those of recorded entries. A new one
// is new whatever its program, and is completed when it is drawn or recorded.
void CompleteRecorded(ShownLocations& shown, const entries::LastLook& look, entries::PublisherCache& cache)
{
    if (!look.HasRecord()) {
        return;
    }
    entries::Completer completer;
    shown.ForEachHeld([&](entries::Row& row) {
        if (look.IsRecorded(row)) {
            completer.Complete(row);
            GiveKnownPublisher(row, cache);
        }
    });
}

std::wstring Counted(size_t count, const wchar_t* what)
{
    return std::to_wstring(count) + L' ' + what;
}

std::wstring LineText(const entries::LastLook& look)
{
    if (!look.HasRecord()) {
        return L"First look: every entry is shown as seen for the first time.";
    }
    const std::wstring since = win::LocalShortDateTime(look.Since());
    if (look.AddedCount() == 0 && look.ChangedCount() == 0 && look.Removed().empty()) {
        return L"Nothing added, changed or removed since " + since + L".";
    }
    return Counted(look.AddedCount(), L"added") + L", " + Counted(look.ChangedCount(), L"changed") + L", " +
           Counted(look.Removed().size(), L"removed") + L" since " + since + L".";
}

std::wstring RemovedText(const entries::LastLook& look)
{
    std::wstring text = L"Removed since " + win::LocalShortDateTime(look.Since()) + L":\r\n";
    const std::vector<entries::SeenEntry>& removed = look.Removed();
    for (size_t i = 0; i < removed.size() && i < kRemovedShown; ++i) {
        const entries::SeenEntry& entry = removed[i];
        text += L"\r\n" + win::Quoted(entry.name) + L" in " + entry.location + L": " +
                (entry.isFile ? entry.path : entry.command);
    }
    if (removed.size() > kRemovedShown) {
        text += L"\r\n\r\nand " + std::to_wstring(removed.size() - kRemovedShown) + L" more.";
    }
    return text;
}

} // namespace

void CStartupDlg::CreateShowRemovedLink()
{
    const HWND placeholder = Item(IDC_LINK_SHOWREMOVED);
    RECT place{};
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    const HWND link = ::CreateWindowExW(0, WC_LINK, L"<a>Show</a>",
                                        static_cast<DWORD>(::GetWindowLongPtrW(placeholder, GWL_STYLE)) | WS_CHILD,
                                        place.left, place.top, place.right - place.left, place.bottom - place.top,
                                        Hwnd(), reinterpret_cast<HMENU>(IDC_LINK_SHOWREMOVED),
                                        ::GetModuleHandleW(nullptr), nullptr);
    if (link == nullptr) {
        m_linkShowRemoved.Attach(placeholder);
        return;
    }
    win::Window(link).SetFont(reinterpret_cast<HFONT>(::SendMessageW(Hwnd(), WM_GETFONT, 0, 0)), false);
    ::SetWindowPos(link, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Wine's SysLink deletes the font it holds when it goes: the placeholder lets go of the
    // dialog's own first.
    win::Window(placeholder).SetFont(nullptr, false);
    ::DestroyWindow(placeholder);
    m_linkShowRemoved.Attach(link);
}

void CStartupDlg::StartLastLook()
{
    // The first view takes its rows from this reading (see ShowRows): a start reads each
    // location once, on the thread the start began it on when there is one.
    if (m_readAhead.Pending()) {
        m_shown.ReadAll(m_readAhead.Take());
    } else {
        m_shown.ReadAll();
    }
    // Read after the locations, so that the few entries it reads again whole (the removed ones)
    // follow the first reading closely. A record that cannot be read is no record: every entry
    // is seen for the first time, and the next write replaces it.
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    m_lastLook = std::make_unique<entries::LastLook>(file.value_or(L""), win::Now());
    LookAgain();
}

void CStartupDlg::LookAgain()
{
    CompleteRecorded(m_shown, *m_lastLook, *m_publisherCache);
    m_lastLook->Count(m_shown.Present({&m_entryRows, &m_fileRows}), m_shown.Unreadable());
    const auto grew = [hwnd = Hwnd()] { ::PostMessageW(hwnd, kLastLookGrew, 0, 0); };
    m_entryRows.MarkAgainst(m_lastLook.get(), grew);
    m_fileRows.MarkAgainst(m_lastLook.get(), grew);
    ShowLastLookLine();
}

void CStartupDlg::ReleaseRows(win::VirtualListView& list, const std::vector<const locations::Node*>& reread)
{
    ListedRows& rows = RowsOf(list);
    m_shown.TakeBack(rows, rows.Release(), reread);
}

std::vector<const entries::Row*> CStartupDlg::CompletedPresentRows()
{
    const auto known = [this](entries::Row& row) { GiveKnownPublisher(row, *m_publisherCache); };
    entries::Completer completer;
    m_shown.ForEachHeld([&](entries::Row& row) {
        completer.Complete(row);
        known(row);
    });
    m_entryRows.CompleteRowsOf(m_shown.LeavesOf(m_entryRows), known);
    m_fileRows.CompleteRowsOf(m_shown.LeavesOf(m_fileRows), known);
    return m_shown.Present({&m_entryRows, &m_fileRows});
}

void CStartupDlg::ShowLastLookLine() const
{
    m_staticSinceLastLook.SetText(LineText(*m_lastLook));
    m_linkShowRemoved.Show(!m_lastLook->Removed().empty());
}

INT_PTR CStartupDlg::OnLastLookGrew(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (m_lastLook) {
        ShowLastLookLine();
    }
    return TRUE;
}

LRESULT CStartupDlg::OnShowRemovedLink(NMHDR& /*header*/)
{
    if (m_lastLook && !m_lastLook->Removed().empty()) {
        Tell(RemovedText(*m_lastLook), MB_OK | MB_ICONINFORMATION);
    }
    return 0;
}

DWORD CStartupDlg::RecordLastLook()
{
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    if (!m_lastLook || !file) {
        return ERROR_PATH_NOT_FOUND;
    }
    const DWORD error = m_lastLook->Write(*file, CompletedPresentRows(), m_shown.Unreadable(), win::Now());
    if (error != 0) {
        ::OutputDebugStringW((L"The record of the last look was not written: " + win::SystemErrorText(error) + L"\n").c_str());
    }
    return error;
}

void CStartupDlg::MarkAllAsSeen()
{
    // What is there now is what is marked: every location is read again first.
    m_shown.ReadAll();
    m_shown.EndFirst();
    if (const DWORD error = RecordLastLook(); error != 0) {
        Tell(L"What is seen now could not be recorded: " + win::SystemErrorText(error) +
             L" The entries keep their marks, and the record is left as it was.");
        return;
    }
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    m_lastLook = std::make_unique<entries::LastLook>(file.value_or(L""), win::Now());
    LookAgain();
    ::InvalidateRect(m_listEntries.Hwnd(), nullptr, FALSE);
    ::InvalidateRect(m_listFiles.Hwnd(), nullptr, FALSE);
}

INT_PTR CStartupDlg::OnEndSession(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam != FALSE) {
        static_cast<void>(RecordLastLook());
    }
    return FALSE;
}

void CStartupDlg::Finish()
{
    static_cast<void>(RecordLastLook());
    End(IDCANCEL);
}
