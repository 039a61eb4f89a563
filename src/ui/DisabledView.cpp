// What the right-hand side shows for the selected tree node under "Disabled Entries".
#include "ui/StartupDlg.h"

#include "locations/Nodes.h"

using locations::NodeKind;

void CStartupDlg::RefreshDisabledView()
{
    const locations::Node* node = SelectedNode();
    if (node == nullptr) {
        return;
    }
    SetCommandState(false);
    switch (node->kind) {
    case NodeKind::RegistryLeaf:
        ShowRows(m_listEntries, *node);
        break;
    case NodeKind::RegistryIntermediate:
        ShowList(m_listEntries);
        break;
    default:
        break; // "Disabled Entries" itself: the lists keep their visibility and rows
    }
}
