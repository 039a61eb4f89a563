// The window watching its locations while it is open, through the real dialog, Wine's registry
// and file system, and other processes writing to them (reg.exe and cmd.exe of the prefix):
// rows appear without a key press within a second, the user's selection and scroll stay, a
// burst of writes is one refresh, the program's own changes are not shown twice, an entry
// written back is told of and disabled again, and a close ends the watching thread.
#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/ChangeWatch.h"
#include "win/Clock.h"
#include "win/Format.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

using testing_support::kEnabledRegistry;
using testing_support::kStartupFolders;
using testing_support::MainDialogDriver;
using testing_support::RecordingPrompts;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

// PumpUntil uses this as its default limit, so an ASSERT_TRUE around it checks both that the
// condition came true and that it did so in time.
constexpr DWORD kWithinMs = 1000;  // what the window promises
constexpr wchar_t kUserRun64Leaf[] = L"CurrentUser\\Run\\64Bit\\";

// The result of FindLocation is dereferenced unchecked, so the three names must match a location
// of the catalogue.
const locations::RegistryLocation& UserRun64()
{
    return *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
}

// Runs a command line of the prefix in a process of its own, without a window, to its end.
DWORD RunProcess(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, which is why the string is taken
    // by value and passed through data(). This thread pumps no messages until the process has
    // ended, so the time a command takes is not counted in the limit of a PumpUntil that follows.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process)) {
        ADD_FAILURE() << "cannot start " << ::testing::PrintToString(commandLine);
        return ::GetLastError();
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure: if the exit code cannot be read, callers that compare with 0 still
    // fail.
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// reg.exe of the prefix writing a string value, as an installer or an updater would.
void RegAdd(const std::wstring& key, const std::wstring& name, const std::wstring& data)
{
    std::wstring quoted;
    for (const wchar_t c : data) {
        // A quote inside the data would end the quoted argument, so it is passed as \": the data
        // "C:\a b.exe" -min goes out as \"C:\a b.exe\" -min. Backslashes elsewhere are left alone,
        // because command line parsing takes them as plain characters unless they stand before a
        // quote.
        quoted += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    }
    // The /f makes reg.exe overwrite a value without asking; a question would leave RunProcess
    // waiting without end. A failed assertion here leaves only this helper, and the calling test
    // goes on to its own checks.
    ASSERT_EQ(RunProcess(L"reg.exe add \"" + key + L"\" /v \"" + name + L"\" /d \"" + quoted + L"\" /f"), 0u);
}

// reg.exe of the prefix importing string values into a key of HKEY_CURRENT_USER in one process.
void RegImport(const std::wstring& path, const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    // In a .reg file a backslash and a quote inside a quoted string each need a backslash before
    // them: C:\a.exe is written as C:\\a.exe.
    const auto escaped = [](const std::wstring& text) {
        std::wstring out;
        for (const wchar_t c : text) {
            // The braces make a string of two characters. With parentheses the first argument
            // would be a count, and the result would be 92 copies of c, since 92 is the code of
            // the backslash.
            out += c == L'\\' || c == L'"' ? std::wstring{L'\\', c} : std::wstring(1, c);
        }
        return out;
    };
    // A version 5.00 file is UTF-16 with a byte order mark, which is the FEFF at the start. The
    // hex escape ends there because the W after it is no hex digit; a text starting with a letter
    // from A to F would be drawn into it.
    std::wstring text = L"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + path + L"]\r\n";
    for (const auto& [name, data] : values) {
        text += L"\"" + escaped(name) + L"\"=\"" + escaped(data) + L"\"\r\n";
    }
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"values.reg";
    {
        // Binary mode keeps the stream from turning the \n of each \r\n into another \r\n and so
        // spoiling the two-byte characters. The block around the stream closes the file before
        // reg.exe opens it.
        std::ofstream out(std::filesystem::path(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
    }
    // An EXPECT and not an ASSERT, so that the file is deleted after a failed import too.
    EXPECT_EQ(RunProcess(L"reg.exe import \"" + file + L"\""), 0u);
    ::DeleteFileW(file.c_str());
}

// Handles the window's messages as its own loop would, until `done` holds; how long that took,
// or nothing when it did not within `waitMs`.
std::optional<ULONGLONG> PumpUntil(const std::function<bool()>& done, DWORD waitMs = kWithinMs)
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        // The order in a round matters: messages are handled first, since a refresh comes through
        // them, then the time is read, then the condition is tested. The condition is tested
        // before the limit, so it is looked at once even when waitMs is 0.
        MainDialogDriver::PumpMessages();
        const ULONGLONG spent = ::GetTickCount64() - start;
        if (done()) {
            return spent;
        }
        // Past this check spent is below waitMs, so the subtraction that follows cannot wrap
        // around. The wait ends with the next message or after 20 ms at the latest, so a condition
        // that comes true without a message is noticed too; with 990 of 1000 ms spent it lasts 10
        // ms at most.
        if (spent >= waitMs) {
            return std::nullopt;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(waitMs - spent, 20)),
                                    QS_ALLINPUT);
    }
}

// The condition never holds, so PumpUntil runs its full time. Tests use this to give something
// unwanted the chance to happen before they check that it did not.
void PumpFor(DWORD ms)
{
    static_cast<void>(PumpUntil([] { return false; }, ms));
}

// The name is the first cell of a row; at() throws for a row without cells.
std::vector<std::wstring> Names(const std::vector<testing_support::Row>& rows)
{
    std::vector<std::wstring> names;
    for (const auto& row : rows) {
        names.push_back(row.at(0));
    }
    return names;
}

// Reads the rows afresh on each call, so it can serve as a condition for PumpUntil. The comparison
// is exact, including case.
bool Lists(const MainDialogDriver& driver, const std::wstring& name)
{
    const std::vector<std::wstring> names = Names(driver.EntryRows());
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How often the dialog told a list a new row count: once per refresh of that list.
class RefreshCounter {
public:
    // A hook procedure gets no pointer to an object, so the target and the count are statics
    // shared by all counters: only one may be in use at a time. They are set before the hook is
    // installed, and the hook covers this thread alone, so the counter must be made on the thread
    // that runs the dialog.
    explicit RefreshCounter(HWND list)
    {
        Target() = list;
        Count() = 0;
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~RefreshCounter() { ::UnhookWindowsHookEx(m_hook); }
    // A copy would remove the same hook a second time.
    RefreshCounter(const RefreshCounter&) = delete;
    RefreshCounter& operator=(const RefreshCounter&) = delete;

    [[nodiscard]] int Refreshes() const { return Count(); }
    void Reset() const { Count() = 0; }

private:
    static HWND& Target()
    {
        static HWND target = nullptr;
        return target;
    }
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The hook sees messages sent to any window of the thread, so the list is checked as well
        // as the message; a new row count for another list is not counted.
        if (code == HC_ACTION && message.hwnd == Target() && message.message == LVM_SETITEMCOUNT) {
            ++Count();
        }
        // Passed on in every case, so other hooks still get the message. The first argument is
        // ignored by the system and may be null.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK m_hook = nullptr;
};

// A key that another process makes while the test runs, removed from its topmost part that
// was missing.
class KeyMadeByOthers {
public:
    // Must be made before the other process makes the key, since it notes what is missing at this
    // moment. It walks the path from the top: for A\B\C with only A there, it tests A, then A\B,
    // and keeps A\B as the part to remove.
    KeyMadeByOthers(HKEY hive, const std::wstring& path) : m_hive(hive)
    {
        for (size_t end = path.find(L'\\');; end = path.find(L'\\', end + 1)) {
            // When no backslash is left, end is npos and substr gives the whole path, so the last
            // round tests the key itself.
            const std::wstring prefix = path.substr(0, end);
            if (!testing_support::KeyExists(hive, prefix)) {
                m_top = prefix;
                return;
            }
            // The whole path is there and m_top stays empty. Leaving here also keeps npos + 1,
            // which is 0, from starting the search at the beginning again.
            if (end == std::wstring::npos) {
                return;
            }
        }
    }
    ~KeyMadeByOthers()
    {
        // An empty m_top means that the whole path was there beforehand, so nothing is deleted.
        if (!m_top.empty()) {
            ::RegDeleteTreeW(m_hive, m_top.c_str());
            ::RegDeleteKeyW(m_hive, m_top.c_str());
        }
    }
    // A copy would delete the key when it goes out of scope, while the first object still stands
    // for it.
    KeyMadeByOthers(const KeyMadeByOthers&) = delete;
    KeyMadeByOthers& operator=(const KeyMadeByOthers&) = delete;

    // Tells how things were when the object was made, not whether the key is there now.
    [[nodiscard]] bool WasMissing() const { return !m_top.empty(); }

private:
    HKEY m_hive;
    std::wstring m_top;
};

// Writes the line of a disabled entry straight to the store file. The tests call it before they
// make the dialog, so the entry counts as disabled from the start.
void StoreLine(const ScopedStoreFile& file, const locations::RegistryLocation& location, const std::wstring& name,
               const std::wstring& command)
{
    DWORD error = 0;
    auto store = disabled::DisabledStore::Load(file.Path(), error);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->Set(locations::StoreSection(location), name, command), disabled::StoreRefusal::None);
    ASSERT_TRUE(store->CommitIfUnchanged().Ok());
}

// Loads the file again, so it tells what was saved and not what the dialog holds in memory. A file
// that cannot be loaded and a line that is not there both give nothing.
std::optional<std::wstring> StoredCommand(const ScopedStoreFile& file, const locations::RegistryLocation& location,
                                          const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(file.Path(), error);
    return store ? store->Find(locations::StoreSection(location), name) : std::nullopt;
}

// Sets the state of every row, not only of the named ones, so whatever was selected before is
// deselected. A name that is not listed is passed over without a failure.
void SelectNamed(MainDialogDriver& driver, const std::vector<std::wstring>& names)
{
    const std::vector<std::wstring> shown = Names(driver.EntryRows());
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        driver.Dialog().m_listEntries.SetSelected(i, std::find(names.begin(), names.end(), shown[i]) != names.end());
    }
}

// In screen coordinates, so the places of different controls can be compared with one another.
RECT PlaceOf(HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    return rect;
}

int TopIndex(const win::ListView& list)
{
    return static_cast<int>(::SendMessageW(list.Hwnd(), LVM_GETTOPINDEX, 0, 0));
}

// A hidden line counts as no text, whatever the control still holds.
std::wstring WriteBackText(MainDialogDriver& driver)
{
    return driver.IsShown(IDC_STATIC_WRITEBACK) ? driver.Dialog().m_staticWriteBack.Text() : std::wstring();
}

} // namespace

TEST(Watch, AValueAnotherProcessWritesIsListedWithinASecondInEveryKeyAlsoOneThatWasMissing)
{
    const struct {
        const wchar_t* leaf;  // below "Registry\\"
        HKEY hive;
        const wchar_t* key;   // as reg.exe names it
        const wchar_t* path;  // below the hive
    } cases[] = {
        {L"CurrentUser\\Run\\64Bit\\", HKEY_CURRENT_USER, L"HKCU", locations::kRunKey64},
        {L"LocalUser\\RunOnce\\64Bit\\", HKEY_LOCAL_MACHINE, L"HKLM", locations::kRunOnceKey64},
        // Missing in a fresh prefix, up to HKEY_CURRENT_USER\SOFTWARE\Wow6432Node: watched
        // through the nearest key there is until it is made.
        {L"CurrentUser\\Run\\32Bit\\", HKEY_CURRENT_USER, L"HKCU", locations::kRunKey32},
        {L"LocalUser\\Run\\32Bit\\", HKEY_LOCAL_MACHINE, L"HKLM", locations::kRunKey32},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.leaf);
        // Made before the dialog and before the key is written, to note what is missing. As the
        // first local of the round it is destroyed last, so the window is closed before the key is
        // removed.
        const KeyMadeByOthers cleanup(test.hive, test.path);
        std::optional<ScratchKey> existing;
        // Only a key that is already there gets a ScratchKey. A missing one has to stay missing
        // until reg.exe makes it, as that is what its case tests.
        if (!cleanup.WasMissing()) {
            existing.emplace(test.hive, test.path);
        }
        MainDialogDriver driver;
        driver.SelectNode(kEnabledRegistry + test.leaf);
        ASSERT_FALSE(Lists(driver, L"Arrived"));

        RegAdd(std::wstring(test.key) + L"\\" + test.path, L"Arrived", L"C:\\Tools\\arrived.exe /tray");
        const std::optional<ULONGLONG> took = PumpUntil([&driver] { return Lists(driver, L"Arrived"); });
        ASSERT_TRUE(took) << "not listed within a second";
        // One row and no more: the value is not listed twice, and nothing else was in the key.
        EXPECT_EQ(driver.EntryRows().size(), 1u);

        // Deleted by another process, it goes from the list as well.
        ASSERT_EQ(RunProcess(std::wstring(L"reg.exe delete \"") + test.key + L"\\" + test.path + L"\" /v Arrived /f"), 0u);
        EXPECT_TRUE(PumpUntil([&driver] { return !Lists(driver, L"Arrived"); })) << "still listed after a second";
    }
}

TEST(Watch, AKeyDeletedAndMadeAgainIsStillWatched)
{
    const KeyMadeByOthers cleanup(HKEY_CURRENT_USER, locations::kRunOnceKey64);
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\RunOnce\\64Bit\\");
    const std::wstring key = std::wstring(L"HKCU\\") + locations::kRunOnceKey64;
    RegAdd(key, L"First", L"C:\\first.exe");
    // The value has to be listed before the key is deleted; otherwise the test would not show that
    // a key already being watched is found again.
    ASSERT_TRUE(PumpUntil([&driver] { return Lists(driver, L"First"); }));
    ASSERT_EQ(RunProcess(L"reg.exe delete \"" + key + L"\" /f"), 0u);
    // The empty list proves that the window has taken in the deletion. Without this wait the
    // deletion and the new key could reach it as a single change.
    ASSERT_TRUE(PumpUntil([&driver] { return driver.EntryRows().empty(); }));

    RegAdd(key, L"Second", L"C:\\second.exe");
    EXPECT_TRUE(PumpUntil([&driver] { return Lists(driver, L"Second"); })) << "the key made again is not watched";
}

TEST(Watch, AFileAnotherProcessDropsInAStartupFolderIsListedWithinASecond)
{
    for (const KNOWNFOLDERID* folder : {&FOLDERID_Startup, &FOLDERID_CommonStartup}) {
        const testing_support::StartupFolderFiles files(*folder);  // the folder there, and removed if made
        const bool user = folder == &FOLDERID_Startup;
        SCOPED_TRACE(user ? "Current User" : "All Users");
        MainDialogDriver driver;
        driver.SelectNode(kStartupFolders + (user ? L"Current User\\" : L"All Users\\"));
        ASSERT_TRUE(driver.FileRows().empty());

        const std::wstring dropped = files.Path(L"dropped.bat");
        // The redirection is done by cmd.exe, so another process makes the file. The path is
        // quoted because startup folder paths contain blanks.
        ASSERT_EQ(RunProcess(L"cmd.exe /c echo start notepad> \"" + dropped + L"\""), 0u);
        const auto listed = [&driver] {
            const auto rows = driver.FileRows();
            // The count is checked first, so rows[0] is not read from an empty list.
            return rows.size() == 1 && rows[0][0] == L"dropped.bat";
        };
        EXPECT_TRUE(PumpUntil(listed)) << "not listed within a second";
        ASSERT_EQ(RunProcess(L"cmd.exe /c del \"" + dropped + L"\""), 0u);
        EXPECT_TRUE(PumpUntil([&driver] { return driver.FileRows().empty(); }));
    }
}

TEST(Watch, TheSelectedRowsStaySelectedByWhichEntryTheyAreAndTheSameRowStaysOnTop)
{
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    // Two-digit numbers, 10 to 69, so that sorting as text gives the order of the numbers. Sorted
    // upwards, "Entry 10" is row 0, "Entry 42" is row 32 and "Entry 69" is row 59, the row
    // scrolled to below.
    for (int i = 10; i < 70; ++i) {
        key.SetString(L"Entry " + std::to_wstring(i), L"C:\\Tools\\entry" + std::to_wstring(i) + L".exe");
    }
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    win::VirtualListView& list = driver.Dialog().m_listEntries;
    list.SortBy(0, true);
    SelectNamed(driver, {L"Entry 40", L"Entry 42"});
    ListView_SetItemState(list.Hwnd(), 32, LVIS_FOCUSED, LVIS_FOCUSED);  // "Entry 42"
    ::SendMessageW(list.Hwnd(), LVM_ENSUREVISIBLE, 59, FALSE);
    MainDialogDriver::PumpMessages();
    const int top = TopIndex(list);
    ASSERT_GT(top, 0) << "the list does not scroll: the test shows nothing";
    // The name is kept and not only the index, because the new row in front makes the same entry
    // the row at top + 1.
    const std::wstring topName = driver.EntryRows().at(static_cast<size_t>(top)).at(0);

    // Sorted before every other row, so each row moves one place down.
    RegAdd(L"HKCU\\" + std::wstring(locations::kRunKey64), L"Entry 01", L"C:\\Tools\\early.exe");
    ASSERT_TRUE(PumpUntil([&driver] { return Lists(driver, L"Entry 01"); }));

    // Compared by name: "Entry 42" has moved from row 32 to row 33, so a selection kept by index
    // would now give "Entry 39" and "Entry 41".
    EXPECT_EQ(Names(MainDialogDriver::SelectedRows(list)), (std::vector<std::wstring>{L"Entry 40", L"Entry 42"}));
    // Without a focused row the index is negative and would become a huge number in the cast
    // below.
    ASSERT_GE(list.FocusedIndex(), 0);
    EXPECT_EQ(driver.EntryRows().at(static_cast<size_t>(list.FocusedIndex())).at(0), L"Entry 42");
    EXPECT_EQ(driver.EntryRows().at(static_cast<size_t>(TopIndex(list))).at(0), topName);
    EXPECT_EQ(driver.EntryRows().front().at(0), L"Entry 01") << "the order the user sorted in stays";
}

TEST(Watch, ABurstOfValuesWrittenAtOnceIsOneRefresh)
{
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    // Made after the node is selected, so that filling the list for the first time is not counted.
    const RefreshCounter counter(driver.Dialog().m_listEntries.Hwnd());

    // One process writing 50 values, as an installer does.
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (int i = 0; i < 50; ++i) {
        values.emplace_back(L"Burst " + std::to_wstring(i), L"C:\\burst" + std::to_wstring(i) + L".exe");
    }
    RegImport(locations::kRunKey64, values);
    // All 50 rows have to be there, so a single refresh must have shown the whole burst; one that
    // came halfway would need a second to reach 50.
    ASSERT_TRUE(PumpUntil([&driver] { return driver.EntryRows().size() == 50; }));
    // Leaves time for a late second refresh, which the count below would then show.
    PumpFor(800);
    EXPECT_EQ(counter.Refreshes(), 1);
}

TEST(Watch, AChangeTheWindowMadeItselfIsShownOnceAndTheSelectionMadeAfterItStays)
{
    ScopedStoreFile store;
    RecordingPrompts prompts;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Alpha", L"C:\\alpha.exe");
    key.SetString(L"Beta", L"C:\\beta.exe");
    key.SetString(L"Gamma", L"C:\\gamma.exe");
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    const RefreshCounter counter(driver.Dialog().m_listEntries.Hwnd());

    SelectNamed(driver, {L"Beta"});
    driver.Command(ID_EDIT_DISABLE);
    // Checked without pumping first: the command has to update the list itself and not leave that
    // to the watch.
    ASSERT_EQ(Names(driver.EntryRows()), (std::vector<std::wstring>{L"Alpha", L"Gamma"}));
    EXPECT_EQ(counter.Refreshes(), 1) << "the command's own refresh";
    // Selected after the command's refresh, so a later refresh that lost the selection or put back
    // an old one would show.
    SelectNamed(driver, {L"Gamma"});
    // Long enough for the watch to report the registry change that Disable itself made.
    PumpFor(900);

    EXPECT_EQ(counter.Refreshes(), 1) << "the watch showed the command's change again";
    EXPECT_EQ(Names(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries)), std::vector<std::wstring>{L"Gamma"});
    EXPECT_TRUE(WriteBackText(driver).empty()) << "the window's own Disable is no program writing back";
}

TEST(Watch, NoRefreshComesInTheMiddleOfACommandWhileItsQuestionIsOnScreen)
{
    // A question stays on screen while the window's loop runs on under it.
    struct SlowAnswer : RecordingPrompts {
        // Set after construction but before the command runs, since Message dereferences it.
        const MainDialogDriver* driver = nullptr;
        std::vector<std::wstring> namesWhileAsked;
        // Runs in the middle of the Remove command. It has another process write a value and then
        // handles messages for 900 ms, as the loop of a real message box would, and only then
        // notes what the list shows.
        int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override
        {
            RegAdd(L"HKCU\\" + std::wstring(locations::kRunKey64), L"Meanwhile", L"C:\\meanwhile.exe");
            PumpFor(900);
            namesWhileAsked = Names(driver->EntryRows());
            return RecordingPrompts::Message(owner, text, caption, type);
        }
    };
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Old", L"C:\\old.exe");
    MainDialogDriver driver;
    SlowAnswer prompts;
    prompts.driver = &driver;
    // With No the entry "Old" stays, so the only change to the list can be the value written
    // meanwhile.
    prompts.answers = {IDNO};
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    SelectNamed(driver, {L"Old"});
    driver.Command(ID_EDIT_REMOVE);  // asks first

    EXPECT_EQ(prompts.namesWhileAsked, std::vector<std::wstring>{L"Old"}) << "the list changed under the question";
    // The refresh is held back and not dropped: once the command is over, the value has to appear
    // within the usual second.
    EXPECT_TRUE(PumpUntil([&driver] { return Lists(driver, L"Meanwhile"); })) << "the change is shown after it";
}

TEST(Watch, AValueWrittenBackUnderTheNameOfADisabledEntryOfItsKeyIsToldOf)
{
    const locations::RegistryLocation& machineRun64 = *locations::FindLocation(locations::kRootLocalMachine, L"Run", L"64Bit");
    // The line names the program file taken from the command and not the value, which is "Updater"
    // in every case: from C:\Scripts\login.cmd comes "login.cmd". The last case stores the entry
    // under the machine's key and writes it to the user's, so a matching name alone must not bring
    // up the line.
    const struct {
        const char* what;
        const locations::RegistryLocation* stored;  // where the disabled line is
        const wchar_t* command;                     // what the program writes back
        const wchar_t* line;                        // the start of the line shown; empty: none
    } cases[] = {
        {"missing program with blanks and arguments", &UserRun64(), L"C:\\Program Files\\Updater\\updater.exe /background",
         L"updater.exe wrote its startup entry back at "},
        {"quoted program", &UserRun64(), L"\"C:\\Program Files\\Tray Tool\\tray tool.exe\" -min",
         L"tray tool.exe wrote its startup entry back at "},
        {"program found on the path", &UserRun64(), L"rundll32.exe shell32.dll,Control_RunDLL",
         L"rundll32.exe wrote its startup entry back at "},
        {"a script", &UserRun64(), L"C:\\Scripts\\login.cmd", L"login.cmd wrote its startup entry back at "},
        {"disabled in another key", &machineRun64, L"C:\\updater.exe", L""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ScopedStoreFile store;
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        StoreLine(store, *test.stored, L"Updater", test.command);
        MainDialogDriver driver;
        driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
        ASSERT_FALSE(driver.IsShown(IDC_STATIC_WRITEBACK));
        ASSERT_FALSE(driver.IsShown(IDC_BTN_DISABLEAGAIN));
        const RECT listBefore = [&driver] {
            RECT rect{};
            ::GetWindowRect(driver.Dialog().m_listEntries.Hwnd(), &rect);
            return rect;
        }();

        // The write falls between this moment and the one taken after it. The displayed time may
        // change in between, so the text of either moment is accepted below.
        const FILETIME before = win::Now();
        RegAdd(L"HKCU\\" + std::wstring(locations::kRunKey64), L"Updater", test.command);
        // The refresh that lists the value shows the line: only its absence is waited for.
        ASSERT_TRUE(PumpUntil([&driver] { return Lists(driver, L"Updater"); }));

        // The row is already listed here, so the extra 300 ms only give a wrong line the chance to
        // appear. The checks after this block need a line and are skipped.
        if (*test.line == L'\0') {
            PumpFor(300);
            EXPECT_FALSE(driver.IsShown(IDC_STATIC_WRITEBACK));
            continue;
        }
        const std::wstring text = WriteBackText(driver);
        // Asserted because the next step cuts this many characters off the text, and substr throws
        // when the text is shorter.
        ASSERT_EQ(text.substr(0, std::wcslen(test.line)), test.line);
        const std::wstring moment = text.substr(std::wcslen(test.line));
        const FILETIME after = win::Now();
        EXPECT_TRUE(moment == win::LocalShortDateTime(before) || moment == win::LocalShortDateTime(after)) << moment;
        EXPECT_TRUE(driver.IsShown(IDC_BTN_DISABLEAGAIN));
        EXPECT_EQ(driver.Dialog().m_btnDisableAgain.Text(), L"Disable &Again");
        // The line stands above the list, which gives it the room.
        RECT line{};
        RECT list{};
        ::GetWindowRect(driver.Dialog().m_staticWriteBack.Hwnd(), &line);
        ::GetWindowRect(driver.Dialog().m_listEntries.Hwnd(), &list);
        EXPECT_LE(line.bottom, list.top);
        // The top edge moves down while the bottom edge stays, so the room comes out of the list's
        // own height.
        EXPECT_GT(list.top, listBefore.top);
        EXPECT_EQ(list.bottom, listBefore.bottom);
        const auto startup =
            MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Windows Startup"});
        EXPECT_NE(startup.at(0).at(0).find(L"(also disabled here)"), std::wstring::npos)
            << "the Windows Startup cell";
    }
}

TEST(Watch, SeveralEntriesWrittenBackAtOnceAreToldOfInOneLineAndDisabledAgainTogether)
{
    ScopedStoreFile store;
    RecordingPrompts prompts;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    StoreLine(store, UserRun64(), L"Updater", L"C:\\Updater\\updater.exe");
    StoreLine(store, UserRun64(), L"Helper", L"C:\\Helper\\helper.exe");
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    // One import writes all three values, so they arrive together. "Newcomer" has no line in the
    // store and so must be neither told of nor disabled.
    RegImport(locations::kRunKey64, {{L"Updater", L"C:\\Updater\\updater.exe"},
                                     {L"Helper", L"C:\\Helper\\helper.exe"},
                                     {L"Newcomer", L"C:\\newcomer.exe"}});
    ASSERT_TRUE(PumpUntil([&driver] { return driver.IsShown(IDC_STATIC_WRITEBACK); }));
    // The line may come up before all three values have been seen; the extra time lets its count
    // settle.
    PumpFor(300);
    const std::wstring text = WriteBackText(driver);
    EXPECT_NE(text.find(L" wrote its startup entry back at "), std::wstring::npos) << ::testing::PrintToString(text);
    // Two entries were written back: one is named and the other makes "1 more". Had the newcomer
    // been counted, it would be 2.
    EXPECT_EQ(text.substr(text.size() - std::wcslen(L" (and 1 more)")), L" (and 1 more)")
        << "the newcomer was never disabled";

    driver.Command(IDC_BTN_DISABLEAGAIN);

    EXPECT_FALSE(key.Get(L"Updater"));
    EXPECT_FALSE(key.Get(L"Helper"));
    EXPECT_TRUE(key.Get(L"Newcomer"));
    EXPECT_EQ(Names(driver.EntryRows()), std::vector<std::wstring>{L"Newcomer"});
    EXPECT_FALSE(driver.IsShown(IDC_STATIC_WRITEBACK));
}

TEST(Watch, TheWriteBackLineAndItsButtonFollowTheWindowAboveTheList)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    StoreLine(store, UserRun64(), L"Updater", L"C:\\updater.exe");
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    RegAdd(L"HKCU\\" + std::wstring(locations::kRunKey64), L"Updater", L"C:\\updater.exe");
    ASSERT_TRUE(PumpUntil([&driver] { return driver.IsShown(IDC_BTN_DISABLEAGAIN); }));
    const HWND dialog = driver.Hwnd();
    const RECT window = PlaceOf(dialog);
    // The first round checks the layout as it came up, the second after the window has grown. Both
    // sizes are worked out from the first one, and SWP_NOMOVE makes the zero position be ignored.
    for (const SIZE growth : {SIZE{0, 0}, SIZE{240, 160}}) {
        SCOPED_TRACE(growth.cx);
        ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + growth.cx,
                       window.bottom - window.top + growth.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        MainDialogDriver::PumpMessages();
        const RECT line = PlaceOf(driver.Dialog().m_staticWriteBack.Hwnd());
        const RECT button = PlaceOf(driver.Dialog().m_btnDisableAgain.Hwnd());
        const RECT list = PlaceOf(driver.Dialog().m_listEntries.Hwnd());
        const RECT search = PlaceOf(driver.Dialog().m_editSearch.Hwnd());
        EXPECT_GE(line.top, search.bottom);
        EXPECT_GE(button.top, search.bottom);
        EXPECT_LE(line.bottom, list.top);
        EXPECT_LE(button.bottom, list.top);
        EXPECT_LE(line.right, button.left);
        EXPECT_EQ(button.right, list.right) << "the button stands at the list's right edge";
        EXPECT_EQ(line.left, list.left);
    }
}

TEST(Watch, DisableAgainMovesTheEntryAsDisableDoesAndAsksBeforeAStoredLineOfAnotherCommandGoes)
{
    const std::wstring oldCommand = L"C:\\Updater\\1.0\\updater.exe";
    const std::wstring newCommand = L"C:\\Updater\\2.0\\updater.exe /silent";
    // In the No case the value stays in the key, the store keeps the old command, and the row, the
    // line and the button stay too. That is why most checks below compare with moved or its
    // opposite.
    const struct {
        const char* what;
        std::wstring writtenBack;
        std::vector<int> answers;
        bool asked;
        bool moved;
        std::wstring stored;  // the store's line after
    } cases[] = {
        {"the same command: nothing to ask", oldCommand, {}, false, true, oldCommand},
        {"another command, Yes: the new one is stored", newCommand, {IDYES}, true, true, newCommand},
        {"another command, No: both stay and so does the line", newCommand, {IDNO}, true, false, oldCommand},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ScopedStoreFile store;
        RecordingPrompts prompts;
        prompts.answers.assign(test.answers.begin(), test.answers.end());
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        key.SetString(L"Other", L"C:\\other.exe");
        StoreLine(store, UserRun64(), L"Updater", oldCommand);
        MainDialogDriver driver;
        driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
        // Where the list stands without the line, to be compared after the command.
        const RECT listAlone = PlaceOf(driver.Dialog().m_listEntries.Hwnd());
        RegAdd(L"HKCU\\" + std::wstring(locations::kRunKey64), L"Updater", test.writtenBack);
        ASSERT_TRUE(PumpUntil([&driver] { return driver.IsShown(IDC_BTN_DISABLEAGAIN); }));
        SelectNamed(driver, {L"Other"});  // Disable Again acts on the entry told of, not on the selection

        driver.Command(IDC_BTN_DISABLEAGAIN);

        const std::wstring all = prompts.AllText();
        // A question counts as asked when the prompts show both commands, so the user can tell
        // what would replace what. With the same command written back the new one is in no text,
        // and the result is false.
        EXPECT_EQ(all.find(oldCommand) != std::wstring::npos && all.find(newCommand) != std::wstring::npos, test.asked)
            << ::testing::PrintToString(all);
        if (test.asked) {
            // The mask leaves just these two flags: a Yes/No question with No as the default
            // button, so that pressing Enter does not replace the stored line.
            EXPECT_EQ(prompts.messages.at(0).type & (MB_YESNO | MB_DEFBUTTON2), UINT{MB_YESNO | MB_DEFBUTTON2});
        }
        EXPECT_EQ(key.Get(L"Updater").has_value(), !test.moved);
        EXPECT_TRUE(key.Get(L"Other")) << "the selected row was left alone";
        EXPECT_EQ(StoredCommand(store, UserRun64(), L"Updater"), test.stored);
        EXPECT_EQ(Lists(driver, L"Updater"), !test.moved);
        EXPECT_EQ(driver.IsShown(IDC_STATIC_WRITEBACK), !test.moved) << "the line goes with what it told of";
        EXPECT_EQ(driver.IsShown(IDC_BTN_DISABLEAGAIN), !test.moved);
        // The two sides have to agree: after a move the list is back at its old top, and after No
        // it still stands lower.
        EXPECT_EQ(PlaceOf(driver.Dialog().m_listEntries.Hwnd()).top == listAlone.top, test.moved)
            << "the list takes the line's room back once it goes";
    }
}

TEST(Watch, ACloseEndsTheWatchingThreadWithinItsBound)
{
    MainDialogDriver driver;
    const DWORD id = driver.Dialog().WatchThreadId();
    ASSERT_NE(id, 0u) << "no watch was started";
    // Opened while the thread still runs. The handle keeps the thread object alive after the
    // thread ends, so its end can be seen below; the id alone could by then be unknown or given to
    // another thread.
    const HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(thread, nullptr);
    // A wait of 0 ms only asks for the state: a time-out means that the thread has not ended.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the watch is not running";

    const ULONGLONG start = ::GetTickCount64();
    driver.Close();
    EXPECT_LT(::GetTickCount64() - start, 1000u);
    // Again without waiting: the thread must have ended by the time Close returns, not some time
    // later.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the watching thread outlived the window";
    ::CloseHandle(thread);

    // Nothing comes from a watch that ended.
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"After", L"C:\\after.exe");
    PumpFor(300);
}

// The watch tells a key's names that were not there before, exactly: a name that is the start
// of another, one written again, and one of many already there are no news.
TEST(Watch, TheNamesToldAsAppearedAreExactlyThoseTheKeyDidNotHold)
{
    std::vector<std::wstring> many;
    for (int i = 0; i < 2000; ++i) {
        // Gives Entry00000 to Entry01999. So in the last case Entry01000 is already there,
        // Entry02000 is one past the end, and Entry is the start of all of them.
        many.push_back(win::Format(L"Entry%05d", i));
    }
    // Registry value names ignore case, so writing "Tool" over "tool" adds no name. The empty name
    // stands for the key's default value, which does count as new.
    const struct {
        const char* what;
        std::vector<std::wstring> before;
        std::vector<std::wstring> written;
        std::set<std::wstring> appeared;
    } cases[] = {
        {"an empty key", {}, {L"Updater"}, {L"Updater"}},
        {"names that start alike", {L"Up", L"Updater"}, {L"Updat", L"Updater2", L"Up", L"U"},
         {L"Updat", L"Updater2", L"U"}},
        {"case and an empty name", {L"tool"}, {L"Tool", L""}, {L""}},
        {"one of many written again", many, {L"Entry01000", L"Entry02000", L"Entry"}, {L"Entry02000", L"Entry"}},
    };
    // A message-only window of a system class: it is never shown and serves only as the target the
    // watch needs.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    constexpr UINT kMessage = WM_APP + 7;  // left to the window: the test takes the changes itself
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        for (const std::wstring& name : test.before) {
            key.SetString(name, L"C:\\before.exe");
        }
        // Made after the names of before are written, so that its first look finds them there. It
        // is declared after the key and so is destroyed first.
        win::ChangeWatch watch(window, kMessage, {{HKEY_CURRENT_USER, locations::kRunKey64, KEY_WOW64_64KEY}}, {});
        ASSERT_TRUE(watch.IsRunning());
        // What the watch has told by now, taken as the window takes it.
        std::set<std::wstring> appeared;
        // Adds to the set what each call hands over, because names may come in several parts. It
        // returns true once anything at all has been told.
        const auto take = [&watch, &appeared] {
            for (auto& names : watch.TakeChanges().appearedValues) {
                appeared.merge(names);
            }
            return !appeared.empty();
        };
        // A name told proves the watch's first look is over: one written during it is no news.
        // The probes told later are left out of what is compared.
        int probes = 0;
        // Each round writes a new name, Probe1, Probe2 and so on. A probe that the first look
        // already found is never told, and writing it again would be no news either. The limit is
        // 5 seconds because this is preparation and not the promise under test.
        ASSERT_TRUE(PumpUntil(
            [&] {
                key.SetString(win::Format(L"Probe%d", ++probes), L"C:\\probe.exe");
                return take();
            },
            5000));
        appeared.clear();
        for (const std::wstring& name : test.written) {
            key.SetString(name, L"C:\\written.exe");
        }
        const auto allTold = [&] {
            take();
            // Checks for at least the expected names. std::includes needs both ranges sorted the
            // same way, which two sets of the same type are.
            return std::includes(appeared.begin(), appeared.end(), test.appeared.begin(), test.appeared.end());
        };
        ASSERT_TRUE(PumpUntil(allTold));
        PumpFor(200);  // nor more than those
        take();
        // Probes written during the preparation may be told after the set was cleared, so they are
        // taken out before the exact comparison.
        std::erase_if(appeared, [](const std::wstring& name) { return name.starts_with(L"Probe"); });
        EXPECT_EQ(appeared, test.appeared);
    }
    ::DestroyWindow(window);
}
