// What the right-hand side shows for the selected tree node under "Enabled Entries".
#include "ui/StartupDlg.h"

#include "report/StartupColumn.h"

#include "folders/StartupFolder.h"
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/RegistryReader.h"
#include "win/Files.h"

using locations::NodeKind;

namespace {

void ShowOneList(const win::ListView& shown, const win::ListView& hidden)
{
    hidden.Show(false);
    shown.Show(true);
}

win::ListRows RegistryLocationRows(const locations::RegistryLocation& location)
{
    const locations::NameDataList values = report::ReadLocationValues(location);
    return locations::EntryListRows(values, location.rootText, location.typeText, locations::kStatusEnabled,
                                    location.keyPath,
                                    report::LiveStartupCells(location, values, report::Programs::LeftToTheRows));
}

win::ListRows StartupFolderRows(const locations::FolderLocation& folder)
{
    std::vector<std::wstring> files;
    if (const auto path = win::SpecialFolderPath(folder.csidl)) {
        folders::ListStartupFolder(files, *path);
    }
    return folders::FolderListRows(files, report::FolderFileStartupCells(folder, files));
}

} // namespace

locations::NodeInfo CStartupDlg::SelectedNode() const
{
    const std::wstring path = locations::GetSelectedTreePath(m_treeLocations);
    return locations::ClassifyNode(path, m_treeLocations.ItemText(m_treeLocations.Selection()));
}

LRESULT CStartupDlg::OnTvnSelchangedTree(NMHDR& /*header*/)
{
    // The tree's current selection is read instead of the notification's item.
    RefreshSelectedView();
    return 0;
}

void CStartupDlg::RefreshSelectedView()
{
    switch (SelectedNode().side) {
    case locations::Side::Enabled:
        RefreshEnabledView();
        break;
    case locations::Side::Disabled:
        RefreshDisabledView();
        break;
    default:
        break;
    }
}

void CStartupDlg::ShowRows(win::VirtualListView& list, win::ListRows rows, win::LateCell late)
{
    std::wstring& shown = &list == &m_listEntries ? m_entriesLocation : m_filesLocation;
    const std::wstring location = locations::GetSelectedTreePath(m_treeLocations);
    const auto arrow = list.ShownSortArrow();
    list.SetRows(std::move(rows), std::move(late));
    if (location != shown) {
        shown = location;
        list.ShowSortArrow(-1, true);
    } else if (arrow) {
        list.SortBy(arrow->column, arrow->ascending);
    }
}

void CStartupDlg::RefreshEnabledView()
{
    const locations::NodeInfo node = SelectedNode();
    if (node.side != locations::Side::Enabled) {
        return;
    }
    SetCommandState(true);
    switch (node.kind) {
    case NodeKind::RegistryLeaf:
        ShowOneList(m_listEntries, m_listFiles);
        ShowRows(m_listEntries, RegistryLocationRows(*node.registry), report::ProgramMarks());
        break;
    case NodeKind::RegistryIntermediate:
        ShowOneList(m_listEntries, m_listFiles);
        break;
    case NodeKind::FolderLeaf:
        ShowOneList(m_listFiles, m_listEntries);
        ShowRows(m_listFiles, StartupFolderRows(*node.folder));
        break;
    case NodeKind::StartupFolders:
        ShowOneList(m_listFiles, m_listEntries);
        break;
    default:
        break; // "Enabled Entries" itself: only the command state changes
    }
}
