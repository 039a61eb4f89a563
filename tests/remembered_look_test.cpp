// What the main window remembers from one start to the next under HKCU\Software\NoltStartupManager:
// its place, maximised state, node, column widths and sort; how it treats values that are
// missing, malformed or cannot be written; and that /select wins over the remembered node.
#include "app/StartArguments.h"
#include "locations/LocationTree.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/FaultyRegistry.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"
#include "ui/RememberedLook.h"
#include "win/Placement.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;

namespace {

// A node's path ends with a backslash. The tests compare paths as whole strings, so the backslash
// counts in what is selected and in what is stored.
const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";

// A few entries whose order by name and by command differ.
class RunEntries {
public:
    // Alpha, Beta, Gamma by name; Beta, Gamma, Alpha by command. They are written as Beta, Alpha,
    // Gamma, so neither sort can be mistaken for the order of writing.
    RunEntries()
    {
        m_run.SetString(L"Beta", L"C:\\a.exe");
        m_run.SetString(L"Alpha", L"C:\\c.exe");
        m_run.SetString(L"Gamma", L"C:\\b.exe");
    }

private:
    ScratchKey m_run{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
};

// With nothing selected the result is an empty string, so a comparison with a real path fails
// instead of reading through a null pointer.
std::wstring SelectedPath(MainDialogDriver& driver)
{
    const locations::Node* node = locations::SelectedNode(driver.Dialog().m_treeLocations);
    return node != nullptr ? node->path : std::wstring();
}

// Reads the registry directly, past the dialog, so a test sees what was really stored. A missing
// value and one of another type both give nullopt, which equals no string.
std::optional<std::wstring> StoredText(const wchar_t* name)
{
    const ScratchKey key(HKEY_CURRENT_USER, kRememberedLookKey);
    const auto data = key.Get(name);
    if (!data || data->type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(reinterpret_cast<const wchar_t*>(data->bytes.data()));
}

// The size is in bytes and includes the closing null: "1 2" is four characters, eight bytes. The
// call makes the key when it is missing, so it may follow Forget().
void Remember(const wchar_t* name, const std::wstring& text)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kRememberedLookKey, name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// For values whose type or number the dialog must refuse.
void RememberDword(const wchar_t* name, DWORD value)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kRememberedLookKey, name, REG_DWORD, &value, sizeof(value));
}

// What the list tells its dialog when a heading is clicked.
void ClickHeading(const MainDialogDriver& driver, const win::ListView& list, int column)
{
    // The header carries the list's handle and control ID as the control itself would send them,
    // so the dialog takes its usual path. SendMessageW returns only after the dialog has handled
    // the click, so a test can look at the result at once.
    NMLISTVIEW note{};
    note.hdr = {list.Hwnd(), static_cast<UINT_PTR>(::GetDlgCtrlID(list.Hwnd())), LVN_COLUMNCLICK};
    note.iSubItem = column;
    ::SendMessageW(driver.Hwnd(), WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

// Removes the key with all its values. A key that isn't there only makes the call return an error,
// which doesn't matter here.
void Forget()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRememberedLookKey);
}

} // namespace

TEST(ParseIntegers, TakesSpaceSeparatedNumbersInRangeAndNothingElse)
{
    struct Case {
        const wchar_t* text;
        // One bad part refuses the whole text; nullopt stands for that, never a shorter list.
        std::optional<std::vector<int>> expected;
    };
    using V = std::vector<int>;
    // The limits, -5 and 100, are themselves accepted, while -6 and 101 are one step outside.
    // Exactly one space separates two numbers, with none before or after. The twenty-digit number
    // doesn't fit an int and must be refused, not wrapped round into the range.
    const Case cases[] = {
        {L"1 2 3", V{1, 2, 3}},
        {L"-5 0 100", V{-5, 0, 100}},
        {L"7", V{7}},
        {L"", std::nullopt},
        {L" 1", std::nullopt},
        {L"1 ", std::nullopt},
        {L"1  2", std::nullopt},
        {L"1,2", std::nullopt},
        {L"1 x", std::nullopt},
        {L"-", std::nullopt},
        {L"101", std::nullopt},
        {L"-6", std::nullopt},
        {L"99999999999999999999", std::nullopt},
        {L"\x0661", std::nullopt},  // a digit of another script
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntegers(c.text, -5, 100), c.expected) << ::testing::PrintToString(std::wstring(c.text));
    }
}

TEST(RememberedLook, TheNextStartOpensWherePlaceNodeWidthsAndSortWereLeft)
{
    RunEntries entries;
    RECT place{};
    std::vector<int> widths;
    {
        // The inner scope destroys the first dialog before the second is made, so the second can
        // know the look only from the registry.
        MainDialogDriver first;
        ::SetWindowPos(first.Hwnd(), nullptr, 33, 44, 900, 520, SWP_NOZORDER | SWP_NOACTIVATE);
        // The node comes first, since the widths and the sort set below are meant for the columns
        // this node shows.
        first.SelectNode(kRunLeaf);
        const win::VirtualListView& list = first.Dialog().m_listEntries;
        list.SetColumnWidth(0, 222);
        list.SetColumnWidth(2, 77);
        // Command, descending: Alpha (c), Gamma (b), Beta (a).
        ClickHeading(first, list, 1);
        // The first click on a heading sorts ascending, the second on the same heading turns it
        // round.
        ClickHeading(first, list, 1);
        // Place and widths are read while the window still exists, before Close().
        place = WindowRectOf(first.Hwnd());
        widths = ColumnWidthsOf(list);
        first.Close();
    }
    EXPECT_EQ(StoredText(L"SelectedNode"), kRunLeaf);
    // Stored as left, top, right, bottom, not as a size: 33 + 900 = 933 and 44 + 520 = 564.
    EXPECT_EQ(StoredText(L"WindowPlacement"), L"33 44 933 564");

    // Memory::Kept lets this dialog start from what the first one left.
    MainDialogDriver next({}, Memory::Kept);
    EXPECT_EQ(SelectedPath(next), kRunLeaf);
    const RECT now = WindowRectOf(next.Hwnd());
    EXPECT_EQ(now.left, place.left);
    EXPECT_EQ(now.top, place.top);
    EXPECT_EQ(WidthOf(now), WidthOf(place));
    EXPECT_EQ(HeightOf(now), HeightOf(place));
    EXPECT_FALSE(::IsZoomed(next.Hwnd()));
    const win::VirtualListView& list = next.Dialog().m_listEntries;
    EXPECT_EQ(ColumnWidthsOf(list), widths);
    const auto arrow = list.ShownSortArrow();
    ASSERT_TRUE(arrow.has_value());
    EXPECT_EQ(arrow->column, 1);
    EXPECT_FALSE(arrow->ascending);
    const std::vector<Row> rows = next.EntryRows();
    ASSERT_EQ(rows.size(), 3u);
    // This order also differs from either order by name, so it shows that the remembered column
    // and direction were both applied.
    EXPECT_EQ(rows[0][0], L"Alpha");
    EXPECT_EQ(rows[1][0], L"Gamma");
    EXPECT_EQ(rows[2][0], L"Beta");
}

TEST(RememberedLook, AMaximisedWindowOpensMaximisedAndRestoresToItsPlace)
{
    RECT restored{};
    {
        MainDialogDriver first;
        ::SetWindowPos(first.Hwnd(), nullptr, 50, 60, 800, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        // Taken before maximising, because afterwards the window's rectangle is the maximised one.
        restored = WindowRectOf(first.Hwnd());
        ::ShowWindow(first.Hwnd(), SW_MAXIMIZE);
        MainDialogDriver::PumpMessages();
        ASSERT_TRUE(::IsZoomed(first.Hwnd()));
        first.Close();
    }
    MainDialogDriver next({}, Memory::Kept);
    EXPECT_TRUE(::IsZoomed(next.Hwnd()));
    ::ShowWindow(next.Hwnd(), SW_RESTORE);
    MainDialogDriver::PumpMessages();
    const RECT now = WindowRectOf(next.Hwnd());
    EXPECT_EQ(now.left, restored.left);
    EXPECT_EQ(now.top, restored.top);
    EXPECT_EQ(WidthOf(now), WidthOf(restored));
    EXPECT_EQ(HeightOf(now), HeightOf(restored));
    ::ShowWindow(next.Hwnd(), SW_HIDE);
}

// A place remembered on a monitor that is gone, or larger than the one there is.
TEST(RememberedLook, ThePlaceIsKeptInsideAMonitorsWorkArea)
{
    // The first two places lie wholly outside an ordinary screen but measure 900 by 500, so they
    // should only be moved. The third is 9100 by 9100 and has to be made smaller as well.
    const RECT area = win::WorkAreaUnderMouse();
    struct Case {
        std::wstring place;
        bool shrunk;
    };
    const Case cases[] = {
        {L"5000 4000 5900 4500", false},
        {L"-3000 -2000 -2100 -1500", false},
        {L"-100 -100 9000 9000", true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty key, so nothing from the case before can take part.
        Forget();
        Remember(L"WindowPlacement", c.place);
        MainDialogDriver driver({}, Memory::Kept);
        const RECT now = WindowRectOf(driver.Hwnd());
        EXPECT_GE(now.left, area.left) << ::testing::PrintToString(c.place);
        EXPECT_GE(now.top, area.top);
        EXPECT_LE(now.right, area.right);
        EXPECT_LE(now.bottom, area.bottom);
        if (!c.shrunk) {
            EXPECT_EQ(WidthOf(now), 900);
            EXPECT_EQ(HeightOf(now), 500);
        }
    }
}

TEST(RememberedLook, MalformedValuesAreIgnoredAndTheRestIsTaken)
{
    RunEntries entries;
    // A start with nothing remembered gives the centred place, widths and node that each malformed
    // value must fall back to.
    MainDialogDriver plain;
    const RECT centred = WindowRectOf(plain.Hwnd());
    const std::vector<int> tableWidths = ColumnWidthsOf(plain.Dialog().m_listEntries);
    const std::wstring startNode = SelectedPath(plain);
    plain.Close();

    struct Case {
        const wchar_t* name;
        std::wstring text;  // written as REG_SZ
    };
    const Case cases[] = {
        {L"WindowPlacement", L"10 20 30"},
        {L"WindowPlacement", L"300 200 100 400"},       // right of its left edge
        {L"WindowPlacement", L"a b c d"},
        {L"WindowPlacement", L"1 2 3 99999999999"},
        {L"SelectedNode", L"Startup Entries\\No Such Node\\"},
        {L"EntryColumnWidths", L"100 100"},             // another number of columns
        {L"EntryColumnWidths", L"-1 160 150 50 60 300 150"},
        {L"EntrySort", L"99 1"},                         // no such column
        {L"EntrySort", L"1 2"},
        {L"EntrySort", L"ascending"},
    };
    for (const Case& c : cases) {
        Forget();
        Remember(c.name, c.text);
        // Added to every case: a value of the right type whose number is neither 0 nor 1 must not
        // maximise the window.
        RememberDword(L"Maximized", 7);
        MainDialogDriver driver({}, Memory::Kept);
        const std::string what = ::testing::PrintToString(std::wstring(c.name) + L"=" + c.text);
        const RECT now = WindowRectOf(driver.Hwnd());
        EXPECT_EQ(now.left, centred.left) << what;
        EXPECT_EQ(now.top, centred.top) << what;
        EXPECT_EQ(WidthOf(now), WidthOf(centred)) << what;
        EXPECT_FALSE(::IsZoomed(driver.Hwnd())) << what;
        EXPECT_EQ(SelectedPath(driver), startNode) << what;
        EXPECT_EQ(ColumnWidthsOf(driver.Dialog().m_listEntries), tableWidths) << what;
        // The sort is looked at on the Run leaf, the node whose list the sorting test uses; a
        // refused EntrySort leaves its headings without an arrow.
        driver.SelectNode(kRunLeaf);
        EXPECT_FALSE(driver.Dialog().m_listEntries.ShownSortArrow().has_value()) << what;
    }

    // Values of another type are as good as missing; a good value beside them is taken.
    Forget();
    RememberDword(L"SelectedNode", 1);
    {
        MainDialogDriver numbered({}, Memory::Kept);
        EXPECT_EQ(SelectedPath(numbered), startNode);
    }
    Forget();
    // Both types are swapped here: a number where text belongs and text where a number belongs.
    // Neither may count, while the widths and the node beside them must.
    RememberDword(L"WindowPlacement", 5);
    Remember(L"Maximized", L"1");
    Remember(L"EntryColumnWidths", L"10 20 30 40 50 60 70 80 90");  // the Run leaf's nine columns
    Remember(L"SelectedNode", kRunLeaf);
    MainDialogDriver driver({}, Memory::Kept);
    EXPECT_EQ(WindowRectOf(driver.Hwnd()).left, centred.left);
    EXPECT_FALSE(::IsZoomed(driver.Hwnd()));
    EXPECT_EQ(SelectedPath(driver), kRunLeaf);
    EXPECT_EQ(ColumnWidthsOf(driver.Dialog().m_listEntries), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(RememberedLook, SelectWinsOverTheRememberedNode)
{
    Remember(L"SelectedNode", kRunLeaf);
    {
        // Shows first that the remembered node works by itself; without this the check below would
        // also pass if it were never read.
        MainDialogDriver remembered({}, Memory::Kept);
        EXPECT_EQ(SelectedPath(remembered), kRunLeaf);
    }
    MainDialogDriver selected(kUserFolder, Memory::Kept);
    EXPECT_EQ(SelectedPath(selected), kUserFolder);
}

TEST(RememberedLook, AKeyThatCannotBeWrittenOrReadNeverStopsTheProgram)
{
    const std::wstring key = kRememberedLookKey;
    {
        FaultyRegistry registry;
        // The failure is tied to this one key.
        registry.Fail(RegistryOp::Create, ERROR_ACCESS_DENIED, key);
        MainDialogDriver driver;
        driver.SelectNode(kRunLeaf);
        driver.Close();
        EXPECT_EQ(driver.Dialog().EndResult(), std::optional<INT_PTR>(IDCANCEL)) << "the window closed as asked";
        EXPECT_FALSE(StoredText(L"SelectedNode").has_value());
    }
    {
        // One value refused: the others are still written.
        FaultyRegistry registry;
        // Naming the value limits the failure to it, so SelectedNode can still be written to the
        // same key.
        registry.Fail(RegistryOp::SetValue, ERROR_ACCESS_DENIED, key, L"WindowPlacement");
        MainDialogDriver driver;
        driver.SelectNode(kRunLeaf);
        driver.Close();
        EXPECT_FALSE(StoredText(L"WindowPlacement").has_value());
        EXPECT_EQ(StoredText(L"SelectedNode"), kRunLeaf);
    }
    {
        // A key that cannot be read: a first start.
        FaultyRegistry registry;
        registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, key);
        // The block before left the Run leaf in SelectedNode, and Memory::Kept leaves it there. A
        // different node here therefore means that the key couldn't be read, not that it was
        // empty, so these two blocks must stay in this order.
        MainDialogDriver driver({}, Memory::Kept);
        EXPECT_NE(SelectedPath(driver), kRunLeaf);
    }
}

TEST(RememberedLook, NothingIsWrittenUnderTheMachinesKey)
{
    FaultyRegistry registry;
    {
        MainDialogDriver driver;
        driver.SelectNode(kRunLeaf);
        // Drops the opens made while starting and selecting, so that only those made by closing
        // are checked.
        registry.opens.clear();
        driver.Close();
    }
    // Without this the loop would pass on an empty list and prove nothing.
    ASSERT_FALSE(registry.opens.empty());
    for (const KeyOpen& open : registry.opens) {
        EXPECT_EQ(open.parent, HKEY_CURRENT_USER) << ::testing::PrintToString(open.path);
    }
}

// The program's own start: /select, else the remembered node, else "Startup Entries".
TEST(RememberedLook, TheStartNodeIsSelectElseTheRememberedNodeElseStartupEntries)
{
    struct Case {
        std::wstring commandLine;
        std::wstring remembered;
        std::wstring expected;
    };
    // The first of the nodes is the root, the last resort when neither path names a node.
    const std::wstring root = locations::Nodes().front().path;
    // As a restart writes it: without the last backslash.
    const std::wstring folder = kUserFolder.substr(0, kUserFolder.size() - 1);
    // An accepted /select path comes back as it was given, here without its last backslash. An
    // unknown one gives way to the remembered node, and an unknown or empty remembered node gives
    // way to the root.
    const Case cases[] = {
        {L"nolt.exe", kRunLeaf, kRunLeaf},
        {L"nolt.exe /select \"" + folder + L"\"", kRunLeaf, folder},
        {L"nolt.exe /select \"Startup Entries\\Nowhere\"", kRunLeaf, kRunLeaf},
        {L"nolt.exe", L"Startup Entries\\Nowhere\\", root},
        {L"nolt.exe", L"", root},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartNodePath(c.commandLine.c_str(), c.remembered), c.expected) << ::testing::PrintToString(c.commandLine);
    }
}
