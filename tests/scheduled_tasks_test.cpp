// Scheduled tasks that start at logon, at boot or on unlock and connect: the real adapter
// against Wine's own scheduler for what it implements, and the listing through a stand-in
// scheduler fed with definitions written as Task Scheduler XML.
#include "entries/Complete.h"
#include "entries/Read.h"
#include "entries/ReadTasks.h"
#include "locations/Nodes.h"
#include "report/Columns.h"
#include "disabled/TaskSwitch.h"
#include "support/ScratchKey.h"
#include "support/StandInScheduler.h"
#include "support/TempFolder.h"
#include "win/Handles.h"
#include "win/TaskScheduler.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

class ScheduledTasksTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so this scope is open
    // before the scheduler exists and closes after it is gone.
    win::ComScope com;
    StandInScheduler scheduler;

    // Searches by exact, case-sensitive full path. The pointer refers into reading.rows, so the
    // reading must outlive it and stay unchanged. A nullptr is an ordinary answer here: several
    // tests expect a task to be absent.
    const entries::TaskRow* Row(const entries::TaskReading& reading, const std::wstring& path)
    {
        for (const entries::TaskRow& row : reading.rows) {
            if (row.path == path) {
                return &row;
            }
        }
        return nullptr;
    }
};

// One row of the trigger table: the XML handed to TaskXml as the task's triggers, and the exact
// text TriggersText must give for it.
struct TriggerCase {
    const wchar_t* triggers;
    const wchar_t* listedAs;  // nullptr: the task is not listed
};

TEST_F(ScheduledTasksTest, ListsTheTasksThatStartAtLogonBootUnlockOrConnectAndNoOthers)
{
    // Two connect triggers, remote and console, give a single "On connect". In the mixed case the
    // time trigger adds no text, and logon comes before boot although the XML has them the other
    // way round, so the text does not follow the order of the definition.
    const TriggerCase cases[] = {
        {L"<LogonTrigger><Enabled>true</Enabled></LogonTrigger>", L"At logon of any user"},
        {L"<LogonTrigger><UserId>NOLT\\ann</UserId></LogonTrigger>", L"At logon of NOLT\\ann"},
        {L"<BootTrigger/>", L"At boot"},
        {L"<SessionStateChangeTrigger><StateChange>SessionUnlock</StateChange></SessionStateChangeTrigger>",
         L"On unlock"},
        {L"<SessionStateChangeTrigger><StateChange>RemoteConnect</StateChange></SessionStateChangeTrigger>"
         L"<SessionStateChangeTrigger><StateChange>ConsoleConnect</StateChange></SessionStateChangeTrigger>",
         L"On connect"},
        {L"<TimeTrigger><StartBoundary>2020-01-01T10:00:00</StartBoundary></TimeTrigger><BootTrigger/>"
         L"<LogonTrigger/>",
         L"At logon of any user, At boot"},
        // Neither a time, nor a lock, nor a trigger turned off starts anything at logon.
        {L"<TimeTrigger><StartBoundary>2020-01-01T10:00:00</StartBoundary></TimeTrigger>", nullptr},
        {L"<SessionStateChangeTrigger><StateChange>SessionLock</StateChange></SessionStateChangeTrigger>", nullptr},
        {L"<LogonTrigger><Enabled>false</Enabled></LogonTrigger>", nullptr},
        {L"", nullptr},
    };
    // All cases go into one scheduler and are covered by one reading. The index is the link
    // between a case and its row: case 3, the unlock trigger, becomes \Task3 and is looked up by
    // that path below.
    for (size_t at = 0; at < std::size(cases); ++at) {
        scheduler.AddTask(L"\\", L"Task" + std::to_wstring(at), TaskXml(cases[at].triggers, ExecAction(L"C:\\t.exe")));
    }
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    EXPECT_EQ(reading.error, S_OK);
    for (size_t at = 0; at < std::size(cases); ++at) {
        // Adds the trigger XML to a failure's message, since every case fails on the same lines.
        SCOPED_TRACE(cases[at].triggers);
        const entries::TaskRow* row = Row(reading, L"\\Task" + std::to_wstring(at));
        if (cases[at].listedAs == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            // ASSERT leaves the test at once when the row is absent, which keeps the next line
            // from dereferencing a null pointer. The cases after it then go unchecked in that run.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(entries::TriggersText(*row), cases[at].listedAs);
        }
    }
}

TEST_F(ScheduledTasksTest, ARowHoldsItsFirstProgramArgumentsAuthorAndEnabledFlag)
{
    scheduler.AddFolder(L"\\", L"\\Vendor");
    // Puts the task two levels below the root, so it is found only if the reading goes down into
    // subfolders of subfolders.
    scheduler.AddFolder(L"\\Vendor", L"\\Vendor\\Deep");
    // The definition has two Exec actions, and the checks below expect the command and arguments
    // of the first. The final false makes the task disabled: it must still be listed, with its
    // flag off, unlike a task whose trigger is disabled.
    scheduler.AddTask(L"\\Vendor\\Deep", L"Updater",
                      TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\Vendor\\up.exe", L"/quiet /at-logon") + ExecAction(L"C:\\second.exe"),
                              L"Vendor Ltd"),
                      false);
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    const entries::TaskRow* row = Row(reading, L"\\Vendor\\Deep\\Updater");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->command, L"C:\\Vendor\\up.exe");
    EXPECT_EQ(row->arguments, L"/quiet /at-logon");
    // The command and its arguments are joined by one space, without added quotes.
    EXPECT_EQ(entries::CommandText(*row), L"C:\\Vendor\\up.exe /quiet /at-logon");
    EXPECT_EQ(row->author, L"Vendor Ltd");
    EXPECT_FALSE(row->enabled);
}

TEST_F(ScheduledTasksTest, AComHandlerShowsItsClassAndTheServerRegisteredForIt)
{
    const std::wstring clsid = L"{6B1F5C2A-0D5E-4C39-9A11-4E7A3C0F2B51}";
    // This class gets no registry key in the test, so its lookup finds no server.
    const std::wstring noServer = L"{0E4D3B2A-1111-4C39-9A11-4E7A3C0F2B52}";
    // Must exist before the reading and the CommandText calls, and as a local it lives until the
    // test ends. It registers the server for the first class alone.
    const ScratchKey server(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" + clsid + L"\\LocalServer32");
    server.SetString(L"", L"C:\\Vendor\\handler.exe");
    scheduler.AddTask(L"\\", L"Handler", TaskXml(L"<BootTrigger/>", L"<ComHandler><ClassId>" + clsid + L"</ClassId></ComHandler>"));
    scheduler.AddTask(L"\\", L"Orphan", TaskXml(L"<BootTrigger/>", L"<ComHandler><ClassId>" + noServer + L"</ClassId></ComHandler>"));
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    const entries::TaskRow* handler = Row(reading, L"\\Handler");
    ASSERT_NE(handler, nullptr);
    // The server's path follows the class id in parentheses. For the orphan below nothing is
    // appended, not even empty parentheses.
    EXPECT_EQ(entries::CommandText(*handler), clsid + L" (C:\\Vendor\\handler.exe)");
    const entries::TaskRow* orphan = Row(reading, L"\\Orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(entries::CommandText(*orphan), noServer);
    // A missing server does not change the kind of the action: the row still counts as a COM
    // handler.
    EXPECT_TRUE(orphan->IsComHandler());
}

TEST_F(ScheduledTasksTest, AFolderThatRefusesIsNamedAndTheOthersAreStillListed)
{
    scheduler.AddFolder(L"\\", L"\\Locked");
    scheduler.AddFolder(L"\\", L"\\Open");
    // The refusal is keyed by full folder path, so \Open and the root still answer normally.
    scheduler.refusedFolders[L"\\Locked"] = E_ACCESSDENIED;
    scheduler.AddTask(L"\\Open", L"Tray", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\tray.exe")));
    // The XML breaks off inside Triggers and cannot be parsed. Such a task goes to unreadTasks
    // under its full path, while its neighbour Tray in the same folder is still listed.
    scheduler.AddTask(L"\\Open", L"Broken", L"<Task><Triggers>");
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    // A refused folder and an unreadable task are reported in their own lists. The reading's
    // overall error stays S_OK, unlike a refused connection, which sets it.
    EXPECT_EQ(reading.error, S_OK);
    // Stops the test before the index below could go past the end of an empty list.
    ASSERT_EQ(reading.unreadFolders.size(), 1u);
    EXPECT_EQ(reading.unreadFolders[0].path, L"\\Locked");
    EXPECT_TRUE(entries::AnyFolderDenied(reading));
    EXPECT_EQ(reading.unreadTasks, std::vector<std::wstring>{L"\\Open\\Broken"});
    EXPECT_NE(Row(reading, L"\\Open\\Tray"), nullptr);
    EXPECT_EQ(scheduler.connects, 1) << "one connection for every folder of a reading";
}

TEST_F(ScheduledTasksTest, AConnectionRefusedReadsNothingAndSaysWhy)
{
    scheduler.connectResult = E_ACCESSDENIED;
    // A task that would be listed is present, so the empty result below comes from the refusal and
    // not from an empty scheduler.
    scheduler.AddTask(L"\\", L"Tray", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\tray.exe")));
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    EXPECT_EQ(reading.error, E_ACCESSDENIED);
    EXPECT_TRUE(reading.rows.empty());
}

TEST(WindowsTasks, AreThoseUnderMicrosoftWindows)
{
    // The match ignores case and needs a whole path component: \Microsoft\WindowsApps begins with
    // the same letters as \Microsoft\Windows, yet it is not under that folder.
    EXPECT_TRUE(entries::IsWindowsTask(L"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag"));
    EXPECT_TRUE(entries::IsWindowsTask(L"\\microsoft\\windows\\X"));
    EXPECT_FALSE(entries::IsWindowsTask(L"\\Microsoft\\WindowsApps"));
    EXPECT_FALSE(entries::IsWindowsTask(L"\\Microsoft\\Office\\Updater"));
}

// Wine's own scheduler: what it implements is run through the real adapter.
class WineSchedulerTest : public ::testing::Test {
protected:
    // COM must be initialised on the thread before CoCreateInstance is called. The fixture
    // outlives the locals of a test body, so connections and registered tasks made there are
    // released before this scope closes.
    win::ComScope com;
};

// Creates the service, connects it and opens the root, each step running only if the one before
// succeeded. The first failure is returned and root is then left unfilled. The string is freed on
// every path, and the folder keeps its own reference after the local service pointer is released.
HRESULT RootFolder(win::ComPtr<ITaskFolder>& root)
{
    win::ComPtr<ITaskService> service;
    HRESULT hr = ::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                    service.put_void());
    // Empty variants for server, user, domain and password make Connect use the local computer and
    // the caller's own account.
    VARIANT none;
    ::VariantInit(&none);
    if (SUCCEEDED(hr)) {
        // Must come before GetFolder, which fails on a service that is not connected.
        hr = service->Connect(none, none, none, none);
    }
    BSTR rootPath = ::SysAllocString(L"\\");
    if (SUCCEEDED(hr)) {
        hr = service->GetFolder(rootPath, root.put());
    }
    ::SysFreeString(rootPath);
    return hr;
}

// Registered straight through COM, as an installer would, and deleted when the test ends.
class RegisteredInRoot {
public:
    // Registration runs in the body because result is declared before m_name and so is initialised
    // first. An initialiser for result that called Register would read a name not yet constructed.
    // A failure is left in result for the test to check, as a constructor has no return value.
    RegisteredInRoot(std::wstring name, const std::wstring& xml) : m_name(std::move(name)) { result = Register(xml); }
    // Deletes the task only if this object registered it, and opens the root anew because Register
    // kept no folder pointer. The result of DeleteTask is dropped, so a failed clean-up does not
    // fail the test.
    ~RegisteredInRoot()
    {
        win::ComPtr<ITaskFolder> root;
        if (SUCCEEDED(result) && SUCCEEDED(RootFolder(root))) {
            BSTR name = ::SysAllocString(m_name.c_str());
            root->DeleteTask(name, 0);
            ::SysFreeString(name);
        }
    }
    // A copy would delete the same task a second time.
    RegisteredInRoot(const RegisteredInRoot&) = delete;
    RegisteredInRoot& operator=(const RegisteredInRoot&) = delete;
    // Counts as a failure until Register replaces it, so the destructor deletes nothing by
    // default.
    HRESULT result = E_FAIL;

private:
    HRESULT Register(const std::wstring& xml)
    {
        win::ComPtr<ITaskFolder> root;
        HRESULT hr = RootFolder(root);
        VARIANT none;
        ::VariantInit(&none);
        win::ComPtr<IRegisteredTask> task;
        BSTR taskName = ::SysAllocString(m_name.c_str());
        BSTR text = ::SysAllocString(xml.c_str());
        if (SUCCEEDED(hr)) {
            // Create-or-update replaces a task of the same name left by an interrupted run instead
            // of failing on it. The interactive-token logon type needs no stored password, so the
            // user and password variants stay empty.
            hr = root->RegisterTask(taskName, text, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN,
                                    none, task.put());
        }
        ::SysFreeString(taskName);
        ::SysFreeString(text);
        return hr;
    }
    std::wstring m_name;
};

// The real adapter's one connection, as a reading or a command makes it.
std::unique_ptr<win::TaskConnection> Connected()
{
    std::unique_ptr<win::TaskConnection> connection;
    // EXPECT is used because ASSERT can only return from a void function. On failure the pointer
    // may be null, so callers assert on it before use.
    EXPECT_EQ(win::Scheduler().Connect(connection), S_OK);
    return connection;
}

TEST_F(WineSchedulerTest, ConnectsAndReadsTheRootFolder)
{
    const std::unique_ptr<win::TaskConnection> scheduler = Connected();
    ASSERT_NE(scheduler, nullptr);
    win::TaskFolderContents root;
    const HRESULT read = scheduler->ReadFolder(L"\\", root);
    // Wine 8 opens the root and answers get_Count of its collections with E_NOTIMPL; Windows
    // lists them. Either way the reading connects, and an unread folder is named, not fatal.
    EXPECT_TRUE(read == S_OK || read == E_NOTIMPL) << std::hex << read;
    // This fixture holds no StandInScheduler, so the same entry point goes through to the real
    // scheduler here.
    const entries::TaskReading reading = entries::ReadScheduledTasks();
    EXPECT_EQ(reading.error, S_OK);
}

TEST_F(WineSchedulerTest, ATaskRegisteredWithATimeTriggerIsReadBack)
{
    const std::wstring xml = TaskXml(L"<TimeTrigger><StartBoundary>2030-01-01T10:00:00</StartBoundary></TimeTrigger>",
                                     ExecAction(L"C:\\windows\\notepad.exe", L"nolt.txt"), L"Nolt tests");
    // Must stay in scope for every read below, since its destructor removes the task.
    const RegisteredInRoot task(L"NoltTimeTask", xml);
    ASSERT_EQ(task.result, S_OK);
    const std::unique_ptr<win::TaskConnection> scheduler = Connected();
    ASSERT_NE(scheduler, nullptr);
    std::wstring readBack;
    ASSERT_EQ(scheduler->TaskXml(L"\\NoltTimeTask", readBack), S_OK);
    // Wine 8 keeps the registration's author and drops the trigger and the Exec's command.
    EXPECT_NE(readBack.find(L"Nolt tests"), std::wstring::npos) << readBack;
    // The definition read back parses as a task's; a time trigger starts nothing at logon.
    entries::TaskRow row;
    // NotStarting is kept apart from Unreadable: the XML was understood, but it holds nothing that
    // starts the task at logon, at boot, on unlock or on connect.
    EXPECT_EQ(entries::TaskRowOf(L"\\NoltTimeTask", readBack, true, row), entries::TaskDefinition::NotStarting);
    const HRESULT disabled = scheduler->SetEnabled(L"\\NoltTimeTask", false);
    // Wine answers S_OK and leaves the definition's Enabled as it was (docs/TASKS.md).
    EXPECT_EQ(disabled, S_OK);
    // A task that is gone is an error, not an empty definition.
    EXPECT_TRUE(FAILED(scheduler->TaskXml(L"\\NoSuchTask", readBack)));
}

TEST_F(WineSchedulerTest, ATaskWithALogonTriggerIsRegisteredAndReadBack)
{
    const RegisteredInRoot task(L"NoltLogonTask", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\windows\\notepad.exe")));
    const HRESULT registered = task.result;
    // Wine 8 takes it and keeps no trigger: a task that starts at logon cannot be made here.
    ASSERT_EQ(registered, S_OK);
    const std::unique_ptr<win::TaskConnection> scheduler = Connected();
    ASSERT_NE(scheduler, nullptr);
    std::wstring readBack;
    ASSERT_EQ(scheduler->TaskXml(L"\\NoltLogonTask", readBack), S_OK);
    entries::TaskRow row;
    // Rules out just the parse failure. Whether the task counts as starting depends on the
    // scheduler having kept the trigger, so that is not tested.
    EXPECT_NE(entries::TaskRowOf(L"\\NoltLogonTask", readBack, true, row), entries::TaskDefinition::Unreadable);
}

} // namespace

namespace {

// Used both to find the node and as the expected Location cell, so the trailing backslash is part
// of the value.
const std::wstring kTasksLeaf = L"Startup Entries\\Enabled Entries\\Other Places\\Scheduled Tasks\\";

// The leaf as the dialog, the exports and the console list it: its cells from the column table.
TEST_F(ScheduledTasksTest, TheLeafListsEachTaskWithItsCellsAndTheMissingProgramMark)
{
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    // Built from the real Windows directory so that the program exists. That is why Tray's startup
    // cell carries no mark while Gone's ends in "program not found".
    const std::wstring present = std::wstring(windows) + L"\\notepad.exe";
    scheduler.AddFolder(L"\\", L"\\Vendor");
    scheduler.AddTask(L"\\Vendor", L"Tray", TaskXml(L"<BootTrigger/><LogonTrigger/>", ExecAction(present, L"/tray"), L"Vendor"));
    scheduler.AddTask(L"\\Vendor", L"Gone", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\Nolt\\missing.exe")), false);
    const locations::Node* leaf = locations::FindNode(kTasksLeaf);
    ASSERT_NE(leaf, nullptr);
    ASSERT_TRUE(leaf->IsLeaf());
    const entries::Reading reading = entries::ReadLocations({leaf});
    EXPECT_TRUE(reading.errors.empty());
    // Guards the indexes below. The checks also fix the order: rows[0] is Tray and rows[1] is
    // Gone, as they were added.
    ASSERT_EQ(reading.rows.size(), 2u);
    // Holds borrowed pointers, so each string behind them must live until the loop has finished.
    struct Expected {
        report::ColumnId id;
        const wchar_t* tray;
        const wchar_t* gone;
    };
    // A named local, because c_str() on a temporary would leave a dangling pointer in the table.
    const std::wstring trayCommand = present + L" /tray";
    const Expected cells[] = {
        {report::ColumnId::Location, kTasksLeaf.c_str(), kTasksLeaf.c_str()},
        {report::ColumnId::Name, L"\\Vendor\\Tray", L"\\Vendor\\Gone"},
        {report::ColumnId::Command, trayCommand.c_str(), L"C:\\Nolt\\missing.exe"},
        {report::ColumnId::Type, L"Scheduled Tasks", L"Scheduled Tasks"},
        {report::ColumnId::Status, L"Enabled", L"Disabled"},
        {report::ColumnId::FullPath, L"\\Vendor", L"\\Vendor"},
        {report::ColumnId::WindowsStartup, L"At logon of any user, At boot",
         L"At logon of any user \u2014 program not found"},
    };
    // CompleteAll changes the rows in place and the reading is const, so it gets a copy. The cells
    // are compared after that step, not straight from the reading.
    entries::Rows rows = reading.rows;
    entries::CompleteAll(rows);
    for (const Expected& cell : cells) {
        SCOPED_TRACE(report::Heading(cell.id));
        EXPECT_EQ(report::Cell(rows[0], cell.id), cell.tray);
        EXPECT_EQ(report::Cell(rows[1], cell.id), cell.gone);
    }
}

TEST_F(ScheduledTasksTest, AConnectionRefusedIsTheLeafsError)
{
    scheduler.connectResult = E_ACCESSDENIED;
    const entries::Reading reading = entries::ReadLocations({locations::FindNode(kTasksLeaf)});
    ASSERT_EQ(reading.errors.size(), 1u);
    // HRESULT is signed, so it is cast to compare as a DWORD. The full code 0x80070005 is
    // expected, not the bare Win32 error 5.
    EXPECT_EQ(reading.errors[0].error, static_cast<DWORD>(E_ACCESSDENIED));
}

} // namespace

namespace {

// Reads the whole file in binary mode, so line ends are not translated, and requires the UTF-16
// little-endian mark FF FE. The bytes FF FE 41 00 42 00 give "AB": six bytes less two, divided by
// the two-byte wchar_t. A missing file, a shorter one or another encoding gives an empty string,
// which cannot equal a real definition.
std::wstring FileText(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
        return {};
    }
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
}

// Switches a single path through the batch call. If no result comes back, the caller gets a
// default TaskSwitchResult instead of front() on an empty vector, which would be undefined.
disabled::TaskSwitchResult SwitchOne(const std::wstring& path, bool enable, const std::wstring& store)
{
    std::vector<disabled::TaskSwitchResult> results = disabled::SwitchTasks({path}, enable, store);
    return results.empty() ? disabled::TaskSwitchResult{} : results.front();
}

// Disable and Enable turn the task's own flag, after its definition is kept; the first
// definition kept stays, and each failure changes nothing it should not.
TEST_F(ScheduledTasksTest, DisableKeepsTheDefinitionFirstAndTurnsTheFlag)
{
    const TempFolder store("nolt-tasks");
    const std::wstring original = TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\Vendor\\up.exe"), L"Vendor");
    scheduler.AddFolder(L"\\", L"\\Vendor");
    scheduler.AddTask(L"\\Vendor", L"Updater", original);
    const std::wstring kept = disabled::KeptDefinitionPath(store.Path(), L"\\Vendor\\Updater");
    bool keptBeforeChange = false;
    // Looks at the kept file from inside the flag change, which is how the test proves the order:
    // the full definition must already be on disk by then. If the hook is not called, the variable
    // stays false and the check fails. Enabling runs the hook again, but the value has been
    // checked by that time.
    scheduler.onSetEnabled = [&](const std::wstring&) { keptBeforeChange = FileText(kept) == original; };

    const disabled::TaskSwitchResult off = SwitchOne(L"\\Vendor\\Updater", false, store.Path());
    EXPECT_EQ(off.outcome, disabled::TaskSwitchOutcome::Switched);
    // The result reports where the definition was kept, and it must agree with KeptDefinitionPath.
    EXPECT_EQ(off.keptAt, kept);
    EXPECT_TRUE(keptBeforeChange);
    EXPECT_FALSE(scheduler.Find(L"\\Vendor\\Updater")->enabled);

    // An update rewrites the task; Enable keeps the definition as it was before the first change.
    scheduler.Find(L"\\Vendor\\Updater")->xml = TaskXml(L"<BootTrigger/>", ExecAction(L"C:\\Vendor\\other.exe"));
    const disabled::TaskSwitchResult on = SwitchOne(L"\\Vendor\\Updater", true, store.Path());
    EXPECT_EQ(on.outcome, disabled::TaskSwitchOutcome::Switched);
    EXPECT_TRUE(scheduler.Find(L"\\Vendor\\Updater")->enabled);
    // The task's XML was replaced before Enable, so a second save would have left the boot-trigger
    // version here.
    EXPECT_EQ(FileText(kept), original);
    // The task's folders are repeated below Task Definitions and .xml is added to its name.
    EXPECT_EQ(kept, store.Path() + L"\\Task Definitions\\Vendor\\Updater.xml");
}

TEST_F(ScheduledTasksTest, ATaskThatVanishedOrRefusesIsNamedAndNothingElseChanges)
{
    const TempFolder store("nolt-tasks");
    scheduler.AddTask(L"\\", L"Locked", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\locked.exe")));
    // Refuses this one task while the connection still succeeds, so the outcome belongs to the
    // task and not to the whole batch.
    scheduler.refusedTasks[L"\\Locked"] = E_ACCESSDENIED;
    scheduler.AddTask(L"\\", L"Vanishing", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\v.exe")));
    scheduler.Remove(L"\\Vanishing");  // gone between the listing and the change

    const disabled::TaskSwitchResult denied = SwitchOne(L"\\Locked", false, store.Path());
    EXPECT_EQ(denied.outcome, disabled::TaskSwitchOutcome::AccessDenied);
    EXPECT_TRUE(scheduler.Find(L"\\Locked")->enabled);

    const disabled::TaskSwitchResult gone = SwitchOne(L"\\Vanishing", false, store.Path());
    EXPECT_EQ(gone.outcome, disabled::TaskSwitchOutcome::Gone);
    // A task that no longer exists must leave no definition file behind. INVALID_FILE_ATTRIBUTES
    // is how the call reports that the path is absent.
    EXPECT_EQ(::GetFileAttributesW(disabled::KeptDefinitionPath(store.Path(), L"\\Vanishing").c_str()),
              INVALID_FILE_ATTRIBUTES);

    // A definition that cannot be kept (a file stands where its folder would be) changes nothing.
    scheduler.AddFolder(L"\\", L"\\Blocked");
    scheduler.AddTask(L"\\Blocked", L"Task", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\b.exe")));
    ::CreateDirectoryW((store.Path() + L"\\Task Definitions").c_str(), nullptr);
    // The temporary stream is closed at the end of the statement, so the file is in place before
    // the switch. It takes the name Blocked, where the folder for Blocked\Task.xml would have to
    // be made.
    std::ofstream(std::filesystem::path(store.Path() + L"\\Task Definitions\\Blocked")) << "not a folder";
    const disabled::TaskSwitchResult notKept = SwitchOne(L"\\Blocked\\Task", false, store.Path());
    EXPECT_EQ(notKept.outcome, disabled::TaskSwitchOutcome::NotKept);
    // Failing to keep the definition must stop the switch before the flag is touched, or the
    // change would go ahead without its saved original.
    EXPECT_TRUE(scheduler.Find(L"\\Blocked\\Task")->enabled);

    // A connection refused is every task's outcome, and nothing is kept for any.
    scheduler.AddTask(L"\\", L"Fresh", TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\fresh.exe")));
    // The two refusals cover both outcomes: access denied has its own, while a stopped service,
    // Win32 error 1062 or 0x80070426 as an HRESULT, is reported as Failed. This part comes last
    // because connectResult stays set once the loop ends.
    for (const HRESULT refusal : {E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE)}) {
        scheduler.connectResult = refusal;
        const int connects = scheduler.connects;
        const std::vector<disabled::TaskSwitchResult> refused =
            disabled::SwitchTasks({L"\\Fresh", L"\\Blocked\\Task"}, false, store.Path());
        // Two tasks raise the count by one: the batch shares a single connection and does not try
        // again after a refusal.
        EXPECT_EQ(scheduler.connects, connects + 1);
        // Every requested path still gets its own result, although no task was reached.
        ASSERT_EQ(refused.size(), 2u);
        for (const disabled::TaskSwitchResult& result : refused) {
            EXPECT_EQ(result.outcome, refusal == E_ACCESSDENIED ? disabled::TaskSwitchOutcome::AccessDenied
                                                                : disabled::TaskSwitchOutcome::Failed);
            EXPECT_EQ(result.error, refusal);
        }
        // Fresh was not switched earlier in this test, so a file at its path could only come from
        // this loop.
        EXPECT_EQ(::GetFileAttributesW(disabled::KeptDefinitionPath(store.Path(), L"\\Fresh").c_str()),
                  INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(scheduler.Find(L"\\Fresh")->enabled);
    }
}

} // namespace
