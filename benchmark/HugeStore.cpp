// A store of about 100 MB, as a store edited by hand or by another tool for years can grow:
// listed, shown, and one entry disabled into it and enabled out of it, beside reading its
// bytes, and reading and writing them once. Each part runs in a process of its own: a peak
// working set only grows, so in one process every part's figure would hold the parts before it.
#include "HugeStore.h"
#include "Timing.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "entries/Read.h"
#include "entries/ReadAhead.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "ui/StartupDlg.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr int kLines = 548000;  // 100 MB in UTF-16
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kDisabledRun64[] = L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
constexpr wchar_t kEnabledRun64[] = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
constexpr wchar_t kMovedName[] = L"BenchMoved";
constexpr wchar_t kMovedCommand[] = L"\"C:\\Program Files\\Bench\\moved.exe\" /startup";

double PeakMegabytes()
{
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// Written a few thousand lines at a time, so that making it costs no peak of its own.
void WriteHugeStore(const std::wstring& storePath)
{
    win::UniqueKernelHandle file(
        ::CreateFileW(storePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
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

void SetMovedValue(bool present)
{
    win::UniqueKey key;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(),
                      nullptr);
    ::RegDeleteTreeW(key.get(), nullptr);
    if (present) {
        ::RegSetValueExW(key.get(), kMovedName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kMovedCommand),
                         static_cast<DWORD>(sizeof(kMovedCommand)));
    }
}

const locations::Node& Leaf(const wchar_t* path)
{
    return *locations::FindNode(path);
}

// The tree's item of a tree path, found label by label below the root.
void SelectInTree(win::TreeView& tree, std::wstring_view path)
{
    HTREEITEM item = tree.Root();
    for (size_t at = path.find(L'\\'); at != std::wstring_view::npos && item != nullptr; at = path.find(L'\\')) {
        path.remove_prefix(at + 1);
        const std::wstring label(path.substr(0, path.find(L'\\')));
        HTREEITEM child = tree.FirstChild(item);
        while (child != nullptr && tree.ItemText(child) != label) {
            child = tree.NextSibling(child);
        }
        item = child;
    }
    tree.Select(item);
}

locations::RegistryRow MovedRow(const locations::Node& leaf)
{
    return {&*leaf.registry, kMovedName, kMovedCommand};
}

bool NeverReplace(const disabled::ReplaceQuestion&)
{
    return false;
}

// The console program's listing of the store's section, written to a file; a process of its own.
// Its peak working set is read while it runs (Wine cannot tell an ended process's), in MB.
double ConsoleList(const std::wstring& cli, const std::wstring& out, double& peakMegabytes)
{
    std::wstring commandLine = L"\"" + cli + L"\" list --format csv --location \"" + kDisabledRun64 + L"\" --out \"" +
                               out + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const double start = NowMs();
    if (!::CreateProcessW(cli.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return 0;
    }
    win::UniqueKernelHandle process(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    const size_t peak = PeakUntilEnd(process.get());
    peakMegabytes = std::max(peakMegabytes, static_cast<double>(peak) / (1024.0 * 1024.0));
    return NowMs() - start;
}

std::wstring ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path;
}

std::wstring ProgramFolder()
{
    const std::wstring path = ProgramPath();
    return path.substr(0, path.find_last_of(L"\\/"));
}

double FileMegabytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return static_cast<double>((ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow) / (1024.0 * 1024.0);
}

// What every part's process knows: the store and the floors' times, measured once by the parent.
struct HugeStore {
    std::wstring path;
    double megabytes = 0;
    Stats read;       // reading its bytes
    Stats readWrite;  // reading and writing them once
};

void ReadBytes(const HugeStore& store, int runs)
{
    for (int run = 0; run < runs; ++run) {
        std::string all;
        (void)win::ReadWholeFile(store.path, all);
    }
}

std::wstring CopyPath(const HugeStore& store)
{
    return store.path + L".bench";
}

// After the first run it replaces a file that is there, as a move replaces the store.
void ReadAndWriteOnce(const HugeStore& store)
{
    std::string all;
    (void)win::ReadWholeFile(store.path, all);
    (void)win::ReplaceWholeFile(CopyPath(store), all);
}

void ReadAndWriteBytes(const HugeStore& store, int runs)
{
    for (int run = 0; run < runs; ++run) {
        ReadAndWriteOnce(store);
    }
    ::DeleteFileW(CopyPath(store).c_str());
}

// The store's own part, as the console's listing and the window's refresh read it.
void LoadRow(const HugeStore& store, int runs)
{
    const Stats loaded = Measure(runs, nullptr, [&] {
        DWORD error = 0;
        (void)disabled::DisabledStore::Load(store.path, error);
    });
    PrintRow(win::Format(L"store of %.0f MB loaded, its lines found", store.megabytes), loaded, store.read);
}

void MoveRows(const HugeStore& store, int runs)
{
    const locations::Node& stored = Leaf(kDisabledRun64);
    const locations::Node& live = Leaf(kEnabledRun64);
    std::vector<double> disable;
    std::vector<double> enable;
    bool moved = true;
    for (int run = 0; run < runs; ++run) {
        SetMovedValue(true);
        double start = NowMs();
        moved = disabled::DisableEntries({MovedRow(live)}, store.path, NeverReplace).failed.empty() && moved;
        disable.push_back(NowMs() - start);
        start = NowMs();
        moved = disabled::EnableEntries({MovedRow(stored)}, store.path, NeverReplace).failed.empty() && moved;
        enable.push_back(NowMs() - start);
    }
    const wchar_t* note = moved ? L"" : L" (not moved)";
    PrintRow(win::Format(L"disable of one entry into it%ls", note), FromSamples(disable), store.readWrite);
    PrintRow(win::Format(L"enable of one entry out of it%ls", note), FromSamples(enable), store.readWrite);
}

void SectionRow(const HugeStore& store, int runs)
{
    const locations::Node& stored = Leaf(kDisabledRun64);
    size_t pairs = 0;
    const Stats section = Measure(runs, nullptr, [&] {
        DWORD error = 0;
        const auto loaded = disabled::DisabledStore::Load(store.path, error);
        pairs = loaded ? loaded->ReadSection(locations::StoreSection(*stored.registry)).size() : 0;
    });
    PrintRow(win::Format(L"and its section read as %zu pairs", pairs), section, store.read);
}

void RowsRow(const HugeStore& store, int runs)
{
    const locations::Node& stored = Leaf(kDisabledRun64);
    size_t listed = 0;
    const Stats readRows = Measure(runs, nullptr, [&] {
        const entries::Reading reading = entries::ReadLocations({&stored});
        listed = reading.rows.size();
    });
    PrintRow(win::Format(L"store of %.0f MB read into rows (%zu lines)", store.megabytes, listed), readRows,
             store.read);
}

// Its peak is the console program's own, read while it runs; nothing of this process's.
void ConsoleRows(const HugeStore& store, int runs)
{
    const std::wstring cli = ProgramFolder() + L"\\..\\NoltStartupManagerCli.exe";
    const std::wstring out = store.path.substr(0, store.path.find_last_of(L'\\') + 1) + L"..\\huge-list.csv";
    std::vector<double> console;
    double consolePeak = 0;
    for (int run = 0; run < runs; ++run) {
        console.push_back(ConsoleList(cli, out, consolePeak));
    }
    const double listedMegabytes = FileMegabytes(out);
    // Its own floor: what no listing of it can skip, reading the store and writing a file of the
    // listing's size in its place, as the program replaces a file.
    std::string listed;
    (void)win::ReadWholeFile(out, listed);
    ::DeleteFileW(out.c_str());
    const Stats readAndList = Measure(runs, nullptr, [&] {
        std::string all;
        (void)win::ReadWholeFile(store.path, all);
        (void)win::ReplaceWholeFile(out, listed);
    });
    ::DeleteFileW(out.c_str());
    const Stats listing = FromSamples(console);
    PrintRow(L"console's csv list of it, as a process [k]", listing, readAndList);
    PrintNote(win::Format(L"  the console's listing: %.0f MB of CSV written; %.2f times reading the store's bytes alone; "
                          L"its peak working set %.1f MB (%.2f times the file, the whole process)",
                          listedMegabytes, listing.median / store.read.median, consolePeak,
                          consolePeak / store.megabytes));
    PrintNote(L"  [k] floor: reading the store's bytes and writing a file of the listing's size in its place once "
              L"(written beside it, flushed, swapped in)");
}

// The window: the refresh of the store's leaf, and Disable and Enable with the refresh that
// follows each.
void WindowRows(const HugeStore& store, int runs)
{
    CStartupDlg dialog;
    // As the program starts it: every location read on a thread while the window is made.
    dialog.ReadAhead(entries::ReadingAhead::Start());
    dialog.Create();
    SelectInTree(dialog.m_treeLocations, kDisabledRun64);
    const Stats shown = Measure(runs, nullptr, [&] { dialog.RefreshDisabledView(); });
    PrintRow(win::Format(L"window's refresh of it (%d rows)", dialog.m_listEntries.ItemCount()), shown, store.read);
    std::vector<double> windowDisable;
    std::vector<double> windowEnable;
    for (int run = 0; run < runs; ++run) {
        SetMovedValue(true);
        SelectInTree(dialog.m_treeLocations, kEnabledRun64);
        dialog.m_listEntries.SetSelected(0, true);
        double start = NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0);
        windowDisable.push_back(NowMs() - start);
        SelectInTree(dialog.m_treeLocations, kDisabledRun64);
        // Added at the end of its section.
        dialog.m_listEntries.SetSelected(dialog.m_listEntries.ItemCount() - 1, true);
        start = NowMs();
        ::SendMessageW(dialog.Hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_ENABLE, 0), 0);
        windowEnable.push_back(NowMs() - start);
    }
    PrintRow(L"window's disable of one entry, with its refresh", FromSamples(windowDisable), store.readWrite);
    PrintRow(L"window's enable of one entry, with its refresh", FromSamples(windowEnable), store.readWrite);
}

struct Part {
    const wchar_t* name;  // after kPartSwitch
    void (*run)(const HugeStore&, int runs);
};

constexpr wchar_t kPartSwitch[] = L"--part";
constexpr wchar_t kFloorsSwitch[] = L"--floors";
constexpr Part kParts[] = {
    {L"read", ReadBytes},   {L"read-write", ReadAndWriteBytes}, {L"loaded", LoadRow},       {L"moves", MoveRows},
    {L"pairs", SectionRow}, {L"rows", RowsRow},                 {L"window", WindowRows},
};

// Starts this program again with `arguments` on the same console and waits for it; its exit
// code, or nothing when it could not start.
std::optional<DWORD> RunThisProgram(const std::wstring& arguments)
{
    const std::wstring path = ProgramPath();
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::fflush(stdout);
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return std::nullopt;
    }
    win::UniqueKernelHandle process(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
}

// A part's process answers with its peak working set above what it held before the part, in KB,
// as its exit code: the one figure the parent needs, with no file or pipe to set up for it.
// Nothing when it did not start or ended by a fault (an NTSTATUS, far above any peak).
std::optional<double> RunPart(const wchar_t* name, const HugeStore& store, int runs)
{
    const auto code = RunThisProgram(win::Format(L"%ls %ls %ls --runs %d %ls %.4f %.4f %.4f %.4f", kHugeStoreSwitch,
                                                 kPartSwitch, name, runs, kFloorsSwitch, store.read.minimum,
                                                 store.read.median, store.readWrite.minimum, store.readWrite.median));
    if (!code || *code >= 0x80000000) {
        return std::nullopt;
    }
    return *code / 1024.0;
}

// The index of `flag` in the arguments, or argc.
int FindArgument(int argc, wchar_t** argv, const wchar_t* flag)
{
    int at = 1;
    while (at < argc && std::wcscmp(argv[at], flag) != 0) {
        ++at;
    }
    return at;
}

int RunPartInThisProcess(const HugeStore& store, const wchar_t* name, int runs)
{
    const auto part = std::find_if(std::begin(kParts), std::end(kParts),
                                   [&](const Part& candidate) { return std::wcscmp(candidate.name, name) == 0; });
    if (part == std::end(kParts)) {
        return -1;
    }
    const double baseline = PeakMegabytes();
    part->run(store, runs);
    return static_cast<int>(std::max(0.0, PeakMegabytes() - baseline) * 1024.0);
}

// The parent: writes the store, times the floors, runs each part in a process of its own,
// and removes the store.
void AllParts(HugeStore& store, int runs)
{
    const double baseline = PeakMegabytes();
    WriteHugeStore(store.path);
    store.megabytes = FileMegabytes(store.path);
    store.read = Measure(runs, nullptr, [&] { ReadBytes(store, 1); });
    store.readWrite = Measure(runs, nullptr, [&] { ReadAndWriteOnce(store); });
    ::DeleteFileW(CopyPath(store).c_str());
    const auto peakRead = RunPart(L"read", store, runs);
    const auto peakReadWrite = RunPart(L"read-write", store, runs);
    const auto peakLoaded = RunPart(L"loaded", store, runs);
    const auto peakMoves = RunPart(L"moves", store, runs);
    const auto peakPairs = RunPart(L"pairs", store, runs);
    const auto peakRows = RunPart(L"rows", store, runs);
    ConsoleRows(store, runs);
    const auto peakWindow = RunPart(L"window", store, runs);
    const auto above = [&](const std::optional<double>& peak) {
        return peak ? win::Format(L"%.1f MB (%.2f times the file)", *peak, *peak / store.megabytes)
                    : std::wstring(L"not measured");
    };
    PrintNote(win::Format(L"huge store of %.0f MB, peak working set of each part in a process of its own, above what "
                          L"that process held before the part (this one held %.1f MB before the store was made): "
                          L"reading its bytes %ls; reading and writing them once %ls; loaded %ls; an entry moved in "
                          L"and out %ls; its section read as pairs %ls; its rows made %ls; the window showing it, "
                          L"with its refresh, disable and enable %ls",
                          store.megabytes, baseline, above(peakRead).c_str(), above(peakReadWrite).c_str(),
                          above(peakLoaded).c_str(), above(peakMoves).c_str(), above(peakPairs).c_str(),
                          above(peakRows).c_str(), above(peakWindow).c_str()));
    ::DeleteFileW(store.path.c_str());
    SetMovedValue(false);
}

} // namespace

int HugeStoreRows(int argc, wchar_t** argv, int runs)
{
    const auto folder = disabled::GetDisabledStoreFolder();
    if (!folder || disabled::EnsureDisabledStoreFolder(*folder) != 0) {
        PrintNote(L"huge store: not measured, the store's folder cannot be made");
        return -1;
    }
    HugeStore store;
    store.path = *folder + disabled::kStoreFileName;
    const int part = FindArgument(argc, argv, kPartSwitch);
    if (part + 1 >= argc) {
        AllParts(store, runs);
        return 0;
    }
    const int floors = FindArgument(argc, argv, kFloorsSwitch);
    if (floors + 4 < argc) {
        store.read = {_wtof(argv[floors + 1]), _wtof(argv[floors + 2])};
        store.readWrite = {_wtof(argv[floors + 3]), _wtof(argv[floors + 4])};
    }
    store.megabytes = FileMegabytes(store.path);
    return RunPartInThisProcess(store, argv[part + 1], runs);
}

bool RunHugeStoreInOwnProcess(int runs)
{
    return RunThisProgram(win::Format(L"%ls --runs %d", kHugeStoreSwitch, runs)).has_value();
}

} // namespace bench
