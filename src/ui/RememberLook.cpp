// The main dialog's look carried from one start to the next: read once as the dialog is made,
// written once as it is destroyed. Column widths are kept at 96 DPI, so that a start at
// another DPI gives them the same share.
#include "ui/StartupDlg.h"

#include "locations/Nodes.h"
#include "win/Dpi.h"
#include "win/Placement.h"

namespace {

// The start node when neither /select nor the remembered look names one.
constexpr wchar_t kDefaultStartNode[] = L"";

void ApplyWidths(const win::ListView& list, const RememberedList& remembered, UINT dpi)
{
    // Widths for another set of columns belong to another version of the program.
    if (remembered.widths.size() != static_cast<size_t>(list.ColumnCount())) {
        return;
    }
    list.SetRedraw(false);
    for (size_t i = 0; i < remembered.widths.size(); ++i) {
        list.SetColumnWidth(static_cast<int>(i), win::ScaleForDpi(remembered.widths[i], dpi));
    }
    list.SetRedraw(true);
}

void ApplySort(win::VirtualListView& list, const RememberedList& remembered)
{
    if (!remembered.sort || remembered.sort->column >= list.ColumnCount()) {
        return;
    }
    list.SortBy(remembered.sort->column, remembered.sort->ascending);
    list.ShowSortArrow(remembered.sort->column, remembered.sort->ascending);
}

RememberedList LookOf(const win::VirtualListView& list, UINT dpi)
{
    RememberedList look;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        look.widths.push_back(win::Rescale(list.ColumnWidth(i), dpi, win::kDefaultDpi));
    }
    if (const auto arrow = list.ShownSortArrow()) {
        look.sort = RememberedSort{arrow->column, arrow->ascending};
    }
    return look;
}

} // namespace

std::wstring CStartupDlg::NodePathAtStart() const
{
    if (!m_treePathAtStart.empty()) {
        return m_treePathAtStart;
    }
    if (locations::FindNode(m_remembered.node) != nullptr) {
        return m_remembered.node;
    }
    return kDefaultStartNode;
}

void CStartupDlg::PlaceOnScreen() noexcept
{
    // The remembered widths already hold what the window had gained.
    if (m_remembered.window) {
        win::PlaceRestored(Hwnd(), {*m_remembered.window, m_remembered.maximised});
    } else {
        DialogBase::PlaceOnScreen();
    }
    FollowWindowWithColumns(true);
}

void CStartupDlg::ApplyRememberedColumns() const
{
    ApplyWidths(m_listEntries, m_remembered.entries, m_dpi);
    ApplyWidths(m_listFiles, m_remembered.folders, m_dpi);
}

void CStartupDlg::ApplyRememberedSorts()
{
    if (m_entriesNode != nullptr) {
        ApplySort(m_listEntries, m_remembered.entries);
    }
    if (m_filesNode != nullptr) {
        ApplySort(m_listFiles, m_remembered.folders);
    }
}

RememberedLook CStartupDlg::LookNow() const
{
    RememberedLook look;
    const win::RestoredPlace place = win::RestoredPlaceOf(Hwnd());
    look.window = place.rect;
    look.maximised = place.maximised;
    if (const locations::Node* node = SelectedNode()) {
        look.node = node->path;
    }
    look.entries = LookOf(m_listEntries, m_dpi);
    look.folders = LookOf(m_listFiles, m_dpi);
    return look;
}

INT_PTR CStartupDlg::OnDestroy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    StopWatch();
    WriteRememberedLook(LookNow());
    return FALSE;
}
