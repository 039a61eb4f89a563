// What the right-hand side shows for the selected tree node under "Disabled Entries".
#include "ui/StartupDlg.h"

#include "locations/Nodes.h"

void CStartupDlg::RefreshDisabledView()
{
    const locations::Node* node = SelectedNode();
    if (node != nullptr && node->side != locations::Side::Enabled) {
        ShowNode(*node);
    }
}
