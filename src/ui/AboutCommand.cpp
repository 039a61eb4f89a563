// About Us: the About dialog.
#include "ui/StartupDlg.h"

void CStartupDlg::OnAboutUs() {}

