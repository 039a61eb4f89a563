// Walking a key's subkeys.
#include "win/RegistryKeys.h"

#include <algorithm>

namespace win {

LSTATUS ReadSubkeyNames(HKEY key, std::vector<std::wstring>& names)
{
    names.clear();
    DWORD count = 0;
    DWORD longest = 0;
    if (const LSTATUS info = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
        info != ERROR_SUCCESS) {
        return info;
    }
    // A key name is at most 255 characters; a subkey made longer during the walk is read with
    // the most there can be.
    std::wstring name(std::max<DWORD>(longest, 255) + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS read = ::RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (read == ERROR_NO_MORE_ITEMS) {
            return ERROR_SUCCESS;
        }
        if (read != ERROR_SUCCESS) {
            return read;
        }
        names.emplace_back(name.data(), length);
    }
}

} // namespace win
