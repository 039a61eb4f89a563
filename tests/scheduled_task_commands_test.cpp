// Scheduled tasks in the dialog and the console, through the stand-in scheduler: Disable and
// Enable turn each task's own flag after its definition is kept, write no store line, ask
// before Windows' own are disabled (No the default), offer the restart as administrator when
// a task or a folder is denied, and read each view through one connection.
#include "cli/Run.h"
#include "disabled/DisabledStore.h"
#include "disabled/TaskSwitch.h"
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/CsvReader.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StandInScheduler.h"
#include "support/StoreFile.h"
#include "support/TempFolder.h"
#include "ui/AdminRestart.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

using namespace testing_support;

namespace {

// Ends with a backslash, as the tree paths here do. The console test also passes it without the
// last one.
const std::wstring kTasksLeaf = kEnabled + L"Other Places\\Scheduled Tasks\\";
// Tasks are named by their full path in the scheduler, which is also what the "Entry Name" column
// shows and what the console takes after --name.
constexpr wchar_t kUpdater[] = L"\\Vendor\\Updater";
constexpr wchar_t kTray[] = L"\\Vendor\\Tray";
constexpr wchar_t kDefrag[] = L"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag";
// A program Wine has, so that its row has no mark.
constexpr wchar_t kDefragProgram[] = L"C:\\windows\\system32\\notepad.exe";

// Gives the folder in the form the messages quote it: each forward slash is turned into a
// backslash, so that the text can be compared as it stands.
std::wstring KeptDefinitionsFolder()
{
    return win::ReplaceAll(disabled::GetDisabledStoreFolder().value_or(L"") + disabled::kTaskDefinitionsFolder, L"/",
                           L"\\");
}

// The kept definitions go before the store's folder is put back as it was.
class KeptDefinitions {
public:
    KeptDefinitions() = default;
    // Removes the folder with all that a test left in it. The error goes into a code that is
    // dropped, so a folder that was never made does not throw out of the destructor.
    ~KeptDefinitions()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(KeptDefinitionsFolder()), ignored);
    }
    // Not copied, as the end of a copy would remove the definitions while the fixture still needs
    // them.
    KeptDefinitions(const KeptDefinitions&) = delete;
    KeptDefinitions& operator=(const KeptDefinitions&) = delete;

    // Looks on the disk, at the path the program's own KeptDefinitionPath gives, so the rule for
    // file names is not repeated here. It needs no object because the state is in the folder
    // alone.
    [[nodiscard]] static bool IsKept(const std::wstring& task)
    {
        const std::wstring file = disabled::KeptDefinitionPath(disabled::GetDisabledStoreFolder().value_or(L""), task);
        return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

// Three tasks of a vendor's and one of Windows': an updater that runs, a tray tool switched off,
// Windows' defragmenter.
class ScheduledTaskCommands : public ::testing::Test {
protected:
    // Each folder is added after its parent, and all of it before a test opens the dialog. Only
    // Tray starts disabled, by the last argument. The two programs under C:\Vendor are expected to
    // be missing, which is why their rows carry the "program not found" mark.
    void SetUp() override
    {
        scheduler.AddFolder(L"\\", L"\\Vendor");
        scheduler.AddFolder(L"\\", L"\\Microsoft");
        scheduler.AddFolder(L"\\Microsoft", L"\\Microsoft\\Windows");
        scheduler.AddFolder(L"\\Microsoft\\Windows", L"\\Microsoft\\Windows\\Defrag");
        scheduler.AddTask(L"\\Vendor", L"Updater",
                          TaskXml(L"<LogonTrigger/>", ExecAction(L"C:\\Vendor\\up.exe", L"/quiet"), L"Vendor Ltd"));
        scheduler.AddTask(L"\\Vendor", L"Tray", TaskXml(L"<BootTrigger/>", ExecAction(L"C:\\Vendor\\tray.exe")), false);
        scheduler.AddTask(L"\\Microsoft\\Windows\\Defrag", L"ScheduledDefrag",
                          TaskXml(L"<BootTrigger/>", ExecAction(kDefragProgram), L"Microsoft"));
    }

    [[nodiscard]] bool Enabled(const wchar_t* task) { return scheduler.Find(task)->enabled; }

    // The row of the task in the list as shown, by its "Entry Name".
    static int RowOf(const std::vector<Row>& rows, const std::wstring& task)
    {
        // The first cell has to hold the whole path in the same case. Empty rows are passed over,
        // so the index returned is still the row's place in the list.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].empty() && rows[i][0] == task) {
                return static_cast<int>(i);
            }
        }
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // and the caller goes on with row 0. Look at this failure first, as later ones may only
        // follow from it.
        ADD_FAILURE() << "no row of " << win::ToUtf8(task);
        return 0;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // kept definitions are removed while the store's folder is still the test's, and only then
    // does `store` end. Swapping the two would turn the clean-up round.
    const ScopedStoreFile store;
    const KeptDefinitions kept;
    StandInScheduler scheduler;
};

} // namespace

TEST_F(ScheduledTaskCommands, TheLeafShowsTheAuthorAndOffersOnlyDisableEnableThroughOneConnection)
{
    MainDialogDriver driver;
    // Counted after the dialog has opened, so that connections made while it was starting do not
    // matter. Reading the leaf may add exactly one, though the tasks lie in several nested
    // folders.
    const int before = scheduler.connects;
    driver.SelectNode(kTasksLeaf);
    EXPECT_EQ(scheduler.connects, before + 1) << "one connection for the leaf's every folder";
    const win::ListView& list = driver.Dialog().m_listEntries;
    const std::vector<Row> cells =
        MainDialogDriver::CellsUnder(list, {L"Entry Name", L"Entry Data (Command)", L"Status", L"Windows Startup", L"Author"});
    // The rows come in the order the folders were added, Vendor before Microsoft, and are not
    // sorted by name. Program and arguments are joined by a space, and a task whose definition
    // names no author has an empty cell.
    EXPECT_EQ(cells, (std::vector<Row>{
                         {kUpdater, L"C:\\Vendor\\up.exe /quiet", L"Enabled",
                          L"At logon of any user \u2014 program not found", L"Vendor Ltd"},
                         {kTray, L"C:\\Vendor\\tray.exe", L"Disabled", L"At boot \u2014 program not found", L""},
                         {kDefrag, kDefragProgram, L"Enabled", L"At boot", L"Microsoft"},
                     }));
    EXPECT_EQ(MainDialogDriver::Headings(list).back(), L"Seen") << "the author before the publisher and the seen mark";
    // The publisher is asked of the action's program; a program not found has none.
    const std::vector<Row> publishers = MainDialogDriver::CellsUnder(list, {L"Publisher"});
    EXPECT_EQ(publishers[0], Row{L""});
    EXPECT_NE(publishers[2], Row{L""});
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_DISABLE));
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_ENABLE)) << "enabled where it is listed";
    // A task can only be switched, so the commands that would edit, remove or allow an entry stay
    // grey on this leaf.
    for (const UINT id : {ID_EDIT_EDIT, ID_EDIT_REMOVE, ID_EDIT_ALLOW}) {
        EXPECT_FALSE(driver.MenuItemEnabled(id)) << id;
    }
    // The row menu offers what would change the task.
    RecordingPrompts prompts;
    const std::vector<Row> rows = MainDialogDriver::Rows(list);
    // Updater is enabled and so gets only Disable; Tray is disabled and gets only Enable. The rest
    // of the menu is the same for both.
    for (const auto& [task, item] : {std::pair{kUpdater, L"&Disable Entry"}, std::pair{kTray, L"E&nable Entry"}}) {
        SCOPED_TRACE(win::ToUtf8(task));
        // Emptied on each pass, so that the single menu counted below is the one of this task.
        prompts.menus.clear();
        // The menu is asked for with -1 in place of a position, as the keyboard does, so it has to
        // follow the selected row and not the mouse.
        MainDialogDriver::SelectRows(list, {RowOf(rows, task)});
        ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Hwnd()), -1);
        ASSERT_EQ(prompts.menus.size(), 1u);
        EXPECT_EQ(prompts.menus[0].items, (std::vector<std::wstring>{item, L"-", L"E&xecute Entry",
                                                                     L"&Open Entry Location", L"Ex&port To Text File"}));
    }
}

TEST_F(ScheduledTaskCommands, DisableAndEnableTurnTheTasksOwnFlagAfterKeepingItsDefinitionAndWriteNoStoreLine)
{
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kTasksLeaf);
    const win::ListView& list = driver.Dialog().m_listEntries;
    std::vector<Row> rows = MainDialogDriver::Rows(list);
    // One task to change and one already in the wanted state, so that a single message has to
    // report both outcomes.
    MainDialogDriver::SelectRows(list, {RowOf(rows, kUpdater), RowOf(rows, kTray)});
    driver.Command(ID_EDIT_DISABLE);
    ASSERT_EQ(prompts.messages.size(), 1u) << "no question for a vendor's task";
    EXPECT_EQ(prompts.messages[0].text, L"Scheduled task disabled: \"\\Vendor\\Updater\".\n"
                                        L"Each definition, as it was before its first change here, is kept in \"" +
                                            KeptDefinitionsFolder() + L"\".\n"
                                            L"Left alone, as it is disabled already: \"\\Vendor\\Tray\".");
    EXPECT_FALSE(Enabled(kUpdater));
    EXPECT_TRUE(KeptDefinitions::IsKept(kUpdater));
    EXPECT_FALSE(KeptDefinitions::IsKept(kTray)) << "a task not changed keeps nothing";
    EXPECT_FALSE(store.Exists()) << "no store line for a task";
    // The list was filled again after the command, so the row is looked up anew and not by the
    // earlier index.
    rows = MainDialogDriver::Rows(list);
    EXPECT_EQ(MainDialogDriver::CellsUnder(list, {L"Status"})[static_cast<size_t>(RowOf(rows, kUpdater))],
              Row{L"Disabled"})
        << "read again after the change";

    // All three tasks are selected now: Updater and Tray are disabled and get switched, while the
    // defragmenter is still enabled and must be reported as left alone.
    MainDialogDriver::SelectAllRows(list);
    const int connectsBefore = scheduler.connects;
    driver.Command(ID_EDIT_ENABLE);
    // The count grows by two however many tasks are switched. A connection for each task would
    // give three here, with the one that fills the list again.
    EXPECT_EQ(scheduler.connects, connectsBefore + 2) << "one connection for both tasks, one for the list read again";
    ASSERT_EQ(prompts.messages.size(), 2u);
    // Only the start is compared, as the line about the task left alone follows it and is looked
    // for separately.
    EXPECT_TRUE(win::StartsWith(prompts.messages[1].text,
                                L"Scheduled tasks enabled: \"\\Vendor\\Updater\", \"\\Vendor\\Tray\".\n"))
        << win::ToUtf8(prompts.messages[1].text);
    EXPECT_TRUE(win::Contains(prompts.messages[1].text, L"Left alone, as it is enabled already: \"" +
                                                            std::wstring(kDefrag) + L"\"."));
    EXPECT_TRUE(Enabled(kUpdater));
    EXPECT_TRUE(Enabled(kTray));
    EXPECT_FALSE(store.Exists());
}

TEST_F(ScheduledTaskCommands, WindowsOwnTaskIsDisabledOnlyAfterYesToAQuestionThatNamesTheRisk)
{
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kTasksLeaf);
    const win::ListView& list = driver.Dialog().m_listEntries;
    const int defrag = RowOf(MainDialogDriver::Rows(list), kDefrag);
    // No has to come first. It leaves the task enabled, so the pass with Yes starts from the same
    // state; after Yes the task would be disabled already and there would be nothing left to ask.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        prompts.messages.clear();
        prompts.answers = {answer};
        MainDialogDriver::SelectRows(list, {defrag});
        driver.Command(ID_EDIT_DISABLE);
        // The question and then the report. Answering No still gives a report, which says why the
        // task was left alone.
        ASSERT_EQ(prompts.messages.size(), 2u);
        const ShownMessage& question = prompts.messages[0];
        EXPECT_TRUE(win::StartsWith(question.text, L"\"" + std::wstring(kDefrag) +
                                                       L"\" is one of Windows' own scheduled tasks."))
            << win::ToUtf8(question.text);
        EXPECT_TRUE(win::Contains(question.text, L"a part of Windows may stop working")) << win::ToUtf8(question.text);
        // The type packs buttons, icon and default button into one number, so each part is masked
        // out before it is compared. In a Yes/No box the second button is No.
        EXPECT_EQ(question.type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(question.type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "No is the default";
        // Both effects hang on the answer: No leaves the flag on and keeps no definition, Yes
        // turns the flag off and keeps one.
        EXPECT_EQ(Enabled(kDefrag), answer == IDNO);
        EXPECT_EQ(KeptDefinitions::IsKept(kDefrag), answer == IDYES) << "nothing is kept before No";
        EXPECT_TRUE(win::Contains(prompts.messages[1].text,
                                  answer == IDNO ? L"Left alone, as it is one of Windows' own tasks (you answered No)"
                                                 : L"Scheduled task disabled: \"" + std::wstring(kDefrag) + L"\"."))
            << win::ToUtf8(prompts.messages[1].text);
    }
    prompts.messages.clear();
    // The pass with Yes left the task disabled, so Enable has a real change to make. The one
    // message is then the report, with no question before it.
    MainDialogDriver::SelectRows(list, {defrag});
    driver.Command(ID_EDIT_ENABLE);
    ASSERT_EQ(prompts.messages.size(), 1u) << "Enable asks nothing";
    EXPECT_TRUE(Enabled(kDefrag));
}

// Each failure is named with its task, changes nothing, and a denied one ends with the restart
// offer; the task gone between the listing and the change among them.
TEST_F(ScheduledTaskCommands, ATaskDeniedOrGoneIsNamedAndDenialOffersTheRestartAsAdministrator)
{
    // Stands for a user without administrator rights and records a restart instead of making one.
    // It is set up before the dialog, which offers the restart only to such a user.
    RecordingElevation rights(false);
    RecordingPrompts prompts;
    MainDialogDriver driver(kTasksLeaf);
    driver.SelectNode(kTasksLeaf);
    const win::ListView& list = driver.Dialog().m_listEntries;
    const std::vector<Row> rows = MainDialogDriver::Rows(list);
    scheduler.refusedTasks[kUpdater] = E_ACCESSDENIED;
    scheduler.Remove(kTray);
    MainDialogDriver::SelectRows(list, {RowOf(rows, kUpdater), RowOf(rows, kTray)});
    // This answer is for the restart question. The first command must not ask it, so Yes takes
    // effect only with the Disable further down.
    prompts.answers = {IDYES};
    // Updater is refused by the scheduler but is enabled already, so Enable never has to change it
    // and no denial comes up. That is why the restart is not offered yet.
    driver.Command(ID_EDIT_ENABLE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::wstring& text = prompts.messages[0].text;
    EXPECT_TRUE(win::Contains(text, L"Left alone, as it is enabled already: \"\\Vendor\\Updater\".")) << win::ToUtf8(text);
    EXPECT_TRUE(win::Contains(text, L"Left alone, as it is no longer there: \"\\Vendor\\Tray\".")) << win::ToUtf8(text);
    EXPECT_FALSE(win::Contains(text, kRestartQuestion)) << "nothing was denied yet";

    prompts.messages.clear();
    // The rows are read again, as the earlier indexes date from when Tray was still listed.
    MainDialogDriver::SelectRows(list, {RowOf(MainDialogDriver::Rows(list), kUpdater)});
    // Now the flag really has to change, so the refusal is met.
    driver.Command(ID_EDIT_DISABLE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The report and the restart question share one message, with a blank line between them, so
    // the user is asked once and sees which task was the reason.
    EXPECT_TRUE(win::StartsWith(prompts.messages[0].text,
                                L"Left alone, as access was denied: \"\\Vendor\\Updater\".\n\n" +
                                    std::wstring(kRestartQuestion)))
        << win::ToUtf8(prompts.messages[0].text);
    // The definition is kept first and the flag is turned after that. A refused change therefore
    // leaves the task enabled but its definition kept.
    EXPECT_TRUE(Enabled(kUpdater));
    EXPECT_TRUE(KeptDefinitions::IsKept(kUpdater)) << "read and kept before the change was refused";
    ASSERT_EQ(rights.starts.size(), 1u) << "Yes restarts, once";
    // "runas" is the shell verb that asks Windows for administrator rights.
    EXPECT_EQ(rights.starts[0].verb, L"runas");
}

// A list of registry rows and tasks moves the entries through the store and switches the
// tasks, in one message; the stored rows are named as not enabled.
TEST_F(ScheduledTaskCommands, AMixedListSwitchesItsTasksAndMovesItsEntriesInOneMessage)
{
    // The entry is written before the dialog opens, so that it is in the list when the node is
    // shown.
    const ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Nolt Mixed", L"C:\\Nolt\\mixed.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabled);
    const win::ListView& list = driver.Dialog().m_listEntries;
    std::vector<Row> names = MainDialogDriver::CellsUnder(list, {L"Entry Name"});
    // This node lists entries of every kind, whatever else the machine has among them, so the two
    // rows are found by name and not by a fixed index. A name missing or listed twice makes the
    // count differ from 2 and ends the test before anything is disabled.
    std::vector<int> chosen;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i][0] == L"Nolt Mixed" || names[i][0] == kUpdater) {
            chosen.push_back(static_cast<int>(i));
        }
    }
    ASSERT_EQ(chosen.size(), 2u);
    MainDialogDriver::SelectRows(list, {chosen[0], chosen[1]});
    driver.Command(ID_EDIT_DISABLE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::wstring& text = prompts.messages[0].text;
    // The tasks are reported first; the result for the registry entries follows after a blank
    // line.
    EXPECT_TRUE(win::StartsWith(text, L"Scheduled task disabled: \"\\Vendor\\Updater\".")) << win::ToUtf8(text);
    EXPECT_TRUE(win::Contains(text, L"\n\nSelected items are disabled successfully.")) << win::ToUtf8(text);
    EXPECT_FALSE(Enabled(kUpdater));
    // The two kinds go different ways: the registry value leaves its key and makes a store file,
    // while the task stays where it is with its flag off.
    EXPECT_FALSE(run.Get(L"Nolt Mixed").has_value());
    EXPECT_TRUE(store.Exists());
}

// A standard user is refused Windows' own folders: the list says so above it, with the way to
// the rights that show them, and lists the rest.
TEST_F(ScheduledTaskCommands, AFolderDeniedIsSaidAboveTheListWithTheRestartWhereItIsOffered)
{
    // The refusal is set on the parent of the Defrag folder, so the defragmenter's task cannot be
    // reached either and is missing from the rows expected below.
    scheduler.refusedFolders[L"\\Microsoft\\Windows"] = E_ACCESSDENIED;
    for (const bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated" : "standard user");
        // Set up before the dialog on each pass, so that the dialog is opened under the rights
        // being tested.
        RecordingElevation rights(elevated);
        MainDialogDriver driver;
        driver.SelectNode(kTasksLeaf);
        const std::wstring note = driver.Dialog().m_staticSubtitle.Text();
        // Both users are told that tasks are hidden, but only the standard user is pointed to the
        // menu item, since one who is elevated already would gain nothing by it.
        EXPECT_EQ(note, elevated ? L"  Some scheduled tasks can be seen only as administrator."
                                 : L"  Some scheduled tasks can be seen only as administrator. File, Restart As "
                                   L"Administrator shows them.");
        EXPECT_EQ(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Entry Name"}),
                  (std::vector<Row>{{kUpdater}, {kTray}}));
    }
    // With nothing refused the leaf shows its usual subtitle, so the note is tied to a refusal and
    // not to the leaf.
    scheduler.refusedFolders.clear();
    MainDialogDriver driver;
    driver.SelectNode(kTasksLeaf);
    EXPECT_EQ(driver.Dialog().m_staticSubtitle.Text(), L"  These programs are set to run when your computer or browser starts");
}

namespace {

// The console's command layer run in this process, so that the stand-in scheduler answers it.
struct ConsoleResult {
    // Starts at a value that no test here expects, so a run that never set it cannot pass for a
    // good one.
    int exitCode = -1;
    // The bytes are kept beside the decoded text because the CSV reader takes the output exactly
    // as it was written.
    std::string outBytes;
    std::wstring out;
    std::wstring error;
};

std::string FileBytes(const std::wstring& path)
{
    // Opened as binary, so that line ends arrive unchanged. A file that cannot be opened reads as
    // empty.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives the command layer two real files as its streams and reads them back afterwards. The
// temporary folder lives until the function returns, by which time all the text has been copied
// into the result.
ConsoleResult RunConsole(std::vector<std::wstring> arguments)
{
    const TempFolder folder("nolt-console");
    ConsoleResult result;
    {
        // CREATE_ALWAYS makes each stream start from an empty file.
        const auto open = [](const std::wstring& path) {
            return win::UniqueKernelHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        };
        const win::UniqueKernelHandle out = open(folder.File(L"out.txt"));
        const win::UniqueKernelHandle error = open(folder.File(L"error.txt"));
        // Standard output and standard error go to separate files, so a test can tell which of
        // them a message was written to. The block ends right after this, which closes both
        // handles before the files are read.
        result.exitCode = cli::Run(arguments, cli::Streams{out.get(), error.get()});
    }
    result.outBytes = FileBytes(folder.File(L"out.txt"));
    result.out = win::FromUtf8(result.outBytes);
    result.error = win::FromUtf8(FileBytes(folder.File(L"error.txt")));
    return result;
}

} // namespace

TEST_F(ScheduledTaskCommands, TheConsoleListsTasksByTheirTreePathAndSwitchesThemByTheirPath)
{
    const ConsoleResult list = RunConsole({L"list", L"--format", L"csv", L"--location", kTasksLeaf});
    ASSERT_EQ(list.exitCode, 0) << win::ToUtf8(list.error);
    const CsvRead csv = ReadCsv(list.outBytes);
    ASSERT_FALSE(csv.error) << *csv.error;
    // Four records are the heading and the three tasks. Read by heading, the same output gives
    // three, as the first record then only names the fields.
    ASSERT_EQ(csv.records.size(), 4u) << list.outBytes;
    EXPECT_EQ(csv.records[0].back(), "Author") << "the column added last ends the records";
    const std::vector<CsvRecordByHeading> records = ReadCsvByHeading(list.outBytes);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].at("Location"), win::ToUtf8(kTasksLeaf));
    EXPECT_EQ(records[0].at("Entry Name"), win::ToUtf8(kUpdater));
    EXPECT_EQ(records[0].at("Author"), "Vendor Ltd");
    EXPECT_EQ(records[0].at("Schema"), "6");

    struct Step {
        std::vector<std::wstring> arguments;
        int exitCode;
        const wchar_t* out;    // what the standard output holds
        const wchar_t* error;  // what the standard error holds
        // Whether each of the two tasks is to be enabled once the step has run.
        bool updater;
        bool defrag;
    };
    // The leaf without its last backslash must be found just the same.
    const std::wstring leafWithoutSlash = kTasksLeaf.substr(0, kTasksLeaf.size() - 1);
    const Step steps[] = {
        {{L"disable", L"--location", leafWithoutSlash, L"--name", L"vendor\\updater", L"--name", L"\\Nothing"}, 1,
         L"\"\\Vendor\\Updater\": disabled.", L"\"\\Nothing\": no scheduled task of that path in", false, true},
        {{L"disable", L"--location", kTasksLeaf, L"--name", kDefrag}, 1, L"",
         L"not disabled: it is one of Windows' own tasks", false, true},
        {{L"disable", L"--location", kTasksLeaf, L"--name", kDefrag, L"--yes"}, 0,
         L"\"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag\": disabled.", L"", false, false},
        {{L"enable", L"--location", kTasksLeaf, L"--name", kUpdater, L"--name", kDefrag}, 0,
         L"\"\\Vendor\\Updater\": enabled.", L"", true, true},
        {{L"enable", L"--location", kTasksLeaf, L"--name", kUpdater}, 0, L"\"\\Vendor\\Updater\": enabled already.", L"",
         true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(win::ToUtf8(win::Join(step.arguments, L" ")));
        const ConsoleResult run = RunConsole(step.arguments);
        EXPECT_EQ(run.exitCode, step.exitCode) << win::ToUtf8(run.out + run.error);
        EXPECT_TRUE(win::Contains(run.out, step.out)) << win::ToUtf8(run.out);
        EXPECT_TRUE(win::Contains(run.error, step.error)) << win::ToUtf8(run.error);
        EXPECT_EQ(Enabled(kUpdater), step.updater);
        EXPECT_EQ(Enabled(kDefrag), step.defrag);
    }
    // Enabling a task again does not remove the definition that was kept when it was disabled.
    EXPECT_TRUE(KeptDefinitions::IsKept(kUpdater));
    EXPECT_FALSE(store.Exists()) << "no store line for a task";

    // The last step left Updater enabled, so this Disable has a change to make and meets the
    // refusal instead of ending as "already".
    scheduler.refusedTasks[kUpdater] = E_ACCESSDENIED;
    const ConsoleResult denied = RunConsole({L"disable", L"--location", kTasksLeaf, L"--name", kUpdater});
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_TRUE(win::Contains(denied.error, L"\"\\Vendor\\Updater\": not disabled: access was denied."))
        << win::ToUtf8(denied.error);
    const ConsoleResult removed = RunConsole({L"remove", L"--location", kTasksLeaf, L"--name", kUpdater, L"--yes"});
    // Removing is not offered for tasks at all, so even --yes does not help. Its exit code is 2,
    // apart from the 1 of a change that was tried and not made.
    EXPECT_EQ(removed.exitCode, 2);
    EXPECT_TRUE(win::Contains(removed.error, L"only switched off and on here")) << win::ToUtf8(removed.error);
}
