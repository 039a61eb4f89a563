// Disable Entry and Enable Entry: moving entries between the registry and the store.
#include "ui/StartupDlg.h"

void CStartupDlg::DisableSelectedEntries() {}

void CStartupDlg::EnableSelectedEntries() {}

