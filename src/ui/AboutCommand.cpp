// About Us: the About dialog, modal over the main dialog.
#include "ui/AboutDlg.h"
#include "ui/StartupDlg.h"

void CStartupDlg::OnAboutUs()
{
    CAboutUs about(Hwnd());
    about.DoModal();
}
