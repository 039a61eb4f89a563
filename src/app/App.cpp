// The application object: common controls, restart registration, the main dialog.
#include "app/App.h"

#include "Product.h"
#include "app/StartArguments.h"
#include "entries/ReadAhead.h"
#include "ui/RememberedLook.h"
#include "ui/StartupDlg.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

CNoltStartupManagerApp theApp;

CNoltStartupManagerApp::CNoltStartupManagerApp() noexcept = default;

int CNoltStartupManagerApp::Run()
{
    return InitInstance() ? kExitOk : kExitNoMainWindow;
}

bool CNoltStartupManagerApp::InitInstance()
{
    // Read while the window is made: under Wine the scheduled tasks alone take about 20 ms.
    entries::ReadingAhead everyLocation = entries::ReadingAhead::Start();
    // COM, which the shell dialogs and calls of the commands need on this thread, is started
    // by the main dialog once its first frame is drawn.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);

    // Restart only: no recovery, no autosave, no command line.
    ::RegisterApplicationRestart(nullptr, 0);

    CStartupDlg dialog(nullptr, StartNodePath(::GetCommandLineW(), ReadRememberedLook().node));
    dialog.ReadAhead(std::move(everyLocation));
    if (dialog.DoModal() == -1) {
        ReportNoMainWindow(::GetLastError());
        return false;
    }
    return true;
}

void CNoltStartupManagerApp::ReportNoMainWindow(unsigned long error)
{
    // Under Wine the window may fail with no error code at all (a Wine server that was started
    // without a display is still running): say that no reason was given rather than "success".
    const std::wstring reason = error != ERROR_SUCCESS ? win::SystemErrorText(error)
                                                       : std::wstring(L"the system gave no reason");
    const std::wstring text = L"" NOLT_PRODUCT_NAME L" could not open its main window: " + reason;
    ::OutputDebugStringW((text + L"\n").c_str());
    win::UserPrompts().Message(nullptr, text, product::kMessageCaption, MB_OK | MB_ICONERROR);
}
