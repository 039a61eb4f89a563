// What the right-hand side shows for the selected tree node under "Enabled Entries".
#include "ui/StartupDlg.h"

#include "folders/StartupFolder.h"
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/RegistryReader.h"
#include "win/Text.h"

using locations::NodeKind;

namespace {

void ShowOneList(const win::ListView& shown, const win::ListView& hidden)
{
    hidden.Show(false);
    shown.Show(true);
}

void ShowRegistryLocation(const win::ListView& list, const locations::RegistryLocation& location)
{
    locations::NameDataList values;
    if (location.view == locations::RegistryView::Bit32) {
        locations::ReadKeyValues32(location.hive, location.keyPath, values);
    } else {
        locations::ReadKeyValues64(location.hive, location.keyPath, values);
    }
    locations::FillEntryList(list, values, location.rootText, location.typeText, locations::kStatusEnabled,
                             location.keyPath);
}

void ShowStartupFolder(const win::ListView& list, const locations::FolderLocation& folder)
{
    std::vector<std::wstring> files;
    if (const auto path = folders::SpecialFolderPath(folder.csidl)) {
        folders::ListStartupFolder(files, *path);
    }
    folders::FillFolderList(list, files);
}

} // namespace

LRESULT CStartupDlg::OnTvnSelchangedTree(NMHDR& /*header*/)
{
    // The tree's current selection is read instead of the notification's item.
    const std::wstring path = locations::GetSelectedTreePath(m_treeLocations);
    if (win::Contains(path, L"Enabled Entries")) {
        RefreshEnabledView();
    } else if (win::Contains(path, L"Disabled Entries")) {
        RefreshDisabledView();
    }
    return 0;
}

void CStartupDlg::RefreshEnabledView()
{
    const std::wstring path = locations::GetSelectedTreePath(m_treeLocations);
    const std::wstring label = m_treeLocations.ItemText(m_treeLocations.Selection());
    const locations::NodeInfo node = locations::ClassifyNode(path, label);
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
