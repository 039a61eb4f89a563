// Packaged apps' startup tasks in the dialog and the console: listed under "Other Places\Packaged
// Apps" with their own columns, disabled and enabled where they are (Windows' State written and
// read back), a state set by policy or not understood named and left; the commands that do not
// apply greyed; Execute starting the app through the shell, Open Entry Location its program.
#include "locations/PackageRepository.h"
#include "res/resource.h"
#include "support/ConsoleProgram.h"
#include "support/FolderSelectingShell.h"
#include "support/MainDialogDriver.h"
#include "support/PackagedApps.h"
#include "support/RecordingPrompts.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace testing_support;

namespace {

// The same path selects the node in the dialog's tree and goes to the console as --location, so
// both kinds of test use this constant.
const std::wstring kPackagedApps = kEnabled + L"Other Places\\Packaged Apps\\";
constexpr wchar_t kChat[] = L"Contoso.Chat_1.2.3.0_x64__8wekyb3d8bbwe";
// The first and last fields of kChat, without version and architecture. The package is installed
// under the full name but its states are stored under this one, so the two constants must change
// together.
constexpr wchar_t kFamily[] = L"Contoso.Chat_8wekyb3d8bbwe";

// Three tasks of one app: one at its default, one the user turned off, one a policy turned off.
const std::string kApplications = R"(
    <Application Id="Chat" Executable="Chat.exe" EntryPoint="Windows.FullTrustApplication">
      <uap:VisualElements DisplayName="Contoso Chat" Description="Chat" BackgroundColor="transparent"
                          Square150x150Logo="a.png" Square44x44Logo="b.png"/>
      <Extensions>
        <uap5:Extension Category="windows.startupTask" Executable="Tray.exe" EntryPoint="Windows.FullTrustApplication">
          <uap5:StartupTask TaskId="Tray" Enabled="true" DisplayName="Chat in the tray"/>
        </uap5:Extension>
        <desktop:Extension Category="windows.startupTask" Executable="Sync.exe" EntryPoint="Windows.FullTrustApplication">
          <desktop:StartupTask TaskId="Sync" Enabled="true" DisplayName="Sync at logon"/>
        </desktop:Extension>
        <uap5:Extension Category="windows.startupTask" Executable="Update.exe" EntryPoint="Windows.FullTrustApplication">
          <uap5:StartupTask TaskId="Update" Enabled="false" DisplayName="Updates"/>
        </uap5:Extension>
      </Extensions>
    </Application>)";

// Records what would be started as well as the folders shown.
class StartingShell : public FolderSelectingShell {
public:
    // Starts nothing: it keeps the file and drops the other arguments. Returning 0 goes with the
    // Execute test's expectation that no message is shown.
    DWORD Execute(HWND, const wchar_t*, const std::wstring& file, const std::wstring&, int) override
    {
        executed.push_back(file);
        return 0;
    }
    std::vector<std::wstring> executed;
};

// Each test begins with one installed app whose three tasks differ in stored state: Tray has none
// and follows its manifest, Sync holds 1 (off by the user) and Update holds 3 (off by policy).
class PackagedAppsCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Install hands back the package's folder, from which the tests build the program paths
        // they expect.
        folder = apps.Install(kChat, ManifestXml("Contoso.Chat", kApplications));
        apps.SetState(kFamily, L"Sync", 1);
        apps.SetState(kFamily, L"Update", 3);
    }
    // Gives a number only for a REG_DWORD of exactly four bytes. Comparing the result with 1u
    // therefore checks the type and size of what was written as well as its value.
    [[nodiscard]] std::optional<DWORD> State(const wchar_t* task) const
    {
        const auto value = apps.State(kFamily, task);
        if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD)) {
            return std::nullopt;
        }
        DWORD number = 0;
        // The bytes are copied into a DWORD rather than read through a cast pointer, as the vector
        // holds plain bytes.
        std::memcpy(&number, value->bytes.data(), sizeof(number));
        return number;
    }

    PackagedApps apps;
    std::wstring folder;
};

// Finds a column by its heading, so the tests do not depend on the column order. A missing heading
// is recorded as a failure but still returns 0, so later mismatches in the same test may just be
// cells of the first column.
int Column(const win::ListView& list, const wchar_t* heading)
{
    for (int i = 0; i < list.ColumnCount(); ++i) {
        if (list.ColumnHeading(i) == heading) {
            return i;
        }
    }
    ADD_FAILURE() << "no column " << win::ToUtf8(heading);
    return 0;
}

// The row whose "Startup Task" cell is the task id.
int RowOf(const win::ListView& list, const std::vector<Row>& rows, const wchar_t* task)
{
    const int column = Column(list, L"Startup Task");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i][static_cast<size_t>(column)] == task) {
            return static_cast<int>(i);
        }
    }
    // The failure does not stop the test, and the 0 returned is used as an index, so the caller
    // must have at least one row.
    ADD_FAILURE() << "no row of the task " << win::ToUtf8(task);
    return 0;
}

// The program's output is held as bytes, so the expected part is turned into UTF-8 before the
// search.
bool Holds(const std::string& text, const std::wstring& part) { return text.find(win::ToUtf8(part)) != std::string::npos; }

} // namespace

TEST_F(PackagedAppsCommands, TheLeafListsEachTaskWithItsStateAndOffersOnlyDisableEnableExecuteAndOpen)
{
    MainDialogDriver driver;
    driver.SelectNode(kPackagedApps);
    const win::ListView& list = driver.Dialog().m_listEntries;
    const std::vector<Row> rows = driver.EntryRows();
    // Fatal, because the lookups below index into the rows.
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        const wchar_t* task;
        const wchar_t* status;
        const wchar_t* startup;
        std::wstring taskName;
        std::wstring command;
    };
    // Tray has no stored state, so its manifest's Enabled="true" decides. Update is off in the
    // manifest too, yet the stored 3 is what the row names. Each command is the extension's own
    // executable under the package folder, not the application's Chat.exe.
    const Expected expected[] = {
        {L"Tray", L"Enabled", L"Enabled (the app's default)", L"Chat in the tray", folder + L"\\Tray.exe"},
        {L"Sync", L"Disabled", L"Disabled by the user", L"Sync at logon", folder + L"\\Sync.exe"},
        {L"Update", L"Disabled", L"Disabled by policy", L"Updates", folder + L"\\Update.exe"},
    };
    for (const Expected& e : expected) {
        const Row& row = rows[static_cast<size_t>(RowOf(list, rows, e.task))];
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Entry Name"))], L"Contoso Chat");
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Entry Data (Command)"))], e.command);
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Type"))], L"Packaged Apps");
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Status"))], e.status);
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Windows Startup"))], e.startup);
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Task Name"))], e.taskName);
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Package"))], kChat);
        // The full path of such an entry is the registry key of its state, not the path of a
        // program.
        EXPECT_EQ(row[static_cast<size_t>(Column(list, L"Full Path"))], locations::TaskStateKey(kFamily, e.task));
    }
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_DISABLE));
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_ENABLE)) << "enabled where it is listed";
    // Edit, remove and allow stay greyed, as a task can only be switched off and on here; the
    // console refuses remove in those words.
    EXPECT_FALSE(driver.MenuItemEnabled(ID_EDIT_EDIT));
    EXPECT_FALSE(driver.MenuItemEnabled(ID_EDIT_REMOVE));
    EXPECT_FALSE(driver.MenuItemEnabled(ID_EDIT_ALLOW));
}

TEST_F(PackagedAppsCommands, DisableAndEnableSwitchTheStateWhereItIsAndNameWhatWasLeft)
{
    // Declared before the driver, so that it is in place when the dialog is made and is destroyed
    // after it.
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kPackagedApps);
    const win::ListView& list = driver.Dialog().m_listEntries;
    // With all three rows selected, one command meets a task it can change, one that is already so
    // and one held by policy.
    MainDialogDriver::SelectAllRows(list);
    driver.Command(ID_EDIT_DISABLE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // One message covers the whole selection: first what was changed, then a line for each reason
    // something was left alone.
    EXPECT_EQ(prompts.messages[0].text,
              L"Startup task disabled: \"Contoso Chat\" (Tray).\n"
              L"Left alone, as it is disabled by the user already: \"Contoso Chat\" (Sync).\n"
              L"Left alone, as it is disabled by policy, which Windows keeps as the policy sets it: \"Contoso Chat\" "
              L"(Update).");
    EXPECT_EQ(State(L"Tray"), 1u);
    EXPECT_EQ(State(L"Sync"), 1u);
    EXPECT_EQ(State(L"Update"), 3u);
    std::vector<Row> rows = driver.EntryRows();
    // Tray went from no state to 1, which reads as the user's choice; a stored 0 would read just
    // "Disabled".
    EXPECT_EQ(rows[static_cast<size_t>(RowOf(list, rows, L"Tray"))][static_cast<size_t>(Column(list, L"Windows Startup"))],
              L"Disabled by the user") << "read again after the change";

    // Selected again, so that the test does not rely on the selection outliving the reread of the
    // list.
    MainDialogDriver::SelectAllRows(list);
    driver.Command(ID_EDIT_ENABLE);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              L"Startup tasks enabled: \"Contoso Chat\" (Tray), \"Contoso Chat\" (Sync).\n"
              L"Left alone, as it is disabled by policy, which Windows keeps as the policy sets it: \"Contoso Chat\" "
              L"(Update).");
    // Enabling stores 2 instead of removing the value, so Tray does not go back to following the
    // app's default.
    EXPECT_EQ(State(L"Tray"), 2u);
    EXPECT_EQ(State(L"Sync"), 2u);
    EXPECT_EQ(State(L"Update"), 3u);
    rows = driver.EntryRows();
    EXPECT_EQ(rows[static_cast<size_t>(RowOf(list, rows, L"Sync"))][static_cast<size_t>(Column(list, L"Status"))],
              L"Enabled");
}

TEST_F(PackagedAppsCommands, ExecuteStartsTheAppThroughTheShellAndOpenShowsItsProgramOrFolder)
{
    RecordingPrompts prompts;
    StartingShell shell;
    MainDialogDriver driver;
    driver.SelectNode(kPackagedApps);
    const win::ListView& list = driver.Dialog().m_listEntries;
    MainDialogDriver::SelectRows(list, {RowOf(list, driver.EntryRows(), L"Tray")});
    driver.Command(ID_TOOLS_EXECUTE);
    // The target is the family name, an exclamation mark and the application's Id. Executing the
    // Tray row thus starts the app Chat, not the task's own Tray.exe.
    EXPECT_EQ(shell.executed, std::vector<std::wstring>{L"shell:AppsFolder\\Contoso.Chat_8wekyb3d8bbwe!Chat"});

    // The test writes no programs: the package's folder is shown instead.
    driver.Command(ID_TOOLS_OPENLOCATION);
    EXPECT_EQ(shell.selected, std::vector<std::wstring>{folder});
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PackagedAppsCommands, TheConsoleListsThemAndSwitchesATaskByItsIdOrEveryTaskOfAnAppByItsName)
{
    const ConsoleRun list = RunConsoleProgram({L"list", L"--format", L"csv", L"--location", kPackagedApps});
    EXPECT_EQ(list.exitCode, 0) << list.error;
    EXPECT_TRUE(Holds(list.out, L"Startup Task")) << list.out;
    EXPECT_TRUE(Holds(list.out, L"Disabled by policy")) << list.out;

    // The id is given in lower case and still finds Tray; the answer spells it as the manifest
    // does.
    const ConsoleRun disable = RunConsoleProgram({L"disable", L"--location", kPackagedApps, L"--name", L"tray"});
    EXPECT_EQ(disable.exitCode, 0) << disable.error;
    EXPECT_EQ(disable.out, "\"Contoso Chat\" (Tray): disabled.\n");
    EXPECT_EQ(State(L"Tray"), 1u);

    // An app's name stands for all its tasks, here three. Tray and Sync are switched although
    // Update is held by policy and "Nothing" matches no entry; those two failures go to the error
    // output and make the exit code 1.
    const ConsoleRun enable =
        RunConsoleProgram({L"enable", L"--location", kPackagedApps, L"--name", L"Contoso Chat", L"--name", L"Nothing"});
    EXPECT_EQ(enable.exitCode, 1);
    EXPECT_TRUE(Holds(enable.out, L"\"Contoso Chat\" (Tray): enabled.")) << enable.out;
    EXPECT_TRUE(Holds(enable.out, L"\"Contoso Chat\" (Sync): enabled.")) << enable.out;
    EXPECT_TRUE(Holds(enable.error, L"\"Contoso Chat\" (Update): not enabled: it is disabled by policy")) << enable.error;
    EXPECT_TRUE(Holds(enable.error, L"\"Nothing\": no task id nor app of that name in")) << enable.error;
    EXPECT_EQ(State(L"Tray"), 2u);
    EXPECT_EQ(State(L"Sync"), 2u);
    EXPECT_EQ(State(L"Update"), 3u);

    // A command that does not apply here ends with 2, unlike the 1 of a partly failed one. With
    // --yes given, the refusal cannot be put down to a missing confirmation.
    const ConsoleRun remove = RunConsoleProgram({L"remove", L"--location", kPackagedApps, L"--name", L"Tray", L"--yes"});
    EXPECT_EQ(remove.exitCode, 2) << remove.out << remove.error;
    EXPECT_TRUE(Holds(remove.error, L"only switched off and on here")) << remove.error;
}
