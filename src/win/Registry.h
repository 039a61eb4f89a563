// The registry functions the program calls, behind one seam: Wine grants every right, so tests
// take it over to see the access a key was opened with and to make an open, read or write fail.
#pragma once

#include "win/Handles.h"
#include "win/Seam.h"

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// One method per registry function; the default implementation calls it and returns its code.
class Registry {
public:
    virtual ~Registry() = default;
    // RegOpenKeyExW (options 0); never creates the key. `key` owns the handle on success.
    virtual LSTATUS OpenKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key);
    // RegCreateKeyExW (non-volatile, no class): opens the key, creating it and its missing
    // parents. `key` owns the handle on success.
    virtual LSTATUS CreateKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key);
    // RegQueryInfoKeyW: number of values, longest value name (characters, without the zero),
    // longest data (bytes).
    virtual LSTATUS QueryInfo(HKEY key, DWORD& valueCount, DWORD& maxNameLength, DWORD& maxDataBytes);
    // RegEnumValueW for the name only: `nameLength` in characters, the zero included on the way
    // in and excluded on the way out.
    virtual LSTATUS EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength);
    // RegEnumValueW for name and data at once: `nameLength` as above, `dataBytes` the room on
    // the way in and the bytes read on the way out.
    virtual LSTATUS EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                              DWORD& dataBytes);
    // RegQueryValueExW; `type` and `data` may be null, `size` is in bytes.
    virtual LSTATUS QueryValue(HKEY key, const std::wstring& name, DWORD* type, BYTE* data, DWORD& size);
    // RegSetValueExW with exactly `size` bytes.
    virtual LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size);
    // RegDeleteValueW.
    virtual LSTATUS DeleteValue(HKEY key, const std::wstring& name);
    // RegFlushKey: returns once the key's changes are on the disk.
    virtual LSTATUS FlushKey(HKEY key);
    // RegEnumKeyExW for the name only: `nameLength` as for EnumValueName.
    virtual LSTATUS EnumKeyName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength);

    static Registry& Real();
};

inline Registry& SystemRegistry() { return Seam<Registry>::Get(); }

// A value's type and its raw bytes, exactly as many as the registry holds.
struct RegistryData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// The helpers below go through SystemRegistry() and hide the buffer sizing.

[[nodiscard]] inline LSTATUS OpenKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key)
{
    return SystemRegistry().OpenKey(parent, path, access, key);
}

[[nodiscard]] inline LSTATUS CreateKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key)
{
    return SystemRegistry().CreateKey(parent, path, access, key);
}

// One value met by ForEachValue; the views are valid only during the call.
struct ValueView {
    std::wstring_view name;
    DWORD type = REG_NONE;
    std::span<const BYTE> bytes;
};

// Visits every value of an open key in enumeration order, names and data whole whatever their
// length. A value that vanished during the walk is left out. Returns the error of a key whose
// values cannot be listed, or of the first value that could not be read (the others are still
// visited); ERROR_SUCCESS otherwise.
[[nodiscard]] LSTATUS ForEachValue(HKEY key, const std::function<void(const ValueView&)>& visit);

// The names of an open key's subkeys in enumeration order. A key name is at most 255
// characters, so one buffer holds every name.
[[nodiscard]] LSTATUS SubkeyNames(HKEY key, std::vector<std::wstring>& names);

// The whole data of one value; read again a few times when it grows between sizing and
// reading, then ERROR_MORE_DATA.
[[nodiscard]] LSTATUS ReadValue(HKEY key, const std::wstring& name, RegistryData& value);

// The spelling the key gives its value `name` (the registry compares names without regard to
// case); ERROR_FILE_NOT_FOUND when it has none. A key that lists its values in name order, as
// Wine's do, is searched by halves, every guess checked by its name; any other is walked.
[[nodiscard]] LSTATUS StoredValueName(HKEY key, const std::wstring& name, std::wstring& stored);

// Stores `text` and one terminating zero, nothing more, as a value of a string type.
[[nodiscard]] LSTATUS WriteStringValue(HKEY key, const std::wstring& name, DWORD type, const std::wstring& text);

[[nodiscard]] inline LSTATUS DeleteValue(HKEY key, const std::wstring& name)
{
    return SystemRegistry().DeleteValue(key, name);
}

} // namespace win
