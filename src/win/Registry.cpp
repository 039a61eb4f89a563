// The real registry calls, and the helpers that size their buffers.
#include "win/Registry.h"

#include "win/GrowingBuffer.h"

#include <algorithm>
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

LSTATUS Registry::FlushKey(HKEY key)
{
    return ::RegFlushKey(key);
}

LSTATUS Registry::EnumKeyName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength)
{
    return ::RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

Registry& Registry::Real()
{
    static Registry real;
    return real;
}

namespace {

// The registry's own limit for a value name is 16383 characters; a key that asks for more than
// twice that room is not believed.
constexpr DWORD kNameRoom = 16384;
constexpr size_t kMaxNameRoom = 2 * kNameRoom;
// A value that keeps growing past this while it is read again is given up on; the registry's
// own values stay far below it.
constexpr size_t kMaxValueBytes = size_t{64} << 20;
constexpr int kValueTries = 4;

Fit FitOf(LSTATUS status, size_t needed = 0)
{
    if (status == ERROR_MORE_DATA) {
        return Fit::TooSmall(needed);
    }
    return status == ERROR_SUCCESS ? Fit::Fits() : Fit::Failed(static_cast<DWORD>(status));
}

LSTATUS ReadNameAt(HKEY key, DWORD index, std::wstring& buffer, std::wstring& name)
{
    DWORD length = 0;
    const DWORD status = GrowUntilItFits({L"win::ForEachValue, a value name", buffer.size(), kMaxNameRoom},
                                         [&](size_t room) {
                                             buffer.resize(std::max(buffer.size(), room));
                                             length = static_cast<DWORD>(room);
                                             return FitOf(SystemRegistry().EnumValueName(key, index, buffer.data(),
                                                                                          length));
                                         });
    if (status == ERROR_SUCCESS) {
        name.assign(buffer.data(), length);
    }
    return static_cast<LSTATUS>(status);
}

// A value removed while the walk went on is no failure of the walk.
bool Vanished(LSTATUS status) noexcept
{
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_NO_MORE_ITEMS;
}

} // namespace

namespace {

struct KeySize {
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
};

LSTATUS SizeOf(HKEY key, KeySize& size)
{
    return SystemRegistry().QueryInfo(key, size.values, size.longestName, size.longestData);
}

// Room for the key's longest name as it claims it, within the bounds.
std::wstring NameBufferFor(const KeySize& size)
{
    return std::wstring(std::clamp<size_t>(size_t{size.longestName} + 1, kNameRoom, kMaxNameRoom), L'\0');
}

// The order of names in a key that keeps them sorted: upper-cased, then shorter first.
int CompareNames(std::wstring_view a, std::wstring_view b) noexcept
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) -
           CSTR_EQUAL;
}

} // namespace

LSTATUS StoredValueName(HKEY key, const std::wstring& name, std::wstring& stored)
{
    KeySize size;
    if (const LSTATUS info = SizeOf(key, size); info != ERROR_SUCCESS) {
        return info;
    }
    const DWORD count = size.values;
    std::wstring buffer = NameBufferFor(size);
    std::wstring found;
    DWORD low = 0;
    DWORD high = count;
    while (low < high) {
        const DWORD middle = low + (high - low) / 2;
        if (ReadNameAt(key, middle, buffer, found) != ERROR_SUCCESS) {
            break;
        }
        const int order = CompareNames(found, name);
        if (order == 0) {
            stored = std::move(found);
            return ERROR_SUCCESS;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Not in name order, or changed while it was searched: every name is looked at.
    for (DWORD index = 0; index < count; ++index) {
        if (ReadNameAt(key, index, buffer, found) == ERROR_SUCCESS && CompareNames(found, name) == 0) {
            stored = std::move(found);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// Buffers sized by the key's own longest name and data let one call read each value; a value
// that outgrew them since they were sized is read again on its own.
LSTATUS ForEachValue(HKEY key, const std::function<void(const ValueView&)>& visit)
{
    KeySize size;
    if (const LSTATUS info = SizeOf(key, size); info != ERROR_SUCCESS) {
        return info;
    }
    const DWORD count = size.values;
    // The key's own claims size the buffers, within the bounds: a value past them is read
    // again on its own, where the growth is bounded and reported.
    std::wstring nameBuffer = NameBufferFor(size);
    // Never empty: a null data pointer would ask for the size alone.
    std::vector<BYTE> dataBuffer(std::min<size_t>(size.longestData, kMaxValueBytes) + sizeof(wchar_t));
    std::wstring name;
    RegistryData single;
    LSTATUS firstError = ERROR_SUCCESS;
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = static_cast<DWORD>(nameBuffer.size());
        DWORD dataBytes = static_cast<DWORD>(dataBuffer.size());
        DWORD type = REG_NONE;
        LSTATUS status = SystemRegistry().EnumValue(key, index, nameBuffer.data(), nameLength, type,
                                                    dataBuffer.data(), dataBytes);
        if (status == ERROR_SUCCESS) {
            visit({{nameBuffer.data(), nameLength}, type, {dataBuffer.data(), dataBytes}});
            continue;
        }
        if (status == ERROR_MORE_DATA) {
            status = ReadNameAt(key, index, nameBuffer, name);
            if (status == ERROR_SUCCESS) {
                status = ReadValue(key, name, single);
            }
            if (status == ERROR_SUCCESS) {
                visit({name, single.type, single.bytes});
                continue;
            }
        }
        // The walk goes on, so one value that cannot be read hides none of the others.
        if (!Vanished(status) && firstError == ERROR_SUCCESS) {
            firstError = status;
        }
    }
    return firstError;
}

// The size is asked first, so one value costs two calls but never a guess at its size. A value
// that grows between the calls every time (rewritten without pause) is given up on after a
// few rounds, with ERROR_MORE_DATA, rather than holding the window.
LSTATUS ReadValue(HKEY key, const std::wstring& name, RegistryData& value)
{
    DWORD size = 0;
    if (const LSTATUS sized = SystemRegistry().QueryValue(key, name, &value.type, nullptr, size);
        sized != ERROR_SUCCESS) {
        return sized;
    }
    DWORD read = 0;
    // A size past the bound is asked for within it, so it ends as a reported bound, not as an
    // allocation of whatever the key claims.
    const size_t firstRoom = std::min<size_t>(size, kMaxValueBytes);
    const DWORD status = GrowUntilItFits({L"win::ReadValue", firstRoom, kMaxValueBytes, kValueTries}, [&](size_t room) {
        // Never a null buffer, which would ask for the size alone.
        value.bytes.assign(std::max<size_t>(room, 1), 0);
        read = static_cast<DWORD>(room);
        const LSTATUS answer = SystemRegistry().QueryValue(key, name, &value.type, value.bytes.data(), read);
        return FitOf(answer, read);
    });
    value.bytes.resize(status == ERROR_SUCCESS ? read : 0);
    return static_cast<LSTATUS>(status);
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

LSTATUS SubkeyNames(HKEY key, std::vector<std::wstring>& names)
{
    constexpr DWORD kKeyNameRoom = 256;
    wchar_t name[kKeyNameRoom];
    for (DWORD index = 0;; ++index) {
        DWORD length = kKeyNameRoom;
        const LSTATUS status = SystemRegistry().EnumKeyName(key, index, name, length);
        if (status == ERROR_NO_MORE_ITEMS) {
            return ERROR_SUCCESS;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        names.emplace_back(name, length);
    }
}

} // namespace win
