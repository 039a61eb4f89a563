// A store of about 100 MB, as a store edited by hand or by another tool for years can grow:
// listed, shown, and one entry disabled into it and enabled out of it, beside reading its
// bytes, and reading and writing them once. Run in a process of its own, so that the peak
// working set it reports is the store's and not the rest of the benchmark's.
#include "HugeStore.h"
#include "Timing.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "entries/Read.h"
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
#include <string>
#include <vector>

using bench::Stats;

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
    const double start = bench::NowMs();
    if (!::CreateProcessW(cli.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return 0;
    }
    win::UniqueKernelHandle process(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    constexpr DWORD kMemoryPollMs = 2;
    SIZE_T peak = 0;
    while (::WaitForSingleObject(process.get(), kMemoryPollMs) == WAIT_TIMEOUT) {
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof(memory);
        if (::GetProcessMemoryInfo(process.get(), &memory, sizeof(memory))) {
            peak = std::max(peak, memory.PeakWorkingSetSize);
        }
    }
    peakMegabytes = std::max(peakMegabytes, static_cast<double>(peak) / (1024.0 * 1024.0));
    return bench::NowMs() - start;
}

std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/"));
}

} // namespace

namespace bench {

void HugeStoreRows(int runs)
{
    const auto folder = disabled::GetDisabledStoreFolder();
    if (!folder || disabled::EnsureDisabledStoreFolder(*folder) != 0) {
        PrintNote(L"huge store: not measured, the store's folder cannot be made");
        return;
    }
    const std::wstring storePath = *folder + disabled::kStoreFileName;
    const double baseline = PeakMegabytes();
    WriteHugeStore(storePath);
    std::string bytes;
    (void)win::ReadWholeFile(storePath, bytes);
    const double megabytes = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    bytes = {};
    const std::wstring copyPath = storePath + L".bench";
    const Stats read = Measure(runs, nullptr, [&] {
        std::string all;
        (void)win::ReadWholeFile(storePath, all);
    });
    const Stats readWrite = Measure(runs, nullptr, [&] {
        std::string all;
        (void)win::ReadWholeFile(storePath, all);
        (void)win::ReplaceWholeFile(copyPath, all);
    });
    ::DeleteFileW(copyPath.c_str());
    const double peakBefore = PeakMegabytes();

    // The store's own part, as the console's listing and the window's refresh read it.
    const locations::Node& stored = Leaf(kDisabledRun64);
    const locations::Node& live = Leaf(kEnabledRun64);
    size_t pairs = 0;
    const Stats loaded = Measure(runs, nullptr, [&] {
        DWORD error = 0;
        (void)disabled::DisabledStore::Load(storePath, error);
    });
    PrintRow(win::Format(L"store of %.0f MB loaded, its lines found", megabytes), loaded, read);
    const double peakLoaded = PeakMegabytes();
    std::vector<double> disable;
    std::vector<double> enable;
    bool moved = true;
    for (int run = 0; run < runs; ++run) {
        SetMovedValue(true);
        double start = NowMs();
        moved = disabled::DisableEntries({MovedRow(live)}, storePath, NeverReplace).failed.empty() && moved;
        disable.push_back(NowMs() - start);
        start = NowMs();
        moved = disabled::EnableEntries({MovedRow(stored)}, storePath, NeverReplace).failed.empty() && moved;
        enable.push_back(NowMs() - start);
    }
    const wchar_t* note = moved ? L"" : L" (not moved)";
    PrintRow(win::Format(L"disable of one entry into it%ls", note), FromSamples(disable), readWrite);
    PrintRow(win::Format(L"enable of one entry out of it%ls", note), FromSamples(enable), readWrite);
    const double peakMoves = PeakMegabytes();
    const Stats section = Measure(runs, nullptr, [&] {
        DWORD error = 0;
        const auto store = disabled::DisabledStore::Load(storePath, error);
        pairs = store ? store->ReadSection(locations::StoreSection(*stored.registry)).size() : 0;
    });
    PrintRow(win::Format(L"and its section read as %zu pairs", pairs), section, read);
    const double peakStore = PeakMegabytes();
    size_t listed = 0;
    const Stats readRows = Measure(runs, nullptr, [&] {
        const entries::Reading reading = entries::ReadLocations({&stored});
        listed = reading.rows.size();
    });
    PrintRow(win::Format(L"store of %.0f MB read into rows (%zu lines)", megabytes, listed), readRows, read);

    const double peakRows = PeakMegabytes();

    const std::wstring cli = ProgramFolder() + L"\\..\\NoltStartupManagerCli.exe";
    const std::wstring out = *folder + L"..\\huge-list.csv";
    std::vector<double> console;
    double consolePeak = 0;
    for (int run = 0; run < runs; ++run) {
        console.push_back(ConsoleList(cli, out, consolePeak));
    }
    WIN32_FILE_ATTRIBUTE_DATA written{};
    ::GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &written);
    const double listedMegabytes =
        static_cast<double>((ULONGLONG{written.nFileSizeHigh} << 32) | written.nFileSizeLow) / (1024.0 * 1024.0);
    ::DeleteFileW(out.c_str());
    PrintRow(L"console's csv list of it, as a process", FromSamples(console), read);
    PrintNote(win::Format(L"  the console's listing: %.0f MB of CSV written; its peak working set %.1f MB (%.2f times "
                          L"the file, the whole process)",
                          listedMegabytes, consolePeak, consolePeak / megabytes));

    // The window: the refresh of the store's leaf, and Disable and Enable with the refresh that
    // follows each.
    CStartupDlg dialog;
    dialog.Create();
    SelectInTree(dialog.m_treeLocations, kDisabledRun64);
    const Stats shown = Measure(runs, nullptr, [&] { dialog.RefreshDisabledView(); });
    PrintRow(win::Format(L"window's refresh of it (%d rows)", dialog.m_listEntries.ItemCount()), shown, read);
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
    PrintRow(L"window's disable of one entry, with its refresh", FromSamples(windowDisable), readWrite);
    PrintRow(L"window's enable of one entry, with its refresh", FromSamples(windowEnable), readWrite);
    const double peakWindow = PeakMegabytes();
    // Above what the process held before the store was made: the program's own share.
    const auto above = [&](double peak) {
        return win::Format(L"%.1f MB (%.2f times the file)", peak - baseline, (peak - baseline) / megabytes);
    };
    PrintNote(win::Format(L"huge store of %.0f MB, peak working set above the %.1f MB before it: the floors %ls; "
                          L"loaded %ls; an entry moved in and out %ls; its section read as pairs %ls; its rows "
                          L"made %ls; the window showing it %ls. Floors: reading its bytes, reading and writing "
                          L"them once",
                          megabytes, baseline, above(peakBefore).c_str(), above(peakLoaded).c_str(), above(peakMoves).c_str(),
                          above(peakStore).c_str(), above(peakRows).c_str(), above(peakWindow).c_str()));
    ::DeleteFileW(storePath.c_str());
    SetMovedValue(false);
}

bool RunHugeStoreInOwnProcess(int runs)
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    std::wstring commandLine = L"\"" + path + L"\" " + kHugeStoreSwitch + L" --runs " + std::to_wstring(runs);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::fflush(stdout);
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return false;
    }
    win::UniqueKernelHandle process(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    ::WaitForSingleObject(process.get(), INFINITE);
    return true;
}

} // namespace bench
