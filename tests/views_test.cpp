// What the right-hand side shows for every tree node: which list is visible, which menu items
// and buttons are available, which rows stay and which are read afresh; and which selected
// rows a command acts on.
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "ui/RowKinds.h"
#include "win/Text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <tuple>

using namespace testing_support;
using locations::RegistryLocation;

namespace {

struct Shown {
    std::vector<bool> commands;  // Disable, Enable, Remove, Edit, Allow menu items; Remove, Add New buttons
    bool entriesShown = false;
    bool filesShown = false;
    std::vector<Row> entryRows;
    std::vector<Row> fileRows;
};

Shown Capture(const MainDialogDriver& driver)
{
    Shown shown;
    for (UINT id : {ID_EDIT_DISABLE, ID_EDIT_ENABLE, ID_EDIT_REMOVE, ID_EDIT_EDIT, ID_EDIT_ALLOW}) {
        shown.commands.push_back(driver.MenuItemEnabled(id));
    }
    shown.commands.push_back(driver.IsEnabled(IDC_BTN_REMOVE));
    shown.commands.push_back(driver.IsEnabled(IDC_BTN_ADDNEW));
    shown.entriesShown = driver.IsShown(IDC_LIST_ENTRIES);
    shown.filesShown = driver.IsShown(IDC_LIST_FILES);
    shown.entryRows = driver.EntryRows();
    shown.fileRows = driver.FileRows();
    return shown;
}

const std::vector<bool> kEnabledView{true, false, true, true, true, true, true};
// Remove takes stored lines too, so it is offered on both sides.
const std::vector<bool> kDisabledView{false, true, true, false, false, true, false};
const std::vector<bool> kBothSides{true, true, true, true, true, true, true};
// The policy Run keys: Edit's dialog names the Run and RunOnce keys only.
const std::vector<bool> kPolicyView{true, false, true, false, true, true, true};
// Winlogon, Active Setup, RunOnceEx: nothing changes there; Add New still adds to a Run key.
const std::vector<bool> kReadOnlyView{false, false, false, false, false, false, true};
// Packaged apps' tasks are disabled and enabled where they are listed, and nothing else.
const std::vector<bool> kTasksView{true, true, false, false, false, false, true};
// The nodes that list them with the others: Enable takes their tasks.
const std::vector<bool> kEnabledWithTasks{true, true, true, true, true, true, true};
const std::vector<bool> kPlacesWithTasks{true, true, true, false, true, true, true};

enum class Commands {
    BothSides,
    EnabledView,
    DisabledView,
    PolicyView,
    ReadOnlyView,
    TasksView,
    EnabledWithTasks,
    PlacesWithTasks,
};
enum class Visible { Unchanged, Entries, Files };
// Below: every row of the leaves below the node, under "Location" when there are several.
enum class EntryRows { Unchanged, Location, Stored, Below };
enum class FileRows { Unchanged, Replaced };

struct NodeCase {
    std::wstring path;
    Commands commands;
    Visible visible;
    EntryRows entryRows;
    FileRows fileRows;
    const RegistryLocation* location = nullptr;
};

std::wstring LeafPath(const std::wstring& registryBranch, const RegistryLocation& location)
{
    return registryBranch + location.hiveLabel + L"\\" + location.typeText + L"\\" + location.viewLabel + L"\\";
}

std::vector<NodeCase> EveryNode()
{
    using C = Commands;
    using V = Visible;
    using E = EntryRows;
    using F = FileRows;
    std::vector<NodeCase> cases{
        {L"Startup Entries\\", C::BothSides, V::Entries, E::Below, F::Unchanged},
        {kEnabled, C::EnabledWithTasks, V::Entries, E::Below, F::Unchanged},
        {kDisabled, C::DisabledView, V::Entries, E::Below, F::Unchanged},
        {kStartupFolders, C::EnabledView, V::Files, E::Unchanged, F::Replaced},
        {kStartupFolders + L"All Users\\", C::EnabledView, V::Files, E::Unchanged, F::Replaced},
        {kStartupFolders + L"Current User\\", C::EnabledView, V::Files, E::Unchanged, F::Replaced},
    };
    for (const auto& [branch, commands] :
         {std::pair{kEnabledRegistry, C::EnabledView}, std::pair{kDisabledRegistry, C::DisabledView}}) {
        for (const wchar_t* intermediate : {L"", L"CurrentUser\\", L"LocalUser\\", L"CurrentUser\\Run\\",
                                            L"CurrentUser\\RunOnce\\", L"LocalUser\\Run\\", L"LocalUser\\RunOnce\\"}) {
            cases.push_back({branch + intermediate, commands, V::Entries, E::Below, F::Unchanged});
        }
        const EntryRows leafRows = commands == C::EnabledView ? E::Location : E::Stored;
        for (const RegistryLocation& location : locations::RegistryLocations()) {
            cases.push_back({LeafPath(branch, location), commands, V::Entries, leafRows, F::Unchanged, &location});
        }
    }
    // Nothing is written below "Other Places" here: each of its nodes lists no row.
    const std::wstring places = kEnabled + L"Other Places\\";
    cases.push_back({places, C::PlacesWithTasks, V::Entries, E::Below, F::Unchanged});
    cases.push_back({places + L"Packaged Apps\\", C::TasksView, V::Entries, E::Below, F::Unchanged});
    for (const wchar_t* policy : {L"Policy Run\\", L"Policy Run\\CurrentUser\\64Bit\\", L"Policy Run\\LocalUser\\",
                                  L"Policy Run\\LocalUser\\64Bit\\"}) {
        cases.push_back({places + policy, C::PolicyView, V::Entries, E::Below, F::Unchanged});
    }
    for (const wchar_t* readOnly : {L"Winlogon\\", L"Winlogon\\LocalUser\\64Bit\\", L"Active Setup\\",
                                    L"Active Setup\\LocalUser\\32Bit\\", L"RunOnceEx\\LocalUser\\64Bit\\"}) {
        cases.push_back({places + readOnly, C::ReadOnlyView, V::Entries, E::Below, F::Unchanged});
    }
    for (const wchar_t* stored : {L"", L"Policy Run\\LocalUser\\64Bit\\"}) {
        cases.push_back({kDisabled + L"Other Places\\" + stored, C::DisabledView, V::Entries, E::Below, F::Unchanged});
    }
    return cases;
}

const locations::FolderLocation& AllUsersFolder()
{
    for (const locations::FolderLocation& folder : locations::FolderLocations()) {
        if (std::wstring_view(folder.label) == L"All Users") {
            return folder;
        }
    }
    throw std::logic_error("no All Users folder");
}

// A row that tells "left as it was" from "read again": a file of the all-users Startup folder,
// listed once and then deleted, so only a list that was not read again still shows it.
// The dialog comes from the case before, which may have left the folder selected: another
// node first, so that selecting the folder reads it again.
void ListFileSentinel(MainDialogDriver& driver, Row& listed)
{
    driver.SelectNode(kStartupFolders + L"Current User\\");
    const std::wstring file = *locations::FolderPath(AllUsersFolder()) + L"\\left from before.txt";
    std::ofstream(file.c_str()) << "left";
    driver.SelectNode(kStartupFolders + L"All Users\\");
    const std::vector<Row> rows = driver.FileRows();  // read once: the row is complete from here on
    ::DeleteFileW(file.c_str());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0][0], L"left from before.txt");
    listed = rows[0];
}

struct Priming {
    const char* what;
    void (*prime)(MainDialogDriver& driver, Row& sentinel);
};

const RegistryLocation& HkcuRun64() { return locations::RegistryLocations()[1]; }

// One leaves a registry parent shown, the other "Enabled Entries" with registry and folder
// columns; both with rows in each list. Each gives the file row it listed.
const Priming kPrimings[] = {
    {"registry parent",
     [](MainDialogDriver& driver, Row& sentinel) {
         ListFileSentinel(driver, sentinel);
         driver.SelectNode(LeafPath(kEnabledRegistry, HkcuRun64()));
         driver.SelectNode(kEnabledRegistry + L"CurrentUser\\");
     }},
    {"registry and folder rows",
     [](MainDialogDriver& driver, Row& sentinel) {
         ListFileSentinel(driver, sentinel);
         driver.SelectNode(LeafPath(kEnabledRegistry, HkcuRun64()));
         driver.SelectNode(kDisabled);
         driver.SelectNode(kEnabled);
     }},
};

std::vector<Row> ExpectedRows(const ScratchKey& key, const RegistryLocation& location)
{
    std::vector<Row> rows;
    for (const auto& [name, text] : key.StringValues()) {
        // No program of these commands is on the disk, and a fresh prefix keeps no switches.
        rows.push_back({name, text, location.rootText, location.typeText, locations::kStatusEnabled, location.keyPath,
                         L"program not found", L""});
    }
    return rows;
}

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        int n = 0;
        for (const RegistryLocation& location : locations::RegistryLocations()) {
            auto& key = m_keys.emplace_back(std::make_unique<ScratchKey>(location.hive, location.keyPath));
            const std::wstring id = std::wstring(location.hiveLabel) + location.typeText + location.viewLabel;
            key->SetString(L"Second of " + id, L"c:\\second\\" + std::to_wstring(n));
            key->SetString(L"First of " + id, L"c:\\first\\" + std::to_wstring(n++) + L".exe -a,b");
        }
    }

    // Keys made later may sit below a key made earlier: removed in reverse.
    void TearDown() override
    {
        while (!m_keys.empty()) {
            m_keys.pop_back();
        }
    }

    const ScratchKey& KeyOf(const RegistryLocation& location) const
    {
        return *m_keys[static_cast<size_t>(&location - locations::RegistryLocations().data())];
    }

    void ExpectRowsOfLeavesBelow(MainDialogDriver& driver, const std::wstring& path,
                                 const std::vector<Row>& rows) const;

    std::vector<std::unique_ptr<ScratchKey>> m_keys;
};

} // namespace

// The entries list of a parent: the live values of every enabled registry leaf below it (the
// folders and the store hold none here), each row's "Location" cell its own leaf's tree path.
void Views::ExpectRowsOfLeavesBelow(MainDialogDriver& driver, const std::wstring& path,
                                    const std::vector<Row>& rows) const
{
    const std::vector<const locations::Node*> leaves = locations::LeavesUnder(*locations::FindNode(path));
    const bool several = leaves.size() > 1;
    EXPECT_EQ(driver.Dialog().m_listEntries.ColumnHeading(0), several ? L"Location" : L"Entry Name");
    std::vector<std::pair<std::wstring, std::wstring>> expected;
    for (const locations::Node* leaf : leaves) {
        // The fixture writes the Run and RunOnce keys only.
        if (leaf->registry != nullptr && !leaf->registry->setByPolicy && leaf->side == locations::Side::Enabled) {
            for (const auto& value : KeyOf(*leaf->registry).StringValues()) {
                expected.emplace_back(several ? leaf->path : std::wstring(), value.first);
            }
        }
    }
    std::vector<std::pair<std::wstring, std::wstring>> listed;
    for (const Row& row : rows) {
        listed.emplace_back(several ? row.at(0) : std::wstring(), row.at(several ? 1 : 0));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// One test per priming, so that ctest can run them side by side.
class ViewsAfterPriming : public Views, public ::testing::WithParamInterface<size_t> {};

TEST_P(ViewsAfterPriming, EveryNodeSetsItsCommandsListAndRows)
{
    RecordingPrompts prompts;
    {
        const Priming& priming = kPrimings[GetParam()];
        // One dialog for every case of a priming: each case primes it again, so it starts from
        // the same lists as a new dialog would, with what the cases before left behind besides.
        MainDialogDriver driver;
        for (const NodeCase& c : EveryNode()) {
            SCOPED_TRACE(priming.what);
            SCOPED_TRACE(::testing::PrintToString(c.path));
            Row sentinel;
            priming.prime(driver, sentinel);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            const Shown before = Capture(driver);
            ASSERT_FALSE(before.entryRows.empty());
            ASSERT_EQ(before.fileRows, std::vector<Row>{sentinel});

            driver.SelectNode(c.path);
            const Shown after = Capture(driver);

            const std::vector<bool>& commands = c.commands == Commands::BothSides      ? kBothSides
                                                : c.commands == Commands::EnabledView  ? kEnabledView
                                                : c.commands == Commands::PolicyView   ? kPolicyView
                                                : c.commands == Commands::ReadOnlyView ? kReadOnlyView
                                                : c.commands == Commands::TasksView    ? kTasksView
                                                : c.commands == Commands::EnabledWithTasks ? kEnabledWithTasks
                                                : c.commands == Commands::PlacesWithTasks  ? kPlacesWithTasks
                                                                                           : kDisabledView;
            EXPECT_EQ(after.commands, commands);
            if (c.visible == Visible::Unchanged) {
                EXPECT_EQ(after.entriesShown, before.entriesShown);
                EXPECT_EQ(after.filesShown, before.filesShown);
            } else {
                EXPECT_EQ(after.entriesShown, c.visible == Visible::Entries);
                EXPECT_EQ(after.filesShown, c.visible == Visible::Files);
            }
            switch (c.entryRows) {
            case EntryRows::Unchanged:
                EXPECT_EQ(after.entryRows, before.entryRows);
                break;
            case EntryRows::Location:
                EXPECT_EQ(after.entryRows, ExpectedRows(KeyOf(*c.location), *c.location));
                break;
            case EntryRows::Stored:
                EXPECT_EQ(after.entryRows, std::vector<Row>{}) << "nothing was ever disabled";
                break;
            case EntryRows::Below:
                ExpectRowsOfLeavesBelow(driver, c.path, after.entryRows);
                break;
            }
            if (c.fileRows == FileRows::Unchanged) {
                EXPECT_EQ(after.fileRows, before.fileRows);
            } else {
                EXPECT_EQ(std::find(after.fileRows.begin(), after.fileRows.end(), sentinel), after.fileRows.end())
                    << "the folder list is read again";
            }
            for (UINT id : {ID_FILE_ADDNEW, ID_FILE_EXIT, ID_TOOLS_EXECUTE, ID_TOOLS_OPENLOCATION, ID_TOOLS_TURNOFF,
                            ID_TOOLS_EXPORT, ID_HELP_ABOUT}) {
                EXPECT_TRUE(driver.MenuItemEnabled(id)) << id;
            }
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Primings, ViewsAfterPriming, ::testing::Range<size_t>(0, std::size(kPrimings)));

TEST_F(Views, EachEnabledLeafListsItsOwnKeyInItsOwnView)
{
    MainDialogDriver driver;
    for (const RegistryLocation& location : locations::RegistryLocations()) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(location.keyPath)));
        driver.SelectNode(LeafPath(kEnabledRegistry, location));
        const std::vector<Row> rows = driver.EntryRows();
        EXPECT_EQ(rows, ExpectedRows(KeyOf(location), location));
        const std::wstring id = std::wstring(location.hiveLabel) + location.typeText + location.viewLabel;
        size_t ours = 0;
        for (const Row& row : rows) {
            ASSERT_EQ(row.size(), 8u);
            ours += row[0].find(L" of ") != std::wstring::npos ? 1 : 0;
            if (row[0].find(L" of ") != std::wstring::npos) {
                EXPECT_NE(row[0].find(id), std::wstring::npos) << "a value of another key or view";
            }
        }
        EXPECT_EQ(ours, 2u);
    }
}

namespace {

// Denies everyone every access to the key, as a key the user may not read; the key's own
// security is put back at the end through the handle opened before, which keeps its rights.
class UnreadableKey {
public:
    UnreadableKey(HKEY hive, const wchar_t* path)
    {
        const LSTATUS opened = ::RegOpenKeyExW(hive, path, 0, READ_CONTROL | WRITE_DAC | KEY_WOW64_64KEY, &m_key);
        if (opened != ERROR_SUCCESS) {
            throw std::runtime_error("the key cannot be opened to change its security");
        }
        DWORD size = 0;
        ::RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, nullptr, &size);
        m_saved.resize(size);
        if (::RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_saved.data(), &size) != ERROR_SUCCESS) {
            throw std::runtime_error("the key's security cannot be read");
        }
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        alignas(ACL) BYTE aclBytes[128]{};
        auto* acl = reinterpret_cast<PACL>(aclBytes);
        ::InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
        ::AddAccessDeniedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone);
        SECURITY_DESCRIPTOR denied{};
        ::InitializeSecurityDescriptor(&denied, SECURITY_DESCRIPTOR_REVISION);
        ::SetSecurityDescriptorDacl(&denied, TRUE, acl, FALSE);
        const LSTATUS set = ::RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, &denied);
        ::FreeSid(everyone);
        if (set != ERROR_SUCCESS) {
            throw std::runtime_error("the key's security cannot be changed");
        }
    }
    ~UnreadableKey()
    {
        ::RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_saved.data());
        ::RegCloseKey(m_key);
    }
    UnreadableKey(const UnreadableKey&) = delete;
    UnreadableKey& operator=(const UnreadableKey&) = delete;

private:
    HKEY m_key = nullptr;
    std::vector<BYTE> m_saved;
};

std::wstring ShownText(const MainDialogDriver& driver, int controlId)
{
    const HWND control = ::GetDlgItem(driver.Hwnd(), controlId);
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

// A missing key has no values: an empty list. A key the user may not read is not an empty
// one: the list's place says which location could not be read and why, and no box interrupts.
// Wine honours a key's access list when the key is opened, so the key is made unreadable for real.
TEST(ViewsUnreadable, AMissingKeyShowsAnEmptyListAndADeniedOneSaysWhyInTheListsPlace)
{
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, locations::kRunKey32));
    ScratchKey hkcu(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey hklm(HKEY_LOCAL_MACHINE, locations::kRunOnceKey64);
    hkcu.SetString(L"Listed", L"c:\\listed.exe");
    hklm.SetString(L"Hidden", L"c:\\hidden.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const std::wstring readable = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
    const std::wstring missing = kEnabledRegistry + L"CurrentUser\\Run\\32Bit\\";
    const std::wstring denied = kEnabledRegistry + L"LocalUser\\RunOnce\\64Bit\\";

    driver.SelectNode(readable);
    ASSERT_FALSE(driver.EntryRows().empty());
    driver.SelectNode(missing);
    EXPECT_TRUE(driver.EntryRows().empty());
    EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_FALSE(driver.IsShown(IDC_STATIC_UNREADABLE));
    {
        const UnreadableKey locked(HKEY_LOCAL_MACHINE, locations::kRunOnceKey64);
        driver.SelectNode(readable);
        driver.SelectNode(denied);
        EXPECT_FALSE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_FALSE(driver.IsShown(IDC_LIST_FILES));
        EXPECT_TRUE(driver.IsShown(IDC_STATIC_UNREADABLE));
        EXPECT_EQ(ShownText(driver, IDC_STATIC_UNREADABLE),
                  L"Could not read \"" + denied + L"\": " + win::SystemErrorText(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(driver.EntryRows().empty()) << "nothing of the key is shown";

        // Under a parent, the other locations stay listed and the count names the one denied.
        driver.SelectNode(kEnabledRegistry);
        EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_FALSE(driver.IsShown(IDC_STATIC_UNREADABLE));
        ASSERT_EQ(driver.EntryRows().size(), 1u);
        EXPECT_TRUE(win::Contains(driver.EntryRows()[0][0] + driver.EntryRows()[0][1], L"Listed"));
        EXPECT_EQ(ShownText(driver, IDC_STATIC_SEARCHCOUNT),
                  L"1 of 1 entry. Could not read \"" + denied + L"\": " + win::SystemErrorText(ERROR_ACCESS_DENIED));

        // Another location takes the list's place back.
        driver.SelectNode(readable);
        EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
        EXPECT_FALSE(driver.IsShown(IDC_STATIC_UNREADABLE));
        EXPECT_FALSE(driver.EntryRows().empty());
    }
    // Readable again, the same location lists its value.
    driver.SelectNode(denied);
    EXPECT_FALSE(driver.IsShown(IDC_STATIC_UNREADABLE));
    ASSERT_EQ(driver.EntryRows().size(), 1u);
    EXPECT_EQ(driver.EntryRows()[0][0], L"Hidden");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, locations::kRunKey32));
}

namespace {

entries::Row EntryRowOf(const wchar_t* name, locations::Side side)
{
    entries::EntryRow row;
    row.location = &locations::LeafOf(locations::RegistryLocations()[1], side);
    row.name = name;
    row.command = L"c:\\a.exe";
    row.startupSwitch = {locations::SwitchState::On, {}};
    return row;
}

entries::Row FolderRowOf(const wchar_t* name)
{
    entries::FileRow row;
    row.location = &locations::LeafOf(AllUsersFolder());
    row.name = name;
    row.path = std::wstring(L"C:\\Startup\\") + name;
    row.detailsRead = true;
    row.program = entries::Program::Found;
    return row;
}

struct KindCase {
    RowKind kind;
    std::vector<std::wstring> wanted;
    std::wstring message;
};

} // namespace

TEST(RowKinds, ACommandActsOnRowsOfItsKindAndNamesTheOthers)
{
    using locations::Side;
    const entries::Rows selected{EntryRowOf(L"On", Side::Enabled), EntryRowOf(L"Off", Side::Disabled),
                                 EntryRowOf(L"", Side::Enabled), FolderRowOf(L"app.lnk")};
    const std::vector<KindCase> cases{
        {RowKind::EnabledEntry, {L"On", L""},
         L"Done.\n\nLeft alone, as they are not enabled registry entries: \"Off\", \"app.lnk\"."},
        {RowKind::DisabledEntry, {L"Off"},
         L"Done.\n\nLeft alone, as they are not disabled registry entries: \"On\", \"\", \"app.lnk\"."},
        {RowKind::FolderFile, {L"app.lnk"},
         L"Done.\n\nLeft alone, as they are not Startup-folder files: \"On\", \"Off\", \"\"."},
    };
    for (const KindCase& c : cases) {
        const RowsByKind split = SplitRowsByKind(selected, c.kind, Change::Remove);
        std::vector<std::wstring> wanted;
        for (const entries::Row& row : split.wanted) {
            wanted.emplace_back(entries::NameOf(row));
            EXPECT_TRUE(IsRowOfKind(row, c.kind));
        }
        EXPECT_EQ(wanted, c.wanted);
        EXPECT_EQ(split.wanted.size() + split.others.size(), selected.size());
        EXPECT_EQ(WithLeftAlone(L"Done.", split.others, c.kind, Change::Remove), c.message);
    }
    EXPECT_EQ(WithLeftAlone(L"Done.", {}, RowKind::EnabledEntry, Change::Remove), L"Done.");
    // One row left alone is told of in the singular.
    const std::vector<std::tuple<RowKind, entries::Row, const wchar_t*>> one{
        {RowKind::EnabledEntry, FolderRowOf(L"app.lnk"),
         L"Done.\n\nLeft alone, as it is not an enabled registry entry: \"app.lnk\"."},
        {RowKind::DisabledEntry, EntryRowOf(L"On", Side::Enabled),
         L"Done.\n\nLeft alone, as it is not a disabled registry entry: \"On\"."},
        {RowKind::FolderFile, EntryRowOf(L"Off", Side::Disabled),
         L"Done.\n\nLeft alone, as it is not a Startup-folder file: \"Off\"."},
    };
    for (const auto& [kind, row, message] : one) {
        EXPECT_EQ(WithLeftAlone(L"Done.", {row}, kind, Change::Remove), message);
    }
    // The registry writer is given the entry rows only, each with its own location.
    const auto registryRows = RegistryRowsOf(selected);
    ASSERT_EQ(registryRows.size(), 3u);
    EXPECT_EQ(registryRows[1].name, L"Off");
    EXPECT_EQ(registryRows[1].location, &locations::RegistryLocations()[1]);
}
