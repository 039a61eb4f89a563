// "Other Places": the policy Run keys, Winlogon, Active Setup and RunOnceEx, each filled here as
// Windows or an installer fills it. Each is listed with its marks; the policy keys are disabled,
// enabled and removed like Run, through their own store sections; the read-only places refuse
// every change with their reason, in the dialog and the console; a policy that turns the Run
// or RunOnce keys off is said above their lists.
#include "disabled/DisabledStore.h"
#include "entries/ReadPlaces.h"
#include "locations/AddLocation.h"
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/ConsoleProgram.h"
#include "support/ColumnChecks.h"
#include "support/CsvReader.h"
#include "support/FaultyRegistry.h"
#include "support/FolderSelectingShell.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kPlaces = kEnabled + L"Other Places\\";
const std::wstring kStoredPlaces = kDisabled + L"Other Places\\";
const std::wstring kUserPolicyLeaf = kPlaces + L"Policy Run\\CurrentUser\\64Bit\\";
const std::wstring kStoredUserPolicyLeaf = kStoredPlaces + L"Policy Run\\CurrentUser\\64Bit\\";
const std::wstring kMachineWinlogonLeaf = kPlaces + L"Winlogon\\LocalUser\\64Bit\\";
const std::wstring kUserWinlogonLeaf = kPlaces + L"Winlogon\\CurrentUser\\64Bit\\";
const std::wstring kActiveSetupLeaf = kPlaces + L"Active Setup\\LocalUser\\64Bit\\";
const std::wstring kActiveSetup32Leaf = kPlaces + L"Active Setup\\LocalUser\\32Bit\\";
const std::wstring kReadOnlyReason = L"Winlogon is only read here (a wrong Shell or Userinit stops Windows from logging on)";

const std::wstring kPolicyKey = locations::kPolicyRunKey64;
const std::wstring kUserPolicySection = L"HKEY_CURRENT_USER\\" + kPolicyKey;

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The value as stored, or nothing when it is missing (the 64-bit view).
std::optional<win::RegistryData> ValueAt(HKEY hive, const std::wstring& path, const std::wstring& name)
{
    win::UniqueKey key;
    win::RegistryData data;
    if (win::OpenKey(hive, path, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key) != ERROR_SUCCESS ||
        win::ReadValue(key.get(), name, data) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

std::wstring Upper(std::wstring text)
{
    ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Every place filled as Windows, an administrator's policy or an installer leaves it.
class FilledPlaces {
public:
    FilledPlaces()
    {
        Key(HKEY_CURRENT_USER, kPolicyKey).SetString(L"Policy Tool", L"C:\\Policy\\tool.exe");
        Key(HKEY_LOCAL_MACHINE, kPolicyKey).SetString(L"Machine Policy", L"C:\\Policy\\machine.exe /q");

        const ScratchKey& machineLogon = Key(HKEY_LOCAL_MACHINE, locations::kWinlogonKey);
        machineLogon.SetString(L"Shell", L"explorer.exe");
        machineLogon.SetString(L"Userinit", SystemFolder() + L"\\userinit.exe,C:\\Hook\\hook.exe,");
        machineLogon.SetString(L"NotAStart", L"C:\\never.exe");  // Winlogon holds many values; two start programs
        Key(HKEY_CURRENT_USER, locations::kWinlogonKey).SetString(L"Shell", L"C:\\Shells\\other.exe");

        const std::wstring components = locations::kActiveSetupKey64;
        const ScratchKey& one = Key(HKEY_LOCAL_MACHINE, components + L"\\{11111111-1111-1111-1111-111111111111}");
        one.SetString(L"", L"Component One");
        one.SetString(L"StubPath", L"C:\\Setup\\one.exe /user");
        one.SetString(L"Version", L"1,0,0,2");
        one.SetDword(L"IsInstalled", 1);
        const ScratchKey& two = Key(HKEY_LOCAL_MACHINE, components + L"\\{22222222-2222-2222-2222-222222222222}");
        two.SetString(L"", L"Component Two");
        two.SetString(L"StubPath", L"%SystemRoot%\\two.exe", REG_EXPAND_SZ);
        two.SetString(L"Version", L"2,0");
        two.SetDword(L"IsInstalled", 0);
        Key(HKEY_LOCAL_MACHINE, components + L"\\{33333333-3333-3333-3333-333333333333}").SetString(L"", L"No Stub");
        const std::wstring ran = entries::kUserActiveSetupKey;
        Key(HKEY_CURRENT_USER, ran + L"\\{11111111-1111-1111-1111-111111111111}").SetString(L"Version", L"1,0,0,2");
        Key(HKEY_CURRENT_USER, ran + L"\\{22222222-2222-2222-2222-222222222222}").SetString(L"Version", L"1,5");
        const ScratchKey& four =
            Key(HKEY_LOCAL_MACHINE, std::wstring(locations::kActiveSetupKey32) + L"\\{44444444-4444-4444-4444-444444444444}");
        four.SetString(L"", L"Component Four");
        four.SetString(L"StubPath", L"C:\\Setup\\four.exe");

        const ScratchKey& list = Key(HKEY_LOCAL_MACHINE, std::wstring(locations::kRunOnceExKey64) + L"\\0001");
        list.SetString(L"", L"Installing tools");
        list.SetString(L"1", L"C:\\Setup\\first.exe");
        list.SetString(L"2", L"C:\\Setup\\second.exe /q");
        Key(HKEY_LOCAL_MACHINE, std::wstring(locations::kRunOnceExKey32) + L"\\0002").SetString(L"Step", L"C:\\Setup\\step.exe");
    }
    ~FilledPlaces()
    {
        // Keys made later may sit below a key made earlier.
        while (!m_keys.empty()) {
            m_keys.pop_back();
        }
    }
    FilledPlaces(const FilledPlaces&) = delete;
    FilledPlaces& operator=(const FilledPlaces&) = delete;

private:
    const ScratchKey& Key(HKEY hive, const std::wstring& path)
    {
        return *m_keys.emplace_back(std::make_unique<ScratchKey>(hive, path));
    }

    std::vector<std::unique_ptr<ScratchKey>> m_keys;
};

const std::vector<std::wstring> kPlaceColumns{L"Entry Name", L"Entry Data (Command)", L"Root", L"Type", L"Full Path",
                                               L"Windows Startup"};

std::vector<Row> Sorted(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::wstring CountLine(MainDialogDriver& driver)
{
    return driver.Dialog().m_staticSearchCount.Text();
}

// The caption band's second line, where a list's notes stand above it.
std::wstring NoteLine(MainDialogDriver& driver)
{
    return driver.Dialog().m_staticSubtitle.Text();
}

} // namespace

// Each leaf lists what its fixture holds, and only that: the Winlogon values that start
// programs, the components with a StubPath, each command of each RunOnceEx list.
TEST(OtherPlaces, EveryPlaceListsItsFixtureWithItsMarks)
{
    const FilledPlaces places;
    const std::wstring hklm = locations::kRootLocalMachine;
    const std::wstring hkcu = locations::kRootCurrentUser;
    const std::wstring components = locations::kActiveSetupKey64;
    const std::wstring components32 = locations::kActiveSetupKey32;
    const struct {
        std::wstring leaf;
        std::vector<Row> rows;
    } cases[] = {
        {kUserPolicyLeaf,
         {{L"Policy Tool", L"C:\\Policy\\tool.exe", hkcu, L"Run", kPolicyKey, L"(set by policy) \u2014 program not found"}}},
        {kPlaces + L"Policy Run\\LocalUser\\64Bit\\",
         {{L"Machine Policy", L"C:\\Policy\\machine.exe /q", hklm, L"Run", kPolicyKey,
           L"(set by policy) \u2014 program not found"}}},
        // Windows' own Shell is no mark; a Userinit that starts more is, as is a shell of the user's.
        {kMachineWinlogonLeaf,
         {{L"Shell", L"explorer.exe", hklm, L"Winlogon", locations::kWinlogonKey, L""},
          {L"Userinit", SystemFolder() + L"\\userinit.exe,C:\\Hook\\hook.exe,", hklm, L"Winlogon",
           locations::kWinlogonKey, L"not Windows' default"}}},
        {kUserWinlogonLeaf,
         {{L"Shell", L"C:\\Shells\\other.exe", hkcu, L"Winlogon", locations::kWinlogonKey,
           L"not Windows' default \u2014 program not found"}}},
        {kPlaces + L"RunOnceEx\\LocalUser\\64Bit\\",
         {{L"0001\\1", L"C:\\Setup\\first.exe", hklm, L"RunOnceEx", std::wstring(locations::kRunOnceExKey64) + L"\\0001",
           L"program not found"},
          {L"0001\\2", L"C:\\Setup\\second.exe /q", hklm, L"RunOnceEx",
           std::wstring(locations::kRunOnceExKey64) + L"\\0001", L"program not found"}}},
        {kPlaces + L"RunOnceEx\\LocalUser\\32Bit\\",
         {{L"0002\\Step", L"C:\\Setup\\step.exe", hklm, L"RunOnceEx", std::wstring(locations::kRunOnceExKey32) + L"\\0002",
           L"program not found"}}},
        {kActiveSetupLeaf,
         {{L"{11111111-1111-1111-1111-111111111111}", L"C:\\Setup\\one.exe /user", hklm, L"Active Setup",
           components + L"\\{11111111-1111-1111-1111-111111111111}", L"program not found"},
          {L"{22222222-2222-2222-2222-222222222222}", L"%SystemRoot%\\two.exe", hklm, L"Active Setup",
           components + L"\\{22222222-2222-2222-2222-222222222222}", L"program not found"}}},
        {kActiveSetup32Leaf,
         {{L"{44444444-4444-4444-4444-444444444444}", L"C:\\Setup\\four.exe", hklm, L"Active Setup",
           components32 + L"\\{44444444-4444-4444-4444-444444444444}", L"program not found"}}},
    };
    MainDialogDriver driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.leaf));
        driver.SelectNode(c.leaf);
        EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_EQ(Sorted(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, kPlaceColumns)), Sorted(c.rows));
    }

    // Active Setup alone has columns of its own: the component's name, whether it is installed,
    // and whether Windows has run it for this user (for this version, an earlier one, or not).
    const std::vector<std::wstring> componentColumns{L"Entry Name", L"Component", L"Is Installed", L"Run For This User"};
    driver.SelectNode(kPlaces + L"Active Setup\\");
    EXPECT_EQ(Sorted(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, componentColumns)),
              Sorted({{L"{11111111-1111-1111-1111-111111111111}", L"Component One", L"Yes", L"Yes (1,0,0,2)"},
                      {L"{22222222-2222-2222-2222-222222222222}", L"Component Two", L"No", L"For an earlier version (1,5)"},
                      {L"{44444444-4444-4444-4444-444444444444}", L"Component Four", L"Yes", L"No"}}));

    // The all-in-one views list every place under its own location, in the entries list's columns.
    for (const std::wstring& node : {std::wstring(L"Startup Entries\\"), kEnabled, kPlaces}) {
        SCOPED_TRACE(::testing::PrintToString(node));
        driver.SelectNode(node);
        const std::vector<Row> rows = MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Location", L"Entry Name"});
        EXPECT_EQ(rows.size(), 11u);
        for (const Row& row : rows) {
            const locations::Node* leaf = locations::FindNode(row[0]);
            ASSERT_NE(leaf, nullptr) << win::ToUtf8(row[0]);
            EXPECT_TRUE(leaf->IsLeaf());
            EXPECT_TRUE(row[0].starts_with(kPlaces)) << win::ToUtf8(row[0]);
        }
        // With the Publisher and Seen columns last.
        EXPECT_EQ(MainDialogDriver::Headings(driver.Dialog().m_listEntries).size(), node == kPlaces ? 10u : 21u);
    }
}

// The machine's Policies key is one key in both registry views, as the user's Software is:
// the policy Run keys have one leaf each.
TEST(OtherPlaces, ThePolicyKeyOfTheMachineIsOneKeyInBothViews)
{
    const ScratchKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run");
    key.SetString(L"Written in the 32-bit view", L"C:\\x.exe");
    EXPECT_TRUE(ValueAt(HKEY_LOCAL_MACHINE, kPolicyKey, L"Written in the 32-bit view"));
}

// Windows' default Userinit is compared without regard to case; anything else is marked.
TEST(OtherPlaces, OnlyWindowsOwnWinlogonDataGoesUnmarked)
{
    const struct {
        const wchar_t* name;
        std::wstring data;
        bool marked;
    } cases[] = {
        {L"Shell", L"explorer.exe", false},
        {L"Shell", L"EXPLORER.EXE", false},
        {L"Shell", L"explorer.exe ", true},
        {L"Shell", L"C:\\Windows\\explorer.exe", true},
        {L"Userinit", SystemFolder() + L"\\userinit.exe,", false},
        {L"Userinit", Upper(SystemFolder()) + L"\\USERINIT.EXE,", false},
        {L"Userinit", SystemFolder() + L"\\userinit.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(std::wstring(c.name) + L"=" + c.data));
        const ScratchKey key(HKEY_LOCAL_MACHINE, locations::kWinlogonKey);
        key.SetString(c.name, c.data);
        const entries::LocationRead read = entries::ReadPlace(*locations::FindNode(kMachineWinlogonLeaf));
        EXPECT_EQ(read.error, 0u);
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(std::get<entries::PlaceRow>(read.rows[0]).notWindowsDefault, c.marked);
    }
}

TEST(OtherPlaces, ActiveSetupVersionsCompareByTheirNumbers)
{
    const struct {
        const wchar_t* version;
        const wchar_t* wanted;
        bool atLeast;
    } cases[] = {
        {L"1,0,0,2", L"1,0,0,2", true}, {L"1,0,0,10", L"1,0,0,9", true}, {L"1,5", L"2,0", false},
        {L"2", L"1,9,9,9", true},      {L"1.0.0.3", L"1,0,0,3", true},  {L"1,0", L"1,0,0,1", false},
        {L"", L"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entries::IsVersionAtLeast(c.version, c.wanted), c.atLeast)
            << win::ToUtf8(c.version) << " against " << win::ToUtf8(c.wanted);
    }
}

// Disable writes the policy's value into a store section named after its key and deletes it;
// a value its policy writes back is marked on both sides; Enable writes it back.
TEST(OtherPlaces, APolicyEntryGoesToItsOwnStoreSectionAndBack)
{
    ScopedStoreFile store;
    store.Remove();
    const ScratchKey key(HKEY_CURRENT_USER, kPolicyKey);
    key.SetString(L"Policy Tool", L"%ProgramFiles%\\policy.exe", REG_EXPAND_SZ);
    RecordingPrompts prompts;
    MainDialogDriver driver;

    driver.SelectNode(kUserPolicyLeaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_DISABLE);
    EXPECT_FALSE(key.Get(L"Policy Tool")) << win::ToUtf8(prompts.AllText());
    DWORD error = 0;
    auto stored = disabled::DisabledStore::Load(store.Path(), error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->Find(kUserPolicySection, L"Policy Tool"), L"%ProgramFiles%\\policy.exe");

    // The policy puts it back at the next refresh of the policies.
    key.SetString(L"Policy Tool", L"%ProgramFiles%\\policy.exe", REG_EXPAND_SZ);
    driver.SelectNode(kStoredUserPolicyLeaf);
    EXPECT_EQ(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Entry Name", L"Status", L"Windows Startup"}),
              (std::vector<Row>{{L"Policy Tool", L"Disabled",
                                 L"(set by policy) (written back by its program) \u2014 program not found"}}));
    driver.SelectNode(kUserPolicyLeaf);
    EXPECT_EQ(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Windows Startup"}),
              (std::vector<Row>{{L"(set by policy) (also disabled here) \u2014 program not found"}}));

    // Removed there, and enabled from the store: back as it was, type and all.
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    prompts.answers = {IDYES};
    driver.Command(ID_EDIT_REMOVE);
    ASSERT_FALSE(key.Get(L"Policy Tool"));
    driver.SelectNode(kStoredUserPolicyLeaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ENABLE);
    const auto value = key.Get(L"Policy Tool");
    ASSERT_TRUE(value) << win::ToUtf8(prompts.AllText());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
    stored = disabled::DisabledStore::Load(store.Path(), error);
    ASSERT_TRUE(stored) << error;
    EXPECT_FALSE(stored->Find(kUserPolicySection, L"Policy Tool"));
    EXPECT_TRUE(driver.EntryRows().empty());
}

// On a read-only place every change is greyed, and still refused with the place's reason when
// it comes: nothing there is written or deleted.
TEST(OtherPlaces, AReadOnlyPlaceRefusesEveryChangeWithItsReason)
{
    const FilledPlaces places;
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kMachineWinlogonLeaf);
    for (const UINT id : {ID_EDIT_DISABLE, ID_EDIT_ENABLE, ID_EDIT_REMOVE, ID_EDIT_EDIT, ID_EDIT_ALLOW}) {
        EXPECT_FALSE(driver.MenuItemEnabled(id)) << id;
    }
    EXPECT_FALSE(driver.IsEnabled(IDC_BTN_REMOVE));
    for (const UINT id : {ID_TOOLS_EXECUTE, ID_TOOLS_OPENLOCATION, ID_TOOLS_EXPORT}) {
        EXPECT_TRUE(driver.MenuItemEnabled(id)) << id;
    }
    EXPECT_EQ(NoteLine(driver), L"  " + kReadOnlyReason + L".");
    RECT band{};
    ::GetClientRect(driver.Dialog().m_staticSubtitle.Hwnd(), &band);
    EXPECT_LE(TextWidthIn(driver.Dialog().m_staticSubtitle.Hwnd(), NoteLine(driver)), band.right);

    const win::VirtualListView& list = driver.Dialog().m_listEntries;
    const std::wstring leftAlone = L"Left alone, as " + kReadOnlyReason + L": \"Shell\".";
    const struct {
        UINT command;
        const wchar_t* nothingDone;
    } commands[] = {
        {ID_EDIT_DISABLE, L"You have selected no entry/entries to disable."},
        {ID_EDIT_REMOVE, L"You have selected no entry/entries to delete."},
        {ID_EDIT_EDIT, L"You have selected no entry/entries to edit."},
        {ID_EDIT_ALLOW, L"You have selected no entry/entries to allow at Windows startup."},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        prompts.messages.clear();
        driver.SelectNode(kMachineWinlogonLeaf);
        MainDialogDriver::SelectRows(list, {0});
        ASSERT_EQ(MainDialogDriver::SelectedRows(list).at(0).at(0), L"Shell");
        driver.Command(c.command);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(win::Contains(prompts.LastText(), leftAlone)) << win::ToUtf8(prompts.LastText());
        EXPECT_TRUE(win::Contains(prompts.LastText(), c.nothingDone)) << win::ToUtf8(prompts.LastText());
    }
    const ScratchKey logon(HKEY_LOCAL_MACHINE, locations::kWinlogonKey);
    EXPECT_EQ(locations::DataAsText(logon.Get(L"Shell").value().bytes), L"explorer.exe");

    // Its rows' menu offers what only reads.
    prompts.menuChoice = 0;
    MainDialogDriver::SelectRows(list, {0});
    ::SendMessageW(driver.Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Hwnd()), -1);
    ASSERT_FALSE(prompts.menus.empty());
    EXPECT_EQ(prompts.menus.back().items,
              (std::vector<std::wstring>{L"E&xecute Entry", L"&Open Entry Location", L"Ex&port To Text File"}));

    // Open Entry Location shows the program in its folder.
    const FolderSelectingShell shell;
    driver.Command(ID_TOOLS_OPENLOCATION);
    ASSERT_EQ(shell.selected.size(), 1u) << win::ToUtf8(prompts.AllText());
    EXPECT_TRUE(win::EqualsNoCase(shell.selected[0].substr(shell.selected[0].find_last_of(L'\\') + 1), L"explorer.exe"))
        << win::ToUtf8(shell.selected[0]);
}

// Where a list holds rows of many places, each command acts on the rows whose place takes it
// and names the others with their place's reason.
TEST(OtherPlaces, AMixedListChangesWhatItMayAndNamesTheReadOnlyRows)
{
    ScopedStoreFile store;
    store.Remove();
    const FilledPlaces places;
    const ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Own Tool", L"C:\\own.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabled);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    prompts.answers = {IDYES};
    driver.Command(ID_EDIT_REMOVE);
    const std::wstring told = prompts.AllText();
    EXPECT_TRUE(win::Contains(told, L"Left alone, as " + kReadOnlyReason + L": \"Shell\", \"Shell\", \"Userinit\"."))
        << win::ToUtf8(told);
    EXPECT_TRUE(win::Contains(told, L"Left alone, as Active Setup is only read here")) << win::ToUtf8(told);
    EXPECT_TRUE(win::Contains(told, L"Left alone, as RunOnceEx is only read here")) << win::ToUtf8(told);
    EXPECT_FALSE(run.Get(L"Own Tool"));
    // The policy keys' values are removed like Run's.
    EXPECT_FALSE(ValueAt(HKEY_CURRENT_USER, kPolicyKey, L"Policy Tool"));
    driver.SelectNode(kEnabled);
    EXPECT_EQ(driver.EntryRows().size(), 9u);  // Winlogon 3, Active Setup 3, RunOnceEx 3

    // Add New proposes a Run key there, never a policy's, which only its policy writes.
    EXPECT_EQ(&locations::AddLocationFor(locations::FindNode(kUserPolicyLeaf)),
              locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit"));

    // Edit takes no policy entry: the policy that sets it is where it changes.
    const ScratchKey policy(HKEY_LOCAL_MACHINE, kPolicyKey);
    policy.SetString(L"Again", L"C:\\again.exe");
    driver.SelectNode(kPlaces + L"Policy Run\\LocalUser\\64Bit\\");
    EXPECT_FALSE(driver.MenuItemEnabled(ID_EDIT_EDIT));
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_DISABLE));
    prompts.messages.clear();
    MainDialogDriver::SelectRows(driver.Dialog().m_listEntries, {0});
    driver.Command(ID_EDIT_EDIT);
    EXPECT_TRUE(win::Contains(prompts.LastText(),
                              L"Left alone, as an entry set by policy is not edited here (change the policy that sets it): "
                              L"\"Again\"."))
        << win::ToUtf8(prompts.LastText());
}

// The console program lists every place with its tree path and refuses a change of a
// read-only one with the reason; the policy keys are disabled and enabled as Run is.
TEST(OtherPlaces, TheConsoleListsEveryPlaceAndChangesOnlyThePolicyKeys)
{
    ScopedStoreFile store;
    store.Remove();
    const FilledPlaces places;
    const ConsoleRun csv = RunConsoleProgram({L"list", L"--location", L"Startup Entries\\Enabled Entries\\Other Places",
                                              L"--format", L"csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.error;
    const auto records = ReadCsvByHeading(csv.out);
    ASSERT_EQ(records.size(), 11u);
    size_t components = 0;
    for (const auto& record : records) {
        EXPECT_TRUE(record.at("Location").starts_with(win::ToUtf8(kPlaces))) << record.at("Location");
        if (record.at("Type") == "Active Setup") {
            ++components;
            EXPECT_FALSE(record.at("Component").empty());
            EXPECT_FALSE(record.at("Is Installed").empty());
            EXPECT_FALSE(record.at("Run For This User").empty());
        } else {
            EXPECT_EQ(record.at("Component"), "");
        }
        if (record.at("Entry Name") == "Userinit") {
            EXPECT_EQ(record.at("Windows Startup"), "not Windows' default");
        }
    }
    EXPECT_EQ(components, 3u);

    for (const wchar_t* verb : {L"disable", L"remove"}) {
        const ConsoleRun refused = RunConsoleProgram({verb, L"--location", kMachineWinlogonLeaf, L"--name", L"Shell", L"--yes"});
        EXPECT_EQ(refused.exitCode, 2) << refused.error;
        EXPECT_NE(refused.error.find(win::ToUtf8(kReadOnlyReason)), std::string::npos) << refused.error;
    }
    const ScratchKey logon(HKEY_LOCAL_MACHINE, locations::kWinlogonKey);
    EXPECT_TRUE(logon.Get(L"Shell"));

    const ConsoleRun disabled = RunConsoleProgram({L"disable", L"--location", kUserPolicyLeaf, L"--name", L"Policy Tool"});
    EXPECT_EQ(disabled.exitCode, 0) << disabled.error;
    EXPECT_NE(disabled.out.find(win::ToUtf8(L"now in \"" + kStoredUserPolicyLeaf)), std::string::npos) << disabled.out;
    const ConsoleRun enabled =
        RunConsoleProgram({L"enable", L"--location", kStoredUserPolicyLeaf, L"--name", L"Policy Tool"});
    EXPECT_EQ(enabled.exitCode, 0) << enabled.error;
    EXPECT_TRUE(ValueAt(HKEY_CURRENT_USER, kPolicyKey, L"Policy Tool"));
}

// A Disable...Run value of 1 under either hive's Policies\Explorer key is said above the lists of
// the keys Windows then ignores (in the caption band's second line), and of no other.
TEST(OtherPlaces, APolicyThatTurnsRunKeysOffIsSaidAboveTheirLists)
{
    const std::wstring userRun = L"Windows ignores the Run keys of HKEY_CURRENT_USER by policy";
    const std::wstring machineRunOnce = L"Windows ignores the RunOnce keys of HKEY_LOCAL_MACHINE by policy";
    const std::wstring userRunOnce = L"Windows ignores the RunOnce keys of HKEY_CURRENT_USER by policy";
    const struct {
        HKEY hive;
        const wchar_t* value;
        DWORD data;
        std::wstring node;
        std::wstring line;  // empty: none
    } cases[] = {
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\", userRun},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kEnabledRegistry + L"CurrentUser\\Run\\32Bit\\", userRun},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, L"Startup Entries\\", userRun},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kEnabledRegistry + L"CurrentUser\\RunOnce\\", L""},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kEnabledRegistry + L"LocalUser\\Run\\64Bit\\", L""},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\", L""},
        {HKEY_CURRENT_USER, L"DisableCurrentUserRun", 1, kUserPolicyLeaf, L""},
        {HKEY_LOCAL_MACHINE, L"DisableLocalMachineRunOnce", 1, kEnabledRegistry + L"LocalUser\\RunOnce\\32Bit\\",
         machineRunOnce},
        {HKEY_LOCAL_MACHINE, L"DisableLocalMachineRunOnce", 1, kEnabledRegistry + L"LocalUser\\Run\\", L""},
        {HKEY_LOCAL_MACHINE, L"DisableCurrentUserRunOnce", 1, kEnabledRegistry + L"CurrentUser\\RunOnce\\64Bit\\",
         userRunOnce},
        {HKEY_LOCAL_MACHINE, L"DisableLocalMachineRun", 0, kEnabledRegistry + L"LocalUser\\Run\\64Bit\\", L""},
    };
    MainDialogDriver driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(std::wstring(c.value) + L"=" + std::to_wstring(c.data) + L" at " + c.node));
        const ScratchKey key(c.hive, locations::kPolicyExplorerKey);
        key.SetDword(c.value, c.data);
        driver.SelectNode(c.node);
        const std::wstring holder = c.hive == HKEY_CURRENT_USER ? locations::kRootCurrentUser : locations::kRootLocalMachine;
        const std::wstring line = NoteLine(driver);
        if (c.line.empty()) {
            EXPECT_EQ(line, L"  These programs are set to run when your computer or browser starts");
        } else {
            EXPECT_EQ(line, L"  " + c.line + L": " + c.value + L" is 1 under " + holder + L"'s Policies\\Explorer.");
        }
        // The line is read whole in the window as it opens.
        RECT band{};
        ::GetClientRect(driver.Dialog().m_staticSubtitle.Hwnd(), &band);
        EXPECT_LE(TextWidthIn(driver.Dialog().m_staticSubtitle.Hwnd(), line), band.right) << win::ToUtf8(line);
    }
}

// A place that cannot be read says why in its list's place; among other places its rows are
// missing, the others are listed, and the count names it. A component that cannot be read
// leaves out only itself, and its place is named as not read whole.
TEST(OtherPlaces, APlaceThatCannotBeReadIsNamedAndTheOthersAreListed)
{
    const FilledPlaces places;
    MainDialogDriver driver;
    const std::wstring notRead = L"Could not read \"" + kActiveSetupLeaf + L"\": ";
    {
        FaultyRegistry registry;
        registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, locations::kActiveSetupKey64);
        driver.SelectNode(kActiveSetupLeaf);
        EXPECT_TRUE(driver.IsShown(IDC_STATIC_UNREADABLE));
        EXPECT_FALSE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_TRUE(win::Contains(driver.Dialog().m_staticUnreadable.Text(), notRead))
            << win::ToUtf8(driver.Dialog().m_staticUnreadable.Text());
        driver.SelectNode(kPlaces);
        EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_EQ(driver.EntryRows().size(), 9u);
        EXPECT_TRUE(win::Contains(CountLine(driver), notRead)) << win::ToUtf8(CountLine(driver));
    }
    {
        FaultyRegistry registry;
        registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, L"{22222222-2222-2222-2222-222222222222}");
        driver.SelectNode(kActiveSetupLeaf);
        EXPECT_TRUE(driver.IsShown(IDC_STATIC_UNREADABLE));
        driver.SelectNode(kPlaces + L"Active Setup\\");
        EXPECT_EQ(Sorted(MainDialogDriver::CellsUnder(driver.Dialog().m_listEntries, {L"Entry Name"})),
                  (std::vector<Row>{{L"{11111111-1111-1111-1111-111111111111}"}, {L"{44444444-4444-4444-4444-444444444444}"}}));
        EXPECT_TRUE(win::Contains(CountLine(driver), notRead)) << win::ToUtf8(CountLine(driver));
    }
}
