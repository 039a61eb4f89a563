// The commands that reach beyond the lists: Remove deletes registry values and Startup-folder
// files for real; Execute really starts programs (a small recorder of ours, which writes down
// how it was started); Open location shows the program in its folder and Turn off shuts down,
// both through the shell seam; and how a command line names its program.
#include "disabled/MoveText.h"
#include "disabled/RemoveStored.h"
#include "disabled/StoreLock.h"
#include "disabled/SwitchRecords.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/FaultyRegistry.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/RowNames.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/CommandLine.h"
#include "win/Handles.h"
#include "win/ProgramFinder.h"
#include "win/Shell.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kHkcuRun64 = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kCurrentUserFolder = kStartupFolders + L"Current User\\";

const std::wstring kNoneToDelete = L"You have selected no entry/entries to delete.";
const std::wstring kNoneToExecute = L"You have selected no entry/entries to execute.";
const std::wstring kNoneToOpen = L"You have selected no entry/entries to open the location of.";

std::wstring ErrorText(DWORD error) { return win::SystemErrorText(error); }

void WriteFile(const std::wstring& path, const char* text = "x")
{
    std::ofstream(fs::path(path), std::ios::binary) << text;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder of the test's own under the temporary folder, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name) : m_path((fs::temp_directory_path() / name).wstring())
    {
        fs::create_directories(fs::path(m_path));
    }
    ~ScratchFolder()
    {
        // A program just started from here may still be ending.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::error_code error;
            fs::remove_all(fs::path(m_path), error);
            if (!error) {
                return;
            }
            ::Sleep(50);
        }
        ADD_FAILURE() << "could not remove " << ::testing::PrintToString(m_path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    [[nodiscard]] std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }
    // A copy of the recorder under `name`; returns its path.
    std::wstring Recorder(const std::wstring& name) const
    {
        const std::wstring path = File(name);
        EXPECT_TRUE(::CopyFileW(FixturePath(L"record_start.exe").c_str(), path.c_str(), FALSE));
        return path;
    }

private:
    std::wstring m_path;
};

// What one start of the recorder wrote down: the file it writes is named in the environment
// that the started program inherits.
class StartRecord {
public:
    StartRecord(const ScratchFolder& folder, const std::wstring& name) : m_path(folder.File(name + L".record"))
    {
        ::SetEnvironmentVariableW(L"NOLT_RECORD_FILE", m_path.c_str());
    }
    ~StartRecord() { ::SetEnvironmentVariableW(L"NOLT_RECORD_FILE", nullptr); }
    StartRecord(const StartRecord&) = delete;
    StartRecord& operator=(const StartRecord&) = delete;

    struct Lines {
        std::wstring commandLine;
        std::wstring currentDirectory;
        std::vector<std::wstring> arguments;
    };

    // Waits until the recorder has written; nothing when it never does.
    [[nodiscard]] std::optional<Lines> Wait() const
    {
        for (int attempt = 0; attempt < 300 && !Exists(m_path); ++attempt) {
            ::Sleep(50);
        }
        if (!Exists(m_path)) {
            return std::nullopt;
        }
        const std::string bytes = ReadFileBytes(m_path);
        std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
                  reinterpret_cast<char*>(text.data()));
        std::vector<std::wstring> lines;
        for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        if (lines.size() < 2) {
            return std::nullopt;
        }
        return Lines{lines[0], lines[1], {lines.begin() + 2, lines.end()}};
    }

private:
    std::wstring m_path;
};

// Runs the test in another current directory, so a started program shows that it inherited it.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& path) : m_previous(fs::current_path()) { fs::current_path(path); }
    ~CurrentDirectory() { fs::current_path(m_previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path m_previous;
};

// An environment variable set for as long as it lives, then put back as it was.
class EnvironmentVariable {
public:
    EnvironmentVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        std::vector<wchar_t> previous(32767);
        if (::GetEnvironmentVariableW(name, previous.data(), static_cast<DWORD>(previous.size())) > 0) {
            m_previous = previous.data();
        }
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentVariable() { ::SetEnvironmentVariableW(m_name, m_previous ? m_previous->c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const wchar_t* m_name;
    std::optional<std::wstring> m_previous;
};

// The shell stand-in: records what would be opened, selected or shut down, and answers as a
// test chose. The privilege step runs for real unless a test makes it fail.
class RecordingShell : public win::Shell {
public:
    RecordingShell() : m_scope(*this) {}

    DWORD Execute(HWND, const wchar_t*, const std::wstring& file, const std::wstring&, int) override
    {
        executed.push_back(file);
        return 0;
    }
    HRESULT OpenFolderAndSelect(const std::wstring& path) override
    {
        selected.push_back(path);
        return selectResult;
    }
    DWORD EnableShutdownPrivilege() override
    {
        ++privilegeSteps;
        return privilegeError ? *privilegeError : Shell::EnableShutdownPrivilege();
    }
    DWORD Shutdown(UINT flags, DWORD reason) override
    {
        shutdowns.push_back({flags, reason});
        return shutdownError;
    }

    struct ShutdownCall {
        UINT flags;
        DWORD reason;
    };
    std::vector<std::wstring> executed;
    std::vector<std::wstring> selected;
    std::vector<ShutdownCall> shutdowns;
    int privilegeSteps = 0;
    HRESULT selectResult = S_OK;
    std::optional<DWORD> privilegeError;
    DWORD shutdownError = 0;

private:
    win::ScopedSeam<win::Shell> m_scope;
};

std::vector<std::wstring> ValueNames(const ScratchKey& key)
{
    std::vector<std::wstring> names;
    for (const auto& [name, data] : key.StringValues()) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The one message a command showed, as the user would see it: owned by the main dialog,
// with the program's caption, OK only and no icon.
std::wstring OnlyMessage(const RecordingPrompts& prompts, const MainDialogDriver& driver)
{
    EXPECT_EQ(prompts.messages.size(), 1u);
    if (prompts.messages.empty()) {
        return {};
    }
    const ShownMessage& shown = prompts.messages.back();
    EXPECT_EQ(shown.owner, driver.Hwnd());
    EXPECT_EQ(shown.caption, L"Startup Manager");
    EXPECT_EQ(shown.type, static_cast<UINT>(MB_OK));
    return shown.text;
}

std::wstring Lower(const std::wstring& text) { return win::ToLower(text); }

std::wstring Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(::towupper(c)); });
    return text;
}

std::wstring SystemFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + name;
}

} // namespace

// ---- Remove ----

namespace {

struct RemoveCase {
    const char* what;
    std::vector<std::wstring> selected;
    void (*beforeCommand)(FaultyRegistry& registry, const ScratchKey& key);
    std::wstring message;  // after the question; empty: nothing more is said
    std::vector<std::wstring> remaining;
    std::wstring question = L"Remove 2 entries? This cannot be undone.";  // empty: none is asked
    int answer = IDYES;
    bool reread = true;  // the view is read again: only when it no longer shows what is there
};

void Nothing(FaultyRegistry&, const ScratchKey&) {}

// The question Remove asks before it deletes anything: Yes or No, No the default. Taken out of
// the messages, so that what follows is read alone.
void ExpectRemoveQuestion(RecordingPrompts& prompts, const std::wstring& question)
{
    if (question.empty()) {
        return;
    }
    ASSERT_FALSE(prompts.messages.empty());
    const ShownMessage asked = prompts.messages.front();
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    prompts.messages.erase(prompts.messages.begin());
}

} // namespace

TEST(RemoveEntries, RegistryRowsAreDeletedAndEveryRowThatStaysSaysWhy)
{
    const std::wstring denied = L"could not be deleted: The registry denied access.";
    const RemoveCase cases[] = {
        {"nothing selected", {}, Nothing, kNoneToDelete, {L"Alpha", L"Beta", L"Keep"}, L"", IDYES, false},
        {"two deleted", {L"Alpha", L"Beta"}, Nothing, L"2 entries deleted successfully: \"Alpha\", \"Beta\".", {L"Keep"}},
        {"one deleted, named in the question", {L"Beta"}, Nothing, L"1 entry deleted successfully: \"Beta\".",
         {L"Alpha", L"Keep"}, L"Remove \"Beta\"? This cannot be undone."},
        {"the answer No", {L"Alpha", L"Beta"}, Nothing, L"", {L"Alpha", L"Beta", L"Keep"},
         L"Remove 2 entries? This cannot be undone.", IDNO, false},
        {"one denied",
         {L"Alpha", L"Beta"},
         [](FaultyRegistry& registry, const ScratchKey&) {
             registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey, L"Beta");
         },
         L"1 entry deleted successfully: \"Alpha\".\n\n\"Beta\" " + denied,
         {L"Beta", L"Keep"}},
        {"one selected and denied",
         {L"Beta"},
         [](FaultyRegistry& registry, const ScratchKey&) {
             registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey);
         },
         L"Unable to delete the selected entry.\n\n\"Beta\" " + denied,
         {L"Alpha", L"Beta", L"Keep"},
         L"Remove \"Beta\"? This cannot be undone.",
         IDYES,
         false},
        {"all denied",
         {L"Alpha", L"Beta"},
         [](FaultyRegistry& registry, const ScratchKey&) {
             registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey);
         },
         L"Unable to delete selected entries.\n\n\"Alpha\" " + denied + L"\n\"Beta\" " + denied,
         {L"Alpha", L"Beta", L"Keep"},
         L"Remove 2 entries? This cannot be undone.",
         IDYES,
         false},
        {"changed and gone since they were listed",
         {L"Alpha", L"Beta"},
         [](FaultyRegistry&, const ScratchKey& key) {
             key.SetString(L"Alpha", L"other.exe");
             ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey.c_str(), L"Beta");
         },
         L"Unable to delete selected entries.\n\n"
         L"\"Alpha\" could not be deleted: Its registry value no longer holds the command shown.\n"
         L"\"Beta\" could not be deleted: Its registry value is no longer there.",
         {L"Alpha", L"Keep"}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchKey key(HKEY_CURRENT_USER, kRunKey);
        // Written in the order of their names, so that the list shows them in that order.
        key.SetString(L"Alpha", L"foo.exe");
        key.SetString(L"Beta", L"\"C:\\Program Files\\Bar\\bar.exe\" /x, y");
        key.SetString(L"Keep", L"keep.exe");
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        FaultyRegistry registry;
        MainDialogDriver driver;
        driver.SelectNode(kHkcuRun64);
        SelectNamed(driver.Dialog().m_listEntries, c.selected);
        c.beforeCommand(registry, key);

        driver.Command(ID_EDIT_REMOVE);
        ExpectRemoveQuestion(prompts, c.question);
        if (c.message.empty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            EXPECT_EQ(OnlyMessage(prompts, driver), c.message);
        }
        EXPECT_EQ(ValueNames(key), c.remaining);
        EXPECT_EQ(SortedNames(driver.EntryRows()), c.remaining) << "the view is read again";
        // A view read again drops the selection; one left alone keeps it.
        EXPECT_EQ(SortedNames(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries)),
                  c.reread ? std::vector<std::wstring>{} : c.selected);
    }
}

TEST(RemoveEntries, AFolderRowDeletesExactlyTheFileItsPathNames)
{
    StartupFolderFiles user(FOLDERID_Startup);
    StartupFolderFiles common(FOLDERID_CommonStartup);
    // "Tool" is what the path of "Tool, Copy.txt" reads up to its comma.
    for (const wchar_t* name : {L"Tool", L"Tool, Copy.txt", L"a.txt", L"gone.txt", L"busy.txt"}) {
        user.Add(name);
    }
    const std::wstring sameNameElsewhere = common.Add(L"a.txt");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    const win::ListView& files = driver.Dialog().m_listFiles;

    driver.Command(ID_EDIT_REMOVE);
    EXPECT_EQ(OnlyMessage(prompts, driver), kNoneToDelete);
    prompts.messages.clear();

    SelectNamed(files, {L"Tool, Copy.txt", L"a.txt", L"gone.txt", L"busy.txt"});
    // The reasons follow the rows in the order the list shows them. Read before the file goes:
    // reading the list handles the window's messages, and the watch would drop the row.
    const std::map<std::wstring, std::wstring> reasons{{L"gone.txt", ErrorText(ERROR_FILE_NOT_FOUND)},
                                                       {L"busy.txt", ErrorText(ERROR_SHARING_VIOLATION)}};
    std::wstring expected = L"2 of 4 entries deleted successfully.\n";
    for (const Row& row : driver.FileRows()) {
        if (const auto reason = reasons.find(row[0]); reason != reasons.end()) {
            expected += L"\n\"" + row[0] + L"\" could not be deleted: " + reason->second;
        }
    }
    ASSERT_TRUE(::DeleteFileW(user.Path(L"gone.txt").c_str()));
    std::optional<win::UniqueKernelHandle> busy(std::in_place, ::CreateFileW(user.Path(L"busy.txt").c_str(), GENERIC_READ,
                                                                           0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(*busy);

    driver.Command(ID_EDIT_REMOVE);
    ExpectRemoveQuestion(prompts, L"Remove 4 entries? This cannot be undone.");
    EXPECT_EQ(OnlyMessage(prompts, driver), expected);
    busy.reset();
    EXPECT_TRUE(Exists(user.Path(L"Tool")));
    EXPECT_TRUE(Exists(sameNameElsewhere));
    EXPECT_FALSE(Exists(user.Path(L"Tool, Copy.txt")));
    EXPECT_FALSE(Exists(user.Path(L"a.txt")));
    EXPECT_EQ(SortedNames(driver.FileRows()), (std::vector<std::wstring>{L"Tool", L"busy.txt"})) << "the view is read again";

    // One file, deleted or not, is counted in the singular.
    std::optional<win::UniqueKernelHandle> held(std::in_place, ::CreateFileW(user.Path(L"Tool").c_str(), GENERIC_READ,
                                                                           0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(*held);
    prompts.messages.clear();
    SelectNamed(files, {L"Tool"});
    driver.Command(ID_EDIT_REMOVE);
    ExpectRemoveQuestion(prompts, L"Remove \"Tool\"? This cannot be undone.");
    EXPECT_EQ(OnlyMessage(prompts, driver), L"Unable to delete the selected entry.\n\n\"Tool\" could not be deleted: " +
                                                ErrorText(ERROR_SHARING_VIOLATION));
    held.reset();
    prompts.messages.clear();
    SelectNamed(files, {L"busy.txt"});
    driver.Command(ID_EDIT_REMOVE);
    ExpectRemoveQuestion(prompts, L"Remove \"busy.txt\"? This cannot be undone.");
    EXPECT_EQ(OnlyMessage(prompts, driver), L"1 of 1 entry deleted successfully.");
}

// A view read again drops the selection: after No, or when every file stayed, it is kept.
TEST(RemoveEntries, AFolderViewIsReadAgainOnlyWhenItNoLongerShowsWhatIsThere)
{
    struct Case {
        const char* what;
        int answer;
        bool goneBefore;  // the file is deleted behind the list's back; else it is held open
        bool reread;
    };
    const Case cases[] = {
        {"the answer No", IDNO, false, false},
        {"the file is busy", IDYES, false, false},
        {"the file was gone already", IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupFolderFiles user(FOLDERID_Startup);
        user.Add(L"file.txt");
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        MainDialogDriver driver;
        driver.SelectNode(kCurrentUserFolder);
        const win::ListView& files = driver.Dialog().m_listFiles;
        SelectNamed(files, {L"file.txt"});
        win::UniqueKernelHandle busy;
        if (c.goneBefore) {
            ASSERT_TRUE(::DeleteFileW(user.Path(L"file.txt").c_str()));
        } else {
            busy.reset(::CreateFileW(user.Path(L"file.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
            ASSERT_TRUE(busy);
        }

        driver.Command(ID_EDIT_REMOVE);
        busy.reset();
        EXPECT_EQ(Exists(user.Path(L"file.txt")), !c.goneBefore);
        EXPECT_EQ(MainDialogDriver::SelectedRows(files).empty(), c.reread);
    }
}

// A disabled row is its stored line: Remove asks as for a live row, then takes the line and
// nothing else, not the live value of the same name, not a line changed since it was shown.
TEST(RemoveEntries, DisabledRowsLoseOnlyTheirStoredLines)
{
    const std::string header = "[HKEY_CURRENT_USER\\" + win::ToUtf8(kRunKey) + "]\r\n";
    const std::string alpha = "Alpha=foo.exe\r\n";
    const std::string beta = "Beta=bar.exe\r\n";
    const std::string keep = "Keep=keep.exe\r\n";
    struct Case {
        const char* what;
        std::vector<std::wstring> selected;
        int answer;
        std::string changedBefore;  // the store as somebody rewrote it after the list was shown
        std::wstring question;
        std::wstring message;  // empty: nothing more is said
        std::string storeAfter;
        bool reread;
    };
    const Case cases[] = {
        {"two removed", {L"Alpha", L"Beta"}, IDYES, "", L"Remove 2 entries? This cannot be undone.",
         L"2 disabled entries were removed.", header + keep, true},
        {"one removed, named", {L"Beta"}, IDYES, "", L"Remove \"Beta\"? This cannot be undone.",
         L"\"Beta\" was removed from the disabled entries.", header + alpha + keep, true},
        {"the answer No", {L"Alpha", L"Beta"}, IDNO, "", L"Remove 2 entries? This cannot be undone.", L"",
         header + alpha + beta + keep, false},
        {"one changed since shown", {L"Alpha", L"Beta"}, IDYES, header + alpha + "Beta=other.exe\r\n" + keep,
         L"Remove 2 entries? This cannot be undone.",
         L"Not every selected disabled entry could be removed:\n\"Beta\": its line in the store has changed since "
         L"the list was shown. It stays disabled, in the store.\n\n1 other entry was removed.",
         header + "Beta=other.exe\r\n" + keep, true},
        {"one gone since shown", {L"Beta"}, IDYES, header + alpha + keep, L"Remove \"Beta\"? This cannot be undone.",
         L"Not every selected disabled entry could be removed:\n\"Beta\": it is no longer in the store.",
         header + alpha + keep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedStoreFile store;
        store.WriteBytes(header + alpha + beta + keep);
        ScratchKey key(HKEY_CURRENT_USER, kRunKey);
        key.SetString(L"Alpha", L"live.exe");  // live, of the same name as a stored line
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        MainDialogDriver driver;
        driver.SelectNode(kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\");
        EXPECT_TRUE(driver.IsEnabled(IDC_BTN_REMOVE));
        SelectNamed(driver.Dialog().m_listEntries, c.selected);
        if (!c.changedBefore.empty()) {
            store.WriteBytes(c.changedBefore);
        }

        driver.Command(ID_EDIT_REMOVE);
        ExpectRemoveQuestion(prompts, c.question);
        if (c.message.empty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            EXPECT_EQ(OnlyMessage(prompts, driver), c.message);
        }
        EXPECT_EQ(store.Bytes(), c.storeAfter);
        EXPECT_EQ(key.StringValues(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Alpha", L"live.exe"}}));
        EXPECT_EQ(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries).empty(), c.reread);
    }
}

// A removed line takes the record of its switch with it: nothing of it stays beside the store.
TEST(RemoveEntries, ADisabledRowRemovedTakesItsSwitchRecordWithIt)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Gone", L"gone.exe");
    const locations::RegistryLocation& run = *locations::FindNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit")->registry;
    const locations::RegistryRow row{&run, L"Gone", L"gone.exe"};
    ASSERT_TRUE(disabled::DisableEntries({row}, store.Path(), [](const disabled::ReplaceQuestion&) { return false; })
                    .failed.empty());
    DWORD error = 0;
    const auto before = disabled::SwitchRecords::Load(store.Path(), error);
    ASSERT_TRUE(before && before->Of(row)) << "Disable records the switch";

    const disabled::StoredRemoval removed = disabled::RemoveStoredEntries({row}, store.Path(), 0);
    ASSERT_EQ(removed.removed.size(), 1u);
    const auto after = disabled::SwitchRecords::Load(store.Path(), error);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->Of(row));
    EXPECT_FALSE(key.Get(L"Gone").has_value()) << "no registry value comes back";
}

// The store's lock is held by another writer for the whole wait: nothing is removed, and each
// row says why and that it stays.
TEST(RemoveEntries, DisabledRowsStayWhileAnotherWriterHoldsTheStore)
{
    ScopedStoreFile store;
    const std::string text = "[HKEY_CURRENT_USER\\" + win::ToUtf8(kRunKey) + "]\r\nAlpha=foo.exe\r\n";
    store.WriteBytes(text);
    const disabled::StoreLock other = disabled::StoreLock::Acquire(store.Path());
    ASSERT_TRUE(other.Held());
    const locations::RegistryLocation& run = *locations::FindNode(kDisabledRegistry + L"CurrentUser\\Run\\64Bit")->registry;
    const disabled::StoredRemoval result =
        disabled::RemoveStoredEntries({{&run, L"Alpha", L"foo.exe"}}, store.Path(), 0);
    EXPECT_TRUE(result.removed.empty());
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].problem, disabled::MoveProblem::StoreBusy);
    EXPECT_EQ(disabled::MoveFailureText(result.failed[0], L""),
              L"the store of disabled entries is busy: another window or program is using it. It stays disabled, in "
              L"the store.");
    EXPECT_EQ(store.Bytes(), text);
}

// ---- Execute ----

TEST(ExecuteEntry, StartsARegistryCommandAsTheLogonDoesInTheCurrentDirectory)
{
    ScratchFolder tools(L"Nolt Tools");
    ScratchFolder work(L"Nolt Work");
    const std::wstring recorder = tools.Recorder(L"record start.exe");
    EnvironmentVariable toolsVariable(L"NOLT_TOOLS", tools.Path());
    struct Case {
        const wchar_t* name;
        std::wstring command;
        std::vector<std::wstring> arguments;
        std::wstring commandLine;  // what the started program sees
    };
    const Case cases[] = {
        {L"Quoted", L"\"" + recorder + L"\" --quoted", {L"--quoted"}, L"\"" + recorder + L"\" --quoted"},
        // Wine puts quotes around the program it found; Windows hands the line on as it is.
        {L"Unquoted", recorder + L" --unquoted \"two words\"", {L"--unquoted", L"two words"},
         L"\"" + recorder + L"\" --unquoted \"two words\""},
        {L"Expanded", L"  \"%NOLT_TOOLS%\\record start.exe\" \"%NOLT_TOOLS%\"  ", {tools.Path()},
         L"\"" + recorder + L"\" \"" + tools.Path() + L"\""},
    };
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    for (const Case& c : cases) {
        key.SetString(c.name, c.command, REG_EXPAND_SZ);
    }
    key.SetString(L"Missing", L"\"" + tools.File(L"missing.exe") + L"\" --never");
    CurrentDirectory current(work.Path());
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kHkcuRun64);
    const win::ListView& entries = driver.Dialog().m_listEntries;

    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.command));
        const StartRecord record(tools, c.name);
        SelectNamed(entries, {c.name});
        driver.Command(ID_TOOLS_EXECUTE);
        const auto started = record.Wait();
        ASSERT_TRUE(started) << "the program did not start";
        EXPECT_EQ(started->commandLine, c.commandLine);
        EXPECT_EQ(started->arguments, c.arguments);
        EXPECT_TRUE(win::EqualsNoCase(started->currentDirectory, work.Path()))
            << ::testing::PrintToString(started->currentDirectory);
        EXPECT_TRUE(prompts.messages.empty());
    }

    // A start that fails is named with the system's reason and does not stop the next row.
    const StartRecord record(tools, L"after a failed one");
    SelectNamed(entries, {L"Missing", L"Quoted"});
    driver.Command(ID_TOOLS_EXECUTE);
    EXPECT_TRUE(record.Wait()) << "the row after the failed one did not start";
    EXPECT_EQ(OnlyMessage(prompts, driver), L"\"Missing\" could not be started: " + ErrorText(ERROR_FILE_NOT_FOUND));

    prompts.messages.clear();
    SelectNamed(entries, {});
    driver.Command(ID_TOOLS_EXECUTE);
    EXPECT_EQ(OnlyMessage(prompts, driver), kNoneToExecute);
}

TEST(ExecuteEntry, OpensAStartupFolderFileThroughTheShellSoShortcutsStartToo)
{
    ScratchFolder records(L"Nolt Records");
    StartupFolderFiles user(FOLDERID_Startup);
    const std::wstring recorder = user.CopyFixture(L"record_start.exe", L"record start.exe");
    user.Shortcut(L"Recorder.lnk", recorder, L"--via-shortcut");
    user.Add(L"gone.txt");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    const win::ListView& files = driver.Dialog().m_listFiles;

    const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
        {L"record start.exe", {}},
        {L"Recorder.lnk", {L"--via-shortcut"}},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(::testing::PrintToString(name));
        const StartRecord record(records, name);
        SelectNamed(files, {name});
        driver.Command(ID_TOOLS_EXECUTE);
        const auto started = record.Wait();
        ASSERT_TRUE(started) << "the file was not opened";
        EXPECT_EQ(started->arguments, arguments);
        EXPECT_TRUE(prompts.messages.empty());
    }

    ASSERT_TRUE(::DeleteFileW(user.Path(L"gone.txt").c_str()));
    SelectNamed(files, {L"gone.txt"});
    driver.Command(ID_TOOLS_EXECUTE);
    EXPECT_EQ(OnlyMessage(prompts, driver), L"\"gone.txt\" could not be started: " + ErrorText(ERROR_FILE_NOT_FOUND));
}

// ---- Open location ----

TEST(OpenEntryLocation, SelectsTheProgramInItsFolderAndHandsOnNothingElse)
{
    ScratchFolder tools(L"Nolt Tools");
    const std::wstring recorder = tools.Recorder(L"record start.exe");
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    // What each row selects; nothing: the user is told.
    const std::map<std::wstring, std::optional<std::wstring>> rows{
        {L"Quoted", recorder},
        {L"Unquoted", recorder},
        {L"Bare", SystemFile(L"notepad.exe")},
        {L"Missing", std::nullopt},
    };
    key.SetString(L"Quoted", L"\"" + recorder + L"\" /select,C:\\windows /root,C:\\");
    key.SetString(L"Unquoted", recorder + L" --min");
    key.SetString(L"Bare", L"notepad.exe /p readme.txt");
    key.SetString(L"Missing", L"\"C:\\no such folder\\tool.exe\" /x");
    RecordingShell shell;
    RecordingPrompts prompts;
    MainDialogDriver driver;

    driver.SelectNode(kHkcuRun64);
    driver.Command(ID_TOOLS_OPENLOCATION);
    EXPECT_EQ(OnlyMessage(prompts, driver), kNoneToOpen);
    prompts.messages.clear();

    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_TOOLS_OPENLOCATION);
    std::vector<std::wstring> expected;
    for (const Row& row : driver.EntryRows()) {
        if (const auto& program = rows.at(row[0])) {
            expected.push_back(Lower(*program));
        }
    }
    std::vector<std::wstring> selected;
    for (const std::wstring& path : shell.selected) {
        selected.push_back(Lower(path));
    }
    EXPECT_EQ(selected, expected);
    EXPECT_TRUE(shell.executed.empty()) << "no other program is handed the command";
    EXPECT_EQ(OnlyMessage(prompts, driver),
              L"\"Missing\" could not be shown in its folder: The program its command names was not found.");
}

TEST(OpenEntryLocation, SelectsAStartupFolderFileAndSaysWhenItOrItsFolderCannotBeShown)
{
    StartupFolderFiles user(FOLDERID_Startup);
    const std::wstring tool = user.Add(L"Tool, Copy.txt");
    user.Add(L"gone.txt");
    RecordingShell shell;
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    const win::ListView& files = driver.Dialog().m_listFiles;

    SelectNamed(files, {L"Tool, Copy.txt"});
    driver.Command(ID_TOOLS_OPENLOCATION);
    EXPECT_EQ(shell.selected, std::vector<std::wstring>{tool});
    EXPECT_TRUE(prompts.messages.empty());

    ASSERT_TRUE(::DeleteFileW(user.Path(L"gone.txt").c_str()));
    SelectNamed(files, {L"gone.txt"});
    driver.Command(ID_TOOLS_OPENLOCATION);
    EXPECT_EQ(OnlyMessage(prompts, driver), L"\"gone.txt\" could not be shown in its folder: The file \"" +
                                                user.Path(L"gone.txt") + L"\" is no longer there.");
    prompts.messages.clear();

    shell.selectResult = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    SelectNamed(files, {L"Tool, Copy.txt"});
    driver.Command(ID_TOOLS_OPENLOCATION);
    EXPECT_EQ(OnlyMessage(prompts, driver),
              L"\"Tool, Copy.txt\" could not be shown in its folder: " + ErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(shell.executed.empty());
}

// ---- The program of a command line ----

TEST(ProgramOfCommandLine, IsTheFileTheSystemWouldStart)
{
    ScratchFolder tools(L"Nolt Tools");
    const std::wstring recorder = tools.Recorder(L"record start.exe");
    ScratchFolder shortest(L"Nolt Short");
    const std::wstring app = shortest.Recorder(L"app.exe");
    shortest.Recorder(L"app two.exe");
    WriteFile(tools.File(L"plain"));
    EnvironmentVariable path(L"PATH", tools.Path() + L";" + SystemFile(L""));
    const std::wstring notepad = SystemFile(L"notepad.exe");
    struct Case {
        std::wstring commandLine;
        std::optional<std::wstring> program;
    };
    const Case cases[] = {
        {L"\"" + recorder + L"\" /min", recorder},                         // quoted
        {L"   \"" + recorder + L"\"", recorder},                           // leading blanks
        {L"\"" + tools.File(L"record start") + L"\" /min", recorder},      // quoted, ".exe" appended
        {recorder + L" --unquoted two", recorder},                        // unquoted with blanks
        {tools.File(L"record start") + L" two", recorder},                // unquoted, ".exe" appended
        {shortest.File(L"app two.exe") + L" x", app},                     // the shortest beginning wins
        {tools.File(L"plain") + L" x", tools.File(L"plain")},              // a file without extension, as it is
        {L"record start.exe --from-path", recorder},                      // a bare name on the path
        {L"notepad /p", notepad},                                         // a bare name, ".exe" appended
        {L"%SystemRoot%\\system32\\notepad.exe", notepad},                // environment references
        {L"\"%SystemRoot%\\system32\\notepad.exe\" x.txt", notepad},
        {L"\"C:\\no such folder\\tool.exe\" /x", std::nullopt},           // missing
        {L"C:\\no such folder\\tool.exe", std::nullopt},
        {L"no-such-program --x", std::nullopt},
        {tools.Path(), std::nullopt},                                     // a folder is no program
        {L"\"\" " + recorder, std::nullopt},                              // an empty quoted name
        {L"", std::nullopt},
        {L"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commandLine));
        const std::optional<std::wstring> program = win::FindProgramOfCommandLine(c.commandLine);
        ASSERT_EQ(program.has_value(), c.program.has_value()) << ::testing::PrintToString(program.value_or(L""));
        if (program) {
            EXPECT_EQ(Lower(*program), Lower(*c.program));
        }
    }
}

// The finder of a refresh remembers the folders that are gone and answers everything below
// them from there, and takes a plain full path as it is: its answers stay those of a plain
// look-up, asked the first time or again, through "..", for the shapes of a path that the
// system's full path changes (climbing back out of a missing folder, dots, blanks, slashes,
// doubled separators, a NUL, case), and for more unquoted lines under one missing folder than it asks
// of the system before it lists their parent.
TEST(ProgramOfCommandLine, TheRefreshFinderAnswersAsThePlainLookUp)
{
    ScratchFolder root(L"Nolt Finder");
    fs::create_directories(fs::path(root.File(L"present")));
    root.Recorder(L"present\\app.exe");
    fs::create_directories(fs::path(root.File(L"here")));  // as long a name as "gone"
    root.Recorder(L"here\\app.exe");
    std::vector<std::wstring> lines;
    for (int i = 0; i < 20; ++i) {
        lines.push_back(root.File(L"gone\\sub " + std::to_wstring(i) + L"\\app.exe /x /y=1"));
    }
    lines.push_back(root.File(L"gone\\..\\present\\app.exe /x"));
    lines.push_back(root.File(L"gone\\sub 1\\app.exe /x\\..\\..\\..\\..\\present\\app.exe"));
    lines.push_back(root.File(L"gone\\sub 1\\app.exe /x\\...\\y"));
    lines.push_back(root.File(L"gone\\sub 1\\app.exe /x \\ ..\\..\\..\\present\\app.exe"));
    lines.push_back(root.File(L"gone\\sub 1\\app.exe /nul"));
    lines.push_back(root.File(L"present\\app.exe /x"));
    lines.push_back(root.File(L"present\\app /x"));
    lines.push_back(root.File(L"present.\\app.exe /x"));
    lines.push_back(root.File(L"present\\app.exe. /x"));
    lines.push_back(root.File(L"present \\app.exe /x"));
    lines.push_back(root.File(L"present\\\\app.exe /x"));
    lines.push_back(root.File(L"present\\app.exe") + std::wstring(1, L'\0') + L"junk /x");  // the system reads up to it
    lines.push_back(win::ReplaceAll(root.File(L"present\\app.exe"), L"\\", L"/") + L" /x");
    lines.push_back(root.File(L"present/app.exe /x"));
    lines.push_back(Upper(root.File(L"present\\app.exe /x")));
    lines.push_back(L"\"" + root.File(L"gone\\app.exe") + L"\" /x");
    lines.push_back(root.File(L"here\\app.exe /x"));
    lines.push_back(L"\"" + root.File(L"present\\app.exe") + L"\" /x");
    win::ProgramFinder finder;
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& line : lines) {
            SCOPED_TRACE(::testing::PrintToString(line) + " in round " + std::to_string(round));
            const std::optional<std::wstring> plain = win::FindProgramOfCommandLine(line);
            const win::ProgramLookup found = finder.OfCommandLine(line);
            ASSERT_EQ(found.presence == win::ProgramPresence::Found, plain.has_value());
            if (plain) {
                EXPECT_EQ(Lower(found.path), Lower(*plain));
            }
        }
    }
    EXPECT_TRUE(win::FindProgramOfCommandLine(lines.back()).has_value());
    // The system's full path of a device's name is the device's, on no drive: not looked at,
    // so not shown as missing, even below a folder that is gone.
    EXPECT_EQ(finder.OfCommandLine(root.File(L"gone\\sub 1\\app.exe /nul")).presence, win::ProgramPresence::NotLooked);

    // A finder remembers for its own life: the next refresh's finds a folder that came back.
    fs::create_directories(fs::path(root.File(L"gone\\sub 1")));
    const std::wstring back = root.Recorder(L"gone\\sub 1\\app.exe");
    win::ProgramFinder next;
    EXPECT_EQ(Lower(next.OfCommandLine(lines[1]).path), Lower(back));
}

// ---- Turn off ----

TEST(TurnOffComputer, AsksAndThenShutsDownWithoutForceForAPlannedReason)
{
    struct Case {
        const char* what;
        int answer;
        std::optional<DWORD> privilegeError;
        DWORD shutdownError;
        int privilegeSteps;
        size_t shutdowns;
        std::wstring told;  // after the question; empty: nothing
    };
    const Case cases[] = {
        {"No", IDNO, std::nullopt, 0, 0, 0, L""},
        {"Yes", IDYES, std::nullopt, 0, 1, 1, L""},
        {"Yes without the privilege", IDYES, ERROR_NOT_ALL_ASSIGNED, 0, 1, 0,
         L"The system did not shut down: " + ErrorText(ERROR_NOT_ALL_ASSIGNED)},
        {"Yes, refused", IDYES, std::nullopt, ERROR_ACCESS_DENIED, 1, 1,
         L"The system did not shut down: " + ErrorText(ERROR_ACCESS_DENIED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingShell shell;
        shell.privilegeError = c.privilegeError;
        shell.shutdownError = c.shutdownError;
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        MainDialogDriver driver;

        driver.Command(ID_TOOLS_TURNOFF);
        ASSERT_FALSE(prompts.messages.empty());
        const ShownMessage& question = prompts.messages.front();
        EXPECT_EQ(question.text, L"Do you really want to shut down the system?");
        EXPECT_EQ(question.caption, L"Startup Manager");
        EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2)) << "No is the default";
        EXPECT_EQ(question.owner, driver.Hwnd());
        EXPECT_EQ(shell.privilegeSteps, c.privilegeSteps);
        ASSERT_EQ(shell.shutdowns.size(), c.shutdowns);
        for (const RecordingShell::ShutdownCall& call : shell.shutdowns) {
            EXPECT_EQ(call.flags, static_cast<UINT>(EWX_SHUTDOWN | EWX_FORCEIFHUNG));
            EXPECT_EQ(call.flags & EWX_FORCE, 0u);
            EXPECT_EQ(call.reason,
                      static_cast<DWORD>(SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED));
        }
        EXPECT_EQ(prompts.messages.size(), c.told.empty() ? 1u : 2u);
        if (!c.told.empty() && prompts.messages.size() == 2) {
            EXPECT_EQ(prompts.messages.back().text, c.told);
            EXPECT_EQ(prompts.messages.back().type, static_cast<UINT>(MB_OK));
        }
    }
}
