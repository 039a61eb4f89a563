// Reading the values of a Run/RunOnce key.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace locations {

// REG_SZ and REG_EXPAND_SZ: the types the program can show, store and write back as text.
[[nodiscard]] bool IsStringType(DWORD type) noexcept;
// Whether a command names an environment variable (%NAME%: a name without blanks between two
// percent signs), so that it is written as REG_EXPAND_SZ for the system to expand.
[[nodiscard]] bool HoldsEnvironmentReference(std::wstring_view command);

struct NameData {
    std::wstring name;  // empty for the key's default value
    std::wstring data;  // the value's data as text, see ValueAsText
    DWORD type = REG_SZ;  // the registry type; REG_SZ for lines of the store
};
using NameDataList = std::vector<NameData>;

// The text of a string value's data: its bytes read as UTF-16 characters up to the first zero
// character, or to the end of the bytes. So REG_SZ and REG_EXPAND_SZ show as stored (nothing
// expanded). Only whole characters are taken: an odd last byte is not one, and nothing past
// the bytes is ever read. Values of other types are shown by ValueAsText.
[[nodiscard]] std::wstring DataAsText(std::span<const BYTE> bytes);
// Whether characters other than zero follow the first zero character: text that the shown
// data leaves out, and that a copy of the shown data would lose.
[[nodiscard]] bool HoldsTextAfterZero(std::span<const BYTE> bytes);

struct RegistryLocation;
class NameSet;

// The values of a location's key in enumeration order, names and data whole whatever their
// length, read with KEY_READ in the location's view. Returns 0 when they were read or the key
// does not exist (no values), else the system's error code: the key could not be opened or
// listed, or one of its values could not be read whole (`values` then holds the others).
[[nodiscard]] LSTATUS ReadLocationValues(const RegistryLocation& location, NameDataList& values);
// As ReadLocationValues, each value handed to `visit` as it is read instead of kept.
[[nodiscard]] LSTATUS ForEachLocationValue(const RegistryLocation& location,
                                           const std::function<void(NameData&&)>& visit);

// The values of the names asked for alone, each spelled as the key spells it, in the order
// asked; a name the key does not hold is left out. Few names are each read on their own, many
// in one walk of the key, so the cost follows the names asked, not the key's size. Returns 0
// (also when the key does not exist) or the system's error code of the key or of a value that
// could not be read.
[[nodiscard]] LSTATUS ReadNamedValues(const RegistryLocation& location, std::span<const std::wstring> names,
                                      NameDataList& values);

// How many values the location's key holds, as it claims; 0 when it does not exist.
[[nodiscard]] LSTATUS CountLocationValues(const RegistryLocation& location, DWORD& count);

// Of the names of `wanted`, those the location's key holds, into `found` (which may get the
// key's other names too): asked each on its own when they are few beside the key's values,
// else found in one walk that keeps no value's data. Returns 0 (also when the key does not
// exist) or the system's error code.
// `eachWanted` hands every wanted name to the visit it is given; `wantedCount` says how many.
using NameVisit = std::function<void(std::wstring_view name)>;
[[nodiscard]] LSTATUS FindLocationNames(const RegistryLocation& location, size_t wantedCount,
                                        const std::function<void(const NameVisit&)>& eachWanted, NameSet& found);

// One value, read with KEY_QUERY_VALUE in the location's view.
struct ValueRead {
    LSTATUS error = ERROR_SUCCESS;  // ERROR_FILE_NOT_FOUND: no such key or value
    NameData value;                 // name, shown text and type when error is ERROR_SUCCESS
    bool textAfterZero = false;     // the data holds more than it shows (HoldsTextAfterZero)
    [[nodiscard]] bool Ok() const noexcept { return error == ERROR_SUCCESS; }
};
[[nodiscard]] ValueRead ReadRegistryValue(const RegistryLocation& location, const std::wstring& name);

} // namespace locations
