// Reading the values of a Run/RunOnce key, and the cells of the entries list that show them.
#pragma once

#include "win/VirtualList.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace locations {

// The "Windows Startup" cell of a row (composed in WindowsStartupCell.h).
struct WindowsStartupCell {
    std::wstring text;
    bool programMissing = false;  // drawn in the warning colour
    std::wstring portableText;    // the text with its time in ISO 8601 UTC, as CSV and JSON write it
    bool programToLookUp = false;  // programMissing is still to be decided (see LookUpPrograms)
};

// REG_SZ and REG_EXPAND_SZ: the types the program can show, store and write back as text.
[[nodiscard]] bool IsStringType(DWORD type) noexcept;
// Whether a command names an environment variable (%NAME%: a name without blanks between two
// percent signs), so that it is written as REG_EXPAND_SZ for the system to expand.
[[nodiscard]] bool HoldsEnvironmentReference(std::wstring_view command);

struct NameData {
    std::wstring name;  // empty for the key's default value
    std::wstring data;  // the value's data as text, see DataAsText
    DWORD type = REG_SZ;  // the registry type; REG_SZ for lines of the store
};
using NameDataList = std::vector<NameData>;

// The cells of a row of the registry-entries list, in column order.
enum EntryColumn : int {
    kColumnName,
    kColumnCommand,
    kColumnRoot,
    kColumnType,
    kColumnStatus,
    kColumnFullPath,
    kColumnWindowsStartup,
    kEntryColumnCount
};

// The text a value's data is shown as: its bytes read as UTF-16 characters up to the first
// zero character, or to the end of the bytes, whatever the type. So REG_SZ and REG_EXPAND_SZ
// show as stored (nothing expanded), REG_MULTI_SZ shows its first string, and a REG_DWORD 1
// shows as the one character U+0001. Only whole characters are taken: an odd last byte is
// not one, and nothing past the bytes is ever read.
[[nodiscard]] std::wstring DataAsText(std::span<const BYTE> bytes);
// Whether characters other than zero follow the first zero character: text that the shown
// data leaves out, and that a copy of the shown data would lose.
[[nodiscard]] bool HoldsTextAfterZero(std::span<const BYTE> bytes);

// The key's values in enumeration order, names and data whole whatever their length; nothing
// when the key cannot be opened. The key is opened with KEY_READ and the function's view flag.
void ReadKeyValues32(HKEY hive, const std::wstring& keyPath, NameDataList& values);
void ReadKeyValues64(HKEY hive, const std::wstring& keyPath, NameDataList& values);

struct RegistryLocation;

// The values of a location's key, read in its view as ReadKeyValues32/64 read them. Returns 0
// when they were read or the key does not exist (no values), else the system's error code.
[[nodiscard]] LSTATUS ReadLocationValues(const RegistryLocation& location, NameDataList& values);

// The cells a value's row shows, in column order.
[[nodiscard]] std::vector<std::wstring> EntryRowCells(const NameData& value, const std::wstring& rootText,
                                                      const std::wstring& typeText, const std::wstring& statusText,
                                                      const std::wstring& keyPath, const std::wstring& startupText);

// One value, read with KEY_QUERY_VALUE in the view that the key path gives.
struct ValueRead {
    LSTATUS error = ERROR_SUCCESS;  // ERROR_FILE_NOT_FOUND: no such key or value
    NameData value;                 // name, shown text and type when error is ERROR_SUCCESS
    bool textAfterZero = false;     // the data holds more than it shows (HoldsTextAfterZero)
    [[nodiscard]] bool Ok() const noexcept { return error == ERROR_SUCCESS; }
};
[[nodiscard]] ValueRead ReadRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name);

// A row's mark: set when its program (or a shortcut's target) is not found, for the warning colour.
inline constexpr std::uint32_t kRowProgramMissing = 1;

// The rows of the entries list: one per pair, in list order, with the four texts in columns 2
// to 5 and the "Windows Startup" cell of `startup` (as many as there are values, or none:
// empty cells); a row whose program is not found carries kRowProgramMissing, and one whose
// program is still to be looked up is late.
[[nodiscard]] win::ListRows EntryListRows(const NameDataList& values, const std::wstring& rootText,
                                          const std::wstring& typeText, const std::wstring& statusText,
                                          const std::wstring& keyPath,
                                          const std::vector<WindowsStartupCell>& startup = {});

} // namespace locations
