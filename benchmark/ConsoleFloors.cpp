// The console program started as a user's script starts it, beside floor programs started the
// same way: each run starts the floor and the program in turn, so that a change of the
// machine's load falls on both alike. Peak working sets are read from the ended processes.
#include "ConsoleFloors.h"

#include "Timing.h"

#include "disabled/DisabledStore.h"
#include "win/Format.h"
#include "win/Handles.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bench {

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kSwitchKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// The quotes are part of the string: the location contains spaces and has to reach the program as
// one argument.
constexpr wchar_t kRun64[] = L"\"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\"";

// Zero-padded to five digits, so 7 gives BenchEntry00007. The largest key filled here has 100,000
// values, whose last index, 99999, still fits that width.
std::wstring EntryName(int i)
{
    return win::Format(L"BenchEntry%05d", i);
}

// Leaves exactly `count` values in the current user's Run key: whatever the key held before,
// subkeys included, is deleted first and not put back. With 0 the key stays but is empty.
// KEY_WOW64_64KEY picks the 64-bit view whatever the bitness of this process.
void FillKey(int count)
{
    win::UniqueKey key;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.put(),
                      nullptr);
    ::RegDeleteTreeW(key.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        // REG_SZ data is passed with its size in bytes, terminating null included, hence size() +
        // 1 times sizeof(wchar_t) in the call below.
        const std::wstring data = win::Format(L"\"C:\\Program Files\\Bench %05d\\app.exe\" /startup /level=3", i);
        ::RegSetValueExW(key.get(), EntryName(i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
}

// Nothing disabled before: no store, no switches.
void ClearStore()
{
    if (const auto folder = disabled::GetDisabledStoreFolder()) {
        // The empty suffix stands for the store file itself. A file that does not exist only makes
        // DeleteFileW fail, which is ignored.
        for (const wchar_t* suffix : {L"", L".switches", L".lock"}) {
            ::DeleteFileW((*folder + disabled::kStoreFileName + suffix).c_str());
        }
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSwitchKey);
}

std::wstring ScratchFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH]{};
    ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns the folder with a trailing backslash, so the name can follow directly.
    return std::wstring(folder) + name;
}

// Samples of one command over its runs. `megabytes` can be shorter than `ms`, since a peak of 0 is
// not recorded.
struct Series {
    std::vector<double> ms;
    std::vector<double> megabytes;
    DWORD failure = 0;  // the last exit code other than 0
};

win::UniqueKernelHandle InheritableFile(const std::wstring& path)
{
    // The TRUE makes the handle inheritable; without it the child could not write to the file,
    // even though CreateProcessW is told to pass handles on.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return win::UniqueKernelHandle(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
}

// From CreateProcess to the process's end, its standard output into a file.
void RunOnce(const std::wstring& exe, const std::wstring& arguments, Series& series)
{
    // Both files are opened before the clock starts, so creating them is not timed, and
    // CREATE_ALWAYS empties them for each run.
    win::UniqueKernelHandle out = InheritableFile(ScratchFile(L"nolt-bench-console.out"));
    win::UniqueKernelHandle error = InheritableFile(ScratchFile(L"nolt-bench-console.err"));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Without this flag the three handle fields are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION info{};
    // The quoted exe path becomes the child's first argument. The string must be writable, because
    // CreateProcessW may modify the buffer, so data() is passed.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    const double start = NowMs();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info)) {
        // A process that did not start adds no sample; the system's error code takes the place of
        // an exit code.
        series.failure = ::GetLastError();
        return;
    }
    win::UniqueKernelHandle process(info.hProcess);
    win::UniqueKernelHandle thread(info.hThread);
    const size_t peak = PeakUntilEnd(process.get());
    series.ms.push_back(NowMs() - start);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    // A run that ends with a failure code still counts in `ms`; the code only marks the printed
    // row.
    if (code != 0) {
        series.failure = code;
    }
    if (peak > 0) {
        series.megabytes.push_back(static_cast<double>(peak) / (1024.0 * 1024.0));
    }
}

struct Command {
    std::wstring exe;
    std::wstring arguments;
    // Not owned; the series must outlive the Interleave call that fills it.
    Series* series;
};

// The commands in turn, run after run, each after `setup` (not timed).
void Interleave(int runs, const std::function<void()>& setup, const std::vector<Command>& commands)
{
    for (int run = 0; run < runs; ++run) {
        for (const Command& command : commands) {
            // Runs before every command, not once per run, so that a command that changes the key
            // does not leave its result to the next one. Listings pass nullptr and skip it.
            if (setup) {
                setup();
            }
            RunOnce(command.exe, command.arguments, *command.series);
        }
    }
}

std::wstring Failed(const Series& series)
{
    return series.failure == 0 ? L"" : win::Format(L" (exit code %lu)", series.failure);
}

void PrintPair(const std::wstring& what, const Series& program, const Series& floor)
{
    PrintRow(what + Failed(program), FromSamples(program.ms), FromSamples(floor.ms));
    PrintRow(L"  peak working set, MB", FromSamples(program.megabytes), FromSamples(floor.megabytes));
}

std::wstring ListArguments(const wchar_t* format)
{
    return std::wstring(L"list --format ") + format + L" --location " + kRun64;
}

// `format`'s median time over CSV's.
double Over(const Series& format, const Series& csv)
{
    const double base = FromSamples(csv.ms).median;
    // A CSV median of 0 gives 0 instead of a division by zero.
    return base > 0 ? FromSamples(format.ms).median / base : 0;
}

void ListingRows(int runs, const std::wstring& cli, const std::wstring& floorExe)
{
    for (const int count : {0, 100, 10000, 100000}) {
        // Filled once per count, since listing leaves the key as it is.
        FillKey(count);
        Series floor;
        Series csv;
        Series json;
        std::vector<Command> commands{{floorExe, L"list", &floor}, {cli, ListArguments(L"csv"), &csv}};
        if (count > 0) {
            commands.push_back({cli, ListArguments(L"json"), &json});
        }
        Interleave(runs, nullptr, commands);
        const std::wstring values = count == 0 ? L"empty key" : win::Format(L"%d values", count);
        PrintPair(L"console list csv, " + values, csv, floor);
        if (count > 0) {
            PrintPair(L"console list json, " + values, json, floor);
            PrintNote(win::Format(L"  json over csv, %ls: %.2f", values.c_str(), Over(json, csv)));
        }
    }
}

// Each name gets a leading space, and `option` brings its own trailing space: "--name " gives "
// --name BenchEntry05000", an empty option just " BenchEntry05000". Names are not quoted, so they
// must not contain spaces.
std::wstring NameArguments(const std::vector<std::wstring>& names, const wchar_t* option)
{
    std::wstring arguments;
    for (const std::wstring& name : names) {
        arguments.append(L" ").append(option).append(name);
    }
    return arguments;
}

// Disable of `count` names spread over a key of 10,000 values; returns the program's and the
// floor's medians.
std::pair<double, double> DisableRow(int runs, const std::wstring& cli, const std::wstring& floorExe, int count)
{
    constexpr int kValues = 10000;
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) {
        // One name comes from the middle, index 5000; 100 names take every 100th value, 0 to 9900,
        // and 1,000 every 10th. A count above kValues would make the step 0 and repeat the first
        // name. At 1,000 names the `--name` arguments take 23 characters each, 23,000 in all,
        // within the 32,767 CreateProcessW allows.
        names.push_back(EntryName(count == 1 ? kValues / 2 : i * (kValues / count)));
    }
    const std::wstring appended = ScratchFile(L"nolt-bench-change.txt");
    Series program;
    Series floor;
    Interleave(
        runs,
        [&] {
            FillKey(kValues);
            // Both commands start from a full key, an empty store and no appended file, so no run
            // finds its names already gone.
            ClearStore();
            ::DeleteFileW(appended.c_str());
        },
        {{floorExe, L"change \"" + appended + L"\"" + NameArguments(names, L""), &floor},
         {cli, std::wstring(L"disable --location ") + kRun64 + NameArguments(names, L"--name "), &program}});
    PrintPair(win::Format(L"console disable, %d of %d values", count, kValues), program, floor);
    return {FromSamples(program.ms).median, FromSamples(floor.ms).median};
}

} // namespace

void ConsoleRows(int runs, const std::wstring& cli, const std::wstring& floor)
{
    PrintNote(L"\nconsole rows, each a process of its own; floors: for a listing, a console program that "
              L"enumerates the key and writes name and data as UTF-8 CSV to its standard output (a file); for "
              L"a change, one that per name calls RegDeleteValueW and appends one line to a file");
    ListingRows(runs, cli, floor);
    // Differences between these medians cancel the fixed cost of starting a process: 100 - 1
    // leaves 99 further names, 1,000 - 100 leaves 900.
    const auto one = DisableRow(runs, cli, floor, 1);
    const auto hundred = DisableRow(runs, cli, floor, 100);
    const auto thousand = DisableRow(runs, cli, floor, 1000);
    // Linear in the names: each further name costs the same from 100 to 1,000 as from 1 to 100.
    PrintNote(win::Format(L"  ms per further name, from 1 to 100 names and from 100 to 1,000: the program %.3f and "
                          L"%.3f, the floor %.3f and %.3f",
                          (hundred.first - one.first) / 99, (thousand.first - hundred.first) / 900,
                          (hundred.second - one.second) / 99, (thousand.second - hundred.second) / 900));
    // Leaves the Run key empty and removes the store, the switches and the scratch files.
    FillKey(0);
    ClearStore();
    ::DeleteFileW(ScratchFile(L"nolt-bench-console.out").c_str());
    ::DeleteFileW(ScratchFile(L"nolt-bench-console.err").c_str());
    ::DeleteFileW(ScratchFile(L"nolt-bench-change.txt").c_str());
}

} // namespace bench
