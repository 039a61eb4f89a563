// Resolving indirect strings through the shell's light-weight utility library.
#include "win/IndirectString.h"

#include "win/GrowingBuffer.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

namespace win {

std::optional<std::wstring> LoadIndirectString(const std::wstring& source)
{
    std::wstring text;
    // It cuts a text that does not fit and does not say so: a text that fills the room is read
    // again with more.
    const auto attempt = [&source, &text](size_t room) {
        std::vector<wchar_t> buffer(room, L'\0');
        const HRESULT result =
            ::SHLoadIndirectString(source.c_str(), buffer.data(), static_cast<UINT>(room), nullptr);
        if (FAILED(result)) {
            return Fit::Failed(static_cast<DWORD>(result));
        }
        text = buffer.data();
        return text.size() + 1 < room ? Fit::Fits() : Fit::TooSmall();
    };
    if (GrowUntilItFits({L"win::LoadIndirectString", 512, kPathRoomBound, 5, 4}, attempt) != 0) {
        return std::nullopt;
    }
    return text;
}

} // namespace win
