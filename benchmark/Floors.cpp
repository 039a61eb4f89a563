// The floors: bare platform loops that fill a bare list view with the same cells.
#include "Floors.h"

#include <commctrl.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <cwchar>
#include <vector>

namespace bench {

BareList::BareList(int columns)
{
    m_host = ::CreateWindowExW(0, L"STATIC", L"floor", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    m_list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400, m_host,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < columns; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 100;
        column.pszText = const_cast<wchar_t*>(L"column");
        ::SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

BareList::~BareList()
{
    ::DestroyWindow(m_host);
}

int BareList::ItemCount() const
{
    return static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
}

namespace {

void AddRow(HWND list, const std::vector<const wchar_t*>& cells)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(cells[0]);
    const int row = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t column = 1; column < cells.size(); ++column) {
        LVITEMW cell{};
        cell.iSubItem = static_cast<int>(column);
        cell.pszText = const_cast<wchar_t*>(cells[column]);
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* table, const wchar_t* key)
{
    wchar_t query[128];
    std::swprintf(query, 128, L"\\StringFileInfo\\%ls\\%ls", table, key);
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), query, &value, &length) && value != nullptr && length > 0) {
        return static_cast<const wchar_t*>(value);
    }
    return {};
}

// The cheapest way the platform fills a list: no drawing until the end, the size told first.
void BeginFill(HWND list, size_t rows)
{
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);
}

void EndFill(HWND list)
{
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

} // namespace

namespace {

using Switches = std::unordered_map<std::wstring, std::vector<BYTE>>;

Switches ReadSwitchKey(HKEY hive, const std::wstring& path)
{
    Switches switches;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return switches;
    }
    DWORD count = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                       nullptr);
    std::vector<wchar_t> name(maxName + 1);
    std::vector<BYTE> data(maxData + 1);
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = maxName + 1;
        DWORD dataLength = maxData + 1;
        if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataLength) ==
            ERROR_SUCCESS) {
            switches.emplace(std::wstring(name.data(), nameLength),
                             std::vector<BYTE>(data.begin(), data.begin() + dataLength));
        }
    }
    ::RegCloseKey(key);
    return switches;
}

std::wstring SwitchCell(const Switches& switches, const wchar_t* name)
{
    const auto found = switches.find(name);
    if (found == switches.end()) {
        return L"On";
    }
    const std::vector<BYTE>& bytes = found->second;
    if (bytes.size() != 12 || (bytes[0] & 1) == 0) {
        return L"On";
    }
    FILETIME moment{};
    std::memcpy(&moment, bytes.data() + 4, sizeof(moment));
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    ::FileTimeToSystemTime(&moment, &universal);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    wchar_t date[64]{};
    wchar_t time[64]{};
    ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
    ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 64);
    return std::wstring(L"Off since ") + date + L" " + time;
}

// The values of the key into the list; with switches, each row's switch in a seventh cell.
void FillFromKey(const BareList& list, HKEY hive, const std::wstring& keyPath, REGSAM view, const Switches* switches)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(hive, keyPath.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        ::SendMessageW(list.List(), LVM_DELETEALLITEMS, 0, 0);
        return;
    }
    DWORD count = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                       nullptr);
    BeginFill(list.List(), count);
    std::vector<wchar_t> name(maxName + 1);
    std::vector<BYTE> data(maxData + sizeof(wchar_t));
    std::wstring cell;
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = maxName + 1;
        DWORD dataLength = maxData;
        DWORD type = 0;
        if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) !=
            ERROR_SUCCESS) {
            continue;
        }
        data[dataLength] = 0;
        data[dataLength + 1] = 0;
        std::vector<const wchar_t*> cells{name.data(), reinterpret_cast<const wchar_t*>(data.data()),
                                          L"HKEY_CURRENT_USER", L"Run", L"Enabled", keyPath.c_str()};
        if (switches != nullptr) {
            cell = SwitchCell(*switches, name.data());
            cells.push_back(cell.c_str());
        }
        AddRow(list.List(), cells);
    }
    EndFill(list.List());
    ::RegCloseKey(key);
}

} // namespace

void FloorRegistryRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, REGSAM view)
{
    FillFromKey(list, hive, keyPath, view, nullptr);
}

void FloorSwitchRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, const std::wstring& switchPath)
{
    const Switches switches = ReadSwitchKey(hive, switchPath);
    FillFromKey(list, hive, keyPath, KEY_WOW64_64KEY, &switches);
}

void FloorInsertRows(const BareList& list, const std::vector<std::vector<std::wstring>>& rows)
{
    BeginFill(list.List(), rows.size());
    std::vector<const wchar_t*> cells;
    for (const std::vector<std::wstring>& row : rows) {
        cells.clear();
        for (const std::wstring& cell : row) {
            cells.push_back(cell.c_str());
        }
        AddRow(list.List(), cells);
    }
    EndFill(list.List());
}

void FloorSubkeysRefresh(const BareList& list, HKEY hive, const std::wstring& keyPath, REGSAM view, bool rowPerValue)
{
    std::vector<std::vector<std::wstring>> rows;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(hive, keyPath.c_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
        wchar_t subkey[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            if (::RegEnumKeyExW(key, index, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            HKEY sub = nullptr;
            if (::RegOpenKeyExW(key, subkey, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
                continue;
            }
            std::vector<std::wstring> cells{subkey};
            wchar_t name[256];
            BYTE data[2048];
            for (DWORD value = 0;; ++value) {
                DWORD nameLength = 256;
                DWORD dataLength = sizeof(data) - sizeof(wchar_t);
                if (::RegEnumValueW(sub, value, name, &nameLength, nullptr, nullptr, data, &dataLength) != ERROR_SUCCESS) {
                    break;
                }
                data[dataLength] = 0;
                data[dataLength + 1] = 0;
                if (rowPerValue) {
                    rows.push_back({std::wstring(subkey) + L"\\" + name, reinterpret_cast<const wchar_t*>(data)});
                } else {
                    cells.emplace_back(reinterpret_cast<const wchar_t*>(data));
                }
            }
            if (!rowPerValue) {
                rows.push_back(std::move(cells));
            }
            ::RegCloseKey(sub);
        }
        ::RegCloseKey(key);
    }
    FloorInsertRows(list, rows);
}

void FloorFolderRefresh(const BareList& list, const std::wstring& folder)
{
    static constexpr std::array<const wchar_t*, 10> keys{L"CompanyName",      L"FileDescription", L"FileVersion",
                                                         L"InternalName",     L"LegalCopyright",  L"OriginalFilename",
                                                         L"ProductName",      L"ProductVersion",  L"Comments",
                                                         L"LegalTrademarks"};
    // The folder is walked first, as the program walks it, so the list can be told its size.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                names.push_back(found.cFileName);
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    BeginFill(list.List(), names.size());
    for (const std::wstring& name : names) {
        const std::wstring path = folder + L"/" + name;
        std::array<std::wstring, 10> strings;
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size > 0) {
            std::vector<BYTE> block(size);
            if (::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
                WORD* translation = nullptr;
                UINT length = 0;
                wchar_t table[16] = L"040904B0";
                if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                     &length) &&
                    length >= 4) {
                    std::swprintf(table, 16, L"%04X%04X", translation[0], translation[1]);
                }
                for (size_t i = 0; i < keys.size(); ++i) {
                    strings[i] = VersionString(block, table, keys[i]);
                }
            }
        }
        std::vector<const wchar_t*> cells{name.c_str(), path.c_str()};
        for (const std::wstring& s : strings) {
            cells.push_back(s.c_str());
        }
        AddRow(list.List(), cells);
    }
    EndFill(list.List());
}

} // namespace bench
