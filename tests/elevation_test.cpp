// Administrator rights: the caption and the File menu follow the token's elevation; every
// command that changes entries offers the restart when the system denied it and the program is
// not elevated, and never loses the entry; the restart starts this program with "runas" on
// the node the user was on; and the start-up command line's /select reopens that node.
#include "app/StartArguments.h"
#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "folders/DisabledFiles.h"
#include "support/FaultyFiles.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "ui/AdminRestart.h"
#include "win/Elevation.h"
#include "win/Files.h"
#include "win/Program.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>

using namespace testing_support;

namespace {

// Index 5 depends on the order of the location table. DeniedScene writes its values to the
// machine's 64-bit Run key and the tests look for them under this node, so if the table is
// reordered, this index must follow or those tests select the wrong node.
const locations::RegistryLocation& MachineRun64()
{
    return locations::RegistryLocations()[5];
}

// Node paths in the form the tree stores them, with a closing backslash. SelectParameters cuts the
// last character without checking it, so a path added here needs that backslash too.
const std::wstring kMachineRun64 = kEnabledRegistry + LeafPath(MachineRun64());
const std::wstring kMachineRun64Disabled = kDisabledRegistry + LeafPath(MachineRun64());
const std::wstring kAllUsersFolder = kStartupFolders + L"All Users\\";
const std::wstring kCurrentUserFolder = kStartupFolders + L"Current User\\";

// What the restart of a node passes: the path without its last backslash, in quotes.
std::wstring SelectParameters(const std::wstring& node)
{
    // A backslash right before a closing quote would escape the quote when Windows splits the
    // command line, and the argument would not end there. So a node "Startup Entries\" is passed
    // as /select "Startup Entries", and the start has to find the node without its last backslash.
    return L"/select \"" + node.substr(0, node.size() - 1) + L"\"";
}

// Reads the path from the node behind the selected item, not from the item's label. An empty
// string means that nothing is selected, which keeps comparisons simple for the callers.
std::wstring SelectedPath(const win::TreeView& tree)
{
    const locations::Node* node = locations::SelectedNode(tree);
    return node != nullptr ? node->path : std::wstring();
}

std::wstring SelectedPath(MainDialogDriver& driver)
{
    return SelectedPath(driver.Dialog().m_treeLocations);
}

// Counts matches that do not overlap, because each search resumes after the whole previous match:
// "aa" is found once in "aaa". The part must not be empty, or the search position would never
// advance.
size_t Occurrences(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::wstring Caption(HWND window)
{
    return win::Window(window).Text();
}

// The bitmap beside a menu item, and whether any of its pixels can be seen.
struct MenuPicture {
    HBITMAP bitmap = nullptr;
    WORD bitsPerPixel = 0;
    bool anyOpaque = false;
};

// Fills the picture in stages, so a failed test shows how far it got: no bitmap leaves everything
// at its default, and a bitmap whose pixels cannot be read directly gives the handle with 0 bits
// per pixel. FALSE looks the item up by command ID, which also searches submenus, so callers can
// pass the menu bar.
MenuPicture PictureOf(HMENU menu, UINT id)
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    MenuPicture picture;
    if (!::GetMenuItemInfoW(menu, id, FALSE, &item) || item.hbmpItem == nullptr) {
        return picture;
    }
    picture.bitmap = item.hbmpItem;
    // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section; for another
    // bitmap it returns the smaller size of a BITMAP. Comparing the returned size therefore tells
    // whether bmBits can be read.
    DIBSECTION section{};
    if (::GetObjectW(item.hbmpItem, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
        return picture;
    }
    picture.bitsPerPixel = section.dsBm.bmBitsPixel;
    const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    const size_t count = static_cast<size_t>(section.dsBm.bmWidth) * static_cast<size_t>(section.dsBm.bmHeight);
    // The top byte of a 32-bit pixel is its alpha: 0xFF000000 shifted by 24 gives 255, which is
    // visible, while 0x00FFFFFF gives 0 and is not drawn, whatever its colour. One pixel with some
    // alpha is enough.
    picture.anyOpaque = std::any_of(pixels, pixels + count, [](std::uint32_t pixel) { return (pixel >> 24) != 0; });
    return picture;
}

} // namespace

// ---- Knowing the rights ----

TEST(Elevation, CaptionAndRestartItemFollowTheRights)
{
    struct Case {
        bool elevated;
        const wchar_t* caption;
        bool restartOffered;
    };
    for (const Case& c : {Case{false, L"Nolt Startup Manager", true},
                          Case{true, L"Nolt Startup Manager (Administrator)", false}}) {
        SCOPED_TRACE(c.elevated ? "elevated" : "not elevated");
        // Declared before the dialog so that the rights are already in place when the dialog is
        // created and sets its caption, and remain so until it is destroyed.
        const RecordingElevation rights(c.elevated);
        const MainDialogDriver driver;
        EXPECT_EQ(Caption(driver.Hwnd()), c.caption);
        EXPECT_EQ(driver.MenuItemEnabled(ID_FILE_RESTART_ADMIN), c.restartOffered);
        // As the File menu opens.
        const HMENU menu = ::GetMenu(driver.Hwnd());
        ::SendMessageW(driver.Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(menu, 0)), 0);
        // Looked up only after the message above, which gives the dialog the same chance to
        // prepare the menu as a real opening. The shield is expected in both cases, so also beside
        // the item when it is disabled.
        const MenuPicture shield = PictureOf(menu, ID_FILE_RESTART_ADMIN);
        ASSERT_NE(shield.bitmap, nullptr) << "no shield beside the restart item";
        EXPECT_EQ(shield.bitsPerPixel, 32);
        EXPECT_TRUE(shield.anyOpaque) << "the shield is drawn fully transparent";
    }
}

TEST(Elevation, WineGivesEveryProcessAnElevatedToken)
{
    // Not a seam: the real query, as the program makes it.
    EXPECT_TRUE(win::Elevation::Real().IsElevated());
    // With no RecordingElevation in this test, the dialog asks the real token as well. The result
    // thus depends on the account that runs the tests, and holds where processes start elevated.
    const MainDialogDriver driver;
    EXPECT_EQ(Caption(driver.Hwnd()), kElevatedCaption);
    EXPECT_FALSE(driver.MenuItemEnabled(ID_FILE_RESTART_ADMIN));
}

// ---- The restart from the File menu ----

TEST(Restart, StartsThisProgramElevatedOnTheSelectedNodeAndClosesOnlyWhenItStarted)
{
    // One row for each outcome of the start. The window may end only if the start succeeded, and a
    // refused prompt (ERROR_CANCELLED) stays silent because the user made that choice; another
    // error is reported with the system's own text.
    struct Case {
        const char* name;
        const std::wstring* node;  // nullptr: nothing selected
        DWORD startError;
        bool ends;
        std::wstring message;
    };
    const Case cases[] = {
        {"started", &kMachineRun64, 0, true, L""},
        {"started with nothing selected", nullptr, 0, true, L""},
        {"the prompt is refused", &kMachineRun64, ERROR_CANCELLED, false, L""},
        {"the start fails", &kAllUsersFolder, ERROR_FILE_NOT_FOUND, false,
         L"Nolt Startup Manager could not be started as administrator: " + win::SystemErrorText(ERROR_FILE_NOT_FOUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingElevation rights(false);
        rights.startError = c.startError;
        RecordingPrompts prompts;
        MainDialogDriver driver;
        if (c.node != nullptr) {
            driver.SelectNode(*c.node);
        } else {
            // The tree control may select a node by itself, so having no selection must be brought
            // about explicitly.
            driver.ClearTreeSelection();
        }
        // Taken before the command, since a successful restart ends the dialog.
        const HWND hwnd = driver.Hwnd();
        driver.Command(ID_FILE_RESTART_ADMIN);

        // Stops the test here if there was no start, because front() on an empty vector is
        // undefined.
        ASSERT_EQ(rights.starts.size(), 1u) << "one start, never retried";
        const ElevatedStart& start = rights.starts.front();
        EXPECT_EQ(start.verb, L"runas");
        EXPECT_EQ(start.file, win::ProgramPath());
        EXPECT_EQ(start.parameters, c.node != nullptr ? SelectParameters(*c.node) : L"");
        EXPECT_EQ(start.owner, hwnd);
        EXPECT_EQ(driver.Dialog().EndResult().has_value(), c.ends);
        // AllText puts a line break after a message, so an empty string means that no message
        // appeared at all, not just one without text.
        EXPECT_EQ(prompts.AllText(), c.message.empty() ? L"" : c.message + L"\n");
    }
}

TEST(Restart, EveryNodeReopensFromTheCommandLineOfItsRestart)
{
    RecordingElevation rights(false);
    rights.startError = ERROR_CANCELLED;  // this window stays, so every node is restarted from it
    MainDialogDriver driver;
    const win::TreeView& tree = driver.Dialog().m_treeLocations;
    std::vector<HTREEITEM> nodes;
    // Visits an item, then its children, then its next sibling; a null item ends the recursion, so
    // leaves need no special case. It is a std::function because the lambda calls itself through
    // its own name.
    const std::function<void(HTREEITEM)> walk = [&](HTREEITEM first) {
        for (HTREEITEM item = first; item != nullptr; item = tree.NextSibling(item)) {
            nodes.push_back(item);
            walk(tree.FirstChild(item));
        }
    };
    walk(tree.Root());
    // Guards the loop below: if the walk missed part of the tree, the test would otherwise pass
    // without having checked those nodes.
    ASSERT_EQ(nodes.size(), locations::Nodes().size());
    for (const HTREEITEM node : nodes) {
        tree.Select(node);
        // Lets the messages caused by the selection be handled before the path is read and the
        // restart is given.
        MainDialogDriver::PumpMessages();
        const std::wstring path = SelectedPath(driver);
        SCOPED_TRACE(::testing::PrintToString(path));
        driver.Command(ID_FILE_RESTART_ADMIN);
        ASSERT_FALSE(rights.starts.empty());
        // The starts pile up over the loop, so the last one belongs to this node. The program's
        // name goes first, as on a real command line, because TreePathToSelect skips the first
        // argument.
        const std::wstring commandLine = L"\"" + rights.starts.back().file + L"\" " + rights.starts.back().parameters;

        MainDialogDriver reopened(TreePathToSelect(commandLine.c_str()));
        EXPECT_EQ(SelectedPath(reopened), path);
    }
}

// ---- The command line of the start ----

TEST(StartArguments, SelectNamesTheTreePathAndEverythingElseIsIgnored)
{
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* path;
    };
    // Together the rows fix the parsing rules: the switch ignores case, the first one wins, and a
    // switch without a value gives an empty path. In the /SELECT row the raw text ends in two
    // backslashes and a quote, which Windows reads as one backslash and the closing quote, so the
    // path keeps one backslash.
    const Case cases[] = {
        {L"\"C:\\Nolt\\NoltStartupManager.exe\"", L""},
        {L"NoltStartupManager.exe /select \"Startup Entries\\Enabled Entries\"", L"Startup Entries\\Enabled Entries"},
        {L"NoltStartupManager.exe /SELECT \"Startup Entries\\Enabled Entries\\\\\"",
         L"Startup Entries\\Enabled Entries\\"},
        {L"NoltStartupManager.exe /quiet x /Select Startup /select other", L"Startup"},
        {L"NoltStartupManager.exe /select", L""},
        {L"NoltStartupManager.exe select \"Startup Entries\"", L""},
        // The program's own name is never the switch.
        {L"/select \"Startup Entries\"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreePathToSelect(c.commandLine), c.path) << ::testing::PrintToString(std::wstring(c.commandLine));
    }
}

TEST(StartArguments, SelectShowsTheNodeItNamesAndANameOfNothingSelectsNothing)
{
    // One registry value and one startup file are the only entries set up, so the row counts below
    // can tell a single node's list (1) from the list of everything (2).
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Probe Entry", L"probe.exe");
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, FALSE));
    const std::wstring file = std::wstring(folder) + L"\\Probe Tool.exe";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before a dialog lists the folder.
    std::ofstream(file.c_str(), std::ios::binary) << "x";

    // A path that names nothing leaves the tree as a start without one does (the tree control
    // may select its first node as it takes the focus; that selection lists every entry).
    const std::wstring asAtStart = SelectedPath(MainDialogDriver().Dialog().m_treeLocations);
    const std::wstring userRun64 = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
    struct Case {
        std::wstring path;
        std::wstring selected;
        int shownList;          // 0: both, as at start
        std::wstring firstCell;
    };
    // The first three rows name a node with or without its last backslash and must reach the same
    // stored path. The others fail to match in different ways: a missing leaf, a doubled
    // separator, and a separator alone.
    const Case cases[] = {
        {userRun64, userRun64, IDC_LIST_ENTRIES, L"Probe Entry"},
        {userRun64.substr(0, userRun64.size() - 1), userRun64, IDC_LIST_ENTRIES, L"Probe Entry"},
        {kCurrentUserFolder.substr(0, kCurrentUserFolder.size() - 1), kCurrentUserFolder, IDC_LIST_FILES,
         L"Probe Tool.exe"},
        {kEnabledRegistry + L"CurrentUser\\Run\\16Bit", asAtStart, IDC_LIST_ENTRIES, L""},
        {L"Startup Entries\\\\Enabled Entries", asAtStart, IDC_LIST_ENTRIES, L""},
        {L"\\", asAtStart, IDC_LIST_ENTRIES, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.path));
        MainDialogDriver driver(c.path);
        EXPECT_EQ(SelectedPath(driver), c.selected);
        // A list is expected to be hidden only when the case names the other one.
        EXPECT_EQ(driver.IsShown(IDC_LIST_ENTRIES), c.shownList != IDC_LIST_FILES);
        EXPECT_EQ(driver.IsShown(IDC_LIST_FILES), c.shownList != IDC_LIST_ENTRIES);
        const std::vector<Row> rows = c.shownList == IDC_LIST_FILES ? driver.FileRows() : driver.EntryRows();
        if (c.firstCell.empty()) {
            EXPECT_EQ(rows.size(), 2u) << "every entry: the value and the file";
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][0], c.firstCell);
        }
        if (c.shownList != 0) {
            // Shown: every ancestor is expanded.
            const win::TreeView& tree = driver.Dialog().m_treeLocations;
            // Starts at the parent, because showing a node needs its ancestors open but says
            // nothing about whether the node itself is expanded.
            for (HTREEITEM item = tree.Parent(tree.Selection()); item != nullptr; item = tree.Parent(item)) {
                EXPECT_TRUE(tree.IsExpanded(item)) << ::testing::PrintToString(tree.ItemText(item));
            }
        }
    }
    ::DeleteFileW(file.c_str());
}

// ---- The offer where a change was denied ----

namespace {

const std::wstring kMachineSwitches = std::wstring(locations::kStartupApprovedKey) + L"\\Run";

// Windows' switch of an entry turned off (its first byte's lowest bit), with no moment.
std::vector<BYTE> OffSwitch()
{
    // 0x03 is binary 11, so the lowest bit is set and the entry counts as off. The other bytes
    // stay zero, which stands for the missing moment.
    std::vector<BYTE> bytes(locations::kSwitchBytes, 0);
    bytes[0] = 0x03;
    return bytes;
}

// Entries that a standard user may read but not change: two values of the machine's 64-bit
// Run key (the first with its Windows startup switch off), two disabled ones stored for it,
// and a read-only file of the all-users Startup folder (which Wine, like Windows, refuses to
// delete with "access denied").
class DeniedScene {
public:
    // Puts the entries in place first and sets up the refusals last, so that they are aimed at the
    // commands under test and not at this preparation.
    DeniedScene() : m_key(HKEY_LOCAL_MACHINE, locations::kRunKey64), m_switches(HKEY_LOCAL_MACHINE, kMachineSwitches)
    {
        m_key.SetString(L"Denied One", L"one.exe");
        m_key.SetString(L"Denied Two", L"two.exe");
        const std::vector<BYTE> off = OffSwitch();
        m_switches.Set(L"Denied One", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
        m_store.WriteText(L"[" + Section() + L"]\r\nStored One=stored1.exe\r\nStored Two=stored2.exe\r\n");
        const auto folder = win::KnownFolderPath(FOLDERID_CommonStartup);
        // A constructor cannot use ASSERT, which returns from the function, so a missing folder is
        // recorded as a failure and value_or keeps the next line from reading an empty result.
        EXPECT_TRUE(folder);
        m_file = folder.value_or(L"") + L"\\Denied Tool.exe";
        // The file has to be written and closed before it is made read-only; after that it could
        // not be opened for writing.
        std::ofstream(m_file.c_str(), std::ios::binary) << "x";
        ::SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_READONLY);
        // Reading works; opening the key to change a value is refused, as under HKLM.
        m_registry.Fail(RegistryOp::OpenToChange, ERROR_ACCESS_DENIED, locations::kRunKey64);
        // The switches live in a key of their own, so refusing the Run key alone would not deny a
        // change to a switch.
        m_registry.Fail(RegistryOp::OpenToChange, ERROR_ACCESS_DENIED, kMachineSwitches);
    }
    // The read-only attribute has to go first, or the delete would be refused just as it is for
    // the program. RemoveDirectory removes only an empty folder, so a disabled subfolder that
    // holds files survives.
    ~DeniedScene()
    {
        ::SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(m_file.c_str());
        // Disable makes the disabled subfolder before the refused move; empty, it goes.
        ::RemoveDirectoryW(folders::DisabledSubfolder(m_file.substr(0, m_file.find_last_of(L'\\'))).c_str());
    }
    // A copy would delete the same file a second time in its destructor.
    DeniedScene(const DeniedScene&) = delete;
    DeniedScene& operator=(const DeniedScene&) = delete;

    static std::wstring Section() { return locations::StoreSection(MachineRun64()); }

    // Every entry is where it was: both values unchanged, the switch off, both lines stored,
    // the file there.
    void ExpectNothingLost() const
    {
        // Reads the registry, the store and the disk again instead of the dialog's lists, which
        // could still show an entry that is gone. A failed ASSERT leaves only this function; the
        // calling loop goes on with its next combination.
        const auto off = m_switches.Get(L"Denied One");
        ASSERT_TRUE(off);
        EXPECT_EQ(off->bytes, OffSwitch());
        const std::vector<std::pair<std::wstring, std::wstring>> values{{L"Denied One", L"one.exe"},
                                                                        {L"Denied Two", L"two.exe"}};
        EXPECT_EQ(m_key.StringValues(), values);
        const locations::NameDataList stored = disabled::ReadDisabledSection(m_store.Path(), Section());
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].name, L"Stored One");
        EXPECT_EQ(stored[1].name, L"Stored Two");
        EXPECT_NE(::GetFileAttributesW(m_file.c_str()), INVALID_FILE_ATTRIBUTES) << "the file was deleted";
    }

private:
    ScratchKey m_key;
    ScratchKey m_switches;
    ScopedStoreFile m_store;
    std::wstring m_file;
    // Declared last, so it is destroyed first: the refusals are gone before the keys and the store
    // clean up after themselves.
    FaultyRegistry m_registry;
};

// Sets the state of every row, so rows not named are deselected and an earlier selection cannot
// leak into the command. A name that is not in the list is passed over silently.
void SelectRowsNamed(const win::ListView& list, std::initializer_list<const wchar_t*> names)
{
    for (int item = 0; item < list.ItemCount(); ++item) {
        const std::wstring name = list.ItemText(item, 0);
        list.SetSelected(item, std::any_of(names.begin(), names.end(), [&](const wchar_t* n) { return name == n; }));
    }
}

// Picks the location whose key DeniedScene refuses to open for changes, so OK in the dialog runs
// into the denial.
void AddToMachineRun64(HWND dialog)
{
    Type(dialog, IDC_EDIT_NAME, L"New Entry");
    Type(dialog, IDC_EDIT_COMMAND, L"new.exe");
    Choose(dialog, IDC_COMBO_ROOT, L"HKEY_LOCAL_MACHINE");
    Choose(dialog, IDC_COMBO_KEY, L"Run");
    Choose(dialog, IDC_COMBO_VIEW, L"64Bit");
    Click(dialog, IDOK);
}

// Leaves the name alone, so the message can still be checked for the entry's old name.
void ChangeCommand(HWND dialog)
{
    Type(dialog, IDC_EDIT_COMMAND, L"changed.exe");
    Click(dialog, IDOK);
}

// The question Remove asks first, taken out of the messages so that what follows is read alone.
void DropRemoveQuestion(RecordingPrompts& prompts)
{
    // An ASSERT here ends only this helper. The callers check the number of messages themselves
    // afterwards, which catches a missing question too.
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_TRUE(win::Contains(prompts.messages.front().text, L"? This cannot be undone.")) << prompts.AllText();
    prompts.messages.erase(prompts.messages.begin());
}

struct DeniedCommand {
    const char* name;
    const std::wstring* node;  // where the command is given: the restart reopens it
    const wchar_t* named;      // a row the message names
    bool fromAddEdit;          // the message is the Add/Edit dialog's
    // Selects the rows and gives the command in one call, so a seam installed inside it covers
    // that command and is removed before the results are checked.
    std::function<void(MainDialogDriver&)> run;
};

// Where two rows are selected, the name checked is mostly the second, which shows that the message
// goes beyond the first denied row. Allow At Windows Startup checks "Denied One" instead, as only
// that value has a switch that is off. A name starting with "Remove" also tells the test to expect
// a question first.
const DeniedCommand kDeniedCommands[] = {
    {"Disable", &kMachineRun64, L"Denied Two", false,
     [](MainDialogDriver& d) {
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Denied One", L"Denied Two"});
         d.Command(ID_EDIT_DISABLE);
     }},
    {"Enable", &kMachineRun64Disabled, L"Stored Two", false,
     [](MainDialogDriver& d) {
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Stored One", L"Stored Two"});
         d.Command(ID_EDIT_ENABLE);
     }},
    {"Remove a registry value", &kMachineRun64, L"Denied Two", false,
     [](MainDialogDriver& d) {
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Denied One", L"Denied Two"});
         d.Command(ID_EDIT_REMOVE);
     }},
    {"Remove an all-users file", &kAllUsersFolder, L"Denied Tool.exe", false,
     [](MainDialogDriver& d) {
         // Goes through the button, while the other two Remove rows use the menu command, so both
         // ways in are covered.
         SelectRowsNamed(d.Dialog().m_listFiles, {L"Denied Tool.exe"});
         d.Command(IDC_BTN_REMOVE);
     }},
    // Wine enforces no access list on the store: the file seam refuses its swap.
    {"Remove a disabled entry", &kMachineRun64Disabled, L"Stored Two", false,
     [](MainDialogDriver& d) {
         FaultyFiles files;
         files.swapError = ERROR_ACCESS_DENIED;
         // Declared after the object it installs, so the seam is withdrawn before that object is
         // destroyed.
         const win::ScopedSeam<win::Files> seam(files);
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Stored One", L"Stored Two"});
         d.Command(ID_EDIT_REMOVE);
     }},
    // Wine lets anyone rename in the all-users folder: the file seam refuses as Windows does.
    {"Disable an all-users file", &kAllUsersFolder, L"Denied Tool.exe", false,
     [](MainDialogDriver& d) {
         FaultyFiles files;
         files.moveError = ERROR_ACCESS_DENIED;
         const win::ScopedSeam<win::Files> seam(files);
         SelectRowsNamed(d.Dialog().m_listFiles, {L"Denied Tool.exe"});
         d.Command(ID_EDIT_DISABLE);
     }},
    {"Allow At Windows Startup", &kMachineRun64, L"Denied One", false,
     [](MainDialogDriver& d) {
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Denied One", L"Denied Two"});
         d.Command(ID_EDIT_ALLOW);
     }},
    {"Add", &kMachineRun64, L"New Entry", true,
     [](MainDialogDriver& d) { OnEveryDialog([&] { d.Command(ID_FILE_ADDNEW); }, AddToMachineRun64); }},
    {"Edit", &kMachineRun64, L"Denied One", true,
     [](MainDialogDriver& d) {
         SelectRowsNamed(d.Dialog().m_listEntries, {L"Denied One"});
         // The Edit dialog is modal, so the command does not return while it is open; the function
         // that fills it in has to be handed over beforehand.
         OnEveryDialog([&] { d.Command(ID_EDIT_EDIT); }, ChangeCommand);
     }},
};

struct Answer {
    const char* name;
    bool elevated;
    int reply;         // to the restart question
    DWORD startError;  // of the elevated start
};

// An elevated program shows a plain message with only OK, hence IDOK there. The other rows answer
// the Yes/No question, and the last accepts the restart but has the start itself refused.
constexpr Answer kAnswers[] = {
    {"elevated", true, IDOK, 0},
    {"not elevated, No", false, IDNO, 0},
    {"not elevated, Yes", false, IDYES, 0},
    {"not elevated, Yes, the prompt refused", false, IDYES, ERROR_CANCELLED},
};

} // namespace

// Runs 9 commands against 4 answers, 36 combinations, each with new entries, rights and prompts so
// that none sees what another left behind.
TEST(DeniedChange, EveryChangingCommandOffersTheRestartOnceAndLosesNothing)
{
    for (const DeniedCommand& command : kDeniedCommands) {
        for (const Answer& answer : kAnswers) {
            SCOPED_TRACE(std::string(command.name) + ", " + answer.name);
            const DeniedScene scene;
            RecordingElevation rights(answer.elevated);
            rights.startError = answer.startError;
            RecordingPrompts prompts;
            // Remove asks before it deletes; Yes lets it meet the denial.
            const bool asksFirst = std::string(command.name).starts_with("Remove");
            // The answers are used in the order the messages appear. "Remove a registry value"
            // with "not elevated, No" queues IDYES for the deletion and then IDNO for the restart;
            // Disable queues IDNO alone.
            prompts.answers = asksFirst ? std::deque<int>{IDYES, answer.reply} : std::deque<int>{answer.reply};
            MainDialogDriver driver;
            const HWND main = driver.Hwnd();
            driver.SelectNode(*command.node);
            command.run(driver);
            if (asksFirst) {
                DropRemoveQuestion(prompts);
            }

            ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllText();
            const ShownMessage& shown = prompts.messages.front();
            EXPECT_NE(shown.text.find(win::Quoted(command.named)), std::wstring::npos) << shown.text;
            // The message must belong to the window the user is working in: the Add/Edit dialog
            // for its own failures, the main window otherwise.
            EXPECT_EQ(shown.owner == main, !command.fromAddEdit);
            const bool offered = !answer.elevated;
            // Two denied rows still have to share one question, so the text is searched for
            // repeats as well as for its presence.
            EXPECT_EQ(Occurrences(shown.text, kRestartQuestion), offered ? 1u : 0u) << shown.text;
            if (offered) {
                EXPECT_TRUE(win::Contains(shown.text, std::wstring(L"\n\n") + kRestartQuestion)) << shown.text;
            }
            EXPECT_EQ(shown.type, static_cast<UINT>(offered ? MB_YESNO : MB_OK));

            // Only the non-elevated rows answer IDYES, so this also demands that an elevated
            // program starts nothing.
            const bool restarts = answer.reply == IDYES;
            ASSERT_EQ(rights.starts.size(), restarts ? 1u : 0u);
            if (restarts) {
                EXPECT_EQ(rights.starts[0].verb, L"runas");
                EXPECT_EQ(rights.starts[0].parameters, SelectParameters(*command.node));
            }
            if (restarts && answer.startError == 0) {
                // After a successful start the window ends with the result of an ordinary close. A
                // start that was refused must leave it open, so that the user can carry on.
                EXPECT_EQ(driver.Dialog().EndResult(), std::optional<INT_PTR>(IDCANCEL));
            } else {
                EXPECT_FALSE(driver.Dialog().EndResult()) << "the window closed without a restart";
            }
            // Checked for every answer, because neither accepting nor declining the restart may
            // cost an entry.
            scene.ExpectNothingLost();
        }
    }
}

TEST(DeniedChange, OtherFailuresOfferNothing)
{
    ScratchKey key(HKEY_LOCAL_MACHINE, locations::kRunKey64);
    key.SetString(L"Faulty", L"faulty.exe");
    // Not elevated, so the rights alone would allow the offer and only the kind of error can hold
    // it back.
    const RecordingElevation rights(false);
    RecordingPrompts prompts;
    FaultyRegistry registry;
    // Here the key opens and it is the deletion that fails, with an error other than "access
    // denied". Restarting with more rights would not help, so a plain message with OK is expected.
    registry.Fail(RegistryOp::DeleteValue, ERROR_WRITE_FAULT, locations::kRunKey64);
    MainDialogDriver driver;
    driver.SelectNode(kMachineRun64);
    SelectRowsNamed(driver.Dialog().m_listEntries, {L"Faulty"});
    driver.Command(ID_EDIT_REMOVE);
    DropRemoveQuestion(prompts);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(win::Contains(prompts.LastText(), L"\"Faulty\" could not be deleted")) << prompts.LastText();
    EXPECT_FALSE(win::Contains(prompts.LastText(), kRestartQuestion));
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_OK));
    // The value must still be in the registry after the failed deletion.
    EXPECT_TRUE(key.Get(L"Faulty"));
}
