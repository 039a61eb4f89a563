// The entry point of Nolt Startup Manager.
#include "app/App.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return theApp.Run();
}
