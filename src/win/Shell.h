// Shell calls that leave the program (opening files and folders, shutting down), behind one
// seam: tests must not start Wine's file browser or shut the machine down.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <string>

namespace win {

class Shell {
public:
    virtual ~Shell() = default;
    // ShellExecuteW; verb nullptr is the default action. Returns 0 or the system's error code.
    virtual DWORD Execute(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters,
                          int show);
    // Opens the folder that holds `path` in the file browser with the file selected.
    virtual HRESULT OpenFolderAndSelect(const std::wstring& path);
    // ExitWindowsEx; returns 0 or the system's error code.
    virtual DWORD Shutdown(UINT flags, DWORD reason);

    static Shell& Real();
};

inline Shell& SystemShell() { return Seam<Shell>::Get(); }

} // namespace win
