// What the right-hand side shows for the selected tree node under "Disabled Entries".
#include "ui/StartupDlg.h"

#include "report/StartupColumn.h"

#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"

using locations::NodeKind;

void CStartupDlg::RefreshDisabledView()
{
    const locations::NodeInfo node = SelectedNode();
    SetCommandState(false);
    if (node.kind != NodeKind::RegistryLeaf && node.kind != NodeKind::RegistryIntermediate) {
        return; // "Disabled Entries" itself: the lists keep their visibility and rows
    }
    m_listFiles.Show(false);
    m_listEntries.Show(true);
    if (node.kind != NodeKind::RegistryLeaf) {
        return;
    }
    const locations::RegistryLocation& location = *node.registry;
    // Without an application-data folder there is no store, so nothing is disabled.
    const auto storePath = disabled::GetDisabledStorePath();
    const locations::NameDataList stored =
        storePath ? disabled::ReadDisabledSection(*storePath, locations::StoreSection(location))
                  : locations::NameDataList{};
    ShowRows(m_listEntries, locations::EntryListRows(stored, location.rootText, location.typeText,
                                                     locations::kStatusDisabled, location.keyPath,
                                                     report::StoredStartupCells(location, stored,
                                                                                report::Programs::LeftToTheRows)),
             report::ProgramMarks());
}
