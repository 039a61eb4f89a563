// Export To Text File: the selected rows appended to a text file as labelled blocks.
#include "ui/StartupDlg.h"

void CStartupDlg::OnExportToTextFile() {}

