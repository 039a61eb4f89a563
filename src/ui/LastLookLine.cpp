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

// The rows completed, with the publishers already known for unchanged programs: nothing is
// verified here, and no location is read.
void CompleteForLook(entries::Rows& rows, entries::PublisherCache& cache)
{
    entries::Completer completer;
    for (entries::Row& row : rows) {
        completer.Complete(row);
        if (std::optional<entries::Publisher> known = cache.Known(entries::ProgramPathOf(row))) {
            entries::PublisherOf(row) = std::move(*known);
        }
    }
}

std::vector<const locations::Node*> LocationsOf(const std::vector<entries::LocationError>& errors)
{
    std::vector<const locations::Node*> nodes;
    for (const entries::LocationError& error : errors) {
        nodes.push_back(error.location);
    }
    return nodes;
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
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    // A record that cannot be read is no record: every entry is seen for the first time, and
    // the next write replaces it.
    std::optional<entries::SeenRecord> record = file ? entries::ReadSeenRecord(*file) : std::nullopt;
    m_lastLook = std::make_unique<entries::LastLook>(std::move(record), win::Now());
    entries::Reading reading =
        m_readAhead.valid() ? m_readAhead.get() : entries::ReadLocations(locations::Leaves());
    LookAgain(reading);
    m_startReading = std::move(reading);
}

void CStartupDlg::LookAgain(const entries::Reading& reading)
{
    m_shownRows.clear();
    m_shownUnreadable.clear();
    KeepShown(locations::Leaves(), reading);
    CompleteForLook(m_shownRows, *m_publisherCache);
    m_lastLook->Look(m_shownRows, m_shownUnreadable);
    const auto grew = [hwnd = Hwnd()] { ::PostMessageW(hwnd, kLastLookGrew, 0, 0); };
    m_entryRows.MarkAgainst(m_lastLook.get(), grew);
    m_fileRows.MarkAgainst(m_lastLook.get(), grew);
    ShowLastLookLine();
}

void CStartupDlg::KeepShown(const std::vector<const locations::Node*>& leaves, const entries::Reading& reading)
{
    const auto isReadNow = [&leaves](const locations::Node* location) {
        return std::find(leaves.begin(), leaves.end(), location) != leaves.end();
    };
    std::erase_if(m_shownRows, [&isReadNow](const entries::Row& row) { return isReadNow(&entries::LocationOf(row)); });
    std::erase_if(m_shownUnreadable, isReadNow);
    m_shownRows.insert(m_shownRows.end(), reading.rows.begin(), reading.rows.end());
    const std::vector<const locations::Node*> unreadable = LocationsOf(reading.errors);
    m_shownUnreadable.insert(m_shownUnreadable.end(), unreadable.begin(), unreadable.end());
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
    CompleteForLook(m_shownRows, *m_publisherCache);
    const DWORD error =
        entries::WriteSeenRecord(*file, m_lastLook->RecordOf(m_shownRows, m_shownUnreadable, win::Now()));
    if (error != 0) {
        ::OutputDebugStringW((L"The record of the last look was not written: " + win::SystemErrorText(error) + L"\n").c_str());
    }
    return error;
}

void CStartupDlg::MarkAllAsSeen()
{
    // What is there now is what is marked: every location is read again first.
    const entries::Reading reading = entries::ReadLocations(locations::Leaves());
    m_shownRows.clear();
    m_shownUnreadable.clear();
    KeepShown(locations::Leaves(), reading);
    if (const DWORD error = RecordLastLook(); error != 0) {
        Tell(L"What is seen now could not be recorded: " + win::SystemErrorText(error) +
             L" The entries keep their marks, and the record is left as it was.");
        return;
    }
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    m_lastLook = std::make_unique<entries::LastLook>(entries::ReadSeenRecord(file.value_or(L"")), win::Now());
    LookAgain(entries::ReadLocations(locations::Leaves()));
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
