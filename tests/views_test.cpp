// What the right-hand side shows for every tree node: which list is visible, which menu items
// and buttons are available, which rows stay and which are read afresh; and which selected
// rows a command acts on.
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "ui/RowKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
const std::vector<bool> kDisabledView{false, true, false, false, false, false, false};

enum class Commands { Unchanged, EnabledView, DisabledView };
enum class Visible { Unchanged, Entries, Files };
enum class EntryRows { Unchanged, Location, Stored };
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
        {L"Startup Entries\\", C::Unchanged, V::Unchanged, E::Unchanged, F::Unchanged},
        {kEnabled, C::EnabledView, V::Unchanged, E::Unchanged, F::Unchanged},
        {kDisabled, C::DisabledView, V::Unchanged, E::Unchanged, F::Unchanged},
        {kStartupFolders, C::EnabledView, V::Files, E::Unchanged, F::Unchanged},
        {kStartupFolders + L"All Users\\", C::EnabledView, V::Files, E::Unchanged, F::Replaced},
        {kStartupFolders + L"Current User\\", C::EnabledView, V::Files, E::Unchanged, F::Replaced},
    };
    for (const auto& [branch, commands] :
         {std::pair{kEnabledRegistry, C::EnabledView}, std::pair{kDisabledRegistry, C::DisabledView}}) {
        for (const wchar_t* intermediate : {L"", L"CurrentUser\\", L"LocalUser\\", L"CurrentUser\\Run\\",
                                            L"CurrentUser\\RunOnce\\", L"LocalUser\\Run\\", L"LocalUser\\RunOnce\\"}) {
            cases.push_back({branch + intermediate, commands, V::Entries, E::Unchanged, F::Unchanged});
        }
        const EntryRows leafRows = commands == C::EnabledView ? E::Location : E::Stored;
        for (const RegistryLocation& location : locations::RegistryLocations()) {
            cases.push_back({LeafPath(branch, location), commands, V::Entries, leafRows, F::Unchanged, &location});
        }
    }
    return cases;
}

// Rows that tell "left as it was" from "read again".
const Row kFileSentinel(13, L"left from before");

void AddFileSentinel(MainDialogDriver& driver)
{
    win::VirtualListView& files = driver.Dialog().m_listFiles;
    win::ListRows rows = files.Rows();
    rows.push_back({kFileSentinel, 0});
    files.SetRows(std::move(rows));
}

struct Priming {
    const char* what;
    void (*prime)(MainDialogDriver& driver);
};

const RegistryLocation& HkcuRun64() { return locations::RegistryLocations()[1]; }

// One leaves the disabled view with the entries list shown, the other the enabled view with
// the folder list shown; both with rows in each list.
const Priming kPrimings[] = {
    {"disabled view over entries",
     [](MainDialogDriver& driver) {
         driver.SelectNode(LeafPath(kEnabledRegistry, HkcuRun64()));
         AddFileSentinel(driver);
         driver.SelectNode(kDisabledRegistry + L"CurrentUser\\");
     }},
    {"enabled view over files",
     [](MainDialogDriver& driver) {
         driver.SelectNode(LeafPath(kEnabledRegistry, HkcuRun64()));
         driver.SelectNode(kStartupFolders);
         AddFileSentinel(driver);
         driver.SelectNode(kDisabled);
         driver.SelectNode(kEnabled);
     }},
};

std::vector<Row> ListedRows(const ScratchKey& key, const RegistryLocation& location)
{
    std::vector<Row> rows;
    for (const auto& [name, text] : key.StringValues()) {
        // No program of these commands is on the disk, and a fresh prefix keeps no switches.
        rows.push_back({name, text, location.rootText, location.typeText, locations::kStatusEnabled, location.keyPath,
                         L"\u2014 program not found"});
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

    std::vector<std::unique_ptr<ScratchKey>> m_keys;
};

} // namespace

TEST_F(Views, EveryNodeSetsItsCommandsListAndRows)
{
    RecordingPrompts prompts;
    for (const Priming& priming : kPrimings) {
        for (const NodeCase& c : EveryNode()) {
            SCOPED_TRACE(priming.what);
            SCOPED_TRACE(::testing::PrintToString(c.path));
            MainDialogDriver driver;
            priming.prime(driver);
            const Shown before = Capture(driver);
            ASSERT_FALSE(before.entryRows.empty());
            ASSERT_EQ(before.fileRows, std::vector<Row>{kFileSentinel});

            driver.SelectNode(c.path);
            const Shown after = Capture(driver);

            const std::vector<bool>& commands = c.commands == Commands::Unchanged  ? before.commands
                                                : c.commands == Commands::EnabledView ? kEnabledView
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
                EXPECT_EQ(after.entryRows, ListedRows(KeyOf(*c.location), *c.location));
                break;
            case EntryRows::Stored:
                EXPECT_EQ(after.entryRows, std::vector<Row>{}) << "nothing was ever disabled";
                break;
            }
            if (c.fileRows == FileRows::Unchanged) {
                EXPECT_EQ(after.fileRows, before.fileRows);
            } else {
                EXPECT_EQ(std::find(after.fileRows.begin(), after.fileRows.end(), kFileSentinel), after.fileRows.end())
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

TEST_F(Views, EachEnabledLeafListsItsOwnKeyInItsOwnView)
{
    MainDialogDriver driver;
    for (const RegistryLocation& location : locations::RegistryLocations()) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(location.keyPath)));
        driver.SelectNode(LeafPath(kEnabledRegistry, location));
        const std::vector<Row> rows = driver.EntryRows();
        EXPECT_EQ(rows, ListedRows(KeyOf(location), location));
        const std::wstring id = std::wstring(location.hiveLabel) + location.typeText + location.viewLabel;
        size_t ours = 0;
        for (const Row& row : rows) {
            ASSERT_EQ(row.size(), 7u);
            ours += row[0].find(L" of ") != std::wstring::npos ? 1 : 0;
            if (row[0].find(L" of ") != std::wstring::npos) {
                EXPECT_NE(row[0].find(id), std::wstring::npos) << "a value of another key or view";
            }
        }
        EXPECT_EQ(ours, 2u);
    }
}

TEST(ViewsUnreadable, AKeyThatCannotBeOpenedShowsAnEmptyListWithoutAMessage)
{
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, locations::kRunKey32));
    ScratchKey hkcu(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey hklm(HKEY_LOCAL_MACHINE, locations::kRunOnceKey64);
    hkcu.SetString(L"Listed", L"c:\\listed.exe");
    hklm.SetString(L"Hidden", L"c:\\hidden.exe");
    RecordingPrompts prompts;
    FaultyRegistry registry;
    registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, locations::kRunOnceKey64);
    MainDialogDriver driver;
    for (const wchar_t* leaf : {L"CurrentUser\\Run\\32Bit\\", L"LocalUser\\RunOnce\\64Bit\\"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(leaf)));
        driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
        ASSERT_FALSE(driver.EntryRows().empty());
        driver.SelectNode(kEnabledRegistry + leaf);
        EXPECT_TRUE(driver.EntryRows().empty());
        EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    }
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, locations::kRunKey32));
}

namespace {

RowCells RegistryRowCells(const wchar_t* name, const wchar_t* status)
{
    return {name, L"c:\\a.exe", L"HKEY_CURRENT_USER", L"Run", status, locations::kRunKey64, L"On"};
}

RowCells FolderRowCells(const wchar_t* name)
{
    RowCells cells(13);
    cells[0] = name;
    cells[1] = std::wstring(L"C:\\Startup\\") + name;
    return cells;
}

struct KindCase {
    RowKind kind;
    std::vector<std::wstring> wanted;
    std::wstring message;
};

} // namespace

TEST(RowKinds, ACommandActsOnRowsOfItsKindAndNamesTheOthers)
{
    const std::vector<RowCells> selected{RegistryRowCells(L"On", L"Enabled"), RegistryRowCells(L"Off", L"Disabled"),
                                         RegistryRowCells(L"", L"Enabled"), FolderRowCells(L"app.lnk")};
    const std::vector<KindCase> cases{
        {RowKind::EnabledEntry, {L"On", L""},
         L"Done.\n\nLeft alone, as they are not enabled registry entries: \"Off\", \"app.lnk\"."},
        {RowKind::DisabledEntry, {L"Off"},
         L"Done.\n\nLeft alone, as they are not disabled registry entries: \"On\", \"\", \"app.lnk\"."},
        {RowKind::FolderFile, {L"app.lnk"},
         L"Done.\n\nLeft alone, as they are not Startup-folder files: \"On\", \"Off\", \"\"."},
    };
    for (const KindCase& c : cases) {
        const RowsByKind split = SplitRowsByKind(selected, c.kind);
        std::vector<std::wstring> wanted;
        for (const RowCells& cells : split.wanted) {
            wanted.push_back(cells[0]);
        }
        EXPECT_EQ(wanted, c.wanted);
        EXPECT_EQ(split.wanted.size() + split.others.size(), selected.size());
        EXPECT_EQ(WithLeftAlone(L"Done.", split.others, c.kind), c.message);
    }
    EXPECT_EQ(WithLeftAlone(L"Done.", {}, RowKind::EnabledEntry), L"Done.");
}
