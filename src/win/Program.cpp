// The running program's own file.
#include "win/Program.h"

#include <windows.h>

namespace win {

std::wstring ProgramPath()
{
    // A path is at most 32,767 characters long; the buffer doubles until it fits.
    for (std::wstring path(MAX_PATH, L'\0'); path.size() <= 65536; path.resize(path.size() * 2)) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
    }
    return {};
}

} // namespace win
