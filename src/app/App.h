// The application object: start-up, the modal main dialog, and the end of the process.
#pragma once

class CNoltStartupManagerApp {
public:
    CNoltStartupManagerApp() noexcept;
    // Runs the whole program; returns the process exit code.
    int Run();

private:
    // Returns FALSE in every case: there is no message loop of the application's own.
    bool InitInstance();
};

extern CNoltStartupManagerApp theApp;
