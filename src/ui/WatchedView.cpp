// What the window does by itself while it is open: the Run and RunOnce keys and the Startup
// folders watched off its thread, the shown view read again shortly after they change (one
// refresh for a burst of changes), and the line that tells of an entry its program wrote back.
#include "ui/StartupDlg.h"

#include "disabled/StoreTarget.h"
#include "entries/Read.h"
#include "locations/LocationTree.h"
#include "res/resource.h"
#include "ui/DisableEnable.h"
#include "ui/NodeListing.h"
#include "ui/WatchedRefresh.h"
#include "win/Clock.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
// A burst of writes (an installer writing many values) is shown once, when the changes have
// stopped for a moment, and at the latest within a second of its first change (the watch
// itself waits up to 0.3 s for a pause before it tells).
constexpr UINT kQuietMs = 100;
constexpr ULONGLONG kLongestWaitMs = 400;

const auto& Keys()
{
    return locations::RegistryLocations();
}

const auto& Folders()
{
    return locations::FolderLocations();
}

// Bit i: the catalogue's registry location i; then one bit for each Startup folder.
std::uint64_t BitOf(size_t index)
{
    return std::uint64_t{1} << index;
}

bool Touches(const locations::Node& leaf, std::uint64_t changes)
{
    for (size_t i = 0; i < Keys().size(); ++i) {
        if ((changes & BitOf(i)) != 0 && leaf.registry == &Keys()[i]) {
            return true;
        }
    }
    for (size_t i = 0; i < Folders().size(); ++i) {
        if ((changes & BitOf(Keys().size() + i)) != 0 && leaf.folder == &Folders()[i]) {
            return true;
        }
    }
    return false;
}

} // namespace

void CStartupDlg::StartWatch()
{
    std::vector<win::WatchedKey> keys;
    for (const locations::RegistryLocation& location : Keys()) {
        keys.push_back({location.hive, location.keyPath, locations::ViewFlag(location)});
    }
    std::vector<std::wstring> folders;
    for (const locations::FolderLocation& folder : Folders()) {
        // A folder the shell does not know is watched nowhere: an empty path is never there.
        folders.push_back(locations::FolderPath(folder).value_or(std::wstring()));
    }
    m_watch = std::make_unique<win::ChangeWatch>(Hwnd(), kWatchedChangeMessage, std::move(keys), std::move(folders));
}

void CStartupDlg::StopWatch()
{
    ::KillTimer(Hwnd(), kWatchTimer);
    if (m_watch) {
        m_watch->Stop();
    }
}

INT_PTR CStartupDlg::OnWatchedChange(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!m_watch) {
        return TRUE;
    }
    win::ChangeWatch::Changes changes = m_watch->TakeChanges();
    if (changes.changed == 0) {
        return TRUE;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (m_pendingChanges == 0) {
        m_firstPendingTick = now;
    }
    m_pendingChanges |= changes.changed;
    for (size_t i = 0; i < changes.appearedValues.size() && i < Keys().size(); ++i) {
        if (!changes.appearedValues[i].empty()) {
            m_pendingAppeared.emplace_back(&Keys()[i], std::move(changes.appearedValues[i]));
        }
    }
    // Each change puts the refresh off again, but not past the longest wait.
    if (now - m_firstPendingTick < kLongestWaitMs) {
        ::SetTimer(Hwnd(), kWatchTimer, kQuietMs, nullptr);
    }
    return TRUE;
}

bool CStartupDlg::OnWatchTimer(UINT_PTR timer)
{
    if (timer != kWatchTimer) {
        return false;
    }
    // Inside a command's question or menu: the timer comes again once it is answered.
    if (m_handlerDepth > 1) {
        return true;
    }
    ::KillTimer(Hwnd(), kWatchTimer);
    ApplyWatchedChanges(std::exchange(m_pendingChanges, 0), std::exchange(m_pendingAppeared, {}));
    return true;
}

void CStartupDlg::ApplyWatchedChanges(std::uint64_t changes, const entries::AppearedValues& appeared)
{
    entries::Rows back = entries::WrittenBack(appeared);
    if ((changes & (BitOf(Keys().size()) - 1)) != 0) {
        m_writeBackLine.KeepThoseStillBack();
    }
    if (!back.empty()) {
        m_writeBackLine.Add(std::move(back), win::Now());
    }
    ShowWriteBackLine();
    const locations::Node* node = SelectedNode();
    if (node == nullptr) {
        return;
    }
    const std::vector<const locations::Node*> leaves = locations::LeavesUnder(*node);
    const auto touched = [changes](const locations::Node* leaf) { return Touches(*leaf, changes); };
    if (std::any_of(leaves.begin(), leaves.end(), touched)) {
        RefreshKeepingStand();
    }
}

void CStartupDlg::RefreshKeepingStand()
{
    const locations::Node* node = SelectedNode();
    const NodeListing listing = node != nullptr ? ListingOf(*node) : NodeListing{};
    win::VirtualListView& list = listing.onEntriesList ? m_listEntries : m_listFiles;
    ListedRows& rows = RowsOf(list);
    const bool sameColumns = node != nullptr && listing.columns == std::vector<report::ListColumn>(
                                                    rows.Columns().begin(), rows.Columns().end());
    const locations::Node* shown = &list == &m_listEntries ? m_entriesNode : m_filesNode;
    if (!sameColumns || shown != node || !list.IsVisible()) {
        if (node != nullptr) {
            ShowNode(*node);
        }
        return;
    }
    entries::Reading reading = entries::ReadLocations(locations::LeavesUnder(*node));
    // A change the window made itself was shown by its command already.
    if (reading.errors.empty() && m_unreadableBelow.empty() && SameRows(rows.AllAsRead(), reading.rows)) {
        return;
    }
    const ListStand stand = StandOf(list, rows);
    ShowRows(list, *node, std::move(reading));
    Restore(list, rows, stand);
    ShowSearchCount();
}

void CStartupDlg::ShowWriteBackLine()
{
    const bool show = !m_writeBackLine.IsEmpty();
    m_staticWriteBack.SetText(m_writeBackLine.Text());
    if (show != m_staticWriteBack.IsVisible()) {
        m_staticWriteBack.Show(show);
        m_btnDisableAgain.Show(show);
        m_layout.Apply(Hwnd(), m_dpi);
    }
}

// The entries go the way Disable takes them, with its questions (their stored lines are there,
// and may hold another command) and its one message.
void CStartupDlg::OnDisableAgain()
{
    m_writeBackLine.KeepThoseStillBack();
    if (!m_writeBackLine.IsEmpty()) {
        MoveRows(m_writeBackLine.Rows(), disabled::MoveDirection::Disable,
                 disabled::FindStoreTarget(disabled::MoveDirection::Disable),
                 CommandsContext(&CStartupDlg::RefreshSelectedView));
    }
    m_writeBackLine.KeepThoseStillBack();
    ShowWriteBackLine();
}
