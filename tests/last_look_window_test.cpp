// What changed since the last look, in the real dialog: the "Seen" column's marks for added and
// changed rows, the line above the list and its "Show" link, Mark All As Seen, the record
// written as the window closes, and a record that cannot be read (missing, cut short, not
// JSON, the store itself): everything is seen for the first time, the record is replaced, and
// no entry is lost.
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/FaultyFiles.h"
#include "support/LastSeenFile.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>

using namespace testing_support;

namespace {

const std::wstring kRunKey = locations::kRunKey64;
const std::wstring kUserRun64 = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";

// Each row's "Seen" cell by the row's name (its first cell), once its publisher is in.
std::map<std::wstring, std::wstring> SeenCells(const std::vector<Row>& rows, const win::ListView& list)
{
    // The loop below stops at the shorter of the two, so a list that changed between the readings
    // cannot lead past an end. Of two rows with the same name the later one's cell stays.
    const std::vector<std::wstring> seen = MainDialogDriver::SeenCells(list);
    std::map<std::wstring, std::wstring> cells;
    for (size_t row = 0; row < rows.size() && row < seen.size(); ++row) {
        cells[rows[row].front()] = seen[row];
    }
    return cells;
}

// Selects the Run key's node first, so that the entries list holds that key's rows, and leaves the
// window there. A test that needs another node must select it again afterwards.
std::map<std::wstring, std::wstring> SeenInRun(MainDialogDriver& driver)
{
    driver.SelectNode(kUserRun64);
    return SeenCells(driver.EntryRows(), driver.Dialog().m_listEntries);
}

// Told by what the cell is not, so that the tests do not depend on how the user's settings write a
// date and time.
bool IsMoment(const std::wstring& cell)
{
    return !cell.empty() && cell != L"New" && !cell.starts_with(L"Changed");
}

std::wstring Line(MainDialogDriver& driver)
{
    return driver.Dialog().m_staticSinceLastLook.Text();
}

// Sends the notification a click on the link would send. The call returns when the dialog has
// dealt with it, so the header may live on the stack and the message shown is recorded by then.
// Both parameters are the same window in use: one gives the handle, the other access to its
// dialog.
void ClickShow(const MainDialogDriver& driver, MainDialogDriver& owner)
{
    NMHDR header{owner.Dialog().m_linkShowRemoved.Hwnd(), IDC_LINK_SHOWREMOVED, NM_CLICK};
    ::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LINK_SHOWREMOVED, reinterpret_cast<LPARAM>(&header));
}

// A window opened for it alone, as a user would open one to mark everything as seen.
void MarkAllAsSeenInAWindow()
{
    // The window goes at the end of this function, so what a test changes afterwards is new to the
    // next window it opens.
    const MainDialogDriver window;
    window.Command(ID_VIEW_MARKSEEN);
}

} // namespace

// A first window makes the record, the entries are changed while no window is open, and a second
// window must tell the difference. A third, opened at the end, shows that marking reached the file
// and not just the second window's rows.
TEST(LastLookWindow, AddedChangedAndRemovedEntriesAreMarkedCountedAndShownUntilMarkedAsSeen)
{
    // Locals go in reverse order, so the windows opened below are gone before the scratch key, the
    // record and the store are taken away.
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    StartupFolderFiles folder;
    key.SetString(L"Kept", L"C:\\kept.exe");
    key.SetString(L"Edited", L"C:\\old.exe");
    key.SetString(L"Gone", L"C:\\gone.exe");
    const std::wstring note = folder.Add(L"Note.txt", "one");
    {
        MainDialogDriver first;
        EXPECT_EQ(Line(first), L"First look: every entry is shown as seen for the first time.");
        const auto seen = SeenInRun(first);
        EXPECT_TRUE(IsMoment(seen.at(L"Kept"))) << win::ToUtf8(seen.at(L"Kept"));
        first.Command(ID_VIEW_MARKSEEN);
        EXPECT_TRUE(Line(first).starts_with(L"Nothing added, changed or removed since ")) << win::ToUtf8(Line(first));
    }
    // Read after the first window is gone. The four names are the base the second window compares
    // with.
    const std::optional<entries::SeenRecord> written = record.Read();
    ASSERT_TRUE(written);
    for (const wchar_t* name : {L"Kept", L"Edited", L"Gone", L"Note.txt"}) {
        EXPECT_TRUE(Holds(*written, name)) << win::ToUtf8(name);
    }

    key.SetString(L"Edited", L"C:\\new.exe");
    key.DeleteValue(L"Gone");
    key.SetString(L"Fresh", L"C:\\fresh.exe");
    // The text grows from 3 to 11 bytes, so the file differs by its size and not merely by a time
    // that two quick writes might share.
    ASSERT_EQ(win::Files::Real().WriteNewFile(note, "one and two"), 0u);

    RecordingPrompts prompts;
    MainDialogDriver driver;
    const std::wstring line = Line(driver);
    // Fresh was added, Edited and Note.txt were changed, and Gone was removed: 1, 2 and 1. Values
    // and files are counted together, whichever node is shown.
    EXPECT_TRUE(line.starts_with(L"1 added, 2 changed, 1 removed since ")) << win::ToUtf8(line);
    EXPECT_TRUE(driver.Dialog().m_linkShowRemoved.IsVisible());
    const auto seen = SeenInRun(driver);
    EXPECT_TRUE(IsMoment(seen.at(L"Kept"))) << win::ToUtf8(seen.at(L"Kept"));
    EXPECT_TRUE(seen.at(L"Edited").starts_with(L"Changed (first seen ")) << win::ToUtf8(seen.at(L"Edited"));
    EXPECT_EQ(seen.at(L"Fresh"), L"New");
    // A removed entry has no row to mark; it shows in the line's count and behind the link.
    EXPECT_EQ(seen.count(L"Gone"), 0u);
    driver.SelectNode(kUserFolder);
    EXPECT_TRUE(SeenCells(driver.FileRows(), driver.Dialog().m_listFiles).at(L"Note.txt").starts_with(L"Changed (first seen "));

    // RecordingPrompts keeps the message instead of showing it, so the test is not held up by an
    // open box.
    ClickShow(driver, driver);
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::wstring& shown = prompts.messages[0].text;
    EXPECT_NE(shown.find(L"\"Gone\""), std::wstring::npos) << win::ToUtf8(shown);
    EXPECT_NE(shown.find(L"C:\\gone.exe"), std::wstring::npos) << win::ToUtf8(shown);
    EXPECT_EQ(shown.find(L"Kept"), std::wstring::npos) << "only the removed are listed";

    // Marked as seen, every mark goes and the link with them; a changed entry keeps the moment
    // it was first seen.
    driver.Command(ID_VIEW_MARKSEEN);
    EXPECT_TRUE(Line(driver).starts_with(L"Nothing added, changed or removed since ")) << win::ToUtf8(Line(driver));
    EXPECT_FALSE(driver.Dialog().m_linkShowRemoved.IsVisible());
    const auto after = SeenInRun(driver);
    // The rest behind the prefix still ends in the closing parenthesis: "Changed (first seen X)"
    // leaves "X)". The cell is then a bare "X", so the comparison adds the parenthesis to it.
    const std::wstring firstSeen = seen.at(L"Edited").substr(std::wstring(L"Changed (first seen ").size());
    EXPECT_EQ(after.at(L"Edited") + L")", firstSeen);
    EXPECT_TRUE(IsMoment(after.at(L"Fresh")));
    // Opened while the other window still stands, so it can know of the marking just through the
    // record on disk.
    MainDialogDriver again;
    EXPECT_TRUE(Line(again).starts_with(L"Nothing added, changed or removed since "));
}

TEST(LastLookWindow, ANewRowIsDrawnWithItsMarkAndTheOthersWithout)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Kept", L"C:\\kept.exe");
    MarkAllAsSeenInAWindow();
    key.SetString(L"Fresh", L"C:\\fresh.exe");
    MainDialogDriver driver;
    driver.SelectNode(kUserRun64);
    const std::vector<Row> rows = driver.EntryRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const bool marked = (driver.Dialog().m_listEntries.Flags(row) & kRowSeenMarked) != 0;
        // Checked in both directions: the mark must be on Fresh and must be missing from the rows
        // beside it.
        EXPECT_EQ(marked, rows[row].front() == L"Fresh") << win::ToUtf8(rows[row].front());
    }
}

TEST(LastLookWindow, EachWayOfClosingTheWindowOrEndingTheSessionRecordsWhatItShowed)
{
    // For WM_COMMAND the wParam is the control's or menu item's identifier. For WM_ENDSESSION it
    // says whether the session really ends; with FALSE the log-off was called off.
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool windowGoes;  // a session's end ends the process, not the window
    } closings[] = {
        {"Cancel", WM_COMMAND, IDC_BTN_CANCEL, true},
        {"File > Exit", WM_COMMAND, ID_FILE_EXIT, true},
        {"the close box or Alt+F4", WM_CLOSE, 0, true},
        {"a log-off", WM_ENDSESSION, TRUE, false},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.what);
        // Store, record and key are made anew for each way of closing, so a record written by one
        // cannot pass for that of the next.
        ScopedStoreFile store;
        ScopedLastSeenFile record;
        ScratchKey key(HKEY_CURRENT_USER, kRunKey);
        key.SetString(L"Shown", L"C:\\shown.exe");
        MainDialogDriver driver;
        ::SendMessageW(driver.Hwnd(), closing.message, closing.wParam, 0);
        // The expectation is turned round: a window that goes must not give TRUE, and one that
        // stays must not give FALSE.
        EXPECT_NE(::IsWindow(driver.Hwnd()), closing.windowGoes ? TRUE : FALSE);
        // The driver is still in scope here, so the record was written in answer to the message
        // and not as the driver was torn down.
        const std::optional<entries::SeenRecord> written = record.Read();
        ASSERT_TRUE(written);
        EXPECT_TRUE(Holds(*written, L"Shown"));
    }
}

TEST(LastLookWindow, ARecordThatCannotBeReadShowsEverythingAsSeenForTheFirstTimeAndIsReplaced)
{
    // Says what stands at the record's path before the window opens: nothing, the case's bytes, or
    // a second name for the store file itself.
    enum class Kind { Missing, Bytes, TheStore };
    const struct {
        const char* what;
        Kind kind;
        std::string bytes;
    } cases[] = {
        {"missing", Kind::Missing, ""},
        {"cut short", Kind::Bytes, "{\n \"entries\": [\n  {\n   \"command\": \"C:\\\\kept.exe\",\n   \"firstSeen\": 1"},
        {"not JSON", Kind::Bytes, "this is no record"},
        {"JSON of another shape", Kind::Bytes, "[1, 2, 3]"},
        {"a record of a later version", Kind::Bytes, "{\"version\": 99, \"seenAt\": 0, \"entries\": []}"},
        {"a hard link to the store", Kind::TheStore, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedStoreFile store;
        ScopedLastSeenFile record;
        ScratchKey key(HKEY_CURRENT_USER, kRunKey);
        key.SetString(L"Kept", L"C:\\kept.exe");
        // Gives the store an entry of its own, which the new record must hold as well, and makes
        // sure there is a file for the hard link to lead to.
        store.WriteText(L"[" + locations::StoreSection(locations::RegistryLocations()[0]) + L"]\r\nStored=C:\\stored.exe\r\n");
        const std::string storeBytes = store.Bytes();
        if (c.kind == Kind::Bytes) {
            record.WriteBytes(c.bytes);
        } else if (c.kind == Kind::TheStore) {
            // Both paths now name one file. A record written into the file in place would
            // overwrite the user's disabled entries, so the new record has to take over the name
            // and leave the file behind it alone.
            ASSERT_TRUE(::CreateHardLinkW(record.Path().c_str(), store.Path().c_str(), nullptr));
        }

        MainDialogDriver driver;
        // The same words as for a missing record in each case: the user gets no count of changes
        // that a damaged record cannot support.
        EXPECT_EQ(Line(driver), L"First look: every entry is shown as seen for the first time.");
        EXPECT_FALSE(driver.Dialog().m_linkShowRemoved.IsVisible());
        const auto seen = SeenInRun(driver);
        EXPECT_TRUE(IsMoment(seen.at(L"Kept"))) << win::ToUtf8(seen.at(L"Kept"));
        ::SendMessageW(driver.Hwnd(), WM_COMMAND, IDC_BTN_CANCEL, 0);

        const std::optional<entries::SeenRecord> written = record.Read();
        ASSERT_TRUE(written) << "replaced by a record that reads back";
        // One name comes from the Run key and one from the store, so the new record covers both
        // sources.
        EXPECT_TRUE(Holds(*written, L"Kept") && Holds(*written, L"Stored"));
        EXPECT_EQ(store.Bytes(), storeBytes) << "the store is as it was";
        // Looking and recording must leave the registry as it was too.
        EXPECT_EQ(key.StringValues(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Kept", L"C:\\kept.exe"}}));
    }
}

TEST(LastLookWindow, ARecordThatCannotBeWrittenIsLeftAsItWasAndTheUserIsTold)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Kept", L"C:\\kept.exe");
    MarkAllAsSeenInAWindow();
    // MarkAllAsSeenInAWindow has made a good record by now. It is kept as bytes, so that even a
    // rewrite with the same entries would show if the text differed.
    const std::string before = record.Bytes();
    key.SetString(L"Fresh", L"C:\\fresh.exe");

    RecordingPrompts prompts;
    MainDialogDriver driver;
    // Put in place after the dialog has opened, so reading goes through the real files and the
    // fault meets the command alone. The seam is declared after the files it points to and is
    // therefore undone before they go.
    FaultyFiles files;
    files.writeError = ERROR_DISK_FULL;
    win::ScopedSeam<win::Files> seam(files);
    driver.Command(ID_VIEW_MARKSEEN);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.starts_with(L"What is seen now could not be recorded: "))
        << win::ToUtf8(prompts.messages[0].text);
    EXPECT_EQ(record.Bytes(), before);
    // Had the marks gone although nothing was recorded, this window would call Fresh seen while
    // the next one still called it new.
    EXPECT_EQ(SeenInRun(driver).at(L"Fresh"), L"New") << "the marks stay";
}

TEST(LastLookWindow, TheRecordHoldsEachLocationOnceAsTheWindowLastReadIt)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    StartupFolderFiles folder;
    key.SetString(L"Kept", L"C:\\kept.exe");
    folder.Add(L"Note.txt", "one");
    {
        MainDialogDriver driver;
        // Rows go from the start's reading to a list, from one list to the other, back to be
        // kept beside them as another node is shown, and to a list again.
        for (const std::wstring& node : {kUserRun64, kUserFolder, kEnabled, kStartupFolders, kUserRun64, kUserFolder}) {
            driver.SelectNode(node);
        }
        // Read last while the key held the old command, and not read again by the close.
        key.SetString(L"Kept", L"C:\\changed.exe");
        ::SendMessageW(driver.Hwnd(), WM_COMMAND, IDC_BTN_CANCEL, 0);
    }
    const std::optional<entries::SeenRecord> written = record.Read();
    ASSERT_TRUE(written);
    // Collects a list for each name instead of a single value, so that a location recorded twice
    // shows as two items and is not hidden by the map.
    std::map<std::wstring, std::vector<std::wstring>> byName;
    for (const entries::SeenEntry& entry : written->entries) {
        byName[entry.name].push_back(entry.isFile ? entry.path : entry.command);
    }
    ASSERT_EQ(byName[L"Kept"].size(), 1u) << "each location's rows once";
    EXPECT_EQ(byName[L"Kept"][0], L"C:\\kept.exe");
    EXPECT_EQ(byName[L"Note.txt"].size(), 1u);
}
