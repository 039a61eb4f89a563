// The floors: what the platform itself costs for the same rows in a bare list view.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// A hidden window holding a bare report list view with `columns` columns.
class BareList {
public:
    explicit BareList(int columns);
    ~BareList();
    BareList(const BareList&) = delete;
    BareList& operator=(const BareList&) = delete;
    [[nodiscard]] HWND List() const { return m_list; }
    [[nodiscard]] int ItemCount() const;

private:
    HWND m_host = nullptr;
    HWND m_list = nullptr;
};

// RegEnumValueW / RegQueryValueExW into the six cells of the registry list.
void FloorRegistryRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, REGSAM view);
// As FloorRegistryRefresh, and the switch key read with RegEnumValueW into a map by name: each
// row gets "On", "Off since <date> <time>" or nothing in a seventh cell.
void FloorSwitchRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, const std::wstring& switchPath);
// The cells alone, already read, inserted into the list the cheapest way.
void FloorInsertRows(const BareList& list, const std::vector<std::vector<std::wstring>>& rows);
// Each subkey's values read with RegEnumValueW: one row a subkey, its values' data its cells (an
// Active Setup component), or one row a value (the commands of a RunOnceEx list).
void FloorSubkeysRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, REGSAM view, bool rowPerValue);
// FindFirstFileW and the version API into the twelve cells of the folder list.
void FloorFolderRefresh(const BareList& list, const std::wstring& folder);

} // namespace bench
