// The application object: COM, common controls, restart registration, the main dialog.
#include "app/App.h"

#include "ui/StartupDlg.h"
#include "win/Handles.h"

#include <windows.h>
#include <commctrl.h>

CNoltStartupManagerApp theApp;

CNoltStartupManagerApp::CNoltStartupManagerApp() noexcept = default;

int CNoltStartupManagerApp::Run()
{
    InitInstance();
    return 0;
}

bool CNoltStartupManagerApp::InitInstance()
{
    // The shell dialogs and calls of the commands need COM on the GUI thread.
    win::ComScope com;

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);

    // Restart only: no recovery, no autosave, no command line.
    ::RegisterApplicationRestart(nullptr, 0);

    CStartupDlg dialog;
    dialog.DoModal();
    return false;
}
