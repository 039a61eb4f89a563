// Shell calls that leave the program (opening files and folders, shutting down), behind one
// seam: tests must not start Wine's file browser or shut the machine down.
#pragma once

#include "win/Seam.h"

#include <windows.h>
#include <reason.h>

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
    // Enables SeShutdownPrivilege in the process's token; returns 0 or the system's error code
    // (ERROR_NOT_ALL_ASSIGNED when the user does not hold the privilege).
    virtual DWORD EnableShutdownPrivilege();
    // ExitWindowsEx; returns 0 or the system's error code.
    virtual DWORD Shutdown(UINT flags, DWORD reason);

    static Shell& Real();
};

inline Shell& SystemShell() { return Seam<Shell>::Get(); }

// How the computer is shut down: other programs are asked to end and may still save their
// work (no EWX_FORCE; only a program that does not answer is ended), for a planned reason.
inline constexpr UINT kShutdownFlags = EWX_SHUTDOWN | EWX_FORCEIFHUNG;
inline constexpr DWORD kShutdownReason = SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;

// Enables the shutdown privilege and asks the system to shut down, both through the seam.
// Returns 0 when the request was accepted, or the system's error code of the step that failed.
[[nodiscard]] DWORD ShutdownComputer();

} // namespace win
