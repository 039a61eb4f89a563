// Whether the process runs elevated, and starting a program elevated, behind one seam: Wine
// gives every process an elevated token and starts a "runas" without asking, so tests set the
// answer and record the start.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <string>

namespace win {

class Elevation {
public:
    virtual ~Elevation() = default;
    // The TokenElevation of the process's token; false when the token cannot be asked.
    virtual bool IsElevated();
    // ShellExecuteExW of `file` with `verb` and `parameters`, shown normally, owned by `owner`.
    // Returns 0 or the system's error code (ERROR_CANCELLED: the user refused the prompt).
    virtual DWORD Start(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters);

    static Elevation& Real();
};

inline Elevation& ProcessElevation() { return Seam<Elevation>::Get(); }

// The shell verb that asks for administrator rights.
inline constexpr wchar_t kElevateVerb[] = L"runas";

// Starts `file` with administrator rights through the seam; returns 0 or the system's error code.
[[nodiscard]] DWORD StartElevated(HWND owner, const std::wstring& file, const std::wstring& parameters);

} // namespace win
