// The benchmark: how fast the program answers, beside the floor the platform sets, measured
// in the same run on the same generated data. Prints one table; asserts nothing.
#include "Floors.h"
#include "Timing.h"

#include "disabled/DisabledStore.h"
#include "entries/Read.h"
#include "locations/Nodes.h"
#include "report/Columns.h"
#include "res/resource.h"
#include "ui/ListedRows.h"
#include "ui/StartupDlg.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

using bench::Stats;

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Answers every question with its default button and shows nothing.
class SilentPrompts : public win::Prompts {
public:
    int Message(HWND, const std::wstring&, const std::wstring&, UINT type) override
    {
        const UINT buttons = type & MB_TYPEMASK;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
};

std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/"));
}

// ---- generated data -------------------------------------------------------------------------

// The Run key emptied and filled with `count` values, the i-th holding commandOf(i).
void FillRunKeyWith(int count, const std::function<std::wstring(int)>& commandOf)
{
    win::UniqueKey key;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(),
                      nullptr);
    ::RegDeleteTreeW(key.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = win::Format(L"BenchEntry%05d", i);
        const std::wstring data = commandOf(i);
        ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
}

void FillRunKey(int count)
{
    FillRunKeyWith(count, [](int i) {
        return win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
    });
}

constexpr wchar_t kSwitchKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Half of the commands bare names of a few programs (searched on the path), half full paths of
// their own; every third value's switch off, the others on.
void FillRunKeyWithSwitches(int count)
{
    FillRunKey(0);
    win::UniqueKey run;
    win::UniqueKey switches;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, run.put(),
                      nullptr);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSwitchKey);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kSwitchKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                      switches.put(), nullptr);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = win::Format(L"BenchEntry%05d", i);
        const std::wstring data =
            i % 2 == 0 ? win::Format(L"bench%d.exe /startup /entry=%d", i % 10, i)
                       : win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
        ::RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        BYTE value[12] = {static_cast<BYTE>(i % 3 == 0 ? 0x03 : 0x02)};
        if (i % 3 == 0) {
            std::memcpy(value + 4, &now, sizeof(now));
        }
        ::RegSetValueExW(switches.get(), name.c_str(), 0, REG_BINARY, value, sizeof(value));
    }
}

std::wstring StartupFolder()
{
    wchar_t path[MAX_PATH]{};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTUP, TRUE);
    return path;
}

void ClearFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    win::UniqueFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        return;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        }
    } while (::FindNextFileW(search.get(), &found));
}

// Half executables with version blocks, half plain files.
void FillFolder(const std::wstring& folder, int count, const std::wstring& versioned)
{
    ClearFolder(folder);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            ::CopyFileW(versioned.c_str(), (folder + win::Format(L"\\App %04d.exe", i)).c_str(), FALSE);
        } else {
            win::UniqueKernelHandle file(::CreateFileW((folder + win::Format(L"\\Note %04d.txt", i)).c_str(),
                                                       GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            ::WriteFile(file.get(), "note", 4, &written, nullptr);
        }
    }
}

// ---- the program in this process --------------------------------------------------------------

HTREEITEM Child(const win::TreeView& tree, HTREEITEM parent, const std::wstring& label)
{
    for (HTREEITEM item = tree.FirstChild(parent); item != nullptr; item = tree.NextSibling(item)) {
        if (tree.ItemText(item) == label) {
            return item;
        }
    }
    return nullptr;
}

HTREEITEM Node(const win::TreeView& tree, const std::vector<std::wstring>& labels)
{
    HTREEITEM item = tree.Root();
    for (const std::wstring& label : labels) {
        item = Child(tree, item, label);
    }
    return item;
}

const std::vector<std::wstring> kEnabledRun64{L"Enabled Entries", L"Registry", L"CurrentUser", L"Run", L"64Bit"};
const std::vector<std::wstring> kDisabledRun64{L"Disabled Entries", L"Registry", L"CurrentUser", L"Run", L"64Bit"};
const std::vector<std::wstring> kCurrentUserFolder{L"Enabled Entries", L"Startup Folders", L"Current User"};

// A row about a list of `count` rows; says so when the list shows another number.
void PrintListRow(const wchar_t* what, int count, const win::ListView& list, const Stats& program,
                  const Stats& floor)
{
    bench::PrintRow(win::Format(what, count) + (list.ItemCount() == count ? L"" : L" (rows missing)"), program,
                    floor);
}

// The refresh of the user's 64-bit Run key as it is filled now, beside `floor`.
template <class Floor>
void RegistryRefreshRow(int runs, const wchar_t* label, int count, Floor floor)
{
    CStartupDlg dialog;
    dialog.Create();
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    const Stats program = bench::Measure(runs, nullptr, [&] { dialog.RefreshEnabledView(); });
    const Stats bare = bench::Measure(runs, nullptr, floor);
    PrintListRow(label, count, dialog.m_listEntries, program, bare);
}

void RegistryRefreshRows(int runs)
{
    bench::BareList floorList(7);
    for (int count : {10, 1000, 10000}) {
        FillRunKey(count);
        RegistryRefreshRow(runs, L"registry refresh, %d values", count, [&] {
            bench::FloorRegistryRefresh(floorList, HKEY_CURRENT_USER, kRunKey, KEY_WOW64_64KEY);
        });
    }
}

void SwitchRefreshRow(int runs)
{
    constexpr int count = 1000;
    FillRunKeyWithSwitches(count);
    bench::BareList floorList(7);
    RegistryRefreshRow(runs, L"refresh, %d values, switches, half bare", count,
                       [&] { bench::FloorSwitchRefresh(floorList, HKEY_CURRENT_USER, kRunKey, kSwitchKey); });
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSwitchKey);
    ::RegDeleteKeyExW(HKEY_CURRENT_USER, kSwitchKey, KEY_WOW64_64KEY, 0);
}

// The fill alone: 10,000 values, already read into rows, shown by the program's virtual list
// beside a bare list that inserts their cells.
void FillRows(int runs)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    const locations::RegistryLocation& run = *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
    const locations::Node& leaf = locations::LeafOf(run, locations::Side::Enabled);
    const entries::Rows rows = entries::ReadLiveEntries(leaf, entries::StoreSnapshot::Read()).rows;
    std::vector<std::vector<std::wstring>> cells;
    {
        ListedRows drawn(report::EntryListColumns());
        drawn.Replace(rows);
        for (size_t row = 0; row < drawn.RowCount(); ++row) {
            std::vector<std::wstring>& rowCells = cells.emplace_back();
            for (size_t column = 0; column < drawn.Columns().size(); ++column) {
                rowCells.push_back(drawn.CellText(row, column));
            }
        }
    }
    CStartupDlg dialog;
    dialog.Create();
    bench::BareList floorList(static_cast<int>(report::EntryListColumns().size()));
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.m_entryRows.Replace(rows);
        dialog.m_listEntries.SetSource(dialog.m_entryRows);
    });
    const Stats floor = bench::Measure(runs, nullptr, [&] { bench::FloorInsertRows(floorList, cells); });
    PrintListRow(L"fill after the read, %d values", kCount, dialog.m_listEntries, program, floor);
}

// Header clicks on 10,000 rows, every tenth one selected: each click sorts the other way.
void SortRows(int runs)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    CStartupDlg dialog;
    dialog.Create();
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    const win::VirtualListView& list = dialog.m_listEntries;
    for (int i = 0; i < list.ItemCount(); i += 10) {
        list.SetSelected(i, true);
    }
    NMLISTVIEW click{};
    click.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), LVN_COLUMNCLICK};
    click.iItem = -1;
    click.iSubItem = 1;
    const Stats sorted = bench::Measure(runs, nullptr, [&] {
        ::SendMessageW(dialog.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&click));
    });
    const bool kept = list.SelectedIndices().size() == static_cast<size_t>(kCount / 10);
    bench::PrintRow(win::Format(L"sort by a header click, %d rows%ls", kCount, kept ? L"" : L" (selection lost)"),
                    sorted, {});
}

// One section of the store holding many lines, as a hand-edited or long-used store can.
void StoreViewRow(int runs)
{
    constexpr int kLines = 100000;
    const auto folder = disabled::GetDisabledStoreFolder();
    if (!folder || disabled::EnsureDisabledStoreFolder(*folder) != 0) {
        bench::PrintNote(L"store view: not measured, the store's folder cannot be made");
        return;
    }
    const std::wstring storePath = *folder + disabled::kStoreFileName;
    std::wstring text = L"\xFEFF[HKEY_CURRENT_USER\\" + std::wstring(kRunKey) + L"]\r\n";
    for (int i = 0; i < kLines; ++i) {
        text += win::Format(L"Stored%06d=\"C:\\Program Files\\Stored %06d\\app.exe\" /startup\r\n", i, i);
    }
    {
        win::UniqueKernelHandle file(::CreateFileW(storePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                                   nullptr));
        DWORD written = 0;
        ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    }
    CStartupDlg dialog;
    dialog.Create();
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kDisabledRun64));
    const Stats shown = bench::Measure(runs, nullptr, [&] { dialog.RefreshDisabledView(); });
    PrintListRow(L"store view, %d lines of one section", kLines, dialog.m_listEntries, shown, {});
    ::DeleteFileW(storePath.c_str());
}

// A store of about 100 MB, as a store edited by hand or by another tool for years can grow:
// shown, and one entry disabled into it and enabled out of it as the dialog does (each with
// the refresh that follows), beside reading its bytes, and reading and writing them once.
void HugeStoreRows(int runs)
{
    constexpr int kLines = 548000;  // 100 MB in UTF-16
    const auto folder = disabled::GetDisabledStoreFolder();
    if (!folder || disabled::EnsureDisabledStoreFolder(*folder) != 0) {
        bench::PrintNote(L"huge store: not measured, the store's folder cannot be made");
        return;
    }
    const std::wstring storePath = *folder + disabled::kStoreFileName;
    {
        // Written a few thousand lines at a time, so that the benchmark's own peak working set
        // is the program's.
        win::UniqueKernelHandle file(::CreateFileW(storePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                                   nullptr));
        std::wstring text = L"\xFEFF[HKEY_CURRENT_USER\\" + std::wstring(kRunKey) + L"]\r\n";
        for (int i = 0; i < kLines; ++i) {
            text += win::Format(L"Huge%07d=C:\\Program Files\\Vendor %03d\\Product %02d\\app%07d.exe /background "
                                L"/profile=work\r\n",
                                i, i % 977, i % 31, i);
            if (i % 4096 == 4095 || i + 1 == kLines) {
                DWORD written = 0;
                ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
                            nullptr);
                text.clear();
            }
        }
    }
    std::string bytes;
    (void)win::ReadWholeFile(storePath, bytes);
    const double megabytes = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    bytes = {};
    const std::wstring copyPath = storePath + L".bench";
    const Stats read = bench::Measure(runs, nullptr, [&] {
        std::string all;
        (void)win::ReadWholeFile(storePath, all);
    });
    const Stats readWrite = bench::Measure(runs, nullptr, [&] {
        std::string all;
        (void)win::ReadWholeFile(storePath, all);
        (void)win::ReplaceWholeFile(copyPath, all);
    });
    ::DeleteFileW(copyPath.c_str());

    CStartupDlg dialog;
    dialog.Create();
    win::TreeView& tree = dialog.m_treeLocations;
    tree.Select(Node(tree, kDisabledRun64));
    const Stats shown = bench::Measure(runs, nullptr, [&] { dialog.RefreshDisabledView(); });
    std::vector<double> disable;
    std::vector<double> enable;
    for (int run = 0; run < runs; ++run) {
        FillRunKey(1);
        tree.Select(Node(tree, kEnabledRun64));
        dialog.m_listEntries.SetSelected(0, true);
        double start = bench::NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0);
        disable.push_back(bench::NowMs() - start);
        tree.Select(Node(tree, kDisabledRun64));
        // Added at the end of its section.
        dialog.m_listEntries.SetSelected(dialog.m_listEntries.ItemCount() - 1, true);
        start = bench::NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_ENABLE, 0), 0);
        enable.push_back(bench::NowMs() - start);
    }
    bench::PrintRow(win::Format(L"store of %.0f MB shown (%d lines)", megabytes, kLines), shown, read);
    bench::PrintRow(L"disable of one entry into it", bench::FromSamples(disable), readWrite);
    bench::PrintRow(L"enable of one entry out of it", bench::FromSamples(enable), readWrite);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    bench::PrintNote(win::Format(L"peak working set of the benchmark after the store of %.0f MB: %.1f MB (%.1f times "
                                 L"the file; floors: reading its bytes, reading and writing them once)",
                                 megabytes, static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0),
                                 static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0) / megabytes));
    ::DeleteFileW(storePath.c_str());
    FillRunKey(0);
}

// The dialog is shown and each refresh drawn: a file's version block is read only when its row
// is drawn, so a refresh not drawn would leave out what the floor pays for the rows it shows.
void FolderRefreshRows(int runs, const std::wstring& versioned)
{
    const std::wstring folder = StartupFolder();
    bench::BareList floorList(12);
    for (int count : {10, 100, 1000, 6000}) {
        FillFolder(folder, count, versioned);
        CStartupDlg dialog;
        dialog.Create();
        ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
        dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kCurrentUserFolder));
        const Stats program = bench::Measure(runs, nullptr, [&] {
            dialog.RefreshEnabledView();
            ::UpdateWindow(dialog.m_listFiles.Hwnd());
        });
        const Stats floor = bench::Measure(runs, nullptr, [&] { bench::FloorFolderRefresh(floorList, folder); });
        PrintListRow(L"folder refresh, %d files, drawn", count, dialog.m_listFiles, program, floor);
    }
    ClearFolder(folder);
}

// 1,000 values whose commands name 50 programs, each run's programs fresh copies in a folder
// of their own, so no answer is known yet (a warm cache of none).
std::wstring FillRunKeyWithPrograms(int count, int programs, const std::wstring& source, int run)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = win::Format(L"%lsnolt-bench-publishers-%d\\", temp, run);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < programs; ++i) {
        ::CopyFileW(source.c_str(), win::Format(L"%lsprogram%02d.exe", folder.c_str(), i).c_str(), FALSE);
    }
    FillRunKeyWith(count, [&folder, programs](int i) {
        return win::Format(L"\"%lsprogram%02d.exe\" /startup", folder.c_str(), i % programs);
    });
    return folder;
}

void RemovePrograms(const std::wstring& folder, int programs)
{
    for (int i = 0; i < programs; ++i) {
        ::DeleteFileW(win::Format(L"%lsprogram%02d.exe", folder.c_str(), i).c_str());
    }
    ::RemoveDirectoryW(folder.c_str());
}

void PumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// The first paint of a refresh with the publishers asked for, beside the same refresh without
// them (the program before the column); then how long until every row's answer is in, the
// rows read as a scroll through the list would read them.
void PublisherRows(int runs, const std::wstring& source)
{
    constexpr int kCount = 1000;
    constexpr int kPrograms = 50;
    CStartupDlg dialog;
    dialog.Create();
    ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    const auto columns = dialog.m_entryRows.Columns();
    const auto publisher = std::find_if(columns.begin(), columns.end(), [](const report::ListColumn& column) {
        return column.id == report::ColumnId::Publisher;
    });
    const auto publisherColumn = static_cast<size_t>(publisher - columns.begin());
    std::vector<double> paint;
    std::vector<double> answers;
    std::vector<double> bare;
    const auto bareRefresh = [&] {
        dialog.m_entryRows.ShowPublishersIn(nullptr, nullptr);
        const double start = bench::NowMs();
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
        bare.push_back(bench::NowMs() - start);
    };
    for (int run = 0; run < runs; ++run) {
        const std::wstring folder = FillRunKeyWithPrograms(kCount, kPrograms, source, run);
        // Whichever refresh comes first meets the fresh files and values: the two take turns.
        if (run % 2 == 1) {
            bareRefresh();
        }
        dialog.m_entryRows.ShowPublishersIn(dialog.m_listEntries.Hwnd(), entries::UserPublisherCache());
        const double start = bench::NowMs();
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
        paint.push_back(bench::NowMs() - start);
        for (size_t row = 0; row < dialog.m_entryRows.RowCount(); ++row) {
            static_cast<void>(dialog.m_entryRows.CellText(row, publisherColumn));
        }
        while (!dialog.m_entryRows.ArePublishersIn() && bench::NowMs() - start < 30000) {
            PumpMessages();
            ::Sleep(1);
        }
        answers.push_back(bench::NowMs() - start);
        if (run % 2 == 0) {
            bareRefresh();
        }
        dialog.m_entryRows.Replace({});
        RemovePrograms(folder, kPrograms);
    }
    bench::PrintRow(win::Format(L"first paint, %d values of %d programs, publishers asked (floor: not asked)", kCount,
                                kPrograms),
                    bench::FromSamples(paint), bench::FromSamples(bare));
    const Stats all = bench::FromSamples(answers);
    bench::PrintNote(win::Format(L"every publisher of %d values of %d programs in, no answer known: median %.0f ms, "
                                 L"minimum %.0f ms (target: within 5000 ms)",
                                 kCount, kPrograms, all.median, all.minimum));
    dialog.m_entryRows.ShowPublishersIn(dialog.m_listEntries.Hwnd(), entries::UserPublisherCache());
    FillRunKey(0);
}

void FillKey(HKEY hive, const std::wstring& path, int count)
{
    win::UniqueKey key;
    ::RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(), nullptr);
    ::RegDeleteTreeW(key.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = win::Format(L"BenchEntry%05d", i);
        const std::wstring data = win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
        ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
}

std::wstring CommonStartupFolder()
{
    wchar_t path[MAX_PATH]{};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTUP, TRUE);
    return path;
}

// The ten locations of "Enabled Entries" (eight registry keys, two Startup folders) filled with
// `each` entries, or emptied.
void FillTenLocations(int each, const std::vector<std::wstring>& folders, const std::wstring& versioned)
{
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        FillKey(location.hive, location.keyPath, each);
    }
    for (const std::wstring& folder : folders) {
        if (each > 0) {
            FillFolder(folder, each, versioned);
        } else {
            ClearFolder(folder);
        }
    }
}

// Each of the ten locations' own floor in turn.
void TenLocationsFloor(const bench::BareList& registryList, const bench::BareList& folderList,
                       const std::vector<std::wstring>& folders)
{
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        bench::FloorRegistryRefresh(registryList, location.hive, location.keyPath, KEY_WOW64_64KEY);
    }
    for (const std::wstring& folder : folders) {
        bench::FloorFolderRefresh(folderList, folder);
    }
}

// "Enabled Entries": its ten locations of 1,000 entries each in one list, drawn, beside the sum
// of each location's own floor.
void EveryLocationRefreshRow(int runs, const std::wstring& versioned)
{
    constexpr int kEach = 1000;
    const std::vector<std::wstring> folders{StartupFolder(), CommonStartupFolder()};
    FillTenLocations(kEach, folders, versioned);
    CStartupDlg dialog;
    dialog.Create();
    ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, {L"Enabled Entries"}));
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    bench::BareList registryList(7);
    bench::BareList folderList(12);
    const Stats floor = bench::Measure(runs, nullptr, [&] { TenLocationsFloor(registryList, folderList, folders); });
    const int count = kEach * static_cast<int>(locations::RegistryLocations().size() + folders.size());
    PrintListRow(L"refresh of ten locations, %d entries, drawn", count, dialog.m_listEntries,
                 program, floor);
    FillTenLocations(0, folders, versioned);
}

// What an installer leaves in Active Setup: `count` components with a StubPath, every other one
// already run for the user.
void FillComponents(const std::wstring& components, int count, bool fill)
{
    for (int i = 0; i < count; ++i) {
        const std::wstring name = win::Format(L"{BENCH-%05d}", i);
        const std::wstring machine = components + L"\\" + name;
        const std::wstring user = std::wstring(L"Software\\Microsoft\\Active Setup\\Installed Components\\") + name;
        if (!fill) {
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, machine.c_str());
            ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, machine.c_str(), KEY_WOW64_64KEY, 0);
            ::RegDeleteKeyExW(HKEY_CURRENT_USER, user.c_str(), KEY_WOW64_64KEY, 0);
            continue;
        }
        const std::wstring version = win::Format(L"1,0,0,%d", i);
        const std::wstring stub = win::Format(L"\"C:\\Program Files\\Bench %05d\\setup.exe\" /user", i);
        const std::wstring title = win::Format(L"Bench Component %05d", i);
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, machine.c_str(), L"", REG_SZ, title.c_str(),
                          static_cast<DWORD>((title.size() + 1) * sizeof(wchar_t)));
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, machine.c_str(), L"StubPath", REG_SZ, stub.c_str(),
                          static_cast<DWORD>((stub.size() + 1) * sizeof(wchar_t)));
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, machine.c_str(), L"Version", REG_SZ, version.c_str(),
                          static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
        const DWORD installed = 1;
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, machine.c_str(), L"IsInstalled", REG_DWORD, &installed, sizeof(installed));
        if (i % 2 == 0) {
            ::RegSetKeyValueW(HKEY_CURRENT_USER, user.c_str(), L"Version", REG_SZ, version.c_str(),
                              static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
        }
    }
}

// RunOnceEx lists of `each` commands.
void FillRunOnceEx(const std::wstring& key, int lists, int each, bool fill)
{
    for (int list = 0; list < lists; ++list) {
        const std::wstring path = key + win::Format(L"\\%04d", list + 1);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
        for (int i = 0; fill && i < each; ++i) {
            const std::wstring name = win::Format(L"%d", i + 1);
            const std::wstring data = win::Format(L"\"C:\\Program Files\\Bench %05d\\step.exe\" /q", i);
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name.c_str(), REG_SZ, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        }
    }
}

// Each of the two policy Run keys, each view of Active Setup and of RunOnceEx (in lists of 50).
constexpr int kPolicyEach = 500;
constexpr int kComponentsEach = 250;
constexpr int kRunOnceExLists = 5;
constexpr int kRunOnceExEach = 50;
constexpr int kWinlogonValues = 3;  // the machine's Shell and Userinit, the user's Shell

// Every place below "Other Places" filled, or emptied.
void FillOtherPlaces(bool fill)
{
    for (const locations::RegistryLocation& location : locations::PolicyRunLocations()) {
        FillKey(location.hive, location.keyPath, fill ? kPolicyEach : 0);
    }
    FillComponents(locations::kActiveSetupKey64, kComponentsEach, fill);
    FillComponents(locations::kActiveSetupKey32, kComponentsEach, fill);
    FillRunOnceEx(locations::kRunOnceExKey64, kRunOnceExLists, kRunOnceExEach, fill);
    FillRunOnceEx(locations::kRunOnceExKey32, kRunOnceExLists, kRunOnceExEach, fill);
    const std::wstring userinit = L"C:\\windows\\system32\\userinit.exe,";
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (fill) {
            ::RegSetKeyValueW(hive, locations::kWinlogonKey, L"Shell", REG_SZ, L"explorer.exe", sizeof(L"explorer.exe"));
        } else {
            ::RegDeleteKeyValueW(hive, locations::kWinlogonKey, L"Shell");
        }
    }
    if (fill) {
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, locations::kWinlogonKey, L"Userinit", REG_SZ, userinit.c_str(),
                          static_cast<DWORD>((userinit.size() + 1) * sizeof(wchar_t)));
    }
}

// "Startup Entries" with every place filled: the ten locations of 1,000 entries each, the two
// policy Run keys of 500, 500 Active Setup components, 500 RunOnceEx commands and Winlogon's
// three values in one list, drawn, beside the sum of each location's own floor.
void AllPlacesRefreshRow(int runs, const std::wstring& versioned)
{
    constexpr int kEach = 1000;
    const std::vector<std::wstring> folders{StartupFolder(), CommonStartupFolder()};
    FillTenLocations(kEach, folders, versioned);
    FillOtherPlaces(true);
    CStartupDlg dialog;
    dialog.Create();
    ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
    dialog.m_treeLocations.Select(dialog.m_treeLocations.Root());
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.RefreshSelectedView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    bench::BareList registryList(7);
    bench::BareList folderList(12);
    const Stats floor = bench::Measure(runs, nullptr, [&] {
        TenLocationsFloor(registryList, folderList, folders);
        for (const locations::RegistryLocation& location : locations::PolicyRunLocations()) {
            bench::FloorRegistryRefresh(registryList, location.hive, location.keyPath, KEY_WOW64_64KEY);
        }
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            bench::FloorRegistryRefresh(registryList, hive, locations::kWinlogonKey, KEY_WOW64_64KEY);
        }
        for (const wchar_t* components : {locations::kActiveSetupKey64, locations::kActiveSetupKey32}) {
            bench::FloorSubkeysRefresh(registryList, HKEY_LOCAL_MACHINE, components, KEY_WOW64_64KEY, false);
        }
        for (const wchar_t* lists : {locations::kRunOnceExKey64, locations::kRunOnceExKey32}) {
            bench::FloorSubkeysRefresh(registryList, HKEY_LOCAL_MACHINE, lists, KEY_WOW64_64KEY, true);
        }
    });
    const int count = kEach * static_cast<int>(locations::RegistryLocations().size() + folders.size()) +
                      2 * kPolicyEach + 2 * kComponentsEach + 2 * kRunOnceExLists * kRunOnceExEach + kWinlogonValues;
    PrintListRow(L"refresh of every place, %d entries, drawn", count, dialog.m_listEntries, program, floor);
    FillOtherPlaces(false);
    FillTenLocations(0, folders, versioned);
}

// Typing "benchentry09999" into the search box over 10,000 rows, focused first as a user does
// (which reads the rows' cells): the slowest keystroke of each run, then every keystroke.
void SearchRow(int runs)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    CStartupDlg dialog;
    dialog.Create();
    ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
    const std::wstring typed = L"benchentry09999";
    std::vector<double> slowest;
    std::vector<double> each;
    bool found = true;
    for (int run = 0; run < runs; ++run) {
        dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
        dialog.RefreshEnabledView();  // rows read afresh: nothing of the last run's search is kept
        dialog.ClearSearch();
        dialog.m_treeLocations.Focus();
        dialog.FocusSearch();
        double worst = 0;
        for (const wchar_t c : typed) {
            const double start = bench::NowMs();
            ::SendMessageW(dialog.m_editSearch.Hwnd(), WM_CHAR, c, 1);
            ::UpdateWindow(dialog.m_listEntries.Hwnd());
            const double took = bench::NowMs() - start;
            each.push_back(took);
            worst = std::max(worst, took);
        }
        slowest.push_back(worst);
        found = found && dialog.m_listEntries.ItemCount() == 1;
    }
    dialog.ClearSearch();
    const wchar_t* note = found ? L"" : L" (row not found)";
    bench::PrintRow(win::Format(L"search, slowest keystroke, %d rows%ls", kCount, note), bench::FromSamples(slowest),
                    {});
    bench::PrintRow(win::Format(L"search, each keystroke, %d rows%ls", kCount, note), bench::FromSamples(each), {});
    FillRunKey(0);
}

// Disable then enable every row of a key; per-row times. Returns the medians per row.
std::pair<double, double> DisableEnableRows(int runs, int count)
{
    std::vector<double> disable;
    std::vector<double> enable;
    bool moved = true;
    for (int run = 0; run < runs && moved; ++run) {
        FillRunKey(count);
        CStartupDlg dialog;
        dialog.Create();
        win::TreeView& tree = dialog.m_treeLocations;
        tree.Select(Node(tree, kEnabledRun64));
        for (int i = 0; i < dialog.m_listEntries.ItemCount(); ++i) {
            dialog.m_listEntries.SetSelected(i, true);
        }
        double start = bench::NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0); // as the menu sends it
        disable.push_back((bench::NowMs() - start) / count);

        tree.Select(Node(tree, kDisabledRun64));
        moved = dialog.m_listEntries.ItemCount() == count;
        for (int i = 0; i < dialog.m_listEntries.ItemCount(); ++i) {
            dialog.m_listEntries.SetSelected(i, true);
        }
        start = bench::NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_ENABLE, 0), 0);
        enable.push_back((bench::NowMs() - start) / count);
    }
    if (!moved) {
        bench::PrintNote(win::Format(L"disable/enable, %d rows: not measured, the rows did not move", count));
        return {0, 0};
    }
    const Stats d = bench::FromSamples(disable);
    const Stats e = bench::FromSamples(enable);
    bench::PrintRow(win::Format(L"disable, %d rows (ms per row)", count), d, {});
    bench::PrintRow(win::Format(L"enable, %d rows (ms per row)", count), e, {});
    return {d.median, e.median};
}

// ---- the program as its own process -------------------------------------------------------------

struct Launched {
    win::UniqueKernelHandle process;
    HWND window = nullptr;
};

HWND FindTopWindow(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s.processId && ::IsWindowVisible(hwnd)) {
                s.found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// From process start to its main window shown and the process idle.
Launched LaunchUntilIdle(const std::wstring& exe, double& elapsed)
{
    Launched launched;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + exe + L"\"";
    const double start = bench::NowMs();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        elapsed = 0;
        return launched;
    }
    launched.process.reset(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    ::WaitForInputIdle(info.hProcess, 30000);
    while ((launched.window = FindTopWindow(info.dwProcessId)) == nullptr && bench::NowMs() - start < 30000) {
        ::Sleep(1);
    }
    elapsed = bench::NowMs() - start;
    return launched;
}

void Close(Launched& launched)
{
    if (launched.window != nullptr) {
        ::PostMessageW(launched.window, WM_COMMAND, IDCANCEL, 0);
    }
    if (launched.process && ::WaitForSingleObject(launched.process.get(), 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(launched.process.get(), 1);
    }
}

// The programs are started in turn, run after run, so that a change of the machine's load
// falls on all of them alike.
std::vector<Stats> StartupsOf(const std::vector<std::wstring>& exes, int runs)
{
    std::vector<std::vector<double>> samples(exes.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < exes.size(); ++i) {
            double elapsed = 0;
            Launched launched = LaunchUntilIdle(exes[i], elapsed);
            samples[i].push_back(elapsed);
            Close(launched);
        }
    }
    std::vector<Stats> stats;
    for (std::vector<double>& taken : samples) {
        stats.push_back(bench::FromSamples(std::move(taken)));
    }
    return stats;
}

void StartupRows(int runs, const std::wstring& program, const std::wstring& folder)
{
    const std::vector<Stats> startups =
        StartupsOf({program, folder + L"\\template_dialog.exe", folder + L"\\floor_dialog.exe"}, runs);
    bench::PrintRow(L"start-up to main window idle", startups[0], startups[2]);
    bench::PrintRow(L"start-up of its dialog doing nothing", startups[1], startups[2]);
    bench::PrintRow(L"start-up over its dialog doing nothing", startups[0], startups[1]);
}

// The tree is walked by position: item handles pass between processes, texts would not.
void PeakWorkingSetRow(const std::wstring& exe, int count)
{
    FillRunKey(count);
    double elapsed = 0;
    Launched launched = LaunchUntilIdle(exe, elapsed);
    const HWND tree = ::GetDlgItem(launched.window, IDC_TREE_LOCATIONS);
    auto next = [&](HTREEITEM item, UINT relation) {
        return reinterpret_cast<HTREEITEM>(
            ::SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    };
    HTREEITEM item = next(nullptr, TVGN_ROOT);
    for (int depth = 0; depth < 5; ++depth) {  // Enabled Entries, Registry, CurrentUser, Run, 32Bit
        item = next(item, TVGN_CHILD);
    }
    item = next(item, TVGN_NEXT);  // 64Bit
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    const auto rows = ::SendMessageW(::GetDlgItem(launched.window, IDC_LIST_ENTRIES), LVM_GETITEMCOUNT, 0, 0);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(launched.process.get(), &memory, sizeof(memory));
    bench::PrintNote(win::Format(L"peak working set of the program after listing %lld of %d values: %.1f MB",
                                 static_cast<long long>(rows), count,
                                 static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0)));
    Close(launched);
}

// --only NAME runs one group of rows (a name of the table in wmain), for a quick look at one measure.
std::wstring OnlyFrom(int argc, wchar_t** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--only") == 0) {
            return argv[i + 1];
        }
    }
    return {};
}

struct BenchGroup {
    const wchar_t* name;
    std::function<void()> run;
};

// Disable and Enable of 10, 100 and 1,000 rows, and how close to linear the larger two are.
void DisableEnableScaleRows(int runs)
{
    DisableEnableRows(runs, 10);
    const auto hundred = DisableEnableRows(runs, 100);
    const auto thousand = DisableEnableRows(runs, 1000);
    std::printf("\n");
    if (hundred.first > 0 && thousand.first > 0) {
        bench::PrintNote(win::Format(L"linearity, total time of 1,000 rows over 100 rows (linear is 10): disable "
                                     L"%.1f, enable %.1f",
                                     10 * thousand.first / hundred.first, 10 * thousand.second / hundred.second));
    }
}

int RunsFrom(int argc, wchar_t** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--runs") == 0) {
            return std::max(1, _wtoi(argv[i + 1]));
        }
    }
    return 9;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    win::ComScope com;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    SilentPrompts silent;
    win::ScopedSeam<win::Prompts> prompts(silent);

    const int runs = RunsFrom(argc, argv);
    const std::wstring folder = ProgramFolder();
    const std::wstring program = folder + L"\\..\\NoltStartupManager.exe";

    bench::PrintHeader(win::Format(L"Nolt Startup Manager benchmark: %d runs each, milliseconds", runs));
    const int moveRuns = std::max(1, runs / 3);
    const BenchGroup groups[] = {
        {L"startup", [&] { StartupRows(runs, program, folder); }},
        {L"registry", [&] { RegistryRefreshRows(runs); }},
        {L"fill", [&] { FillRows(runs); }},
        {L"sort", [&] { SortRows(runs); }},
        {L"store", [&] { StoreViewRow(std::max(1, runs / 3)); }},
        {L"switch", [&] { SwitchRefreshRow(runs); }},
        {L"folder", [&] { FolderRefreshRows(runs, folder + L"\\bench_versioned.dll"); }},
        {L"publishers", [&] { PublisherRows(std::max(1, runs / 3), program); }},
        {L"every-location", [&] { EveryLocationRefreshRow(runs, folder + L"\\bench_versioned.dll"); }},
        {L"all-places", [&] { AllPlacesRefreshRow(runs, folder + L"\\bench_versioned.dll"); }},
        {L"search", [&] { SearchRow(runs); }},
        {L"move", [&] { DisableEnableScaleRows(moveRuns); }},
        {L"memory", [&] { PeakWorkingSetRow(program, 10000); }},
        // Last: its peak working set is the benchmark's own, after every other row.
        {L"huge-store", [&] { HugeStoreRows(std::max(1, runs / 9)); }},
    };
    const std::wstring only = OnlyFrom(argc, argv);
    bool ran = false;
    for (const BenchGroup& group : groups) {
        if (only.empty() || only == group.name) {
            group.run();
            ran = true;
        }
    }
    if (!ran) {
        std::wstring names;
        for (const BenchGroup& group : groups) {
            names += std::wstring(names.empty() ? L"" : L", ") + group.name;
        }
        bench::PrintNote(L"no group of rows is named \"" + only + L"\"; the groups: " + names);
    }
    FillRunKey(0);
    return 0;
}
