// The running program's own file.
#include "win/Program.h"

#include "win/GrowingBuffer.h"

#include <windows.h>

namespace win {

std::wstring ProgramPath()
{
    // The function does not say what it needs: the room doubles until the path fits.
    std::wstring path;
    DWORD length = 0;
    const DWORD error = GrowUntilItFits({L"win::ProgramPath", MAX_PATH, kPathRoomBound, 8}, [&](size_t room) {
        path.resize(room);
        length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(room));
        return LengthAnswer(length, room);
    });
    if (error != 0) {
        return {};
    }
    path.resize(length);
    return path;
}

} // namespace win
