// A small module with a version block: the executables of the Startup-folder benchmark.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
