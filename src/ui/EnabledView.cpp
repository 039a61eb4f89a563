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

void ShowRegistryLocation(const win::ListView& list, const locations::RegistryLocation& location)
{
    const locations::NameDataList values = report::ReadLocationValues(location);
    locations::FillEntryList(list, values, location.rootText, location.typeText, locations::kStatusEnabled,
                             location.keyPath, report::LiveStartupCells(location, values));
}

void ShowStartupFolder(const win::ListView& list, const locations::FolderLocation& folder)
{
    std::vector<std::wstring> files;
    if (const auto path = win::SpecialFolderPath(folder.csidl)) {
        folders::ListStartupFolder(files, *path);
    }
    folders::FillFolderList(list, files, report::FolderFileStartupCells(folder, files));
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
    return 0;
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
        ShowRegistryLocation(m_listEntries, *node.registry);
        break;
    case NodeKind::RegistryIntermediate:
        ShowOneList(m_listEntries, m_listFiles);
        break;
    case NodeKind::FolderLeaf:
        ShowOneList(m_listFiles, m_listEntries);
        ShowStartupFolder(m_listFiles, *node.folder);
        break;
    case NodeKind::StartupFolders:
        ShowOneList(m_listFiles, m_listEntries);
        break;
    default:
        break; // "Enabled Entries" itself: only the command state changes
    }
}
