// The search box above the lists: as one types, the shown list keeps the rows that hold the
// text, and a count says how many of how many are shown.
#include "ui/StartupDlg.h"

#include "res/resource.h"

#include <commctrl.h>

namespace {

constexpr wchar_t kSearchCue[] = L"Search names, commands, paths and every column shown";

} // namespace

void CStartupDlg::SetUpSearch()
{
    m_editSearch.Attach(Item(IDC_EDIT_SEARCH));
    m_staticSearchCount.Attach(Item(IDC_STATIC_SEARCHCOUNT));
    ::SendMessageW(m_editSearch.Hwnd(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(kSearchCue));
}

void CStartupDlg::FocusSearch()
{
    m_editSearch.Focus();
    ::SendMessageW(m_editSearch.Hwnd(), EM_SETSEL, 0, -1);
}

bool CStartupDlg::SearchHasText() const
{
    return ::GetWindowTextLengthW(m_editSearch.Hwnd()) > 0;
}

void CStartupDlg::ClearSearch()
{
    // The box's change notification filters the lists again.
    m_editSearch.SetText(L"");
}

// The cells are read as the box takes the focus, before the first key: a search of 10,000
// rows then only compares.
void CStartupDlg::OnSearchFocus()
{
    m_entryRows.PrepareSearch();
    m_fileRows.PrepareSearch();
}

void CStartupDlg::OnSearchChange()
{
    const std::wstring text = m_editSearch.Text();
    // Both lists keep the search: the next node is shown through it too. A list is told and
    // drawn again only when its rows changed (typing on in a word that every row holds changes
    // none), and then only the list on screen: the other is told as it is shown (ShowRows).
    const bool entriesChanged = m_entryRows.Filter(text);
    const bool filesChanged = m_fileRows.Filter(text);
    if (entriesChanged && m_listEntries.IsVisible()) {
        m_listEntries.SetSource(m_entryRows);
    }
    if (filesChanged && m_listFiles.IsVisible()) {
        m_listFiles.SetSource(m_fileRows);
    }
    ShowSearchCount();
}

void CStartupDlg::ShowSearchCount() const
{
    const win::VirtualListView* list = ShownList();
    if (list == nullptr) {
        m_staticSearchCount.SetText(L"");
        return;
    }
    const ListedRows& rows = list == &m_listFiles ? m_fileRows : m_entryRows;
    std::wstring count = std::to_wstring(rows.RowCount()) + L" of " + std::to_wstring(rows.AllRowCount()) +
                         (rows.AllRowCount() == 1 ? L" entry" : L" entries");
    if (!m_unreadableBelow.empty()) {
        count += L". " + m_unreadableBelow;
    }
    // The same words set again would be drawn again.
    if (m_staticSearchCount.Text() != count) {
        m_staticSearchCount.SetText(count);
    }
}
