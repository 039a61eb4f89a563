// Remove, execute, open the location of, and turn off: the commands on selected rows.
#include "ui/StartupDlg.h"

void CStartupDlg::OnRemoveEntry() {}

void CStartupDlg::OnExecuteEntry() {}

void CStartupDlg::OnOpenEntryLocation() {}

void CStartupDlg::OnTurnOffComputer() {}

