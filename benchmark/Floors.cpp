// The floors: bare platform loops that read the same data into plain rows and let a bare
// virtual list paint them.
#include "Floors.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

namespace {

// Reads registry keys, folders and package data straight from Windows and draws the rows in a list
// view that stores no text itself. Refresh drives the work: the derived floor's ReadRows fills its
// rows, the list is told RowCount, and the forced paint sends LVN_GETDISPINFOW to HostProc, which
// has Cell write one cell's text. HostProc finds its floor through the window's user data, set
// after the window is created and cleared before it is destroyed. A floor stays empty until its
// first Refresh, which needs the fully constructed object because ReadRows, RowCount and Cell are
// virtual.
constexpr wchar_t kHostClass[] = L"NoltBenchFloorHost";

// The static initializer runs on the first call only, so all floors share one window class and a
// second floor does not try to register the name again. A different procedure passed later would
// be ignored.
void RegisterHostClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSEXW host{};
        host.cbSize = sizeof(host);
        host.lpfnWndProc = procedure;
        host.hInstance = ::GetModuleHandleW(nullptr);
        host.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A system colour used as a class brush is its index plus one, which keeps index 0
        // distinct from a null brush.
        host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        host.lpszClassName = kHostClass;
        return ::RegisterClassExW(&host) != 0;
    }();
    static_cast<void>(registered);
}

// Cuts text that is too long instead of failing: with a size of 5, "Enabled" becomes "Enab" and
// its terminator. The size must be at least 1, which HostProc checks before it calls Cell.
void CopyCell(const wchar_t* text, wchar_t* buffer, int size)
{
    wcsncpy_s(buffer, static_cast<size_t>(size), text, _TRUNCATE);
}

// The query answers with a pointer into the block itself, so the text is copied into a string
// before the block goes away. A missing string gives an empty one.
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

// Results stand in the order of the keys, which FolderFloor::Cell relies on to turn a column into
// an index. A file without a version resource gives ten empty strings.
std::array<std::wstring, 10> ReadVersion(const std::wstring& path)
{
    static constexpr std::array<const wchar_t*, 10> keys{L"CompanyName",      L"FileDescription", L"FileVersion",
                                                         L"InternalName",     L"LegalCopyright",  L"OriginalFilename",
                                                         L"ProductName",      L"ProductVersion",  L"Comments",
                                                         L"LegalTrademarks"};
    std::array<std::wstring, 10> strings;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return strings;
    }
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        return strings;
    }
    WORD* translation = nullptr;
    UINT length = 0;
    // Used when the file names no translation: language 0409 (US English) and code page 04B0
    // (Unicode).
    wchar_t table[16] = L"040904B0";
    // The translation block is a list of language and code page pairs of two WORDs each, so 4
    // bytes are the least that hold one. Only the first pair is used; 0x0407 and 0x04B0 give the
    // table name "040704B0".
    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                         &length) &&
        length >= 4) {
        std::swprintf(table, 16, L"%04X%04X", translation[0], translation[1]);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        strings[i] = VersionString(block, table, keys[i]);
    }
    return strings;
}

// Builds the lookup from value or file name to switch. A key that cannot be opened gives an empty
// map, so its rows keep flags of 0 and draw an empty switch cell.
std::unordered_map<std::wstring, SwitchBytes> ReadSwitchKey(HKEY hive, const std::wstring& path)
{
    std::unordered_map<std::wstring, SwitchBytes> switches;
    HKEY key = nullptr;
    // An empty path has to be caught first, because opening an empty subkey of a hive succeeds and
    // yields the hive itself.
    if (path.empty() || ::RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return switches;
    }
    DWORD count = 0;
    DWORD maxName = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, nullptr, nullptr,
                       nullptr);
    // The reported longest name does not count the terminator, hence the extra character.
    std::vector<wchar_t> name(maxName + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Both lengths go in as buffer sizes and come out as the sizes used, so they are set again
        // for each value.
        DWORD nameLength = maxName + 1;
        BYTE data[12]{};
        DWORD dataLength = sizeof(data);
        // Only values of exactly 12 bytes are kept: longer ones fail with ERROR_MORE_DATA, and
        // shorter ones fail the length test.
        if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, nullptr, data, &dataLength) ==
                ERROR_SUCCESS &&
            dataLength == sizeof(data)) {
            SwitchBytes bytes{data[0]};
            // The time fills bytes 4 to 11. It is copied rather than read through a cast pointer
            // because a byte array need not be aligned for a FILETIME.
            std::memcpy(&bytes.offSince, data + 4, sizeof(bytes.offSince));
            switches.emplace(std::wstring(name.data(), nameLength), bytes);
        }
    }
    ::RegCloseKey(key);
    return switches;
}

// The store's bytes, read once a refresh as the program reads them.
void ReadStoreBytes(const std::wstring& path)
{
    if (path.empty()) {
        return;
    }
    // Sharing for writing lets the open succeed while another process holds the file open to
    // write.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    // The bytes are dropped on return; only the cost of reading them matters here.
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
}

// The lowest bit decides: flags of 2 draw "On", flags of 3 draw "Off since" with the time, and 0
// leaves the cell empty.
void SwitchCell(const SwitchBytes& value, wchar_t* buffer, int size)
{
    const BYTE flags = value.flags;
    const FILETIME& offSince = value.offSince;
    if (flags == 0) {
        buffer[0] = L'\0';
        return;
    }
    if ((flags & 1) == 0) {
        CopyCell(L"On", buffer, size);
        return;
    }
    // The stored time is UTC. This conversion applies the daylight saving rule in force at that
    // moment, not today's, so a winter date drawn in summer keeps its winter hour.
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    ::FileTimeToSystemTime(&offSince, &universal);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    wchar_t date[64]{};
    wchar_t time[64]{};
    ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
    ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 64);
    std::swprintf(buffer, static_cast<size_t>(size), L"Off since %ls %ls", date, time);
}

} // namespace

// Borders are left out, so the result fits the constructor's listSize, to which the host's own
// frame is added.
SIZE ClientSizeOf(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// ---- the bare virtual list -------------------------------------------------------------------

VirtualFloor::VirtualFloor(const std::vector<int>& columnWidths, SIZE listSize, bool shown)
{
    RegisterHostClass(&HostProc);
    // Grows the wanted client area by the border, so that the list fills the host exactly.
    RECT frame{0, 0, listSize.cx, listSize.cy};
    ::AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, 0);
    m_host = ::CreateWindowExW(WS_EX_NOACTIVATE, kHostClass, L"floor", WS_POPUP | WS_BORDER, 0, 0,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(m_host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // With LVS_OWNERDATA the list keeps a row count and asks its parent for text. The host must
    // therefore be the parent, or HostProc would not get the requests.
    m_list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | LVS_REPORT |
                                   LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, listSize.cx, listSize.cy, m_host, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, ~0u, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < columnWidths.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = columnWidths[i];
        // The field is not const because the same structure also serves to fetch text; inserting a
        // column only reads it.
        column.pszText = const_cast<wchar_t*>(L"column");
        ::SendMessageW(m_list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    // The list still has no items here, so this first paint asks for no cells and does not reach
    // the derived class, which is not constructed yet.
    if (shown) {
        Show();
    }
}

void VirtualFloor::Show() const
{
    ::ShowWindow(m_host, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_host);
}

// By now the derived part with the rows is gone, yet DestroyWindow still sends messages to
// HostProc. Clearing the pointer first sends them to the default handling. The list goes with its
// parent window.
VirtualFloor::~VirtualFloor()
{
    ::SetWindowLongPtrW(m_host, GWLP_USERDATA, 0);
    ::DestroyWindow(m_host);
}

// This is the count the list was last told, which can differ from the rows held until Refresh has
// run.
int VirtualFloor::ItemCount() const
{
    return static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
}

// The count is set before the repaint so that the list asks for the new rows. UpdateWindow paints
// a visible list before it returns, so a caller timing Refresh measures the reading and the
// drawing together.
void VirtualFloor::Refresh()
{
    // Nothing paints between the read and the new count: no message is handled in between.
    ReadRows();
    ::SendMessageW(m_list, LVM_SETITEMCOUNT, RowCount(), 0);
    ::InvalidateRect(m_list, nullptr, TRUE);
    ::UpdateWindow(m_list);
}

LRESULT CALLBACK VirtualFloor::HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while the window is being created and destroyed, so the branches that need a floor test
    // it first.
    auto* floor = reinterpret_cast<VirtualFloor*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NOTIFY && floor != nullptr) {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.code == LVN_GETDISPINFOW) {
            // The notification header is the first member of the larger structure, so both share
            // one address.
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            // The list may ask for an image or state without text, and then there is no buffer to
            // fill. The row is tested against the rows held now, since the list's own count can be
            // older than they are.
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0 && item.iItem >= 0 &&
                static_cast<size_t>(item.iItem) < floor->RowCount()) {
                floor->Cell(static_cast<size_t>(item.iItem), item.iSubItem, item.pszText, item.cchTextMax);
            }
            return 0;
        }
    }
    // The refresh runs inside the handler, so a process that uses SendMessage gets its answer
    // after the rows are read and painted.
    if (message == WM_COMMAND && floor != nullptr && LOWORD(wParam) == kFloorRefreshCommand) {
        floor->Refresh();
        return 0;
    }
    // Ends the message loop but leaves the window alive, because the destructor is what destroys
    // it.
    if (message == WM_CLOSE) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- a registry key ----------------------------------------------------------------------------

RegistryFloor::RegistryFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<Source> sources,
                             bool shown)
    : VirtualFloor(columnWidths, listSize, shown), m_sources(std::move(sources))
{
}

void RegistryFloor::ReadRows()
{
    m_rows.clear();
    // Clearing alone keeps the capacity; this asks for the memory back before the new rows are
    // read, so that old and new storage need not add up in the peak.
    m_rows.shrink_to_fit();
    for (const Source& source : m_sources) {
        ReadSource(source);
    }
}

// Appends one source's rows after those of the sources before it. The store and the switch key are
// read even when the key itself turns out not to open.
void RegistryFloor::ReadSource(const Source& source)
{
    ReadStoreBytes(source.storePath);
    const auto switches = ReadSwitchKey(source.hive, source.switchPath);
    HKEY key = nullptr;
    if (::RegOpenKeyExW(source.hive, source.keyPath.c_str(), 0, KEY_READ | source.view, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD count = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                       nullptr);
    m_rows.reserve(m_rows.size() + count);
    std::vector<wchar_t> name(maxName + 1);
    // The extra character keeps the buffer from being empty when the key holds no data.
    std::vector<BYTE> data(maxData + sizeof(wchar_t));
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = maxName + 1;
        DWORD dataLength = maxData;
        if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataLength) !=
            ERROR_SUCCESS) {
            continue;
        }
        Row& row = m_rows.emplace_back();
        row.name.assign(name.data(), nameLength);
        // The length is in bytes and usually includes the terminator: "C:\a" arrives as 10 bytes,
        // becomes 5 characters, and the loop below cuts it to 4. Registry text may end in no, one
        // or several nulls, so all trailing ones go.
        row.command.assign(reinterpret_cast<const wchar_t*>(data.data()), dataLength / sizeof(wchar_t));
        while (!row.command.empty() && row.command.back() == L'\0') {
            row.command.pop_back();
        }
        // Points into m_sources, which must not change after construction while rows refer to it.
        row.source = &source;
        if (const auto found = switches.find(row.name); found != switches.end()) {
            row.startupSwitch = found->second;
        }
    }
    ::RegCloseKey(key);
}

// Columns 3 and 4 hold fixed text, the same for every row; the others come from the row or its
// source.
void RegistryFloor::Cell(size_t row, int column, wchar_t* buffer, int size)
{
    const Row& shown = m_rows[row];
    switch (column) {
    case 0:
        return CopyCell(shown.name.c_str(), buffer, size);
    case 1:
        return CopyCell(shown.command.c_str(), buffer, size);
    case 2:
        return CopyCell(shown.source->hive == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE", buffer,
                        size);
    case 3:
        return CopyCell(L"Run", buffer, size);
    case 4:
        return CopyCell(L"Enabled", buffer, size);
    case 5:
        return CopyCell(shown.source->keyPath.c_str(), buffer, size);
    case 6:
        return SwitchCell(shown.startupSwitch, buffer, size);
    default:
        buffer[0] = L'\0';
    }
}

// ---- a Startup folder ----------------------------------------------------------------------------

FolderFloor::FolderFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<Source> folders)
    : VirtualFloor(columnWidths, listSize), m_folders(std::move(folders))
{
}

// Version strings are left unread here, so only rows that get painted pay for them. A folder that
// cannot be searched is skipped and the rest still follow.
void FolderFloor::ReadRows()
{
    m_rows.clear();
    for (const Source& source : m_folders) {
        const std::wstring& folder = source.folder;
        const auto switches = ReadSwitchKey(
            source.switchHive, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\StartupFolder");
        WIN32_FIND_DATAW found{};
        // The basic level leaves out the short 8.3 names, and the large fetch takes more entries
        // per query.
        const HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        // The first entry is already in the buffer when the search opens, so it is handled before
        // the next one is fetched.
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                Row& row = m_rows.emplace_back();
                row.name = found.cFileName;
                row.path = folder + L"\\" + found.cFileName;
                if (const auto known = switches.find(row.name); known != switches.end()) {
                    row.startupSwitch = known->second;
                }
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
}

// Columns 2 to 11 are the version strings at index 0 to 9, so column 4 shows FileVersion. The row
// is not const because the strings are stored in it on first use.
void FolderFloor::Cell(size_t row, int column, wchar_t* buffer, int size)
{
    Row& shown = m_rows[row];
    if (column == 0) {
        return CopyCell(shown.name.c_str(), buffer, size);
    }
    if (column == 1) {
        return CopyCell(shown.path.c_str(), buffer, size);
    }
    if (column == 12) {
        return SwitchCell(shown.startupSwitch, buffer, size);
    }
    // A file without version data also gets its array, of empty strings, so it is not opened again
    // on the next paint. Refresh builds new rows and so drops these.
    if (!shown.version) {
        shown.version = std::make_unique<std::array<std::wstring, 10>>(ReadVersion(shown.path));
    }
    const size_t field = static_cast<size_t>(column - 2);
    CopyCell(field < shown.version->size() ? (*shown.version)[field].c_str() : L"", buffer, size);
}

// ---- the subkeys of a key ------------------------------------------------------------------------

SubkeysFloor::SubkeysFloor(const std::vector<int>& columnWidths, SIZE listSize, Source source)
    : VirtualFloor(columnWidths, listSize), m_source(std::move(source))
{
}

void SubkeysFloor::ReadRows()
{
    m_rows.clear();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(m_source.hive, m_source.keyPath.c_str(), 0, KEY_READ | m_source.view, &key) != ERROR_SUCCESS) {
        return;
    }
    // A key name has at most 255 characters, so 256 leaves room for the terminator.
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
            // Two bytes are held back so that the terminator written below fits: at most 2046
            // bytes are read, and it lands at 2046 and 2047.
            DWORD dataLength = sizeof(data) - sizeof(wchar_t);
            if (::RegEnumValueW(sub, value, name, &nameLength, nullptr, nullptr, data, &dataLength) != ERROR_SUCCESS) {
                break;
            }
            // Registry data need not end in a null, and the cells are built from a pointer without
            // a length.
            data[dataLength] = 0;
            data[dataLength + 1] = 0;
            if (m_source.rowPerValue) {
                m_rows.push_back({std::wstring(subkey) + L"\\" + name, reinterpret_cast<const wchar_t*>(data)});
            } else {
                cells.emplace_back(reinterpret_cast<const wchar_t*>(data));
            }
        }
        // A subkey without values still gives a row with its name here, but gives none when each
        // value is a row.
        if (!m_source.rowPerValue) {
            m_rows.push_back(std::move(cells));
        }
        ::RegCloseKey(sub);
    }
    ::RegCloseKey(key);
}

// Rows differ in length with the number of values, so a column past a row's end is drawn empty.
void SubkeysFloor::Cell(size_t row, int column, wchar_t* buffer, int size)
{
    const std::vector<std::wstring>& cells = m_rows[row];
    CopyCell(static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].c_str() : L"", buffer,
             size);
}

// ---- the package repository ------------------------------------------------------------------

PackagesFloor::PackagesFloor(const std::vector<int>& columnWidths, SIZE listSize, Source source)
    : VirtualFloor(columnWidths, listSize), m_source(std::move(source))
{
}

// A subkey without the root value gives no row. One whose manifest cannot be opened still does,
// since the manifest's bytes are read for their cost and put in no cell.
void PackagesFloor::ReadRows()
{
    m_rows.clear();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_source.repositoryPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    wchar_t subkey[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (::RegEnumKeyExW(key, index, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        wchar_t root[MAX_PATH] = {};
        DWORD size = sizeof(root) - sizeof(wchar_t);
        // RegGetValueW accepts only REG_SZ here and makes sure the text is terminated, so no
        // trimming is needed as for the raw values above.
        if (::RegGetValueW(key, subkey, m_source.rootValue.c_str(), RRF_RT_REG_SZ, nullptr, root, &size) !=
            ERROR_SUCCESS) {
            continue;
        }
        const std::wstring manifest = std::wstring(root) + L"\\" + m_source.manifestName;
        const HANDLE file =
            ::CreateFileW(manifest.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            std::vector<char> bytes(static_cast<size_t>(::GetFileSize(file, nullptr)));
            DWORD read = 0;
            ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            ::CloseHandle(file);
        }
        m_rows.push_back({subkey, root});
    }
    ::RegCloseKey(key);
}

void PackagesFloor::Cell(size_t row, int column, wchar_t* buffer, int size)
{
    CopyCell(column >= 0 && column < 2 ? m_rows[row][static_cast<size_t>(column)].c_str() : L"", buffer, size);
}

// ---- cells already read ----------------------------------------------------------------------------

CellsFloor::CellsFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<std::vector<std::wstring>> rows)
    : VirtualFloor(columnWidths, listSize), m_rows(std::move(rows))
{
}

// ReadRows does nothing in this class, so the refresh costs only the new count and the paint.
// RowCount caps the number: 50 asked of 20 rows shows 20.
void CellsFloor::ShowFirst(size_t count)
{
    m_shown = count;
    Refresh();
}

void CellsFloor::Cell(size_t row, int column, wchar_t* buffer, int size)
{
    const std::vector<std::wstring>& cells = m_rows[row];
    CopyCell(static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].c_str() : L"", buffer,
             size);
}

} // namespace bench
