// The application object: start-up, the modal main dialog, and the end of the process.
#pragma once

class CNoltStartupManagerApp {
public:
    // The process exit codes: ./run names the likely cause of kExitNoMainWindow.
    static constexpr int kExitOk = 0;
    static constexpr int kExitNoMainWindow = 2;

    CNoltStartupManagerApp() noexcept;
    // Runs the whole program; returns the process exit code.
    int Run();

private:
    // There is no message loop of the application's own: returns whether the main dialog ran.
    bool InitInstance();
    // Tells the user, and the debug output, why there is no window.
    static void ReportNoMainWindow(unsigned long error);
};

extern CNoltStartupManagerApp theApp;
