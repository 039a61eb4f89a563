// The real registry calls, and the helpers that size their buffers.
#include "win/Registry.h"

#include <limits>

namespace win {

LSTATUS Registry::OpenKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key)
{
    return ::RegOpenKeyExW(parent, path.c_str(), 0, access, key.put());
}

LSTATUS Registry::CreateKey(HKEY parent, const std::wstring& path, REGSAM access, UniqueKey& key)
{
    return ::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                             nullptr);
}

LSTATUS Registry::QueryInfo(HKEY key, DWORD& valueCount, DWORD& maxNameLength, DWORD& maxDataBytes)
{
    return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                              &maxNameLength, &maxDataBytes, nullptr, nullptr);
}

LSTATUS Registry::EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength)
{
    return ::RegEnumValueW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS Registry::EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                            DWORD& dataBytes)
{
    return ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataBytes);
}

LSTATUS Registry::QueryValue(HKEY key, const std::wstring& name, DWORD* type, BYTE* data, DWORD& size)
{
    return ::RegQueryValueExW(key, name.c_str(), nullptr, type, data, &size);
}

LSTATUS Registry::SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size)
{
    return ::RegSetValueExW(key, name.c_str(), 0, type, data, size);
}

LSTATUS Registry::DeleteValue(HKEY key, const std::wstring& name)
{
    return ::RegDeleteValueW(key, name.c_str());
}

Registry& Registry::Real()
{
    static Registry real;
    return real;
}

namespace {

// The registry's own limit for a value name is 16383 characters; a longer one is asked for
// again with more room, so no limit of ours applies.
constexpr DWORD kNameRoom = 16384;

bool ReadNameAt(HKEY key, DWORD index, std::wstring& buffer, std::wstring& name)
{
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const LSTATUS status = SystemRegistry().EnumValueName(key, index, buffer.data(), length);
        if (status == ERROR_MORE_DATA && buffer.size() < std::numeric_limits<DWORD>::max() / 2) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return false;
        }
        name.assign(buffer.data(), length);
        return true;
    }
}

} // namespace

// Buffers sized by the key's own longest name and data let one call read each value; a value
// that outgrew them since they were sized is read again on its own.
void ForEachValue(HKEY key, const std::function<void(const ValueView&)>& visit)
{
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (SystemRegistry().QueryInfo(key, count, longestName, longestData) != ERROR_SUCCESS) {
        return;
    }
    std::wstring nameBuffer(longestName + 1 > kNameRoom ? longestName + 1 : kNameRoom, L'\0');
    // Never empty: a null data pointer would ask for the size alone.
    std::vector<BYTE> dataBuffer(longestData + sizeof(wchar_t));
    std::wstring name;
    RegistryData single;
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = static_cast<DWORD>(nameBuffer.size());
        DWORD dataBytes = static_cast<DWORD>(dataBuffer.size());
        DWORD type = REG_NONE;
        const LSTATUS status = SystemRegistry().EnumValue(key, index, nameBuffer.data(), nameLength, type,
                                                          dataBuffer.data(), dataBytes);
        if (status == ERROR_SUCCESS) {
            visit({{nameBuffer.data(), nameLength}, type, {dataBuffer.data(), dataBytes}});
        } else if (status == ERROR_MORE_DATA && ReadNameAt(key, index, nameBuffer, name) &&
                   ReadValue(key, name, single) == ERROR_SUCCESS) {
            visit({name, single.type, single.bytes});
        }
    }
}

// The size is asked first, so one value costs two calls but never a guess at its size. A value
// that grows between the two calls every time (rewritten without pause) is given up on after a
// few rounds, with ERROR_MORE_DATA, rather than holding the window.
LSTATUS ReadValue(HKEY key, const std::wstring& name, RegistryData& value)
{
    constexpr int kTries = 4;
    for (int attempt = 1;; ++attempt) {
        DWORD size = 0;
        LSTATUS status = SystemRegistry().QueryValue(key, name, &value.type, nullptr, size);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        value.bytes.assign(size, 0);
        status = SystemRegistry().QueryValue(key, name, &value.type, value.bytes.data(), size);
        if (status == ERROR_MORE_DATA && attempt < kTries) {
            continue; // it grew in between
        }
        if (status == ERROR_SUCCESS) {
            value.bytes.resize(size);
        }
        return status;
    }
}

LSTATUS WriteStringValue(HKEY key, const std::wstring& name, DWORD type, const std::wstring& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (bytes > std::numeric_limits<DWORD>::max()) {
        return ERROR_INVALID_PARAMETER;
    }
    return SystemRegistry().SetValue(key, name, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>(bytes));
}

} // namespace win
