// Reading the values of a Run/RunOnce key.
#include "locations/RegistryReader.h"

#include "locations/Catalogue.h"
#include "locations/ValueText.h"
#include "win/Registry.h"

#include <algorithm>
#include <cstring>

namespace locations {

namespace {

// Every whole UTF-16 character of the bytes, zeros included; an odd last byte is not one.
std::wstring WholeCharacters(std::span<const BYTE> bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) {
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    }
    return text;
}

} // namespace

std::wstring DataAsText(std::span<const BYTE> bytes)
{
    std::wstring text = WholeCharacters(bytes);
    text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
    return text;
}

bool IsStringType(DWORD type) noexcept
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool HoldsEnvironmentReference(std::wstring_view command)
{
    size_t open = command.find(L'%');
    while (open != std::wstring_view::npos) {
        const size_t close = command.find(L'%', open + 1);
        if (close == std::wstring_view::npos) {
            return false;
        }
        const std::wstring_view name = command.substr(open + 1, close - open - 1);
        if (!name.empty() && name.find_first_of(L" \t") == std::wstring_view::npos) {
            return true;
        }
        open = close;
    }
    return false;
}

bool HoldsTextAfterZero(std::span<const BYTE> bytes)
{
    const std::wstring text = WholeCharacters(bytes);
    const size_t zero = text.find(L'\0');
    return zero != std::wstring::npos && text.find_first_not_of(L'\0', zero) != std::wstring::npos;
}

namespace {

LSTATUS AppendValues(HKEY key, NameDataList& values)
{
    return win::ForEachValue(key, [&values](const win::ValueView& value) {
        values.push_back({std::wstring(value.name), ValueAsText(value.type, value.bytes), value.type});
    });
}

} // namespace

LSTATUS ReadLocationValues(const RegistryLocation& location, NameDataList& values)
{
    win::UniqueKey key;
    const LSTATUS opened = win::OpenKey(location.hive, location.keyPath, KEY_READ | ViewFlag(location), key);
    if (opened != ERROR_SUCCESS) {
        return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;  // no key, no values
    }
    return AppendValues(key.get(), values);
}

ValueRead ReadRegistryValue(const RegistryLocation& location, const std::wstring& name)
{
    ValueRead read;
    win::UniqueKey key;
    read.error = win::OpenKey(location.hive, location.keyPath, KEY_QUERY_VALUE | ViewFlag(location), key);
    if (read.error != ERROR_SUCCESS) {
        return read;
    }
    win::RegistryData data;
    read.error = win::ReadValue(key.get(), name, data);
    if (read.error == ERROR_SUCCESS) {
        read.value = {name, ValueAsText(data.type, data.bytes), data.type};
        read.textAfterZero = HoldsTextAfterZero(data.bytes);
    }
    return read;
}

} // namespace locations
