// The benchmark: how fast the program answers, beside the floor the platform sets, measured
// in the same run on the same generated data. Prints one table; asserts nothing.
#include "ConsoleFloors.h"
#include "Floors.h"
#include "HugeStore.h"
#include "Timing.h"

#include "disabled/DisabledStore.h"
#include "entries/LastSeen.h"
#include "entries/Read.h"
#include "locations/Nodes.h"
#include "locations/StartupSwitch.h"
#include "locations/PackageRepository.h"
#include "report/Columns.h"
#include "res/resource.h"
#include "app/StartArguments.h"
#include "ui/ListedRows.h"
#include "ui/RememberedLook.h"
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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

using bench::Stats;

namespace {

// Holds no hive name: the registry calls pass HKEY_CURRENT_USER apart, while StoreViewRow puts the
// hive's name and a backslash in front to build a section header of the store.
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Answers every question with its default button and shows nothing.
class SilentPrompts : public win::Prompts {
public:
    int Message(HWND, const std::wstring&, const std::wstring&, UINT type) override
    {
        // The type also carries icon and default-button bits, so it is masked before comparing.
        // MB_YESNO | MB_ICONWARNING is 0x34; with MB_TYPEMASK (0x0F) that leaves 4, MB_YESNO, and
        // the answer is IDYES. Sets without a Yes button get IDOK.
        const UINT buttons = type & MB_TYPEMASK;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
};

std::wstring ProgramFolder()
{
    // The buffer is made MAX_PATH long, then cut to the length the call returns, so no trailing
    // nulls stay in the string. From C:\\bench\\Bench.exe the result is C:\\bench, without a
    // closing separator; callers add their own.
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/"));
}

// ---- generated data -------------------------------------------------------------------------

// The Run key emptied and filled with `count` values, the i-th holding commandOf(i).
void FillRunKeyWith(int count, const std::function<std::wstring(int)>& commandOf)
{
    // The 64-bit view is named outright so that the values land where the tree's "64Bit" node
    // reads them, whatever the bitness of the benchmark. RegDeleteTreeW with a null subkey removes
    // the contents and keeps the key itself, so the same handle can go on to write the new values.
    win::UniqueKey key;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(),
                      nullptr);
    ::RegDeleteTreeW(key.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        // Five digits keep the names equally long and distinct up to index 99999, which is enough
        // for the 100,000 values of WindowMemoryRows. SearchRow depends on this shape: with 10,000
        // values, 09999 ends exactly one name.
        const std::wstring name = win::Format(L"BenchEntry%05d", i);
        // A REG_SZ value is stored with its terminator and measured in bytes, hence size() + 1
        // wide characters times sizeof(wchar_t) in the call below.
        const std::wstring data = commandOf(i);
        ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
}

void FillRunKey(int count)
{
    // Value 7 becomes "C:\\Program Files\\Bench 00007\\app.exe" /startup /level=3, so no two
    // values share a path. A count of 0 never calls the lambda and just empties the key, which is
    // how the other rows clean up after themselves.
    FillRunKeyWith(count, [](int i) {
        return win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
    });
}

// A value here belongs to the Run value of the same name; that is why FillRunKeyWithSwitches
// writes both under one generated name.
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
    // The two choices are independent. Entry 4 is even and not a multiple of 3: bare name
    // bench4.exe, switch on. Entry 9 is odd and a multiple of 3: full path, switch off. As only
    // even i take the bare form, i % 10 yields just 0, 2, 4, 6 and 8, so the path search meets
    // five names again and again.
    for (int i = 0; i < count; ++i) {
        const std::wstring name = win::Format(L"BenchEntry%05d", i);
        const std::wstring data =
            i % 2 == 0 ? win::Format(L"bench%d.exe /startup /entry=%d", i % 10, i)
                       : win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
        ::RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        // The first byte carries the state, 0x03 for off and 0x02 for on; the initializer zeroes
        // the other eleven. For a switch that is off, the time goes in at offset 4, and the 8
        // bytes of a FILETIME then fill the array exactly to its end at 12.
        BYTE value[12] = {static_cast<BYTE>(i % 3 == 0 ? 0x03 : 0x02)};
        if (i % 3 == 0) {
            std::memcpy(value + 4, &now, sizeof(now));
        }
        ::RegSetValueExW(switches.get(), name.c_str(), 0, REG_BINARY, value, sizeof(value));
    }
}

std::wstring StartupFolder()
{
    // The closing TRUE of the call asks for the folder to be created when it is absent, so that a
    // fresh profile has somewhere for FillFolder to write.
    wchar_t path[MAX_PATH]{};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTUP, TRUE);
    return path;
}

void ClearFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    // A search that finds nothing to open, such as a folder that does not exist, counts as already
    // clear. The handle closes itself on each way out.
    win::UniqueFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        return;
    }
    do {
        // Subfolders and their contents stay. The same test also passes over the "." and ".."
        // entries, which carry the directory attribute.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        }
    } while (::FindNextFileW(search.get(), &found));
}

// Half executables with version blocks, half plain files.
void FillFolder(const std::wstring& folder, int count, const std::wstring& versioned)
{
    // The folder is cleared first so that it ends up with exactly `count` files; PrintListRow
    // later compares the list against that number. Files of any other origin in the folder go as
    // well.
    ClearFolder(folder);
    for (int i = 0; i < count; ++i) {
        // Even numbers get a copy of the versioned file under an .exe name, odd ones a four-byte
        // text file: a count of 10 makes App 0000, 0002 to 0008 and Note 0001 to 0009, five of
        // each.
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
    // Compares the whole label, case included, among the direct children alone, and gives null
    // when none matches. A label changed in the tree must therefore be changed in the paths below
    // too.
    for (HTREEITEM item = tree.FirstChild(parent); item != nullptr; item = tree.NextSibling(item)) {
        if (tree.ItemText(item) == label) {
            return item;
        }
    }
    return nullptr;
}

HTREEITEM Node(const win::TreeView& tree, const std::vector<std::wstring>& labels)
{
    // The walk begins at the root, so a path names the labels below it and leaves out the root's
    // own "Startup Entries". An empty path gives the root itself.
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
void PrintListRow(const std::wstring& what, int count, const win::ListView& list, const Stats& program,
                  const Stats& floor)
{
    // `what` is a format string with one %d for the count. Callers append the floor's description
    // to it before the call, so that text passes through the formatter as well and must hold no
    // percent sign. The count is checked after the measurement, against what the list shows at
    // that moment.
    bench::PrintRow(win::Format(what.c_str(), count) + (list.ItemCount() == count ? L"" : L" (rows missing)"),
                    program, floor);
}

std::wstring StorePath()
{
    const auto folder = disabled::GetDisabledStoreFolder();
    // The file name is joined on with no separator between, so the folder has to end in one.
    // Without a folder the path is empty, and it is handed to the floor like that.
    return folder ? *folder + disabled::kStoreFileName : std::wstring();
}

std::vector<int> WidthsOf(std::span<const report::ListColumn> columns)
{
    std::vector<int> widths;
    for (const report::ListColumn& column : columns) {
        widths.push_back(column.width);
    }
    return widths;
}

// Each start of the program and each dialog made here starts on the default look, not on
// what the last one remembered as it closed.
void ForgetLook()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRememberedLookKey);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kRememberedLookKey);
}

// The program's main dialog, made and shown as the program shows it, on the default look.
struct ShownDialog {
    ShownDialog()
    {
        // The look is cleared ahead of Create, which is when a remembered one would matter. The
        // window is shown without being activated, so it does not take the focus from whatever
        // runs beside it, and UpdateWindow paints its own waiting area at once instead of leaving
        // that to the message queue.
        ForgetLook();
        dialog.Create();
        ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(dialog.Hwnd());
    }
    CStartupDlg dialog;
};

// The size of the program's lists as its window opens: the floors' lists paint as many rows.
SIZE ProgramListSize()
{
    // The dialog lives only for this call; its list is measured and the window goes again on
    // return. wmain asks once, before the groups run, and hands the one size to the floors of the
    // refresh, folder and memory rows.
    ShownDialog shown;
    return bench::ClientSizeOf(shown.dialog.m_listEntries.Hwnd());
}

bench::RegistryFloor::Source SourceOf(const locations::RegistryLocation& location)
{
    std::wstring switchPath;
    // A location without a switch subkey keeps an empty path. With a subkey of Run the path
    // becomes the approved key, a backslash and Run.
    if (location.switchSubkey != nullptr) {
        switchPath = std::wstring(locations::kStartupApprovedKey) + L"\\" + location.switchSubkey;
    }
    return {location.hive, location.keyPath, locations::ViewFlag(location), switchPath, StorePath()};
}

const locations::RegistryLocation& CurrentUserRun64()
{
    // The result is dereferenced unchecked, so the table of locations must keep a "Run" entry
    // labelled "64Bit" under the current user. It names the same key that FillRunKey fills and
    // kEnabledRun64 selects; the three have to stay in step.
    return *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
}

const wchar_t kRegistryFloorText[] =
    L"a bare virtual list of the key's values (RegEnumValueW into one row of two strings each), its switch key "
    L"(RegEnumValueW into a map by name) and the store's bytes (ReadFile) read as the program reads them, shown, "
    L"stopped when the list has painted its visible rows (UpdateWindow)";

// The refresh of a key as the dialog shows it, shown and painted, beside the bare virtual list
// of the same reads.
void RegistryRefreshRow(int runs, const wchar_t* label, int count, SIZE listSize)
{
    ShownDialog shown;
    CStartupDlg& dialog = shown.dialog;
    // The selection is made before the clock starts, so that the cost of changing nodes stays out
    // of the samples. The key must already be filled by the caller, as selecting and refreshing
    // both show what is there now.
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    bench::RegistryFloor floor(WidthsOf(report::EntryListColumns()), listSize, {SourceOf(CurrentUserRun64())});
    // UpdateWindow sits inside the timed part because a paint is otherwise only queued: the
    // refresh would return with its drawing still undone and look cheaper than the floor, which
    // stops after its own paint.
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    const Stats bare = bench::Measure(runs, nullptr, [&] { floor.Refresh(); });
    PrintListRow(label + bench::FloorTag(kRegistryFloorText), count, dialog.m_listEntries, program, bare);
}

void RegistryRefreshRows(int runs, SIZE listSize)
{
    // Each size replaces the values of the one before. The last fill is left in the key; groups
    // that need other data fill it again for themselves.
    for (int count : {10, 1000, 10000}) {
        FillRunKey(count);
        RegistryRefreshRow(runs, L"registry refresh, %d values, drawn", count, listSize);
    }
}

void SwitchRefreshRow(int runs, SIZE listSize)
{
    constexpr int count = 1000;
    FillRunKeyWithSwitches(count);
    // The switch key is removed only after this call, since the program and its floor both read it
    // while they are measured. Left in place, it would switch off every third entry of the later
    // rows, whose generated names are the same.
    RegistryRefreshRow(runs, L"refresh, %d values, switches, half bare", count, listSize);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSwitchKey);
    ::RegDeleteKeyExW(HKEY_CURRENT_USER, kSwitchKey, KEY_WOW64_64KEY, 0);
}

// Every cell of the rows as the entries list draws them.
std::vector<std::vector<std::wstring>> CellsOf(const entries::Rows& rows)
{
    std::vector<std::vector<std::wstring>> cells;
    // The program's own row source is used without a list, so each text is made by the same code
    // that feeds the window. Every cell is read out here, ahead of any timing; the floor built
    // from the result has nothing left to format.
    ListedRows drawn(report::EntryListColumns());
    drawn.Replace(rows);
    for (size_t row = 0; row < drawn.RowCount(); ++row) {
        std::vector<std::wstring>& rowCells = cells.emplace_back();
        for (size_t column = 0; column < drawn.Columns().size(); ++column) {
            rowCells.push_back(drawn.CellText(row, column));
        }
    }
    return cells;
}

// The fill alone: 10,000 values, already read into rows, shown by the program's list beside a
// bare virtual list of their cells, both painted.
void FillRows(int runs, SIZE listSize)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    const locations::Node& leaf = locations::LeafOf(CurrentUserRun64(), locations::Side::Enabled);
    // The registry and the store are read once, outside the measurement. Both sides start from
    // these rows: the program gets them as rows, the floor as finished cell texts.
    const entries::Rows rows = entries::ReadLiveEntries(leaf, entries::StoreSnapshot::Read()).rows;
    std::vector<std::vector<std::wstring>> cells = CellsOf(rows);
    ShownDialog shown;
    CStartupDlg& dialog = shown.dialog;
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    // The cells are moved into the floor, as 10,000 rows of strings need not exist twice; `cells`
    // is not used after this.
    bench::CellsFloor floor(WidthsOf(report::EntryListColumns()), listSize, std::move(cells));
    const Stats program = bench::Measure(runs, nullptr, [&] {
        // The rows are replaced before the list is given their source, so that the list takes its
        // count from the new rows. The UpdateWindow that follows brings the paint into the sample.
        dialog.m_entryRows.Replace(rows);
        dialog.m_listEntries.SetSource(dialog.m_entryRows);
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    const Stats bare = bench::Measure(runs, nullptr, [&] { floor.Refresh(); });
    PrintListRow(L"fill after the read, %d values, drawn" +
                     bench::FloorTag(L"a bare virtual list told the number of rows already held as cells, painted"),
                 kCount, dialog.m_listEntries, program, bare);
}

// Header clicks on 10,000 rows, every tenth one selected: each click sorts the other way.
void SortRows(int runs)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    ForgetLook();
    // This dialog is created but never shown, so the samples hold the handling of the click and
    // the sort, with no painting of the list.
    CStartupDlg dialog;
    dialog.Create();
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
    const win::VirtualListView& list = dialog.m_listEntries;
    // Steps through 0, 10, 20 up to 9990, which makes 1,000 selected rows. The check after the
    // sorts expects that same number, kCount / 10; a list with missing rows also ends in the
    // "selection lost" note.
    for (int i = 0; i < list.ItemCount(); i += 10) {
        list.SetSelected(i, true);
    }
    // Builds the notification a list control sends its parent when a header is clicked. The dialog
    // tells the sender by the window and control id and the event by LVN_COLUMNCLICK. No item is
    // concerned, hence -1; iSubItem is the zero-based column, so 1 is the second one. The same
    // message serves every run.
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
    // A result of 0 from EnsureDisabledStoreFolder means that the folder is there. Otherwise a
    // note takes the place of the row, and the benchmark goes on.
    if (!folder || disabled::EnsureDisabledStoreFolder(*folder) != 0) {
        bench::PrintNote(L"store view: not measured, the store's folder cannot be made");
        return;
    }
    const std::wstring storePath = *folder + disabled::kStoreFileName;
    // The text starts with a byte order mark, since it is written below as raw UTF-16 wide
    // characters. The section header names the hive and key that the "Disabled Entries" node for
    // Run 64Bit stands for; under another header the 100,000 lines would not appear in the
    // selected view.
    std::wstring text = L"\xFEFF[HKEY_CURRENT_USER\\" + std::wstring(kRunKey) + L"]\r\n";
    for (int i = 0; i < kLines; ++i) {
        text += win::Format(L"Stored%06d=\"C:\\Program Files\\Stored %06d\\app.exe\" /startup\r\n", i, i);
    }
    {
        // The block ends the handle's life before the dialog is made. The file is opened with
        // share mode 0, so while this handle is open nobody else, the dialog included, can open
        // it. CREATE_ALWAYS replaces a store already at this path, and the file is deleted once
        // the row is printed.
        win::UniqueKernelHandle file(::CreateFileW(storePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                                   nullptr));
        DWORD written = 0;
        ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    }
    ForgetLook();
    CStartupDlg dialog;
    dialog.Create();
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kDisabledRun64));
    // Only the refresh is timed, without a paint, because the dialog is not shown; the row is
    // printed without a floor.
    const Stats shown = bench::Measure(runs, nullptr, [&] { dialog.RefreshDisabledView(); });
    PrintListRow(L"store view, %d lines of one section", kLines, dialog.m_listEntries, shown, {});
    ::DeleteFileW(storePath.c_str());
}

const wchar_t kSubkeysFloorText[] =
    L"a bare virtual list of each subkey's values (RegEnumKeyExW, RegEnumValueW into rows of cells), stopped when "
    L"the list has painted its visible rows";

// The dialog is shown and each refresh drawn: a file's version block is read only when its row
// is drawn, so a refresh not drawn would leave out what the floor pays for the rows it shows.
const wchar_t kFolderFloorText[] =
    L"a bare virtual list of the folder's files (FindFirstFileExW) and their switches (RegEnumValueW), a file's "
    L"version block read when its row is first painted, stopped when the list has painted its visible rows";

void FolderRefreshRows(int runs, const std::wstring& versioned, SIZE listSize)
{
    const std::wstring folder = StartupFolder();
    for (int count : {10, 100, 1000, 6000}) {
        FillFolder(folder, count, versioned);
        // Made after the folder is filled and destroyed at the end of each pass, so each size is
        // met by a new window that has nothing left over from the smaller folder.
        ShownDialog shown;
        CStartupDlg& dialog = shown.dialog;
        dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kCurrentUserFolder));
        // The folder is paired with the hive that holds its switches: the current user's for the
        // user's own Startup folder. AddTenLocationFloors makes the same pairing for both folders.
        bench::FolderFloor floor(WidthsOf(report::FolderListColumns()), listSize, {{folder, HKEY_CURRENT_USER}});
        const Stats program = bench::Measure(runs, nullptr, [&] {
            dialog.RefreshEnabledView();
            ::UpdateWindow(dialog.m_listFiles.Hwnd());
        });
        const Stats bare = bench::Measure(runs, nullptr, [&] { floor.Refresh(); });
        PrintListRow(L"folder refresh, %d files, drawn" + bench::FloorTag(kFolderFloorText), count,
                     dialog.m_listFiles, program, bare);
    }
    ClearFolder(folder);
}

// 1,000 values whose commands name 50 programs, each run's programs fresh copies in a folder
// of their own, so no answer is known yet (a warm cache of none).
std::wstring FillRunKeyWithPrograms(int count, int programs, const std::wstring& source, int run)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so the name follows it directly. The
    // folder made here ends in one too, and both the copies below and RemovePrograms rely on that
    // when they append a file name. The run number keeps the paths of one run apart from those of
    // the next.
    const std::wstring folder = win::Format(L"%lsnolt-bench-publishers-%d\\", temp, run);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < programs; ++i) {
        ::CopyFileW(source.c_str(), win::Format(L"%lsprogram%02d.exe", folder.c_str(), i).c_str(), FALSE);
    }
    FillRunKeyWith(count, [&folder, programs](int i) {
        // The remainder spreads the values over the programs: with 50 programs, value 57 names
        // program07.exe, and 1,000 values name each program 20 times.
        return win::Format(L"\"%lsprogram%02d.exe\" /startup", folder.c_str(), i % programs);
    });
    return folder;
}

void RemovePrograms(const std::wstring& folder, int programs)
{
    // Must get the same number of programs as the fill did, because RemoveDirectoryW removes only
    // an empty folder.
    for (int i = 0; i < programs; ++i) {
        ::DeleteFileW(win::Format(L"%lsprogram%02d.exe", folder.c_str(), i).c_str());
    }
    ::RemoveDirectoryW(folder.c_str());
}

void PumpMessages()
{
    MSG message;
    // Takes what is waiting and returns as soon as the queue is empty; it never blocks. The caller
    // brings its own pause between calls.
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
    // The column is looked up by its id, so a change in the order of columns does no harm. The
    // list must have a Publisher column: the index is used without a check.
    const auto publisher = std::find_if(columns.begin(), columns.end(), [](const report::ListColumn& column) {
        return column.id == report::ColumnId::Publisher;
    });
    const auto publisherColumn = static_cast<size_t>(publisher - columns.begin());
    std::vector<double> paint;
    std::vector<double> answers;
    std::vector<double> bare;
    // The floor of this row is the program itself with publishers turned off by the two null
    // arguments. That setting stays on the dialog, so each measured run with publishers sets the
    // window and cache again before it starts.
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
        // Set before the clock starts, so that only the refresh and what it asks for are counted.
        // Both times of this run, the first paint and the last answer, are taken from the one
        // start below.
        dialog.m_entryRows.ShowPublishersIn(dialog.m_listEntries.Hwnd(), entries::UserPublisherCache());
        const double start = bench::NowMs();
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
        paint.push_back(bench::NowMs() - start);
        // The texts are thrown away; reading the cell is what asks for a row's publisher. A paint
        // reads just the visible rows, so without this loop the rows further down would not have
        // been asked for.
        for (size_t row = 0; row < dialog.m_entryRows.RowCount(); ++row) {
            static_cast<void>(dialog.m_entryRows.CellText(row, publisherColumn));
        }
        // Handles messages while it waits, as the lookup was given the list's window and this
        // thread owns that window. The wait ends after 30 seconds, counted from the start of the
        // refresh; a run that reaches the limit enters the samples with about 30,000 ms.
        while (!dialog.m_entryRows.ArePublishersIn() && bench::NowMs() - start < 30000) {
            PumpMessages();
            ::Sleep(1);
        }
        answers.push_back(bench::NowMs() - start);
        if (run % 2 == 0) {
            bareRefresh();
        }
        // The rows are dropped before the programs they name are deleted, so the list no longer
        // shows files that are about to vanish.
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
    // A run with an even number ends with the bare refresh, which leaves publishers off. They are
    // turned on again here, so the dialog closes in the same state whichever refresh came last.
    dialog.m_entryRows.ShowPublishersIn(dialog.m_listEntries.Hwnd(), entries::UserPublisherCache());
    FillRunKey(0);
}

void FillKey(HKEY hive, const std::wstring& path, int count)
{
    // The counterpart of FillRunKeyWith for a hive and path of the caller's choice. It empties the
    // key first, so a count of 0 is the way to clean up. The generated names are the same in every
    // location; entries differ there by their key alone.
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
        // Both ways leave a folder with just the generated files: FillFolder clears before it
        // writes, and for 0 entries clearing is all there is to do.
        if (each > 0) {
            FillFolder(folder, each, versioned);
        } else {
            ClearFolder(folder);
        }
    }
}

using Floors = std::vector<std::unique_ptr<bench::VirtualFloor>>;

// Each of the ten locations' own floor.
void AddTenLocationFloors(Floors& floors, SIZE listSize, const std::vector<std::wstring>& folders)
{
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        // Each location gets a floor of its own, with its own list, held through the common base
        // so that registry and folder floors can stand in one vector. The order does not matter
        // for the result, because the floors are timed as a whole.
        floors.push_back(std::make_unique<bench::RegistryFloor>(WidthsOf(report::EntryListColumns()), listSize,
                                                                std::vector{SourceOf(location)}));
    }
    // Matched to `folders` by index: the user's Startup folder has to come first and the common
    // one second, and there may be no more than these two. Both callers build their list in that
    // order.
    const std::vector<HKEY> switchHives{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (size_t i = 0; i < folders.size(); ++i) {
        floors.push_back(std::make_unique<bench::FolderFloor>(
            WidthsOf(report::FolderListColumns()), listSize,
            std::vector<bench::FolderFloor::Source>{{folders[i], switchHives[i]}}));
    }
}

Stats MeasureFloors(int runs, const Floors& floors)
{
    // All floors are refreshed within a single sample, so the median and minimum are those of the
    // whole sum. Adding up medians taken floor by floor would give another figure.
    return bench::Measure(runs, nullptr, [&] {
        for (const auto& each : floors) {
            each->Refresh();
        }
    });
}

std::wstring SumOfFloorsTag()
{
    return bench::FloorTag(L"the sum of each location's own floor:" + bench::FloorTag(kRegistryFloorText) +
                           L" for a key," + bench::FloorTag(kFolderFloorText) + L" for a folder," +
                           bench::FloorTag(kSubkeysFloorText) + L" for Active Setup and RunOnceEx");
}

// "Enabled Entries": its ten locations of 1,000 entries each in one list, drawn, beside the sum
// of each location's own floor.
void EveryLocationRefreshRow(int runs, const std::wstring& versioned, SIZE listSize)
{
    constexpr int kEach = 1000;
    const std::vector<std::wstring> folders{StartupFolder(), CommonStartupFolder()};
    FillTenLocations(kEach, folders, versioned);
    ShownDialog shown;
    CStartupDlg& dialog = shown.dialog;
    // Selecting a parent node gathers everything below it in one list, so files from the Startup
    // folders show up in m_listEntries here, not in m_listFiles as in FolderRefreshRows.
    dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, {L"Enabled Entries"}));
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.RefreshEnabledView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    Floors floors;
    AddTenLocationFloors(floors, listSize, folders);
    const Stats floor = MeasureFloors(runs, floors);
    // Eight registry locations and two folders of 1,000 entries each give 10,000. The number of
    // locations comes from the table, so a location added there changes the expected count with
    // it.
    const int count = kEach * static_cast<int>(locations::RegistryLocations().size() + folders.size());
    PrintListRow(L"refresh of ten locations, %d entries, drawn" + SumOfFloorsTag(), count, dialog.m_listEntries,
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
        // The user's side has one path for both machine views. FillOtherPlaces calls this for the
        // 64-bit and the 32-bit key with the same names, so the second call writes the same user
        // keys again, with the same versions.
        const std::wstring user = std::wstring(L"Software\\Microsoft\\Active Setup\\Installed Components\\") + name;
        // Emptying takes the same names as filling, so `count` has to match the earlier fill.
        // Components that are not named {BENCH-…} are left alone.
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
        // Active Setup compares the user's Version with the machine's to tell whether a component
        // has run. Component 4 has 1,0,0,4 on both sides and counts as done; component 5 has no
        // user key and is still to run. All of them enter the expected count of
        // AllPlacesRefreshRow.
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
        // Lists are numbered from 0001 and their values from 1. Each list is deleted first in
        // either case, so filling starts from nothing, and with `fill` false the inner loop ends
        // before its first pass, leaving the deletion as the only effect.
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
// Applies to each of the two views, 64-bit and 32-bit, and so counts twice in the expected total,
// as do the RunOnceEx numbers below: 5 lists of 50 commands are 250 a view and 500 together.
constexpr int kComponentsEach = 250;
constexpr int kRunOnceExLists = 5;
constexpr int kRunOnceExEach = 50;
constexpr int kWinlogonValues = 3;  // the machine's Shell and Userinit, the user's Shell

// Every place below "Other Places" filled, or emptied.
constexpr int kPackages = 150;
// Has to divide kPackages evenly, because FillPackages uses the quotient as its step: 150 / 10 is
// 15, and the packages 0, 15 up to 135 are ten. With 8 the step would be 18, which hits nine
// packages, and the expected count would no longer fit.
constexpr int kPackagesWithTask = 10;  // every fifteenth

std::wstring BenchPackagesFolder()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Unlike the folder of FillRunKeyWithPrograms, this one has no closing separator; FillPackages
    // adds it before each name.
    return std::wstring(temp) + L"nolt-bench-packages";
}

// A system's packages as the repository keeps them: most (frameworks, apps without one) declare
// no startup task, every fifteenth one.
void FillPackages(bool fill)
{
    const std::wstring folder = BenchPackagesFolder();
    for (int i = 0; i < kPackages; ++i) {
        const std::wstring fullName = win::Format(L"Bench.App%03d_1.0.0.0_x64__8wekyb3d8bbwe", i);
        const std::wstring key = std::wstring(locations::kPackageRepositoryKey) + L"\\" + fullName;
        const std::wstring root = folder + L"\\" + fullName;
        // The manifest goes before its folder, since RemoveDirectoryW needs an empty one. For the
        // same reason the folder shared by all packages is removed only after the loop.
        if (!fill) {
            ::DeleteFileW((root + L"\\AppxManifest.xml").c_str());
            ::RemoveDirectoryW(root.c_str());
            ::RegDeleteKeyExW(HKEY_CURRENT_USER, key.c_str(), KEY_WOW64_64KEY, 0);
            continue;
        }
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::CreateDirectoryW(root.c_str(), nullptr);
        // Either a whole Extensions element with one startup task or nothing. It is put into the
        // Application element below, so packages with and without a task differ in this part
        // alone, and reading either kind means going through an otherwise equal manifest.
        const std::string task = i % (kPackages / kPackagesWithTask) == 0
                                     ? "<Extensions><uap5:Extension Category=\"windows.startupTask\" Executable=\"Tray.exe\" "
                                       "EntryPoint=\"Windows.FullTrustApplication\"><uap5:StartupTask TaskId=\"Tray\" "
                                       "Enabled=\"true\" DisplayName=\"ms-resource:TrayName\"/></uap5:Extension></Extensions>"
                                     : "";
        // Kept as narrow text because the declaration says UTF-8; the content is plain ASCII, so
        // the bytes are the same. The uap5 prefix used by the task has to be declared on the
        // Package element even in manifests that have no task, as the head is shared.
        const std::string manifest =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Package xmlns=\"http://schemas.microsoft.com/appx/manifest/"
            "foundation/windows10\" xmlns:uap=\"http://schemas.microsoft.com/appx/manifest/uap/windows10\" "
            "xmlns:uap5=\"http://schemas.microsoft.com/appx/manifest/uap/windows10/5\">\n<Identity Name=\"Bench.App\" "
            "Publisher=\"CN=Bench\" Version=\"1.0.0.0\" ProcessorArchitecture=\"x64\"/>\n<Properties><DisplayName>"
            "ms-resource:AppName</DisplayName><PublisherDisplayName>Bench</PublisherDisplayName><Logo>a.png</Logo>"
            "</Properties>\n<Applications><Application Id=\"App\" Executable=\"App.exe\" "
            "EntryPoint=\"Windows.FullTrustApplication\"><uap:VisualElements DisplayName=\"ms-resource:AppName\" "
            "Description=\"Bench\" BackgroundColor=\"transparent\" Square150x150Logo=\"a.png\" Square44x44Logo=\"b.png\"/>" +
            task + "</Application></Applications>\n</Package>\n";
        (void)win::ReplaceWholeFile(root + L"\\AppxManifest.xml", manifest);
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), locations::kPackageRootValue, REG_SZ, root.c_str(),
                          static_cast<DWORD>((root.size() + 1) * sizeof(wchar_t)));
    }
    if (!fill) {
        ::RemoveDirectoryW(folder.c_str());
    }
}

void FillOtherPlaces(bool fill)
{
    FillPackages(fill);
    for (const locations::RegistryLocation& location : locations::PolicyRunLocations()) {
        // A count of 0 empties the key, so filling and clearing are one call here. The functions
        // below take the flag instead, because they remove named subkeys.
        FillKey(location.hive, location.keyPath, fill ? kPolicyEach : 0);
    }
    FillComponents(locations::kActiveSetupKey64, kComponentsEach, fill);
    FillComponents(locations::kActiveSetupKey32, kComponentsEach, fill);
    FillRunOnceEx(locations::kRunOnceExKey64, kRunOnceExLists, kRunOnceExEach, fill);
    FillRunOnceEx(locations::kRunOnceExKey32, kRunOnceExLists, kRunOnceExEach, fill);
    const std::wstring userinit = L"C:\\windows\\system32\\userinit.exe,";
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // The size passed for the literal is in bytes and includes its terminator: explorer.exe
        // has 12 characters, so 13 wide characters make 26 bytes. The strings held in a wstring
        // need the + 1 that sizeof of a literal already contains.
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
// policy Run keys of 500, 500 Active Setup components, 500 RunOnceEx commands, Winlogon's
// three values and the startup tasks of 150 packages in one list, drawn, beside the sum of each
// location's own floor.
void AllPlacesRefreshRow(int runs, const std::wstring& versioned, SIZE listSize)
{
    constexpr int kEach = 1000;
    const std::vector<std::wstring> folders{StartupFolder(), CommonStartupFolder()};
    FillTenLocations(kEach, folders, versioned);
    FillOtherPlaces(true);
    ShownDialog shown;
    CStartupDlg& dialog = shown.dialog;
    // The root covers both the enabled entries and the other places. RefreshSelectedView is called
    // because the selected node is not one of the "Enabled Entries" that the earlier rows refresh.
    dialog.m_treeLocations.Select(dialog.m_treeLocations.Root());
    const Stats program = bench::Measure(runs, nullptr, [&] {
        dialog.RefreshSelectedView();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());
    });
    Floors floors;
    AddTenLocationFloors(floors, listSize, folders);
    const std::vector<int> widths = WidthsOf(report::EntryListColumns());
    for (const locations::RegistryLocation& location : locations::PolicyRunLocations()) {
        floors.push_back(std::make_unique<bench::RegistryFloor>(widths, listSize, std::vector{SourceOf(location)}));
    }
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // Winlogon's values have neither a switch key nor a part in the store here, so the last
        // two fields stay empty. Two floors stand for the two hives, whichever of the three values
        // each holds.
        floors.push_back(std::make_unique<bench::RegistryFloor>(
            widths, listSize,
            std::vector<bench::RegistryFloor::Source>{{hive, locations::kWinlogonKey, KEY_WOW64_64KEY, {}, {}}}));
    }
    for (const wchar_t* components : {locations::kActiveSetupKey64, locations::kActiveSetupKey32}) {
        floors.push_back(std::make_unique<bench::SubkeysFloor>(
            widths, listSize, bench::SubkeysFloor::Source{HKEY_LOCAL_MACHINE, components, KEY_WOW64_64KEY, false}));
    }
    for (const wchar_t* lists : {locations::kRunOnceExKey64, locations::kRunOnceExKey32}) {
        floors.push_back(std::make_unique<bench::SubkeysFloor>(
            widths, listSize, bench::SubkeysFloor::Source{HKEY_LOCAL_MACHINE, lists, KEY_WOW64_64KEY, true}));
    }
    floors.push_back(std::make_unique<bench::PackagesFloor>(
        widths, listSize,
        bench::PackagesFloor::Source{locations::kPackageRepositoryKey, locations::kPackageRootValue,
                                     locations::kManifestFile}));
    const Stats floor = MeasureFloors(runs, floors);
    // 1,000 times 10 locations is 10,000; the policy keys add 1,000, Active Setup 500, RunOnceEx
    // 500, Winlogon 3 and the packages 10, which makes 12,013. A change to what the fills write
    // has to show up here too, or the row is printed with "(rows missing)".
    const int count = kEach * static_cast<int>(locations::RegistryLocations().size() + folders.size()) +
                      2 * kPolicyEach + 2 * kComponentsEach + 2 * kRunOnceExLists * kRunOnceExEach + kWinlogonValues +
                      kPackagesWithTask;
    PrintListRow(L"refresh of every place, %d entries, drawn" + SumOfFloorsTag(), count, dialog.m_listEntries,
                 program, floor);
    // Emptied only now, as the floors above read the same keys, folders and packages that the
    // program did.
    FillOtherPlaces(false);
    FillTenLocations(0, folders, versioned);
}

// Typing "benchentry09999" into the search box over 10,000 rows, focused first as a user does
// (which reads the rows' cells): the slowest keystroke of each run, then every keystroke.
void SearchRow(int runs)
{
    constexpr int kCount = 10000;
    FillRunKey(kCount);
    ForgetLook();
    CStartupDlg dialog;
    dialog.Create();
    ::ShowWindow(dialog.Hwnd(), SW_SHOWNOACTIVATE);
    // The floor: the bare list of the same cells told the counts the keystrokes leave (1,000,
    // 100, 10, 1 of 10,000) and painted each time; its slowest step a run, measured in turn
    // with the program's run so that the machine's load falls on both alike.
    const locations::Node& leaf = locations::LeafOf(CurrentUserRun64(), locations::Side::Enabled);
    // The floor takes its size from this dialog's own list, and its cells are read once from the
    // same 10,000 values. It is told how many of its rows to show and does no searching.
    bench::CellsFloor floor(WidthsOf(report::EntryListColumns()), bench::ClientSizeOf(dialog.m_listEntries.Hwnd()),
                            CellsOf(entries::ReadLiveEntries(leaf, entries::StoreSnapshot::Read()).rows));
    // All names begin with BenchEntry0, so the first 11 characters keep all 10,000 rows. The next
    // four narrow them: 09 leaves 1,000, 099 leaves 100, 0999 leaves 10 and 09999 the last one.
    // The lower case counts on a search that ignores case.
    const std::wstring typed = L"benchentry09999";
    std::vector<double> slowest;
    std::vector<double> each;
    std::vector<double> floorSlowest;
    bool found = true;
    for (int run = 0; run < runs; ++run) {
        dialog.m_treeLocations.Select(Node(dialog.m_treeLocations, kEnabledRun64));
        dialog.RefreshEnabledView();  // rows read afresh: nothing of the last run's search is kept
        dialog.ClearSearch();
        ::UpdateWindow(dialog.m_listEntries.Hwnd());  // as the user sees it before typing
        // The focus goes to the tree first so that FocusSearch is a real change of focus in each
        // run. In later runs the search box would still have it from the typing before. This
        // happens ahead of the first timed keystroke.
        dialog.m_treeLocations.Focus();
        dialog.FocusSearch();
        double worst = 0;
        for (const wchar_t c : typed) {
            // SendMessageW returns once the edit box has handled the character, including whatever
            // the dialog does in answer before returning. With the paint that follows, a sample
            // spans from the key to the new rows on the screen.
            const double start = bench::NowMs();
            ::SendMessageW(dialog.m_editSearch.Hwnd(), WM_CHAR, c, 1);
            ::UpdateWindow(dialog.m_listEntries.Hwnd());
            const double took = bench::NowMs() - start;
            each.push_back(took);
            worst = std::max(worst, took);
        }
        slowest.push_back(worst);
        // Stays false once a run has ended with anything other than a single row; both printed
        // rows then carry the note.
        found = found && dialog.m_listEntries.ItemCount() == 1;

        // Back to the full list, outside the timing, so that the first timed step is a fall from
        // 10,000 to 1,000 rows in each run.
        floor.ShowFirst(kCount);
        double floorWorst = 0;
        for (const size_t count : {1000, 100, 10, 1}) {
            const double start = bench::NowMs();
            floor.ShowFirst(count);
            floorWorst = std::max(floorWorst, bench::NowMs() - start);
        }
        floorSlowest.push_back(floorWorst);
    }
    dialog.ClearSearch();
    const wchar_t* note = found ? L"" : L" (row not found)";
    bench::PrintRow(win::Format(L"search, slowest keystroke, %d rows%ls", kCount, note) +
                        bench::FloorTag(L"a bare virtual list of the same cells told the counts the keystrokes leave "
                                        L"(1,000, 100, 10, 1 of 10,000) and painted, its slowest step"),
                    bench::FromSamples(slowest), bench::FromSamples(floorSlowest));
    bench::PrintRow(win::Format(L"search, each keystroke, %d rows%ls", kCount, note), bench::FromSamples(each), {});
    FillRunKey(0);
}

// Disable then enable every row of a key; per-row times. Returns the medians per row.
std::pair<double, double> DisableEnableRows(int runs, int count)
{
    std::vector<double> disable;
    std::vector<double> enable;
    bool moved = true;
    // Stops at the first run whose rows did not arrive on the disabled side, since timing an
    // enable of missing rows would mean nothing. The key is filled anew each time, so a run does
    // not start from what the last one left.
    for (int run = 0; run < runs && moved; ++run) {
        FillRunKey(count);
        ForgetLook();
        CStartupDlg dialog;
        dialog.Create();
        win::TreeView& tree = dialog.m_treeLocations;
        tree.Select(Node(tree, kEnabledRun64));
        for (int i = 0; i < dialog.m_listEntries.ItemCount(); ++i) {
            dialog.m_listEntries.SetSelected(i, true);
        }
        double start = bench::NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0); // as the menu sends it
        // SendMessageW comes back when the command is finished, so the whole move is in the
        // sample. Questions on the way are answered by SilentPrompts; a real message box would
        // halt the run. Dividing by the count gives time per row, comparable between 10, 100 and
        // 1,000 rows.
        disable.push_back((bench::NowMs() - start) / count);

        tree.Select(Node(tree, kDisabledRun64));
        // Checked on the disabled side after the tree has moved there: all `count` rows must show
        // up, or the measurement is given up.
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
        // Zeros tell wmain that there is no result; it tests for values above 0 before it divides
        // one by another.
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
    // Null until the process shows a visible top window, and still null in a Launched whose
    // process never did. Close checks for that before it posts anything.
    HWND window = nullptr;
};

HWND FindTopWindow(DWORD processId)
{
    // EnumWindows takes a plain function, so the lambda can capture nothing; the wanted process id
    // and the result travel through this struct by way of the LPARAM.
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            // Hidden windows of the process are passed over, as they are not what the user waits
            // for. Returning FALSE ends the enumeration at the first match; without a match the
            // result stays null.
            if (owner == s.processId && ::IsWindowVisible(hwnd)) {
                s.found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether the window or a shown window inside it still waits to be painted.
bool WaitsForPaint(HWND window)
{
    // Only asks whether the update region is empty; with FALSE nothing is erased, and the region
    // is not validated, so asking does not change what it measures.
    if (::GetUpdateRect(window, nullptr, FALSE)) {
        return true;
    }
    bool waits = false;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM context) -> BOOL {
            // Hidden children are left out because they get no paint while hidden, and a region
            // pending in one would keep the wait going until it timed out.
            if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) {
                *reinterpret_cast<bool*>(context) = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&waits));
    return waits;
}

constexpr double kPatienceMs = 60000;

// A millisecond's wait that handles this thread's messages: a program that sends a message to
// every top window (as the shell's start-up does) waits for the benchmark's windows too.
void PumpForAMillisecond()
{
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, 0);
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Until the window is shown and every part of it painted once: the first drawn frame, told the
// same way for every program. Returns false when it did not come in time.
bool WaitUntilDrawn(DWORD processId, HWND& window, double since)
{
    while (bench::NowMs() - since < kPatienceMs) {
        // The window is looked up only while it is unknown. LaunchUntilDrawn passes null and gets
        // the window found; RunWindow passes the one it has, to wait for the paint after a
        // refresh. The limit runs from `since`, which is the start of the process in the first
        // case.
        if (window == nullptr) {
            window = FindTopWindow(processId);
        }
        if (window != nullptr && !WaitsForPaint(window)) {
            return true;
        }
        PumpForAMillisecond();
    }
    return false;
}

// From process start to its first drawn frame.
Launched LaunchUntilDrawn(const std::wstring& exe, const std::wstring& arguments, double& elapsed)
{
    ForgetLook();
    Launched launched;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // The path is quoted because it may contain spaces, and arguments follow after one space. It
    // is kept in a non-const string because CreateProcessW may write into the command line it is
    // given.
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    const double start = bench::NowMs();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        // An elapsed time of 0 stands for "no first frame", both here and when the wait below runs
        // out; RunWindow tests for it.
        elapsed = 0;
        return launched;
    }
    // Both handles that CreateProcessW returns have to be closed: the process handle passes to the
    // result, the thread handle closes on return. When the window was not drawn in time the
    // process is still returned, so that the caller's Close can end it.
    launched.process.reset(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    const bool drawn = WaitUntilDrawn(info.dwProcessId, launched.window, start);
    elapsed = drawn ? bench::NowMs() - start : 0;
    return launched;
}

void Close(Launched& launched)
{
    // Not IDCANCEL: Esc does not close the program's window.
    if (launched.window != nullptr) {
        ::PostMessageW(launched.window, WM_CLOSE, 0, 0);
    }
    // A launch that failed has no process and is passed over. A program that has not ended 10
    // seconds after WM_CLOSE is terminated, so that it cannot run on beside the next start.
    if (launched.process && ::WaitForSingleObject(launched.process.get(), 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(launched.process.get(), 1);
    }
}

struct Start {
    std::wstring exe;
    std::wstring arguments;
};

// The programs are started in turn, run after run, so that a change of the machine's load
// falls on all of them alike.
std::vector<Stats> StartupsOf(const std::vector<Start>& starts, int runs)
{
    std::vector<std::vector<double>> samples(starts.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < starts.size(); ++i) {
            double elapsed = 0;
            Launched launched = LaunchUntilDrawn(starts[i].exe, starts[i].arguments, elapsed);
            samples[i].push_back(elapsed);
            // Closed before the next one starts, so two measured programs do not run at once.
            Close(launched);
        }
    }
    std::vector<Stats> stats;
    for (std::vector<double>& taken : samples) {
        stats.push_back(bench::FromSamples(std::move(taken)));
    }
    return stats;
}

INT_PTR CALLBACK DoNothingProc(HWND, UINT message, WPARAM, LPARAM)
{
    // True for WM_INITDIALOG lets the system set the default focus; false for any other message
    // leaves it to the dialog's default handling.
    return message == WM_INITDIALOG;
}

// Made, shown and painted in this process, where the libraries are loaded already: what of
// the start-up is the window's own work.
Stats InProcessStart(int runs, const std::function<HWND()>& make, const std::function<void()>& unmake)
{
    // Runs ahead of each sample. The old window is destroyed first and the look forgotten after
    // it, since a closing dialog writes its look; the other way round, the next one would start on
    // it.
    auto before = [&unmake] {
        unmake();
        ForgetLook();
    };
    const Stats stats = bench::Measure(runs, before, [&] {
        // RDW_ALLCHILDREN with RDW_UPDATENOW paints the controls before the call returns.
        // UpdateWindow would paint the window itself and leave its children's paints waiting.
        const HWND made = make();
        ::ShowWindow(made, SW_SHOWNOACTIVATE);
        ::RedrawWindow(made, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
    unmake();
    return stats;
}

void StartupRows(int runs, const std::wstring& program, const std::wstring& folder)
{
    const std::wstring templateExe = folder + L"\\template_dialog.exe";
    // The results keep this order and are used by index below: 0 the program, 1 its dialog doing
    // nothing, 2 the same without COM, 3 the smallest dialog. A start put in between shifts the
    // rows after it.
    const std::vector<Stats> startups = StartupsOf(
        {{program, {}}, {templateExe, {}}, {templateExe, L"--no-com"}, {folder + L"\\floor_dialog.exe", {}}}, runs);
    const std::wstring bare = bench::FloorTag(
        L"the smallest dialog program (one button, built alike), started until it and its controls are painted "
        L"once (no update region left)");
    const std::wstring template_ = bench::FloorTag(
        L"the program's own dialog from its resources with a procedure that does nothing, started until painted");
    bench::PrintRow(L"start-up to the first drawn frame" + bare, startups[0], startups[3]);
    bench::PrintRow(L"start-up of its dialog doing nothing" + bare, startups[1], startups[3]);
    bench::PrintRow(L"start-up of it doing nothing, without COM" + bare, startups[2], startups[3]);
    bench::PrintRow(L"start-up over its dialog doing nothing" + template_, startups[0], startups[1]);

    std::unique_ptr<CStartupDlg> dialog;
    const Stats ours = InProcessStart(
        runs,
        [&dialog] {
            dialog = std::make_unique<CStartupDlg>(nullptr, StartNodePath(L""));
            dialog->Create();
            return dialog->Hwnd();
        },
        [&dialog] { dialog.reset(); });
    HWND bareDialog = nullptr;
    const Stats nothing = InProcessStart(
        runs,
        [&bareDialog] {
            // The template is loaded from the benchmark's own module, so the benchmark has to be
            // linked with the program's dialog resource.
            bareDialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_STARTUPMANAGER_DIALOG),
                                              nullptr, &DoNothingProc, 0);
            return bareDialog;
        },
        [&bareDialog] {
            // InProcessStart calls this before the first window exists, so a null handle is
            // expected. The exchange clears the variable as the window is destroyed, and no second
            // call can meet a dead handle.
            if (bareDialog != nullptr) {
                ::DestroyWindow(std::exchange(bareDialog, nullptr));
            }
        });
    bench::PrintRow(L"its window made and drawn, in process" +
                        bench::FloorTag(L"the same dialog template with a procedure that does nothing, made, shown "
                                        L"and painted in the benchmark's process"),
                    ours, nothing);
}

double PeakMegabytes(HANDLE process)
{
    // Zeroed, so a failed query reads as 0 MB. The peak belongs to the process's whole life and
    // cannot fall: a later reading at the same value means that the steps between needed no more
    // than before.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(process, &memory, sizeof(memory));
    return static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// What a window costs in memory and time over many values: started on the key, then read again
// `refreshes` times, each refresh waited for until painted, then closed (the close writes the
// record of the last look).
struct WindowRun {
    // 0 means that the window was not drawn in time; the other figures are then 0 as well and
    // `complete` stays false.
    double startMs = 0;
    double peakAfterStart = 0;  // MB
    double peakAfterOne = 0;
    double peakAfterAll = 0;
    double closeMs = 0;
    double peakAtClose = 0;  // MB, through the close until the process ended
    bool complete = false;
};

constexpr DWORD kClosePollMs = 2;

// Closed as the user closes it; Wine cannot tell an ended process's memory, so the peak is read
// while it closes, the last reading before its end standing for it.
void CloseMeasured(Launched& launched, WindowRun& run)
{
    const double start = bench::NowMs();
    if (launched.window != nullptr) {
        ::PostMessageW(launched.window, WM_CLOSE, 0, 0);
    }
    SIZE_T peak = 0;
    // The wait is the polling pause as well: it returns early when the process ends and after
    // kClosePollMs when it has not. Each timeout takes one more reading. A process that ends
    // within the first wait leaves the peak at 0.
    while (::WaitForSingleObject(launched.process.get(), kClosePollMs) == WAIT_TIMEOUT) {
        // On giving up, closeMs and peakAtClose keep their zeros, so a close that had to be forced
        // is not reported as a time.
        if (bench::NowMs() - start > kPatienceMs) {
            ::TerminateProcess(launched.process.get(), 1);
            return;
        }
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof(memory);
        if (::GetProcessMemoryInfo(launched.process.get(), &memory, sizeof(memory))) {
            peak = std::max(peak, memory.PeakWorkingSetSize);
        }
    }
    run.closeMs = bench::NowMs() - start;
    run.peakAtClose = static_cast<double>(peak) / (1024.0 * 1024.0);
}

WindowRun RunWindow(const std::wstring& exe, const std::wstring& arguments, WORD refreshCommand, int refreshes)
{
    WindowRun run;
    Launched launched = LaunchUntilDrawn(exe, arguments, run.startMs);
    // Without a first frame there is nothing to refresh or weigh; the process is ended the plain
    // way and the empty record returned.
    if (run.startMs == 0) {
        Close(launched);
        return run;
    }
    run.peakAfterStart = PeakMegabytes(launched.process.get());
    DWORD processId = ::GetProcessId(launched.process.get());
    run.complete = true;
    for (int i = 1; i <= refreshes && run.complete; ++i) {
        DWORD_PTR ignored = 0;
        // Goes to another process, so a time limit replaces a plain SendMessageW, which would hang
        // with a stuck window. A nonzero result means that the command was handled; after that the
        // paint is waited for on a clock of its own. The first failure ends the loop and marks the
        // run as incomplete.
        run.complete = ::SendMessageTimeoutW(launched.window, WM_COMMAND, MAKEWPARAM(refreshCommand, 0), 0,
                                             SMTO_NORMAL, 60000, &ignored) != 0 &&
                       WaitUntilDrawn(processId, launched.window, bench::NowMs());
        // Taken after the first refresh, when old and new rows may both have been held for the
        // first time. It is the base that the peak after all refreshes is compared with. With 0
        // refreshes it stays 0.
        if (i == 1) {
            run.peakAfterOne = PeakMegabytes(launched.process.get());
        }
    }
    run.peakAfterAll = PeakMegabytes(launched.process.get());
    CloseMeasured(launched, run);
    return run;
}

Stats Both(double value)
{
    // A single reading has no spread, so it fills both figures that PrintRow expects.
    return Stats{value, value};
}

// The window started again on the same 100,000 values, so that it reads the record the first
// window wrote of all of them, and closed, writing it again.
void SecondStartRows(const std::wstring& program, const std::wstring& arguments, const WindowRun& first,
                     const WindowRun& bare, const std::wstring& tag)
{
    const std::optional<std::wstring> record = entries::UserLastSeenFile();
    // No refreshes: start, first frame and close are all that is wanted. The key must still hold
    // the 100,000 values, and `first` must be the program's latest run on them, or the record read
    // here would be of something else. The floor keeps no record, so its one run serves for both
    // comparisons.
    const WindowRun again = RunWindow(program, arguments, ID_VIEW_REFRESH, 0);
    const wchar_t* missing = again.complete ? L"" : L" (not drawn in time)";
    bench::PrintRow(L"close writing the record of 100,000 values, ms" + tag, Both(first.closeMs),
                    Both(bare.closeMs));
    bench::PrintRow(L"  peak working set through that close, MB" + tag, Both(first.peakAtClose),
                    Both(bare.peakAtClose));
    bench::PrintRow(win::Format(L"second start on 100,000 values, its record read, drawn%ls", missing) + tag,
                    Both(again.startMs), Both(bare.startMs));
    bench::PrintRow(L"  peak working set, second start, MB" + tag, Both(again.peakAfterStart),
                    Both(bare.peakAfterStart));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (record && ::GetFileAttributesExW(record->c_str(), GetFileExInfoStandard, &data)) {
        const double megabytes =
            static_cast<double>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) /
            (1024.0 * 1024.0);
        bench::PrintNote(win::Format(L"the record of the last look: %.1f MB", megabytes));
    }
}

// The window's memory at 10,000 and 100,000 values: the program started on the key (its
// /select), beside the floor program's bare virtual list of the same reads. Each window's close
// records what it showed: the 100,000-value window starts with the record of the 10,000-value
// one, and a second window on the same 100,000 values with the record of all of them.
void WindowMemoryRows(const std::wstring& program, const std::wstring& folder, SIZE listSize)
{
    constexpr int kRefreshes = 20;
    // The floor program takes the list's width and height, then one width per column, all
    // separated by spaces. That way its list shows as many rows and columns as the program's.
    std::wstring floorArguments = win::Format(L"%ld %ld", listSize.cx, listSize.cy);
    for (const int width : WidthsOf(report::EntryListColumns())) {
        floorArguments += win::Format(L" %d", width);
    }
    const std::wstring tag = bench::FloorTag(
        L"floor_list.exe, its own process: " + std::wstring(kRegistryFloorText) +
        L"; a refresh drops the old rows before it reads the new; it keeps no record; peak working set "
        L"(PeakWorkingSetSize)");
    // Unlike the paths given to Node, this one starts with the root's label. It is quoted because
    // of the spaces in it, and leads to the same node as kEnabledRun64.
    const std::wstring arguments = L"/select \"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\"";
    for (const int count : {10000, 100000}) {
        FillRunKey(count);
        const WindowRun ours = RunWindow(program, arguments, ID_VIEW_REFRESH, count == 100000 ? kRefreshes : 1);
        const WindowRun bare = RunWindow(folder + L"\\floor_list.exe", floorArguments, bench::kFloorRefreshCommand,
                                         count == 100000 ? kRefreshes : 1);
        const wchar_t* missing = ours.complete && bare.complete ? L"" : L" (not drawn in time)";
        bench::PrintRow(win::Format(L"start-up on %d values, drawn%ls", count, missing) + tag, Both(ours.startMs),
                        Both(bare.startMs));
        bench::PrintRow(win::Format(L"peak working set, %d values, MB", count) + tag, Both(ours.peakAfterStart),
                        Both(bare.peakAfterStart));
        if (count == 100000) {
            bench::PrintRow(win::Format(L"peak after 1 refresh, %d values, MB", count) + tag,
                            Both(ours.peakAfterOne), Both(bare.peakAfterOne));
            bench::PrintRow(win::Format(L"peak after %d refreshes, %d values, MB", kRefreshes, count) + tag,
                            Both(ours.peakAfterAll), Both(bare.peakAfterAll));
            // A ratio near 1 says that repeated refreshes need no more memory than one: 84 MB
            // after 20 refreshes over 80 MB after the first prints as 1.050.
            bench::PrintNote(win::Format(L"peak after %d refreshes over after 1: program %.3f, floor %.3f", kRefreshes,
                                         ours.peakAfterAll / ours.peakAfterOne,
                                         bare.peakAfterAll / bare.peakAfterOne));
            // Called while the key still holds the 100,000 values and the record on disk is the
            // one `ours` wrote at its close.
            SecondStartRows(program, arguments, ours, bare, tag);
        }
    }
    FillRunKey(0);
}

int RunsFrom(int argc, wchar_t** argv)
{
    // The bound i + 1 < argc leaves out a --runs that has no value after it. _wtoi gives 0 for
    // text that is no number, which the maximum raises to 1. The first --runs counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--runs") == 0) {
            return std::max(1, _wtoi(argv[i + 1]));
        }
    }
    return 9;
}

// `--only startup,search` runs those groups of rows alone; without it every group runs.
class Groups {
public:
    Groups(int argc, wchar_t** argv)
    {
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::wcscmp(argv[i], L"--only") == 0) {
                // Commas are put around the list, and around the name asked for in Run, so that
                // only whole names match: ",store,search," contains ",store," but not ",sto,". A
                // space after a comma would become part of the name and prevent a match. If --only
                // is given twice, the last one counts.
                m_only = L"," + std::wstring(argv[i + 1]) + L",";
            }
        }
    }
    [[nodiscard]] bool Run(const wchar_t* group) const
    {
        // With a list given, a name that fits no group simply runs nothing.
        return m_only.empty() || m_only.find(L"," + std::wstring(group) + L",") != std::wstring::npos;
    }

private:
    std::wstring m_only;
};

bool HasFlag(int argc, wchar_t** argv, const wchar_t* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    win::ComScope com;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    // Declared before the scope that installs it, so it is destroyed after it; the prompts in use
    // never point at an object already gone.
    SilentPrompts silent;
    win::ScopedSeam<win::Prompts> prompts(silent);

    const int runs = RunsFrom(argc, argv);
    // Checked before the header is printed and before any window is made. The benchmark starts
    // itself again for the huge store, and that process should do these rows and nothing else.
    if (argc > 1 && std::wcscmp(argv[1], bench::kHugeStoreSwitch) == 0) {
        return bench::HugeStoreRows(argc, argv, runs);
    }
    const std::wstring folder = ProgramFolder();
    // The benchmark is expected one folder below the program it measures; the floor programs and
    // the versioned file lie beside the benchmark itself.
    const std::wstring program = folder + L"\\..\\NoltStartupManager.exe";

    bench::PrintHeader(win::Format(L"Nolt Startup Manager benchmark: %d runs each, milliseconds", runs));
    const std::wstring cli = folder + L"\\..\\NoltStartupManagerCli.exe";
    if (HasFlag(argc, argv, L"--console")) {  // the console's rows alone
        bench::ConsoleRows(runs, cli, folder + L"\\console_floor.exe");
        return 0;
    }
    const Groups groups(argc, argv);
    // Comes after the --console exit, so a run for the console alone shows no dialog.
    const SIZE listSize = ProgramListSize();
    if (groups.Run(L"startup")) {
        // Starts vary most with the machine's load, and each costs little: three times the runs.
        StartupRows(3 * runs, program, folder);
    }
    if (groups.Run(L"memory")) {
        WindowMemoryRows(program, folder, listSize);
    }
    if (groups.Run(L"refresh")) {
        RegistryRefreshRows(runs, listSize);
        FillRows(runs, listSize);
    }
    if (groups.Run(L"sort")) {
        SortRows(runs);
    }
    if (groups.Run(L"store")) {
        // A third of the runs, as each one goes through 100,000 lines: the default of 9 becomes 3,
        // and 1 or 2 are raised to 1.
        StoreViewRow(std::max(1, runs / 3));
    }
    // The second part of the "refresh" group. It fills the key with its own data and removes its
    // switches afterwards, so the groups that follow see none.
    if (groups.Run(L"refresh")) {
        SwitchRefreshRow(runs, listSize);
    }
    if (groups.Run(L"folder")) {
        FolderRefreshRows(runs, folder + L"\\bench_versioned.dll", listSize);
        EveryLocationRefreshRow(runs, folder + L"\\bench_versioned.dll", listSize);
        AllPlacesRefreshRow(runs, folder + L"\\bench_versioned.dll", listSize);
    }
    if (groups.Run(L"publishers")) {
        PublisherRows(std::max(1, runs / 3), program);
    }
    if (groups.Run(L"search")) {
        SearchRow(runs);
    }
    if (groups.Run(L"moves")) {
        const int moveRuns = std::max(1, runs / 3);
        // The result for 10 rows is printed but not kept; the linearity note compares 100 with
        // 1,000.
        DisableEnableRows(moveRuns, 10);
        const auto hundred = DisableEnableRows(moveRuns, 100);
        const auto thousand = DisableEnableRows(moveRuns, 1000);
        std::printf("\n");
        if (hundred.first > 0 && thousand.first > 0) {
            // The medians are per row, so the ratio is multiplied by 10 to give that of the
            // totals. With 0.05 ms a row at 100 rows and 0.06 at 1,000, the totals are 5 and 60
            // ms, and the note says 12.0.
            bench::PrintNote(win::Format(L"linearity, total time of 1,000 rows over 100 rows (linear is 10): disable "
                                         L"%.1f, enable %.1f",
                                         10 * thousand.first / hundred.first, 10 * thousand.second / hundred.second));
        }
    }
    if (groups.Run(L"console")) {
        bench::ConsoleRows(runs, cli, folder + L"\\console_floor.exe");
    }
    // Last: its peak working set is the benchmark's own, after every other row.
    if (groups.Run(L"huge") && !bench::RunHugeStoreInOwnProcess(std::max(1, runs / 9))) {
        bench::PrintNote(L"huge store: not measured, the benchmark could not start itself again");
    }
    // Empties the key whatever groups ran, since some of them, such as the refresh and sort rows,
    // leave their values in it.
    FillRunKey(0);
    bench::PrintFloorLegend();
    return 0;
}
