// Reading the values of a Run/RunOnce key.
#include "locations/RegistryReader.h"

#include "locations/Catalogue.h"
#include "locations/ValueText.h"
#include "locations/WindowsStartupCell.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace locations {

namespace {

// Every whole UTF-16 character of the bytes, zeros included; an odd last byte is not one.
std::wstring WholeCharacters(std::span<const BYTE> bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) {
        // Copied instead of cast, because a span of bytes promises no alignment for wchar_t.
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    }
    return text;
}

} // namespace

std::wstring DataAsText(std::span<const BYTE> bytes)
{
    std::wstring text = WholeCharacters(bytes);
    // Without a zero, find returns the end and nothing is erased, so unterminated data is kept
    // whole.
    text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
    return text;
}

bool IsStringType(DWORD type) noexcept
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool HoldsEnvironmentReference(std::wstring_view command)
{
    // In "50% of %TEMP%" the first pair encloses " of ", which has blanks; its closing percent
    // then opens the next pair, which encloses "TEMP", and the answer is true.
    size_t open = command.find(L'%');
    while (open != std::wstring_view::npos) {
        const size_t close = command.find(L'%', open + 1);
        if (close == std::wstring_view::npos) {
            return false;
        }
        const std::wstring_view name = command.substr(open + 1, close - open - 1);
        // "%%" encloses an empty name and does not count.
        if (!name.empty() && name.find_first_of(L" \t") == std::wstring_view::npos) {
            return true;
        }
        // The closing percent sign may open the next name, so the search goes on from it and not
        // from behind it.
        open = close;
    }
    return false;
}

bool HoldsTextAfterZero(std::span<const BYTE> bytes)
{
    const std::wstring text = WholeCharacters(bytes);
    const size_t zero = text.find(L'\0');
    // Further zeros alone are only padding: "a", zero, zero gives false, while "a", zero, "b"
    // gives true.
    return zero != std::wstring::npos && text.find_first_not_of(L'\0', zero) != std::wstring::npos;
}

LSTATUS ForEachLocationValue(const RegistryLocation& location, const std::function<void(NameData&&)>& visit)
{
    win::UniqueKey key;
    const LSTATUS opened = win::OpenKey(location.hive, location.keyPath, KEY_READ | ViewFlag(location), key);
    if (opened != ERROR_SUCCESS) {
        return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;  // no key, no values
    }
    return win::ForEachValue(key.get(), [&visit](const win::ValueView& value) {
        // Name and data become strings of their own, so the visitor may keep or move them after
        // the walk has gone on.
        visit({std::wstring(value.name), ValueAsText(value.type, value.bytes), value.type});
    });
}

LSTATUS ReadLocationValues(const RegistryLocation& location, NameDataList& values)
{
    return ForEachLocationValue(location, [&values](NameData&& value) { values.push_back(std::move(value)); });
}

namespace {

// Beyond one name in this many values of the key, one walk costs less than reading each.
constexpr size_t kValuesPerNameRead = 16;

// Stops at the first real error and leaves the values read before it in the list. The key must be
// open with the right to query values.
LSTATUS ReadEachNamed(HKEY key, std::span<const std::wstring> names, NameDataList& values)
{
    for (const std::wstring& name : names) {
        win::RegistryData data;
        LSTATUS status = win::ReadValue(key, name, data);
        std::wstring stored;
        if (status == ERROR_SUCCESS) {
            // The registry finds a name whatever its case, so the spelling the key itself uses has
            // to be fetched separately.
            status = win::StoredValueName(key, name, stored);
        }
        // Covers both calls above: a value that disappears between them counts as one the key does
        // not hold.
        if (status == ERROR_FILE_NOT_FOUND) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        values.push_back({std::move(stored), ValueAsText(data.type, data.bytes), data.type});
    }
    return ERROR_SUCCESS;
}

// The registry enumerates in its own order, so matches are first collected by folded name and then
// handed out in the order asked.
LSTATUS WalkForNamed(HKEY key, std::span<const std::wstring> names, NameDataList& values)
{
    std::unordered_map<std::wstring, NameData> found;  // by folded name
    NameSet asked;
    for (const std::wstring& name : names) {
        asked.Add(name);
    }
    const LSTATUS status = win::ForEachValue(key, [&](const win::ValueView& value) {
        if (asked.Has(value.name)) {
            found.emplace(win::FoldCase(value.name),
                          NameData{std::wstring(value.name), ValueAsText(value.type, value.bytes), value.type});
        }
    });
    for (const std::wstring& name : names) {
        if (const auto value = found.find(win::FoldCase(name)); value != found.end()) {
            values.push_back(std::move(value->second));
            // Its strings have been moved out, so the entry must not be found again by a repeated
            // name or another spelling of it.
            found.erase(value);
        }
    }
    // Returned only after the matches are handed out, so a walk that fails still delivers what it
    // found.
    return status;
}

// Opens the location's key for reading and asks how many values it holds. A key that is not
// there is no error: `key` stays empty and `count` 0.
LSTATUS OpenCounting(const RegistryLocation& location, win::UniqueKey& key, DWORD& count)
{
    // Set first, so that each early return below leaves a defined count.
    count = 0;
    const LSTATUS opened = win::OpenKey(location.hive, location.keyPath, KEY_READ | ViewFlag(location), key);
    if (opened != ERROR_SUCCESS) {
        return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;
    }
    DWORD longestName = 0;
    DWORD longestData = 0;
    return win::SystemRegistry().QueryInfo(key.get(), count, longestName, longestData);
}

} // namespace

LSTATUS ReadNamedValues(const RegistryLocation& location, std::span<const std::wstring> names, NameDataList& values)
{
    win::UniqueKey key;
    DWORD count = 0;
    // Success with an empty key means the key does not exist, so both conditions are needed before
    // the handle is used.
    if (const LSTATUS opened = OpenCounting(location, key, count); opened != ERROR_SUCCESS || !key) {
        return opened;  // no key, no values
    }
    // For a key of 100 values, 6 names give 96 and are read one by one; 7 give 112 and the key is
    // walked.
    return names.size() * kValuesPerNameRead < count ? ReadEachNamed(key.get(), names, values)
                                                     : WalkForNamed(key.get(), names, values);
}

LSTATUS CountLocationValues(const RegistryLocation& location, DWORD& count)
{
    win::UniqueKey key;
    return OpenCounting(location, key, count);
}

LSTATUS FindLocationNames(const RegistryLocation& location, size_t wantedCount,
                          const std::function<void(const NameVisit&)>& eachWanted, NameSet& found)
{
    win::UniqueKey key;
    DWORD count = 0;
    if (const LSTATUS opened = OpenCounting(location, key, count); opened != ERROR_SUCCESS || !key) {
        return opened;  // no key, no names
    }
    // The same limit as in ReadNamedValues, turned round: at or above it the walk is taken, which
    // adds all the key's names, wanted or not.
    if (wantedCount * kValuesPerNameRead >= count) {
        return win::ForEachValue(key.get(), [&found](const win::ValueView& value) { found.Add(value.name); });
    }
    LSTATUS failed = ERROR_SUCCESS;
    std::wstring asked;  // the registry wants each name ended by a null
    eachWanted([&](std::wstring_view name) {
        // The visit cannot stop the caller's loop, so after an error the remaining names are
        // passed over and the first error is kept.
        if (failed != ERROR_SUCCESS) {
            return;
        }
        asked.assign(name);
        DWORD size = 0;
        // Asks without a buffer, as only the value's existence matters and its data need not be
        // copied.
        const LSTATUS status = win::SystemRegistry().QueryValue(key.get(), asked, nullptr, nullptr, size);
        // ERROR_MORE_DATA also proves that the value exists.
        if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
            found.Add(name);
        } else if (status != ERROR_FILE_NOT_FOUND) {
            failed = status;
        }
    });
    return failed;
}

// On an error of either step the value keeps its defaults, so callers must look at Ok() before
// using it.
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
        // The name is the one asked for, which may differ in case from the key's own spelling.
        read.value = {name, ValueAsText(data.type, data.bytes), data.type};
        read.textAfterZero = HoldsTextAfterZero(data.bytes);
    }
    return read;
}

} // namespace locations
