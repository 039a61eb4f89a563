// Add New and Edit Entry: the commands that open the Add/Edit dialog.
#include "ui/StartupDlg.h"

void CStartupDlg::OnAddNewEntry() {}

void CStartupDlg::OnEditEntry() {}

