// "Startup Entries" and the search: one list of the rows of every location below a node, each
// under its own "Location"; commands that act on each row by its own location; a search that
// keeps the rows holding its text, and commands that act on those only.
#include "folders/DisabledFiles.h"
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Text.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Drives the main dialog through MainDialogDriver and checks three things together: what the lists
// show, what the prompts say, and what is left in the registry, the store file and the Startup
// folder. The fixture plants four rows (two live values, one file, one stored line) before a test
// body builds its driver, so the dialog finds them when a node is selected. Most expected counts
// and messages follow from those four rows, so a change to the fixture reaches nearly every test.
// Where prompts are expected, RecordingPrompts is built before the driver and so outlives it.
const std::wstring kRoot = L"Startup Entries\\";
// These paths serve twice: to select a node, and as the exact text expected in the "Location"
// cells. The live and the stored leaf share the tail "CurrentUser\Run\64Bit\" and differ in their
// prefix alone.
const std::wstring kUserRun64Leaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kStoredUserRun64Leaf = kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolderLeaf = kStartupFolders + L"Current User\\";

// Both the lookup and its registry member are dereferenced unchecked, so the path must name an
// existing registry leaf. The tests pass the result to StoreSection, which gives the section of
// the store file where the stored line is written and read back.
const locations::RegistryLocation& HkcuRun64()
{
    return *locations::FindNode(kUserRun64Leaf)->registry;
}

// A file of the user's Startup folder for the test's length.
class StartupFile {
public:
    // The TRUE argument has the shell create the Startup folder if it is missing, so the file can
    // be written on a fresh profile.
    explicit StartupFile(const std::wstring& name)
    {
        wchar_t folder[MAX_PATH] = {};
        ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE);
        m_path = std::wstring(folder) + L"\\" + name;
        // The stream is a temporary, closed at the end of this statement. The file is therefore
        // complete and no longer held open when a test has the dialog move or delete it.
        std::ofstream(m_path.c_str(), std::ios::binary) << "x";
    }
    // Deletes by the original path. If the test removed or moved the file, the call just fails; a
    // copy left in the disabled subfolder is for DisabledSubfolder to remove.
    ~StartupFile() { ::DeleteFileW(m_path.c_str()); }
    // A copy would hold the same path, and the first of the two to be destroyed would delete the
    // file under the other.
    StartupFile(const StartupFile&) = delete;
    StartupFile& operator=(const StartupFile&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    // Asks the disk on each call, so it follows what a command did to the file since the last
    // look.
    [[nodiscard]] bool Exists() const { return ::GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }

private:
    std::wstring m_path;
};

// The disabled subfolder beside a file of the Startup folder, removed with what the test left in it.
struct DisabledSubfolder {
    // Cuts the file name off at the last backslash and asks the program's own function for the
    // subfolder's path. Nothing is created here; the folder appears when a command or the test
    // makes it.
    explicit DisabledSubfolder(const std::wstring& file)
        : path(folders::DisabledSubfolder(file.substr(0, file.find_last_of(L'\\'))))
    {
    }
    // The file goes first, because RemoveDirectoryW removes empty directories only. A file of
    // another name would keep the folder in place, so a test that puts one there must delete it
    // itself.
    ~DisabledSubfolder()
    {
        ::DeleteFileW(In(L"Folder Tool.txt").c_str());
        ::RemoveDirectoryW(path.c_str());
    }
    [[nodiscard]] std::wstring In(const std::wstring& name) const { return path + L"\\" + name; }
    [[nodiscard]] bool Holds(const std::wstring& name) const
    {
        return ::GetFileAttributesW(In(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::wstring path;
};

// Short names for two static members of the driver. They are plain function pointers and are
// called without a driver object.
constexpr auto Headings = &MainDialogDriver::Headings;
constexpr auto CellsUnder = &MainDialogDriver::CellsUnder;

// Asks for a single column, so the inner vectors hold one cell and cells[0] is the name. The names
// come in the order of the list's rows, which the sorting test relies on.
std::vector<std::wstring> NamesShown(MainDialogDriver& driver)
{
    std::vector<std::wstring> names;
    for (const auto& cells : CellsUnder(driver.Dialog().m_listEntries, {L"Entry Name"})) {
        names.push_back(cells[0]);
    }
    return names;
}

// Typed as a user types: one character at a time into the search box.
void Type(MainDialogDriver& driver, const std::wstring& text)
{
    // Sending WM_CHAR lets the edit control insert the character itself, as it does for a key
    // press. The text is added to what the box already holds, so a caller that wants a new search
    // must clear the box first.
    for (const wchar_t c : text) {
        ::SendMessageW(driver.Dialog().m_editSearch.Hwnd(), WM_CHAR, c, 1);
    }
    // Handles whatever the typing left in the message queue before the caller looks at the list or
    // the count.
    MainDialogDriver::PumpMessages();
}

// Sends the key straight to the control's window procedure, with Ctrl marked as held in this
// thread's keyboard state. The message does not pass through a message loop, so no accelerator
// table translates it on the way.
void PressWithControl(HWND control, WPARAM key)
{
    BYTE state[256]{};
    ::GetKeyboardState(state);
    // The high bit is what GetKeyState reports as "down".
    state[VK_CONTROL] = 0x80;
    ::SetKeyboardState(state);
    ::SendMessageW(control, WM_KEYDOWN, key, 1);
    // Ctrl must be released again, or keys handled later on this thread would still be read as
    // Ctrl combinations.
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
    MainDialogDriver::PumpMessages();
}

// Gives an empty string when nothing is selected, so a lost selection shows up as a failed
// comparison and not as a null dereference.
std::wstring SelectedPath(MainDialogDriver& driver)
{
    const locations::Node* node = locations::SelectedNode(driver.Dialog().m_treeLocations);
    return node == nullptr ? std::wstring() : node->path;
}

// One live value, one stored line and one file of the Startup folder.
class EveryEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_key.SetString(L"Live Tool", L"C:\\Tools\\live.exe /Quiet");
        m_key.SetString(L"Other Tool", L"C:\\Other\\other.exe");
        // An assertion, because without the stored line the expected rows, counts and messages
        // would all be off by one entry.
        ASSERT_TRUE(::WritePrivateProfileStringW(locations::StoreSection(HkcuRun64()).c_str(), L"Parked Tool",
                                                 L"C:\\Parked\\parked.exe", m_store.Path().c_str()));
    }

    // The values set here are the ones the tests expect to find under kUserRun64Leaf.
    ScratchKey m_key{HKEY_CURRENT_USER, locations::kRunKey64};
    ScopedStoreFile m_store;
    StartupFile m_file{L"Folder Tool.txt"};
};

} // namespace

TEST_F(EveryEntry, TheRootListsEveryRowUnderItsOwnLocationAndALeafAsBefore)
{
    MainDialogDriver driver;
    // The folder's own list is read first, since its path cell is the reference for the "File
    // Path" cell on the root. Exactly one row is required: another file in this user's Startup
    // folder would stop the test here.
    driver.SelectNode(kUserFolderLeaf);
    ASSERT_EQ(driver.FileRows().size(), 1u);
    const std::wstring filePath = driver.FileRows()[0].at(1);  // as the folder's own list shows it
    driver.SelectNode(kRoot);
    const win::VirtualListView& list = driver.Dialog().m_listEntries;
    EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_FALSE(driver.IsShown(IDC_LIST_FILES));
    // The order matters too: enabled registry rows, then the Startup folder, then the disabled
    // side. A cell that does not apply is blank, so the values have no file path and the file has
    // no command.
    EXPECT_EQ(CellsUnder(list, {L"Location", L"Entry Name", L"Entry Data (Command)", L"File Path"}),
              (std::vector<std::vector<std::wstring>>{
                  {kUserRun64Leaf, L"Live Tool", L"C:\\Tools\\live.exe /Quiet", L""},
                  {kUserRun64Leaf, L"Other Tool", L"C:\\Other\\other.exe", L""},
                  {kUserFolderLeaf, L"Folder Tool.txt", L"", filePath},
                  {kStoredUserRun64Leaf, L"Parked Tool", L"C:\\Parked\\parked.exe", L""},
              }));

    // Each side lists its own; a parent of one kind has its kind's columns after "Location".
    const struct {
        // The node decides which of the two list controls is shown. The parent that has only
        // folders below it uses the files list; the others, mixed or registry, use the entries
        // list.
        std::wstring node;
        bool onEntriesList;
        std::wstring secondHeading;
        std::vector<std::wstring> names;
    } cases[] = {
        {kEnabled, true, L"Entry Name", {L"Live Tool", L"Other Tool", L"Folder Tool.txt"}},
        {kDisabled, true, L"Entry Name", {L"Parked Tool"}},
        {kEnabledRegistry + L"CurrentUser\\", true, L"Entry Name", {L"Live Tool", L"Other Tool"}},
        {kStartupFolders, false, L"Entry Name", {L"Folder Tool.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.node));
        driver.SelectNode(c.node);
        const win::VirtualListView& shown = c.onEntriesList ? list : driver.Dialog().m_listFiles;
        EXPECT_EQ(driver.IsShown(IDC_LIST_ENTRIES), c.onEntriesList);
        EXPECT_EQ(Headings(shown).at(0), L"Location");
        EXPECT_EQ(Headings(shown).at(1), c.secondHeading);
        std::vector<std::wstring> names;
        for (const auto& cells : CellsUnder(shown, {L"Entry Name"})) {
            names.push_back(cells[0]);
        }
        EXPECT_EQ(names, c.names);
    }
    // Relies on the last case being kStartupFolders, whose headings the files list still holds.
    // The 16 are "Location" and 15 columns of the folder list.
    EXPECT_EQ(Headings(driver.Dialog().m_listFiles).size(), 16u) << "\"Location\" and the folder list's columns";

    // The same list control showed "Location" a moment ago for a parent; on a leaf that column
    // must be gone again.
    driver.SelectNode(kUserRun64Leaf);
    EXPECT_EQ(Headings(list), (std::vector<std::wstring>{L"Entry Name", L"Entry Data (Command)", L"Root", L"Type",
                                                          L"Status", L"Full Path", L"Windows Startup", L"Publisher",
                                                          L"Seen"}));
}

// The stored line goes too, from the store alone, told after the values and files.
TEST_F(EveryEntry, RemoveOnTheRootRemovesValuesFilesAndStoredLinesByTheirOwnLocationsInOneQuestion)
{
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kRoot);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_REMOVE);

    ASSERT_EQ(prompts.messages.size(), 2u) << win::ToUtf8(prompts.AllText());
    // Four is two values, one file and one stored line, put to the user as one question.
    EXPECT_EQ(prompts.messages[0].text, L"Remove 4 entries? This cannot be undone.");
    EXPECT_EQ(prompts.messages[1].text, L"2 entries deleted successfully: \"Live Tool\", \"Other Tool\".\n\n"
                                        L"1 of 1 entry deleted successfully.\n\n"
                                        L"\"Parked Tool\" was removed from the disabled entries.");
    EXPECT_TRUE(m_key.StringValues().empty());
    EXPECT_FALSE(m_file.Exists());
    wchar_t stored[64] = {};
    ::GetPrivateProfileStringW(locations::StoreSection(HkcuRun64()).c_str(), L"Parked Tool", L"(none)", stored, 64,
                               m_store.Path().c_str());
    // "(none)" is the default handed back when the key is missing. A line that was merely blanked
    // would give an empty string, so this tells removal from emptying.
    EXPECT_STREQ(stored, L"(none)");
    EXPECT_TRUE(NamesShown(driver).empty()) << "the root is read again";
}

// On a list of registry and folder rows, Disable and Enable move the files of their side as the
// folder list moves them, and the values and lines as a leaf does, in one message.
TEST_F(EveryEntry, DisableAndEnableOnAMixedListMoveValuesAndFilesOfTheirSideAndNameTheOthers)
{
    struct Case {
        const char* what;
        std::wstring disableOn;
        std::wstring enableOn;
        std::wstring disabledMessage;
    };
    // On the root, "Select all" also takes the stored line, which cannot be disabled and is named
    // as left alone. On kEnabled that row is not listed, so the message has no such paragraph.
    const Case cases[] = {
        {"the root", kRoot, kRoot,
         L"Selected items are disabled successfully.\n\nLeft alone, as it is not enabled: \"Parked Tool\"."},
        {"the two sides", kEnabled, kDisabled, L"Selected items are disabled successfully."},
    };
    // Declared outside the loop, so the subfolder is cleaned up once, after both rounds and after
    // their dialogs are gone.
    const DisabledSubfolder disabledFolder(m_file.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder and dialog for each round, so the message counts start from zero.
        RecordingPrompts prompts;
        MainDialogDriver driver;
        driver.SelectNode(c.disableOn);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_DISABLE);
        ASSERT_EQ(prompts.messages.size(), 1u) << win::ToUtf8(prompts.AllText());
        EXPECT_EQ(prompts.LastText(), c.disabledMessage);
        EXPECT_TRUE(m_key.StringValues().empty()) << "both live values went to the store";
        EXPECT_FALSE(m_file.Exists());
        EXPECT_TRUE(disabledFolder.Holds(L"Folder Tool.txt"));

        driver.SelectNode(c.enableOn);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_ENABLE);
        EXPECT_EQ(prompts.messages.size(), 1u) << "Enable says nothing when all went: " << win::ToUtf8(prompts.AllText());
        // Three, one more than at the start, because the selection to enable also held "Parked
        // Tool", which was stored before the test began.
        EXPECT_EQ(m_key.StringValues().size(), 3u) << "the two values and the stored line are live";
        EXPECT_TRUE(m_file.Exists());
        EXPECT_FALSE(disabledFolder.Holds(L"Folder Tool.txt"));

        // As the fixture made it, for the next case.
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, locations::kRunKey64, L"Parked Tool");
        // Enable made "Parked Tool" a live value. With that value deleted and its line written
        // back, the next round again starts with two live values and one stored line; the file is
        // already back in its folder.
        ASSERT_TRUE(::WritePrivateProfileStringW(locations::StoreSection(HkcuRun64()).c_str(), L"Parked Tool",
                                                 L"C:\\Parked\\parked.exe", m_store.Path().c_str()));
    }
}

// A file of the same name in the way is asked about as on the folder list; No keeps both, and
// the one message tells it among the entries.
TEST_F(EveryEntry, AFileInTheWayOnAMixedListIsAskedAboutAndToldInTheOneMessage)
{
    const DisabledSubfolder disabledFolder(m_file.Path());
    // No command has disabled a file yet, so the test makes the subfolder itself. The call fails
    // if the folder already exists, so leftovers of an earlier run stop the test.
    ASSERT_TRUE(::CreateDirectoryW(disabledFolder.path.c_str(), nullptr));
    // The content differs from the "x" that StartupFile writes, so the last check can tell a kept
    // file from a replaced one.
    std::ofstream(disabledFolder.In(L"Folder Tool.txt").c_str(), std::ios::binary) << "already there";
    RecordingPrompts prompts;
    prompts.answers = {IDNO};
    MainDialogDriver driver;
    driver.SelectNode(kRoot);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_DISABLE);
    ASSERT_EQ(prompts.messages.size(), 2u) << win::ToUtf8(prompts.AllText());
    EXPECT_EQ(prompts.messages[0].text, L"A file named \"Folder Tool.txt\" is already in \"" + disabledFolder.path +
                                            L"\".\n\nReplace it with the one being moved?");
    // The second button is the default, so pressing Enter at the question keeps the file already
    // there.
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    // Five rows are selected here, as the planted file adds one. "Folder Tool.txt" is told twice:
    // once as the enabled file that was kept back, once as the disabled row left alone. The "2
    // other entries" are the two live values.
    EXPECT_EQ(prompts.LastText(), L"Not every selected entry could be disabled:\n"
                                  L"\"Folder Tool.txt\": you chose to keep the file of that name.\n\n"
                                  L"2 other entries are disabled.\n\n"
                                  L"Left alone, as they are not enabled: \"Parked Tool\", \"Folder Tool.txt\".")
        << "the file in the way is a row of the disabled subfolder";
    EXPECT_TRUE(m_key.StringValues().empty());
    EXPECT_TRUE(m_file.Exists());
    EXPECT_EQ(ReadFileBytes(disabledFolder.In(L"Folder Tool.txt")), "already there");
}

TEST_F(EveryEntry, SearchKeepsTheRowsHoldingTheTextInAnyShownCellIgnoringCase)
{
    MainDialogDriver driver;
    driver.SelectNode(kRoot);
    // The case "toolc:\" guards the cell borders: "Live Tool" followed directly by
    // "C:\Tools\live.exe" would contain it if a row's cells were joined into one string before
    // matching.
    const struct {
        std::wstring typed;
        std::vector<std::wstring> names;
        std::wstring count;
    } cases[] = {
        {L"live tool", {L"Live Tool"}, L"1 of 4 entries"},             // a name
        {L"/QUIET", {L"Live Tool"}, L"1 of 4 entries"},                // a command
        {L"c:\\parked", {L"Parked Tool"}, L"1 of 4 entries"},          // a command of the store
        {L"folder tool.TXT", {L"Folder Tool.txt"}, L"1 of 4 entries"}, // a file path
        {L"disabled entries", {L"Parked Tool"}, L"1 of 4 entries"},    // the "Location" cell
        {L"Tool", {L"Live Tool", L"Other Tool", L"Folder Tool.txt", L"Parked Tool"}, L"4 of 4 entries"},
        {L"toolc:\\", {}, L"0 of 4 entries"},                          // never across two cells
        {L"nowhere at all", {}, L"0 of 4 entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.typed));
        // Typing adds to the box, so without this the second case would search for "live
        // tool/QUIET".
        driver.Dialog().ClearSearch();
        Type(driver, c.typed);
        EXPECT_EQ(NamesShown(driver), c.names);
        EXPECT_EQ(driver.Dialog().m_staticSearchCount.Text(), c.count);
        EXPECT_EQ(SelectedPath(driver), kRoot) << "the tree selection stays";
    }

    // Esc (IDCANCEL to the dialog) clears a search that holds text, and then does nothing.
    driver.Dialog().ClearSearch();
    Type(driver, L"live tool");
    // The first press finds text to clear, the second finds an empty box. Both must leave the full
    // list and an open window.
    for (int press = 0; press < 2; ++press) {
        driver.Command(IDCANCEL);
        EXPECT_FALSE(driver.Dialog().SearchHasText()) << press;
        EXPECT_EQ(driver.Dialog().m_staticSearchCount.Text(), L"4 of 4 entries") << press;
        EXPECT_TRUE(::IsWindow(driver.Hwnd()));
        EXPECT_FALSE(driver.Dialog().EndResult().has_value()) << "Esc never ends the window";
    }

    // The search stays as the node changes, and counts that node's rows.
    driver.Dialog().ClearSearch();
    // "other" matches one row on the root and on the leaf alike, so the total is what shows the
    // change of node: 2 on the leaf, where the root has 4.
    Type(driver, L"other");
    driver.SelectNode(kUserRun64Leaf);
    EXPECT_EQ(CellsUnder(driver.Dialog().m_listEntries, {L"Entry Name"}),
              (std::vector<std::vector<std::wstring>>{{L"Other Tool"}}));
    EXPECT_EQ(driver.Dialog().m_staticSearchCount.Text(), L"1 of 2 entries");

    driver.Dialog().ClearSearch();
    EXPECT_FALSE(driver.Dialog().SearchHasText());
    EXPECT_EQ(driver.Dialog().m_staticSearchCount.Text(), L"2 of 2 entries");
}

TEST_F(EveryEntry, CommandsActOnTheFilteredRowsOnly)
{
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kRoot);
    Type(driver, L"other");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    EXPECT_EQ(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries).size(), 1u);
    driver.Command(ID_EDIT_REMOVE);
    ASSERT_EQ(prompts.messages.size(), 2u) << win::ToUtf8(prompts.AllText());
    // With one row selected the question names the entry; with several it gives a number.
    EXPECT_EQ(prompts.messages[0].text, L"Remove \"Other Tool\"? This cannot be undone.");
    EXPECT_EQ(m_key.StringValues(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"Live Tool", L"C:\\Tools\\live.exe /Quiet"}}));
    EXPECT_TRUE(m_file.Exists());
    // Three rows are left on the root and none holds "other", so the search must still be in force
    // after the list is read again.
    EXPECT_EQ(driver.Dialog().m_staticSearchCount.Text(), L"0 of 3 entries") << "read again through the search";
}

TEST_F(EveryEntry, ASortedListKeepsItsOrderThroughASearchAndCtrlFFocusesTheBox)
{
    MainDialogDriver driver;
    driver.SelectNode(kRoot);
    CStartupDlg& dialog = driver.Dialog();
    // Column 0 is "Location" on a parent node, so the name is column 1.
    const int nameColumn = 1;
    dialog.m_listEntries.SortBy(nameColumn, false);
    const std::vector<std::wstring> sorted = NamesShown(driver);
    EXPECT_EQ(sorted, (std::vector<std::wstring>{L"Parked Tool", L"Other Tool", L"Live Tool", L"Folder Tool.txt"}));

    Type(driver, L"exe");  // every command, not the file
    EXPECT_EQ(NamesShown(driver), (std::vector<std::wstring>{L"Parked Tool", L"Other Tool", L"Live Tool"}));
    // Sorted while "Folder Tool.txt" is hidden. A full ascending sort would put that row first; it
    // stays last, where the descending sort left it, and the three shown rows turn round among
    // themselves.
    dialog.m_listEntries.SortBy(nameColumn, true);
    dialog.ClearSearch();
    EXPECT_EQ(NamesShown(driver), (std::vector<std::wstring>{L"Live Tool", L"Other Tool", L"Parked Tool",
                                                             L"Folder Tool.txt"}))
        << "the hidden row keeps its place; the shown ones their new order";

    // Above the list, across its width, and moved with it as the window grows.
    for (const int grow : {0, 300}) {
        RECT window{};
        ::GetWindowRect(driver.Hwnd(), &window);
        ::SetWindowPos(driver.Hwnd(), nullptr, 0, 0, window.right - window.left + grow, window.bottom - window.top + grow,
                       SWP_NOMOVE | SWP_NOZORDER);
        RECT box{};
        RECT count{};
        RECT list{};
        ::GetWindowRect(dialog.m_editSearch.Hwnd(), &box);
        ::GetWindowRect(dialog.m_staticSearchCount.Hwnd(), &count);
        ::GetWindowRect(dialog.m_listEntries.Hwnd(), &list);
        EXPECT_LE(box.bottom, list.top);
        EXPECT_EQ(box.left, list.left);
        EXPECT_LE(box.right, count.left);
        EXPECT_LE(count.right, list.right);
        // With the check above, the count's right edge may fall at most two pixels short of the
        // list's.
        EXPECT_GE(count.right, list.right - 2);
    }

    wchar_t cue[128]{};
    ::SendMessageW(dialog.m_editSearch.Hwnd(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 128);
    EXPECT_STREQ(cue, L"Search names, commands, paths and every column shown");
    // Focus is set anew on each pass, because the first one leaves it in the search box.
    for (const HWND from : {dialog.m_listEntries.Hwnd(), dialog.m_treeLocations.Hwnd()}) {
        ::SetFocus(from);
        // Virtual key codes of letters are the capital letters' codes, so this must be 'F' and not
        // 'f'.
        PressWithControl(from, 'F');
        EXPECT_EQ(::GetFocus(), dialog.m_editSearch.Hwnd());
    }
}
