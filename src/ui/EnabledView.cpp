// What the right-hand side shows for the selected tree node: the rows of its locations, read
// through the one reader of each kind.
#include "ui/StartupDlg.h"

#include "entries/Read.h"
#include "locations/LocationTree.h"
#include "locations/Nodes.h"
#include "ui/NodeListing.h"
#include "win/Text.h"

const locations::Node* CStartupDlg::SelectedNode() const
{
    return locations::SelectedNode(m_treeLocations);
}

LRESULT CStartupDlg::OnTvnSelchangedTree(NMHDR& /*header*/)
{
    // The tree's current selection is read instead of the notification's item.
    RefreshSelectedView();
    return 0;
}

void CStartupDlg::RefreshSelectedView()
{
    if (const locations::Node* node = SelectedNode()) {
        ShowNode(*node);
    }
}

void CStartupDlg::ShowNode(const locations::Node& node)
{
    SetCommandState(node);
    NodeListing listing = ListingOf(node);
    win::VirtualListView& list = listing.onEntriesList ? m_listEntries : m_listFiles;
    ListedRows& rows = RowsOf(list);
    if (listing.columns != std::vector<report::ListColumn>(rows.Columns().begin(), rows.Columns().end())) {
        // The rows go first: the list draws from them while its columns change.
        rows.Replace({});
        list.SetSource(rows);
        rows.SetColumns(listing.columns);
        ReplaceListColumns(list, listing.columns, m_dpi);
        GiveGrowthToStretchColumn(list);
    }
    ShowRows(list, node);
    ShowSearchCount();
}

void CStartupDlg::ShowList(const win::VirtualListView& list)
{
    const win::VirtualListView& other = &list == &m_listEntries ? m_listFiles : m_listEntries;
    m_staticUnreadable.Show(false);
    other.Show(false);
    list.Show(true);
}

void CStartupDlg::ShowRows(win::VirtualListView& list, const locations::Node& node)
{
    // The old rows go before the new ones are read, so that a refresh never holds both. Until
    // the new count is told the list asks for nothing (no message is handled in between), and
    // a row it asked for would be past the rows and drawn empty, never freed.
    RowsOf(list).Replace({});
    std::optional<entries::Reading> started = TakeStartReading(node);
    entries::Reading reading =
        started ? std::move(*started) : entries::ReadLocations(locations::LeavesUnder(node));
    ShowRows(list, node, std::move(reading));
}

void CStartupDlg::ShowRows(win::VirtualListView& list, const locations::Node& node, entries::Reading reading)
{
    const locations::Node*& shown = &list == &m_listEntries ? m_entriesNode : m_filesNode;
    KeepShown(locations::LeavesUnder(node), reading);
    const auto arrow = list.ShownSortArrow();
    ListedRows& rows = RowsOf(list);
    rows.Replace(std::move(reading.rows));
    list.SetSource(rows);
    if (&node != shown) {
        shown = &node;
        list.ShowSortArrow(-1, true);
        list.ScrollToLeft();
    } else if (arrow) {
        list.SortBy(arrow->column, arrow->ascending);
    }
    ShowList(list);
    ShowNotes(reading.notes);
    m_unreadableBelow.clear();
    if (reading.errors.empty()) {
        return;
    }
    std::wstring text;
    for (const entries::LocationError& error : reading.errors) {
        const std::wstring line = entries::ErrorText(error);
        text += (text.empty() ? L"" : L"\r\n") + line;
        ::OutputDebugStringW((line + L"\n").c_str());
    }
    // Where no location could be read there is nothing to list: the reasons take the list's place.
    if (reading.errors.size() == locations::LeavesUnder(node).size()) {
        m_staticUnreadable.SetText(text);
        list.Show(false);
        m_staticUnreadable.Show(true);
        return;
    }
    m_unreadableBelow = entries::ErrorText(reading.errors.front());
    if (reading.errors.size() > 1) {
        m_unreadableBelow += L" (and " + std::to_wstring(reading.errors.size() - 1) + L" more)";
    }
}

std::optional<entries::Reading> CStartupDlg::TakeStartReading(const locations::Node& node)
{
    std::optional<entries::Reading> every = std::exchange(m_startReading, std::nullopt);
    if (!every) {
        return std::nullopt;
    }
    const std::vector<const locations::Node*>& leaves = locations::LeavesUnder(node);
    if (leaves == locations::Leaves()) {
        return every;
    }
    // Leaf after leaf, in the node's order, as a read of its leaves gives them.
    entries::Reading part;
    for (const locations::Node* leaf : leaves) {
        for (entries::Row& row : every->rows) {
            if (&entries::LocationOf(row) == leaf) {
                part.rows.push_back(std::move(row));
            }
        }
    }
    std::copy_if(every->errors.begin(), every->errors.end(), std::back_inserter(part.errors),
                 [&leaves](const entries::LocationError& error) {
                     return std::find(leaves.begin(), leaves.end(), error.location) != leaves.end();
                 });
    part.notes = entries::NotesOf(leaves);
    return part;
}

void CStartupDlg::ShowNotes(const std::vector<std::wstring>& notes) const
{
    // The band's line begins with two blanks, as the template's does.
    m_staticSubtitle.SetText(notes.empty() ? m_subtitle : L"  " + win::Join(notes, L" "));
}

// A command's refresh: the selected node, when the command's rows may be under it.
void CStartupDlg::RefreshEnabledView()
{
    const locations::Node* node = SelectedNode();
    if (node != nullptr && node->side != locations::Side::Disabled) {
        ShowNode(*node);
    }
}
