// Windows' startup switches against Wine's real registry and the real dialog: the byte rules,
// what the "Windows Startup" column shows, Allow At Windows Startup, the switch step of Disable
// and Enable, a value written back while disabled, programs and shortcut targets that are gone,
// and every switch read and write failed through the seam with each entry still in one place.
#include "disabled/DisabledStore.h"
#include "disabled/SwitchRecords.h"
#include "entries/Rows.h"
#include "folders/ShortcutTarget.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "report/Columns.h"
#include "res/resource.h"
#include "support/Fixtures.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "ui/ListedRows.h"
#include "ui/WarningColour.h"
#include "win/Clock.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using locations::SwitchState;
using testing_support::FaultyRegistry;
using testing_support::kDisabledRegistry;
using testing_support::kEnabledRegistry;
using testing_support::kStartupFolders;
using testing_support::LeafPath;
using testing_support::MainDialogDriver;
using testing_support::RecordingPrompts;
using testing_support::RegistryOp;
using testing_support::Row;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

using Bytes = std::vector<BYTE>;

// The common part of the paths below. The three subkey paths are built from it at start-up, from
// top to bottom, so it has to stay above them. NoSwitchKeys deletes the tree at this path, which
// covers all three subkeys in either hive at once.
const std::wstring kApproved = locations::kStartupApprovedKey;
const std::wstring kApprovedRun = kApproved + L"\\Run";
const std::wstring kApprovedRun32 = kApproved + L"\\Run32";
const std::wstring kApprovedFolder = kApproved + L"\\StartupFolder";
// The mark alone, as a cell with nothing before it holds it; after other words a dash sets it off.
constexpr wchar_t kNotFound[] = L"program not found";
// Compared word for word with what the prompts recorded. AllText puts a newline after a message,
// so the tests that use it append one, while LastText is compared without it.
constexpr wchar_t kDisabledOk[] = L"Selected items are disabled successfully.";
// A program every prefix has, so that a row is not marked for its program.
constexpr wchar_t kPresent[] = L"C:\\windows\\notepad.exe /x";

// Walks the location table for the entry with this hive, type and view and returns a reference
// into the table. The tests keep such references and their addresses for as long as they run. The
// first table entry comes back when nothing matches, so a caller has to name a combination the
// table holds.
const locations::RegistryLocation& Location(HKEY hive, const wchar_t* type, locations::RegistryView view)
{
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        // Wrapping one side in a string view makes == compare the characters. Two plain wide
        // pointers would be compared by address.
        if (location.hive == hive && std::wstring_view(location.typeText) == type && location.view == view) {
            return location;
        }
    }
    return locations::RegistryLocations()[0];
}

// The location most tests work on. It is a reference into the table, not a copy, so its address
// can stand in the case tables and in EntryRow::location.
const locations::RegistryLocation& kUserRun64 = Location(HKEY_CURRENT_USER, L"Run", locations::RegistryView::Bit64);

// Splits a 64-bit tick count into the two halves of a FILETIME, low half first. With ticks
// 0x100000002 the low part is 2, because the cast drops the upper 32 bits, and the high part is 1.
FILETIME Moment(std::uint64_t ticks)
{
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A switch value: the first four bytes as given, then the moment.
Bytes SwitchValue(std::initializer_list<BYTE> head, std::uint64_t moment = 0)
{
    Bytes bytes(head);
    // Pads with zeros to the full length before the moment is copied over bytes 4 to 11, so the
    // copy stays inside the buffer. SwitchValue({0x03}, 1) becomes 03 00 00 00 01 00 00 00 00 00
    // 00 00. A head of more than four bytes would have its tail overwritten by the moment.
    bytes.resize(locations::kSwitchBytes, 0);
    std::memcpy(bytes.data() + 4, &moment, sizeof(moment));
    return bytes;
}

// The reverse of SwitchValue for the last eight bytes. It reads from offset 4 without looking at
// the length, so the value handed in must have at least 12 bytes.
std::uint64_t MomentOf(const Bytes& bytes)
{
    std::uint64_t moment = 0;
    // Copied byte by byte because offset 4 need not be aligned for an eight-byte integer.
    std::memcpy(&moment, bytes.data() + 4, sizeof(moment));
    return moment;
}

// A fixed moment in 2026, as FILETIME ticks.
constexpr std::uint64_t kTurnedOff = 134120000000000000ull;

// Builds the expected cell text with the date formatter instead of a fixed string, so the
// expectations do not depend on the locale or time zone of the machine that runs the tests.
std::wstring OffSince(std::uint64_t moment)
{
    return L"Off since " + win::LocalShortDateTime(Moment(moment));
}

// Both hives' switch keys removed before and after each test, so a test starts without any.
class NoSwitchKeys {
public:
    // Tests declare this object before their scratch keys and their dialog. Locals are destroyed
    // in reverse order, so the second removal comes after those have gone and also takes any
    // switch key the dialog made on the way.
    NoSwitchKeys() { Remove(); }
    ~NoSwitchKeys() { Remove(); }
    NoSwitchKeys(const NoSwitchKeys&) = delete;
    NoSwitchKeys& operator=(const NoSwitchKeys&) = delete;

private:
    static void Remove()
    {
        // The tree goes first because RegDeleteKeyExW refuses a key that still has subkeys; the
        // second call then names the 64-bit view outright. Results are ignored, since a key that
        // does not exist is the usual state at the start of a test.
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeW(hive, kApproved.c_str());
            ::RegDeleteKeyExW(hive, kApproved.c_str(), KEY_WOW64_64KEY, 0);
        }
    }
};

// A value read with the plain API in the 64-bit view; nothing when it or its key is missing.
std::optional<win::RegistryData> RawValue(HKEY hive, const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    // The 64-bit view is asked for by flag, so the same key is read whether the test program is a
    // 32-bit or a 64-bit build.
    if (::RegOpenKeyExW(hive, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Takes over the handle at once, so that both returns below close the key.
    const win::UniqueKey owner(key);
    DWORD size = 0;
    win::RegistryData data;
    // The first query passes no buffer and learns only the type and the size. The second one fills
    // a buffer of exactly that size, so nothing may change the value between the two calls.
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &data.type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    data.bytes.resize(size);
    ::RegQueryValueExW(key, name.c_str(), nullptr, &data.type, data.bytes.data(), &size);
    return data;
}

// Selecting the node that is already selected tells the dialog nothing: another node comes first.
void ShowAfresh(const MainDialogDriver& driver, const std::wstring& path)
{
    driver.SelectNode(testing_support::kEnabled);
    driver.SelectNode(path);
}

// The entries list's column that shows the cell.
int EntryColumn(report::ColumnId id)
{
    // Held in a local so that both iterators come from one container and stay valid until the
    // subtraction below.
    const auto columns = report::EntryListColumns();
    const auto found =
        std::find_if(columns.begin(), columns.end(), [id](const report::ListColumn& c) { return c.id == id; });
    // The distance from the start is the column's index. For an id the list does not show, this is
    // the number of columns, one past the last valid index.
    return static_cast<int>(found - columns.begin());
}

// Worked out once from the column table, so adding or moving a column needs no change in the tests
// that use it. It is an int, as list-view calls take, and is cast where it indexes a Row.
const int kWindowsStartupColumn = EntryColumn(report::ColumnId::WindowsStartup);

// The "Windows Startup" cell: the one before the publisher, last in the entries list.
std::wstring StartupCell(const Row& row)
{
    // Counting from the end lets one helper serve both the entry rows and the file rows, whose
    // leading columns may differ. A row with fewer than two cells gives an empty text instead of
    // an index below zero.
    return row.size() < 2 ? std::wstring() : row[row.size() - 2];
}

// The "Windows Startup" cell of the listed row of that name, or "(no row)".
std::wstring CellOf(const std::vector<Row>& rows, const std::wstring& name)
{
    for (const Row& row : rows) {
        // The name is matched with its exact case and the first match wins. This lets a test tell
        // a stored "OFF" from a live "Off", although the switches themselves are looked up without
        // regard to case.
        if (!row.empty() && row[0] == name) {
            return StartupCell(row);
        }
    }
    // Differs from an empty cell on purpose: a row that is missing altogether cannot pass a check
    // that expects no text.
    return L"(no row)";
}

} // namespace

// ---- the byte rules ----

struct DecodeCase {
    // One raw registry value and what it must decode to. The moment is compared for the Off state
    // alone, so the other cases leave it at zero.
    const char* what;
    DWORD type;
    Bytes bytes;
    SwitchState state;
    std::uint64_t offSince = 0;
};

// The lowest bit of the first byte decides: 02 and 06 are even and mean on, 03 and 07 are odd and
// mean off. That holds only for a REG_BINARY value of exactly 12 bytes. Another type or length is
// Unknown even when its first byte would read as on or off, as with 11 bytes of 02.
TEST(StartupSwitchBytes, EveryValueReadsAsOnOffOrUnknown)
{
    const std::vector<DecodeCase> cases{
        {"first byte 02", REG_BINARY, SwitchValue({0x02}), SwitchState::On},
        {"first byte 06", REG_BINARY, SwitchValue({0x06}), SwitchState::On},
        {"first byte 03", REG_BINARY, SwitchValue({0x03}, kTurnedOff), SwitchState::Off, kTurnedOff},
        {"first byte 07", REG_BINARY, SwitchValue({0x07, 0x11, 0x22, 0x33}, kTurnedOff + 1), SwitchState::Off,
         kTurnedOff + 1},
        {"on with a moment left in it", REG_BINARY, SwitchValue({0x02}, kTurnedOff), SwitchState::On},
        {"off without a moment", REG_BINARY, SwitchValue({0x03}), SwitchState::Off, 0},
        {"eleven bytes", REG_BINARY, Bytes(11, 0x02), SwitchState::Unknown},
        {"thirteen bytes", REG_BINARY, Bytes(13, 0x03), SwitchState::Unknown},
        {"no bytes", REG_BINARY, {}, SwitchState::Unknown},
        {"a DWORD", REG_DWORD, {0x03, 0, 0, 0}, SwitchState::Unknown},
        {"twelve bytes of text", REG_SZ, SwitchValue({0x02}), SwitchState::Unknown},
        {"twelve bytes of no type", REG_NONE, SwitchValue({0x03}), SwitchState::Unknown},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const locations::StartupSwitch decoded = locations::DecodeSwitch(c.type, c.bytes);
        EXPECT_EQ(decoded.state, c.state);
        // The "on with a moment left in it" case carries a moment but must still read as On. What
        // the decoder does with that moment is left open, so it is checked only for Off.
        if (c.state == SwitchState::Off) {
            EXPECT_EQ(win::Ticks(decoded.offSince), c.offSince);
        }
    }
}

// A value before and after a switch is turned. An empty old value stands for no value in the
// registry, and the moment written is the one the test passes in.
struct SwitchedCase {
    const char* what;
    Bytes old;
    bool off;
    Bytes written;
};

// Turning sets or clears the lowest bit of byte 0 and keeps bytes 1 to 3. So 06 AB CD EF turned
// off becomes 07 AB CD EF with the new moment, and 07 AB CD EF turned on becomes 06 AB CD EF with
// the old moment 42 cleared to zero. With no old value the result starts from 02 and zeros.
TEST(StartupSwitchBytes, TurningOffOrOnKeepsEveryOtherByte)
{
    const FILETIME now = Moment(kTurnedOff);
    const std::vector<SwitchedCase> cases{
        {"off, no value yet", {}, true, SwitchValue({0x03}, kTurnedOff)},
        {"on, no value yet", {}, false, SwitchValue({0x02})},
        {"off from 02", SwitchValue({0x02}), true, SwitchValue({0x03}, kTurnedOff)},
        {"off from 06 with bytes 1 to 3", SwitchValue({0x06, 0xAB, 0xCD, 0xEF}), true,
         SwitchValue({0x07, 0xAB, 0xCD, 0xEF}, kTurnedOff)},
        {"on from 03", SwitchValue({0x03}, 42), false, SwitchValue({0x02})},
        {"on from 07 with bytes 1 to 3", SwitchValue({0x07, 0xAB, 0xCD, 0xEF}, 42), false,
         SwitchValue({0x06, 0xAB, 0xCD, 0xEF})},
    };
    for (const SwitchedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The time is an argument, so the whole result can be compared byte for byte. The dialog
        // tests further down can only check that the moment lies between two readings of the
        // clock.
        EXPECT_EQ(locations::SwitchedBytes(c.old, c.off, now), c.written);
    }
}

namespace {

// A row of the user's 64-bit Run key, live or stored, as the readers make it.
entries::EntryRow RunRow(locations::Side side, const locations::StartupSwitch& value, bool alsoOnOtherSide,
                         entries::Program program)
{
    entries::EntryRow row;
    row.location = &locations::LeafOf(kUserRun64, side);
    row.name = L"Tool";
    row.command = kPresent;
    row.startupSwitch = value;
    row.alsoOnOtherSide = alsoOnOtherSide;
    // Set by hand, so no file is looked up. Rows marked Missing here still carry the command of a
    // program that exists, which shows that the cell follows this field and not the disk.
    row.program = program;
    return row;
}

std::wstring StartupCellOf(const entries::EntryRow& row)
{
    return report::Cell(row, report::ColumnId::WindowsStartup);
}

} // namespace

// Pins the order of the parts: the switch state, then a bracketed remark when the name is on both
// sides, then the mark for a missing program. The side of the row picks the remark: "also disabled
// here" on a live row, "written back by its program" on a stored one.
TEST(StartupSwitchBytes, TheCellSaysTheSwitchThenTheMarks)
{
    using entries::Program;
    using locations::Side;
    const locations::StartupSwitch off{SwitchState::Off, Moment(kTurnedOff)};
    const Program found = Program::Found;
    EXPECT_EQ(StartupCellOf(RunRow(Side::Enabled, {SwitchState::On, {}}, false, found)), L"On");
    EXPECT_EQ(StartupCellOf(RunRow(Side::Enabled, {SwitchState::Unknown, {}}, false, found)), L"Unknown");
    // A default switch, where nothing was read, gives an empty cell. That is different from
    // Unknown, which says that something was there but could not be understood.
    EXPECT_EQ(StartupCellOf(RunRow(Side::Enabled, {}, false, found)), L"");
    // OffSince uses this same formatter, so an empty date could go unnoticed in the comparisons
    // below. This check rules that out first.
    EXPECT_FALSE(win::LocalShortDateTime(Moment(kTurnedOff)).empty());
    EXPECT_EQ(StartupCellOf(RunRow(Side::Enabled, off, false, found)), OffSince(kTurnedOff));
    EXPECT_EQ(StartupCellOf(RunRow(Side::Enabled, off, true, Program::Missing)),
              OffSince(kTurnedOff) + L" (also disabled here) \u2014 " + kNotFound);
    EXPECT_EQ(StartupCellOf(RunRow(Side::Disabled, off, true, found)),
              OffSince(kTurnedOff) + L" (written back by its program)");
    // With no switch text in front, the mark has to stand alone, without the dash that the
    // combined case above expects.
    const entries::EntryRow gone = RunRow(Side::Enabled, {}, false, Program::Missing);
    EXPECT_EQ(StartupCellOf(gone), kNotFound);
    // The list that shows the row marks it for the warning colour.
    ListedRows listed(report::EntryListColumns());
    // Row 0 has the missing program and row 1 the found one, so the flags must follow the row's
    // own state and stay zero for an unmarked row.
    listed.Replace({gone, RunRow(Side::Enabled, {}, false, found)});
    EXPECT_EQ(listed.RowFlags(0), kRowProgramMissing);
    EXPECT_EQ(listed.RowFlags(1), 0u);
}

// ---- what the column shows ----

struct ShownCase {
    const locations::RegistryLocation* location;
    const wchar_t* switchKey;  // nullptr: the location keeps none
};

// For each location the rows are first read with no switch key, then again after one with mixed
// values appears, and last from the disabled side. The 32-bit view has to take its states from
// Run32 and the 64-bit view from Run, each in the location's own hive.
TEST(StartupColumn, EachLocationShowsTheSwitchesOfItsOwnKey)
{
    const NoSwitchKeys clean;
    MainDialogDriver driver;
    const std::vector<ShownCase> cases{
        {&kUserRun64, L"Run"},
        {&Location(HKEY_CURRENT_USER, L"Run", locations::RegistryView::Bit32), L"Run32"},
        {&Location(HKEY_LOCAL_MACHINE, L"Run", locations::RegistryView::Bit64), L"Run"},
        {&Location(HKEY_LOCAL_MACHINE, L"Run", locations::RegistryView::Bit32), L"Run32"},
        {&Location(HKEY_CURRENT_USER, L"RunOnce", locations::RegistryView::Bit64), nullptr},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.location->keyPath)));
        const ScratchKey run(c.location->hive, c.location->keyPath);
        for (const wchar_t* name : {L"Off", L"On", L"Odd", L"Short", L"None"}) {
            run.SetString(name, kPresent);
        }
        // Before any switch key exists nothing is known of any switch.
        driver.SelectNode(kEnabledRegistry + LeafPath(*c.location));
        // All five values are listed at this point, and each cell must be empty. An absent key
        // means nothing is known, whereas an absent value in an existing key means on, as "None"
        // shows further down.
        for (const Row& row : driver.EntryRows()) {
            EXPECT_EQ(StartupCell(row), L"") << win::ToUtf8(row[0]);
        }
        // RunOnce's switches are never read, not even from a key of that name.
        const ScratchKey switches(c.location->hive, kApproved + L"\\" + (c.switchKey ? c.switchKey : L"RunOnce"));
        const Bytes off = SwitchValue({0x03}, kTurnedOff);
        switches.Set(L"Off", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
        const Bytes on = SwitchValue({0x06});
        switches.Set(L"on", REG_BINARY, on.data(), static_cast<DWORD>(on.size()));  // names ignore case
        // Right first byte, wrong type: the value 3 is stored as 03 00 00 00 but as a DWORD, so it
        // must show Unknown and not Off.
        switches.SetDword(L"Odd", 3);
        // Passes a length of 11 for a 12-byte buffer, so the last byte is cut off and the value
        // has the wrong size.
        switches.Set(L"Short", REG_BINARY, off.data(), 11);

        ShowAfresh(driver, kEnabledRegistry + LeafPath(*c.location));
        const std::vector<Row> rows = driver.EntryRows();
        // A location without switches shows empty cells even though a key with fitting names now
        // exists. The rest of the loop compares switch states, so this case ends here.
        if (c.switchKey == nullptr) {
            for (const Row& row : rows) {
                EXPECT_EQ(StartupCell(row), L"") << win::ToUtf8(row[0]);
            }
            continue;
        }
        EXPECT_EQ(CellOf(rows, L"Off"), OffSince(kTurnedOff));
        EXPECT_EQ(CellOf(rows, L"On"), L"On");
        EXPECT_EQ(CellOf(rows, L"Odd"), L"Unknown");
        EXPECT_EQ(CellOf(rows, L"Short"), L"Unknown");
        EXPECT_EQ(CellOf(rows, L"None"), L"On") << "no value in an existing key is on";
        // The same location's disabled rows show the state of their names' switches.
        ScopedStoreFile store;
        DWORD error = 0;
        auto stored = disabled::DisabledStore::Load(store.Path(), error);
        ASSERT_TRUE(stored);
        // "Elsewhere" has neither a live value nor a switch of its own, so it reads as on. "OFF"
        // differs only in case from the live value "Off", so it must find that value's switch and
        // also count as written back.
        ASSERT_EQ(stored->Set(locations::StoreSection(*c.location), L"Elsewhere", kPresent),
                  disabled::StoreRefusal::None);
        ASSERT_EQ(stored->Set(locations::StoreSection(*c.location), L"OFF", kPresent), disabled::StoreRefusal::None);
        // Set changes only the loaded copy. The store has to be committed before the disabled node
        // is selected, or the dialog would list the section without these two lines.
        ASSERT_TRUE(stored->CommitIfUnchanged().Ok());
        driver.SelectNode(kDisabledRegistry + LeafPath(*c.location));
        const std::vector<Row> disabledRows = driver.EntryRows();
        EXPECT_EQ(CellOf(disabledRows, L"Elsewhere"), L"On");
        EXPECT_EQ(CellOf(disabledRows, L"OFF"), OffSince(kTurnedOff) + L" (written back by its program)");
    }
}

// The same steps for both startup folders: the user's folder takes its switches from the user hive
// and the common one from the machine hive. The value name is the file name with its extension.
// "On Tool.lnk" gets no value and must still read as on, because the key exists.
TEST(StartupColumn, FolderFilesShowTheSwitchOfTheirFolderScopeByFileName)
{
    const NoSwitchKeys clean;
    struct FolderCase {
        KNOWNFOLDERID folder;
        const wchar_t* leaf;
        HKEY hive;
    };
    for (const FolderCase& c : {FolderCase{FOLDERID_Startup, L"Current User\\", HKEY_CURRENT_USER},
                                FolderCase{FOLDERID_CommonStartup, L"All Users\\", HKEY_LOCAL_MACHINE}}) {
        SCOPED_TRACE(win::ToUtf8(c.leaf));
        const std::wstring folder = *win::KnownFolderPath(c.folder);
        const std::wstring off = folder + L"\\Off Tool.lnk";
        const std::wstring on = folder + L"\\On Tool.lnk";
        testing_support::CreateShortcut(off, L"C:\\windows\\notepad.exe");
        testing_support::CreateShortcut(on, L"C:\\windows\\notepad.exe");
        const ScratchKey switches(c.hive, kApprovedFolder);
        const Bytes value = SwitchValue({0x03}, kTurnedOff);
        switches.Set(L"Off Tool.lnk", REG_BINARY, value.data(), static_cast<DWORD>(value.size()));

        MainDialogDriver driver;
        driver.SelectNode(kStartupFolders + c.leaf);
        // Copied out while the shortcuts still exist. They are deleted before the checks, so
        // neither file stays behind in the real startup folder for later tests.
        const std::vector<Row> rows = driver.FileRows();
        ::DeleteFileW(off.c_str());
        ::DeleteFileW(on.c_str());
        EXPECT_EQ(CellOf(rows, L"Off Tool.lnk"), OffSince(kTurnedOff));
        EXPECT_EQ(CellOf(rows, L"On Tool.lnk"), L"On");
    }
}

// ---- Disable and Enable ----

struct MoveCase {
    const locations::RegistryLocation* location;
    const wchar_t* switchKey;  // nullptr: none is kept, and none may be made
    Bytes before;              // empty: no value (and no key)
    bool recordLost = false;   // the record beside the store deleted before Enable, as for a line stored by hand
    Bytes afterEnable{};       // with the record lost: what Enable leaves; else exactly `before`
};

// Every form of a switch through Disable and Enable: Disable turns it off (an off one keeps its
// moment), Enable puts back exactly what was there, or turns it on when no record says more.
TEST(SwitchFollowsTheMove, DisableTurnsItOffAndEnablePutsBackExactlyWhatWasThere)
{
    const auto& userRun32 = Location(HKEY_CURRENT_USER, L"Run", locations::RegistryView::Bit32);
    const auto& machineRun64 = Location(HKEY_LOCAL_MACHINE, L"Run", locations::RegistryView::Bit64);
    const auto& machineRun32 = Location(HKEY_LOCAL_MACHINE, L"Run", locations::RegistryView::Bit32);
    const auto& userRunOnce = Location(HKEY_CURRENT_USER, L"RunOnce", locations::RegistryView::Bit64);
    const std::vector<MoveCase> cases{
        {&kUserRun64, L"Run", {}},
        {&userRun32, L"Run32", {}},
        {&machineRun64, L"Run", {}},
        {&machineRun32, L"Run32", {}},
        {&kUserRun64, L"Run", SwitchValue({0x02})},
        {&kUserRun64, L"Run", SwitchValue({0x06, 0xAB, 0xCD, 0xEF})},
        {&kUserRun64, L"Run", SwitchValue({0x02}, kTurnedOff)},
        {&kUserRun64, L"Run", SwitchValue({0x07, 0x11, 0x22, 0x33}, kTurnedOff)},
        {&userRun32, L"Run32", SwitchValue({0x03}, kTurnedOff + 1)},
        {&machineRun64, L"Run", SwitchValue({0x03}, kTurnedOff + 2)},
        {&kUserRun64, L"Run", SwitchValue({0x03})},
        {&kUserRun64, L"Run", {}, true, SwitchValue({0x02})},
        {&kUserRun64, L"Run", SwitchValue({0x07, 0x11, 0x22, 0x33}, kTurnedOff), true, SwitchValue({0x06, 0x11, 0x22, 0x33})},
        {&userRunOnce, nullptr, {}},
    };
    for (const MoveCase& c : cases) {
        // Several cases share a location, so a failure message needs all three traces, the key
        // path, the bytes before and the record's state, to tell which case it belongs to.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.location->keyPath)));
        SCOPED_TRACE(::testing::PrintToString(c.before));
        SCOPED_TRACE(c.recordLost ? "the record lost" : "recorded");
        // Made anew for each case, inside the loop, so no switch, stored line or message from one
        // case reaches the next. The key cleaner comes first and therefore goes last.
        const NoSwitchKeys clean;
        ScopedStoreFile store;
        RecordingPrompts prompts;
        MainDialogDriver driver;
        const ScratchKey run(c.location->hive, c.location->keyPath);
        // An expandable string with a variable in it. Its type and its unexpanded text both have
        // to survive the way through the store and back, and both are checked after Enable.
        run.SetString(L"Tool", L"%SystemRoot%\\notepad.exe /x", REG_EXPAND_SZ);
        const std::wstring switchPath = c.switchKey ? kApproved + L"\\" + c.switchKey : std::wstring();
        if (!c.before.empty()) {
            // Makes the key as well; `clean` removes it.
            ::RegSetKeyValueW(c.location->hive, switchPath.c_str(), L"Tool", REG_BINARY, c.before.data(),
                              static_cast<DWORD>(c.before.size()));
        }
        // The lowest bit of the first byte, as in the decoding rule: 07 & 01 is 1 and counts as
        // off, 06 & 01 is 0 and counts as on. No value counts as on.
        const bool wasOff = !c.before.empty() && (c.before[0] & 0x01) != 0;

        driver.SelectNode(kEnabledRegistry + LeafPath(*c.location));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        // The clock is read on both sides of the command, because the dialog takes its own time
        // for the moment it writes. The written moment must lie between the two readings, ends
        // included.
        const std::uint64_t start = win::Ticks(win::Now());
        driver.Command(ID_EDIT_DISABLE);
        const std::uint64_t end = win::Ticks(win::Now());
        EXPECT_EQ(prompts.AllText(), std::wstring(kDisabledOk) + L"\n");
        EXPECT_FALSE(run.Get(L"Tool"));
        if (c.switchKey == nullptr) {
            EXPECT_FALSE(testing_support::KeyExists(c.location->hive, kApproved)) << "no switch key is made";
        } else {
            const auto off = RawValue(c.location->hive, switchPath, L"Tool");
            ASSERT_TRUE(off);
            EXPECT_EQ(off->type, static_cast<DWORD>(REG_BINARY));
            ASSERT_EQ(off->bytes.size(), 12u);
            // A switch that was off already must come through Disable byte for byte. A new moment
            // here would lose the time at which it was really turned off.
            if (wasOff) {
                EXPECT_EQ(off->bytes, c.before) << "an off switch keeps its moment";
            } else {
                // Expected first four bytes: a missing value starts from 02, and setting the
                // lowest bit gives 03; 06 AB CD EF gives 07 AB CD EF. Only these four are
                // compared, since the other eight hold the moment that is checked by range below.
                Bytes head(c.before.empty() ? SwitchValue({0x02}) : c.before);
                head[0] |= 0x01;
                EXPECT_TRUE(std::equal(off->bytes.begin(), off->bytes.begin() + 4, head.begin()));
                EXPECT_GE(MomentOf(off->bytes), start);
                EXPECT_LE(MomentOf(off->bytes), end);
            }
            driver.SelectNode(kDisabledRegistry + LeafPath(*c.location));
            EXPECT_EQ(CellOf(driver.EntryRows(), L"Tool"), OffSince(MomentOf(off->bytes)));
        }
        EXPECT_EQ(disabled::ReadDisabledSection(store.Path(), locations::StoreSection(*c.location)).size(), 1u)
            << "the store holds the line and nothing else";
        // Has to happen between Disable, which writes the record, and Enable, which reads it.
        if (c.recordLost) {
            store.RemoveSwitchRecords();
        }

        driver.SelectNode(kDisabledRegistry + LeafPath(*c.location));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_ENABLE);
        // AllText gathers every message since the start of the case, so an unchanged text proves
        // that Enable added none.
        EXPECT_EQ(prompts.AllText(), std::wstring(kDisabledOk) + L"\n") << "Enable says nothing when all is well";
        const auto value = run.Get(L"Tool");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
        EXPECT_EQ(locations::DataAsText(value->bytes), L"%SystemRoot%\\notepad.exe /x");
        if (c.switchKey != nullptr) {
            // With its record, 07 11 22 33 comes back as it was, still off and with its old
            // moment. Without it, Enable turns the same switch on: 06 11 22 33 and a zero moment.
            // An empty expectation means that the value must be gone again.
            const Bytes expected = c.recordLost ? c.afterEnable : c.before;
            const auto after = RawValue(c.location->hive, switchPath, L"Tool");
            if (expected.empty()) {
                EXPECT_FALSE(after) << "no switch before, none after";
            } else {
                ASSERT_TRUE(after);
                EXPECT_EQ(after->type, static_cast<DWORD>(REG_BINARY));
                EXPECT_EQ(after->bytes, expected);
            }
            const bool offAfter = !expected.empty() && (expected[0] & 0x01) != 0;
            driver.SelectNode(kEnabledRegistry + LeafPath(*c.location));
            EXPECT_EQ(CellOf(driver.EntryRows(), L"Tool"), offAfter ? OffSince(MomentOf(expected)) : L"On");
        }
        DWORD recordError = 0;
        // Loaded again from disk, so this sees what Enable really saved. The lookup uses the
        // location, the name and the command together, the same three that Disable had.
        const auto records = disabled::SwitchRecords::Load(store.Path(), recordError);
        ASSERT_TRUE(records) << recordError;
        EXPECT_FALSE(records->Of({c.location, L"Tool", L"%SystemRoot%\\notepad.exe /x"}))
            << "the record goes with the line";
    }
}

// A record is its entry's only: one made for another command, or a line that is not a record,
// gives nothing, and Enable then turns the switch on as for a line without one.
TEST(SwitchRecords, EachFormReadsBackForItsOwnCommandOnly)
{
    // Quotes, a blank and colons are all in the command on purpose. Colons also separate the
    // fields of a record, so a parser that split at each one would cut this command short.
    const std::wstring command = L"\"C:\\a b\\tool.exe\" /x:1 /y:2";
    // The first form, no switch at all, and the last, a value with no bytes, must stay apart after
    // a round trip: Enable removes the value for the one and has to restore an empty value for the
    // other.
    const std::vector<locations::RawSwitch> forms{
        {},
        {true, REG_BINARY, SwitchValue({0x02})},
        {true, REG_BINARY, SwitchValue({0x07, 0x11, 0x22, 0x33}, kTurnedOff)},
        {true, REG_DWORD, {3, 0, 0, 0}},
        {true, REG_BINARY, {}},
    };
    for (const locations::RawSwitch& form : forms) {
        const std::wstring text = disabled::RecordText(form, command);
        SCOPED_TRACE(win::ToUtf8(text));
        EXPECT_EQ(disabled::ParseRecord(text, command), std::optional(form));
        EXPECT_FALSE(disabled::ParseRecord(text, L"C:\\other.exe"));
    }
    // Near misses of the record form, each with one thing wrong. Among them are a type that is no
    // number, an odd count of hex digits in 070, a G that is no hex digit, and types too large for
    // a DWORD, whose greatest value is 4294967295.
    for (const wchar_t* notARecord : {L"", L"off", L"off:3:0700:", L"off:x:07:C:\\t.exe", L"off:3:070:C:\\t.exe",
                                      L"off:3:0G:C:\\t.exe", L"off:9999999999:07:C:\\t.exe",
                                      L"off:99999999999:07:C:\\t.exe"}) {
        SCOPED_TRACE(win::ToUtf8(notARecord));
        EXPECT_FALSE(disabled::ParseRecord(notARecord, L"C:\\t.exe"));
    }
}

// One Run key of the user, the store and the dialog, for moves of its rows.
class UserRunMoves : public ::testing::Test {
protected:
    // Every row of the location under the branch, moved by the command.
    void MoveAll(const std::wstring& branch, UINT command)
    {
        // Selects the node afresh, so that values the test has written since the last listing are
        // in the rows before all of them are selected.
        ShowAfresh(driver, branch + LeafPath(kUserRun64));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(command);
    }

    // Members are built in this order and destroyed in reverse. The key cleaner therefore runs
    // before the dialog exists and again after the dialog and the scratch key have gone.
    const NoSwitchKeys clean;
    ScopedStoreFile store;
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const ScratchKey run{HKEY_CURRENT_USER, kUserRun64.keyPath};
};

// Both values begin with byte 03, but one is a DWORD and the other has eight bytes instead of 12.
// Neither may be read as off or rewritten. The entries still move both ways, and each move reports
// the two switches it left.
TEST_F(UserRunMoves, AnUnknownSwitchIsNeverWrittenOverAndTheMessageSaysSo)
{
    run.SetString(L"Odd", kPresent);
    run.SetString(L"Short", kPresent);
    const ScratchKey switches(HKEY_CURRENT_USER, kApprovedRun);
    switches.SetDword(L"Odd", 3);
    const Bytes eight{0x03, 0, 0, 0, 1, 2, 3, 4};
    switches.Set(L"Short", REG_BINARY, eight.data(), static_cast<DWORD>(eight.size()));
    const std::wstring keyText = L"HKEY_CURRENT_USER\\" + kApprovedRun;
    const std::wstring leftAsItWas = L" holds a value of a kind we do not know, so it was left as it was.";
    const std::wstring lines = L"\"Odd\": its Windows startup switch \"Odd\" in " + keyText + leftAsItWas +
                               L"\n\"Short\": its Windows startup switch \"Short\" in " + keyText + leftAsItWas;

    MoveAll(kEnabledRegistry, ID_EDIT_DISABLE);
    // Disable puts its success text before the warning, while Enable further down shows the
    // warning alone, because it says nothing when all goes well.
    EXPECT_EQ(prompts.LastText(), std::wstring(kDisabledOk) +
                                      L"\n\nThe entries were moved, but Windows will see it differently:\n" + lines);
    EXPECT_TRUE(run.StringValues().empty()) << "both entries moved";

    ShowAfresh(driver, kDisabledRegistry + LeafPath(kUserRun64));
    EXPECT_EQ(CellOf(driver.EntryRows(), L"Odd"), L"Unknown");
    MoveAll(kDisabledRegistry, ID_EDIT_ENABLE);
    EXPECT_EQ(prompts.LastText(), L"The entries were moved, but Windows will see it differently:\n" + lines);
    EXPECT_EQ(run.StringValues().size(), 2u) << "both entries back";

    // Type and bytes are both compared after the round trip. A switch rewritten as binary data
    // with the same leading bytes would otherwise slip through.
    const auto odd = switches.Get(L"Odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(odd->bytes, (Bytes{3, 0, 0, 0}));
    const auto shortValue = switches.Get(L"Short");
    ASSERT_TRUE(shortValue);
    EXPECT_EQ(shortValue->bytes, eight);
}

TEST_F(UserRunMoves, AValueWrittenBackWhileDisabledIsMarkedInBothViews)
{
    run.SetString(L"Updater", L"C:\\windows\\notepad.exe /update");
    run.SetString(L"Quiet", kPresent);

    MoveAll(kEnabledRegistry, ID_EDIT_DISABLE);
    // The moment was chosen by the dialog during Disable, so it is read back from the registry to
    // build the expected cell text.
    const auto off = RawValue(HKEY_CURRENT_USER, kApprovedRun, L"Updater");
    ASSERT_TRUE(off);
    const std::wstring since = OffSince(MomentOf(off->bytes));

    // The program's next update writes its value back, in another case and with a new switch.
    run.SetString(L"UPDATER", L"C:\\windows\\notepad.exe /update /v2");
    ShowAfresh(driver, kEnabledRegistry + LeafPath(kUserRun64));
    // The test leaves the switch as Disable wrote it, so the row still reads as off since then.
    // The remark appears because the store holds "Updater", which is the same name but for case.
    EXPECT_EQ(CellOf(driver.EntryRows(), L"UPDATER"), since + L" (also disabled here)");
    driver.SelectNode(kDisabledRegistry + LeafPath(kUserRun64));
    const std::vector<Row> disabledRows = driver.EntryRows();
    EXPECT_EQ(CellOf(disabledRows, L"Updater"), since + L" (written back by its program)");
    EXPECT_EQ(CellOf(disabledRows, L"Quiet"), OffSince(MomentOf(RawValue(HKEY_CURRENT_USER, kApprovedRun,
                                                                         L"Quiet")->bytes)));

    // Enable asks before replacing the live value; keeping it leaves both where they are.
    prompts.messages.clear();
    // One answer is enough, because only "Updater" collides with a live value. "Quiet" has none
    // and must move without a question.
    prompts.answers = {IDNO};
    MoveAll(kDisabledRegistry, ID_EDIT_ENABLE);
    ASSERT_GE(prompts.messages.size(), 1u);
    EXPECT_TRUE(win::StartsWith(prompts.messages[0].text,
                                L"The registry already holds a value named \"Updater\" in this key"));
    // The second button, No, is the default, so pressing Enter at the question keeps the live
    // value.
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    const auto kept = run.Get(L"Updater");
    ASSERT_TRUE(kept);
    EXPECT_EQ(locations::DataAsText(kept->bytes), L"C:\\windows\\notepad.exe /update /v2");
    EXPECT_EQ(CellOf(driver.EntryRows(), L"Updater"), since + L" (written back by its program)");
    EXPECT_EQ(CellOf(driver.EntryRows(), L"Quiet"), L"(no row)") << "the other row was enabled";
}

// ---- Allow At Windows Startup ----

TEST(AllowAtWindowsStartup, TurnsOffSwitchesOnAndNamesTheRowsLeftAlone)
{
    // Five rows cover the outcomes: two switches that are off, one that is on, one of an unknown
    // kind and one with no value at all. Only the first two may change, which gives the "2
    // entries" of the message.
    const NoSwitchKeys clean;
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
    for (const wchar_t* name : {L"Plain", L"Kept", L"Already", L"Odd", L"Missing"}) {
        run.SetString(name, kPresent);
    }
    const ScratchKey switches(HKEY_CURRENT_USER, kApprovedRun);
    const Bytes plain = SwitchValue({0x03}, kTurnedOff);
    const Bytes kept = SwitchValue({0x07, 0xAB, 0xCD, 0xEF}, kTurnedOff);
    const Bytes already = SwitchValue({0x02});
    switches.Set(L"Plain", REG_BINARY, plain.data(), static_cast<DWORD>(plain.size()));
    switches.Set(L"Kept", REG_BINARY, kept.data(), static_cast<DWORD>(kept.size()));
    switches.Set(L"Already", REG_BINARY, already.data(), static_cast<DWORD>(already.size()));
    switches.SetDword(L"Odd", 7);

    driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
    EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_ALLOW));
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ALLOW);

    EXPECT_EQ(switches.Get(L"Plain")->bytes, SwitchValue({0x02}));
    // 07 becomes 06 with bytes 1 to 3 kept, and the moment is cleared to zero. "Plain" goes from
    // 03 to 02 in the same way.
    EXPECT_EQ(switches.Get(L"Kept")->bytes, SwitchValue({0x06, 0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(switches.Get(L"Already")->bytes, already);
    EXPECT_EQ(switches.Get(L"Odd")->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_FALSE(switches.Get(L"Missing")) << "no value is made for a switch that is on";
    // Listed in the registry's order: by name.
    EXPECT_EQ(prompts.LastText(), L"2 entries are now allowed at Windows startup.\n\n"
                                  L"\"Already\" was left alone: its Windows startup switch is not off.\n"
                                  L"\"Missing\" was left alone: its Windows startup switch is not off.\n"
                                  L"\"Odd\" was left alone: its Windows startup switch \"Odd\" in HKEY_CURRENT_USER\\" +
                                      kApprovedRun +
                                      L" holds a value of a kind we do not know, so it was left as it was.");
    // Read without selecting the node again, so the command itself must have refreshed the list.
    // "Missing" counts as on here, because its switch key exists.
    for (const Row& row : driver.EntryRows()) {
        EXPECT_EQ(StartupCell(row), row[0] == L"Odd" ? L"Unknown" : L"On") << win::ToUtf8(row[0]);
    }

    // Under "Disabled Entries" the command is greyed.
    driver.SelectNode(kDisabledRegistry + LeafPath(kUserRun64));
    EXPECT_FALSE(driver.MenuItemEnabled(ID_EDIT_ALLOW));
}

// First a folder row, once with a failing write and once without, then a RunOnce row that has no
// switch, and last no selected row at all. The first dialog lives in its own block and is gone
// before the second is made.
TEST(AllowAtWindowsStartup, ActsOnFolderRowsAndNamesRowsWithoutASwitchOrWithAFailedWrite)
{
    const NoSwitchKeys clean;
    RecordingPrompts prompts;
    const std::wstring folder = *win::KnownFolderPath(FOLDERID_Startup);
    const std::wstring shortcut = folder + L"\\Tool.lnk";
    testing_support::CreateShortcut(shortcut, L"C:\\windows\\notepad.exe");
    const ScratchKey switches(HKEY_CURRENT_USER, kApprovedFolder);
    const Bytes off = SwitchValue({0x03}, kTurnedOff);
    switches.Set(L"Tool.lnk", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
    {
        MainDialogDriver driver;
        driver.SelectNode(kStartupFolders + L"Current User\\");
        EXPECT_TRUE(driver.MenuItemEnabled(ID_EDIT_ALLOW));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listFiles);
        {
            // The fault lasts only for this block and hits only writes below the folder switch
            // key. The reads and the second attempt that follow work on the plain registry again.
            FaultyRegistry registry;
            registry.Fail(RegistryOp::SetValue, ERROR_ACCESS_DENIED, kApprovedFolder);
            driver.Command(ID_EDIT_ALLOW);
        }
        EXPECT_EQ(prompts.LastText(), L"No entry was allowed at Windows startup.\n\n"
                                      L"\"Tool.lnk\" could not be allowed at Windows startup: the registry denied access.");
        // The failed write must leave the old bytes whole, with the switch still off and its
        // moment unchanged.
        EXPECT_EQ(switches.Get(L"Tool.lnk")->bytes, off);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listFiles);  // the refresh chose none
        driver.Command(ID_EDIT_ALLOW);
        EXPECT_EQ(prompts.LastText(), L"1 entry is now allowed at Windows startup.");
        EXPECT_EQ(switches.Get(L"Tool.lnk")->bytes, SwitchValue({0x02}));
        EXPECT_EQ(CellOf(driver.FileRows(), L"Tool.lnk"), L"On");
    }
    ::DeleteFileW(shortcut.c_str());

    MainDialogDriver driver;
    const auto& runOnce = Location(HKEY_CURRENT_USER, L"RunOnce", locations::RegistryView::Bit64);
    const ScratchKey once(HKEY_CURRENT_USER, runOnce.keyPath);
    once.SetString(L"Once", kPresent);
    driver.SelectNode(kEnabledRegistry + LeafPath(runOnce));
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ALLOW);
    EXPECT_EQ(prompts.LastText(), L"No entry was allowed at Windows startup.\n\n"
                                  L"\"Once\" was left alone: Windows keeps no startup switch for it.");
    // RunOnce holds a single entry here, so clearing row 0 leaves nothing selected, which is its
    // own case with its own message.
    driver.Dialog().m_listEntries.SetSelected(0, false);
    driver.Command(ID_EDIT_ALLOW);
    EXPECT_EQ(prompts.LastText(), L"You have selected no entry/entries to allow at Windows startup.");
}

// ---- faults ----

struct SwitchFault {
    // One registry call to fail, the error it returns, and the phrase the user must see for it.
    // Access denied has its own wording; other errors are shown with the system's text.
    const char* what;
    RegistryOp op;
    LSTATUS error;
    std::wstring told;  // why the switch was left unchanged
};

// Each switch step of Disable and Enable failed: the entry's move stands, it is in exactly one
// place, and the message names the switch left unchanged.
TEST(SwitchFaults, AFailedSwitchNeverLosesTheEntryAndIsNamed)
{
    // Create and Open are separate cases because the two commands reach the key differently.
    // Disable creates it if need be, so the Create fault hits Disable alone. Enable only opens it,
    // so the Open fault hits Enable alone. Reading and writing the value fail in both.
    const std::vector<SwitchFault> faults{
        {"the key cannot be made or opened", RegistryOp::Create, ERROR_ACCESS_DENIED, L"the registry denied access"},
        {"the key cannot be opened", RegistryOp::Open, ERROR_ACCESS_DENIED, L"the registry denied access"},
        {"the value cannot be read", RegistryOp::QueryValue, ERROR_INVALID_HANDLE,
         L"the registry failed (" + win::SystemErrorPhrase(ERROR_INVALID_HANDLE) + L")"},
        {"the value cannot be written", RegistryOp::SetValue, ERROR_WRITE_FAULT,
         L"the registry failed (" + win::SystemErrorPhrase(ERROR_WRITE_FAULT) + L")"},
    };
    const std::wstring keyText = L"HKEY_CURRENT_USER\\" + kApprovedRun;
    for (const SwitchFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const NoSwitchKeys clean;
        ScopedStoreFile store;
        RecordingPrompts prompts;
        MainDialogDriver driver;
        const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
        run.SetString(L"Tool", kPresent);
        const std::wstring section = locations::StoreSection(kUserRun64);
        // Reads the store file anew at each call, so it gives the count at that moment: 1 after
        // Disable and 0 after Enable.
        const auto storedTool = [&store, &section] {
            return disabled::ReadDisabledSection(store.Path(), section).size();
        };
        // Enable meets a switch that is off, so that it has something to turn on.
        const ScratchKey switches(HKEY_CURRENT_USER, kApprovedRun);
        const Bytes off = SwitchValue({0x03}, kTurnedOff);
        switches.Set(L"Tool", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
        // A second switch that no command selects. It also keeps the key filled once "Tool" is
        // deleted below, so Disable meets an existing key without a value for its entry.
        switches.Set(L"Other", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedRun.c_str(), L"Tool");

        driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        {
            // Only the command runs with the fault in place. The checks below read the same key
            // and would fail as well if it were still active.
            FaultyRegistry registry;
            registry.Fail(fault.op, fault.error, kApprovedRun);
            driver.Command(ID_EDIT_DISABLE);
        }
        const bool touched = fault.op != RegistryOp::Open;  // Disable creates (or opens) the key
        EXPECT_FALSE(run.Get(L"Tool")) << "the move stands";
        EXPECT_EQ(storedTool(), 1u);
        if (touched) {
            EXPECT_EQ(prompts.LastText(), std::wstring(kDisabledOk) +
                                              L"\n\nThe entry was moved, but Windows will see it differently:\n"
                                              L"\"Tool\": its Windows startup switch \"Tool\" in " +
                                              keyText + L" was left unchanged: " + fault.told + L".");
            EXPECT_FALSE(switches.Get(L"Tool")) << "nothing half-written";
        } else {
            EXPECT_EQ(prompts.LastText(), kDisabledOk);
        }
        // Puts a known value in place whatever Disable did. After the Open fault, Disable has
        // written its own moment; after the other faults there is no value at all. Enable's result
        // can then be compared exactly.
        switches.Set(L"Tool", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
        // Without its record Enable turns the switch on, which is the step under test here.
        store.RemoveSwitchRecords();

        driver.SelectNode(kDisabledRegistry + LeafPath(kUserRun64));
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        // Drops what Disable said, so that the count below covers Enable's messages alone.
        prompts.messages.clear();
        {
            FaultyRegistry registry;
            registry.Fail(fault.op, fault.error, kApprovedRun);
            driver.Command(ID_EDIT_ENABLE);
        }
        const bool enableTouched = fault.op != RegistryOp::Create;  // Enable never makes the key
        EXPECT_TRUE(run.Get(L"Tool")) << "the move stands";
        EXPECT_EQ(storedTool(), 0u);
        if (enableTouched) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.LastText(), L"The entry was moved, but Windows will see it differently:\n"
                                          L"\"Tool\": its Windows startup switch \"Tool\" in " +
                                              keyText + L" was left unchanged: " + fault.told + L".");
            EXPECT_EQ(switches.Get(L"Tool")->bytes, off) << "left as it was";
        } else {
            EXPECT_TRUE(prompts.messages.empty());
            // The Create fault never touches Enable, so the switch is turned on as usual: 03
            // becomes 02 and the moment is cleared.
            EXPECT_EQ(switches.Get(L"Tool")->bytes, SwitchValue({0x02}));
        }
        EXPECT_EQ(switches.Get(L"Other")->bytes, off) << "another entry's switch is never touched";
    }
}

// An access error must not look like an absent key. An absent key gives an empty cell, but here
// the key exists and cannot be read, so the state is Unknown.
TEST(SwitchFaults, ASwitchKeyThatCannotBeReadShowsUnknown)
{
    const NoSwitchKeys clean;
    MainDialogDriver driver;
    const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
    run.SetString(L"Tool", kPresent);
    const ScratchKey switches(HKEY_CURRENT_USER, kApprovedRun);
    for (const RegistryOp op : {RegistryOp::Open, RegistryOp::QueryInfo}) {
        FaultyRegistry registry;
        registry.Fail(op, ERROR_ACCESS_DENIED, kApprovedRun);
        driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
        EXPECT_EQ(CellOf(driver.EntryRows(), L"Tool"), L"Unknown") << static_cast<int>(op);
    }
}

// ---- programs that are gone ----

struct ProgramCase {
    // A command and whether its row must be marked. The leading letters keep the names distinct,
    // which matters because the list is matched back to the cases by name.
    const wchar_t* name;
    const wchar_t* command;
    DWORD type;
    bool marked;
};

// Covers the ways a command can name its program: quoted, bare, with blanks, through a variable,
// or without an extension. A network path, an empty command and one of blanks must stay unmarked.
// No switch key exists, so the cell holds the mark or nothing.
TEST(MissingPrograms, ARowWhoseProgramIsNotFoundIsMarkedAndDrawnInTheWarningColour)
{
    const NoSwitchKeys clean;
    MainDialogDriver driver;
    const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
    const std::vector<ProgramCase> cases{
        {L"a gone path", L"C:\\gone\\app.exe", REG_SZ, true},
        {L"b gone quoted path", L"\"C:\\gone dir\\app.exe\" /x", REG_SZ, true},
        {L"c gone unquoted path with blanks", L"C:\\gone dir\\my app.exe -x", REG_SZ, true},
        {L"d present path", L"C:\\windows\\notepad.exe /x", REG_SZ, false},
        {L"e present quoted", L"\"C:\\windows\\notepad.exe\"", REG_SZ, false},
        {L"f present by variable", L"%SystemRoot%\\notepad.exe", REG_EXPAND_SZ, false},
        {L"g gone by variable", L"%SystemRoot%\\gone-nolt.exe", REG_EXPAND_SZ, true},
        {L"h bare present", L"notepad.exe /x", REG_SZ, false},
        {L"i bare present without .exe", L"notepad", REG_SZ, false},
        {L"j bare gone", L"gone-nolt.exe /x", REG_SZ, true},
        {L"k bare gone again", L"gone-nolt.exe /y", REG_SZ, true},
        {L"l network path", L"\\\\server\\share\\app.exe", REG_SZ, false},
        {L"m empty", L"", REG_SZ, false},
        {L"n blanks", L"   ", REG_SZ, false},
    };
    for (const ProgramCase& c : cases) {
        run.SetString(c.name, c.command, c.type);
    }
    run.SetDword(L"o not a string", 1);
    driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
    const win::ListView& list = driver.Dialog().m_listEntries;
    // The extra row is the DWORD value. It is not in the case table, so the loop below expects it
    // to be unmarked.
    ASSERT_EQ(list.ItemCount(), static_cast<int>(cases.size()) + 1);
    for (int item = 0; item < list.ItemCount(); ++item) {
        const std::wstring name = list.ItemText(item, 0);
        SCOPED_TRACE(win::ToUtf8(name));
        bool marked = false;
        for (const ProgramCase& c : cases) {
            marked = marked || (name == c.name && c.marked);
        }
        EXPECT_EQ(list.ItemText(item, kWindowsStartupColumn), marked ? kNotFound : L"");

        // The list asks the dialog how to draw the row, as it does when it paints.
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        draw.nmcd.lItemlParam = 0;  // a virtual list has no item data: the mark is in its rows
        // Both colours start at the default so that a change is visible: an unmarked row must come
        // back with them untouched.
        draw.clrText = CLR_DEFAULT;
        draw.clrTextBk = CLR_DEFAULT;
        const LRESULT answer = ::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&draw));
        // Asks for the colours of the theme in force now, so the comparison holds in a
        // high-contrast desktop too.
        const TextColours warning = WarningColours(IsHighContrastOn());
        // A marked row must answer CDRF_NEWFONT, which tells the control that the colours in the
        // structure were changed. The default answer goes with unmarked rows.
        EXPECT_EQ(answer, marked ? CDRF_NEWFONT : CDRF_DODEFAULT);
        EXPECT_EQ(draw.clrText, marked ? warning.text : CLR_DEFAULT);
        EXPECT_EQ(draw.clrTextBk, marked ? warning.background : CLR_DEFAULT);
    }
    NMLVCUSTOMDRAW start{};
    start.nmcd.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), static_cast<UINT>(NM_CUSTOMDRAW)};
    start.nmcd.dwDrawStage = CDDS_PREPAINT;
    // The control asks once per paint whether it should report single items. Without this answer
    // it would send no item stage, and the row colours checked above would never be used in a real
    // paint.
    EXPECT_EQ(::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&start)),
              CDRF_NOTIFYITEMDRAW);
}

// Many programs in one folder: the folder is listed once, and the answers stay those of the
// file system, short names included.
TEST(MissingPrograms, ManyProgramsOfOneFolderAreFoundOrMarkedAsOneByOne)
{
    const NoSwitchKeys clean;
    const std::wstring folder = L"C:\\nolt many programs";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    std::vector<std::wstring> present;
    for (int i = 0; i < 6; ++i) {
        // The handle is closed at once, as an empty file is enough: only its presence is looked
        // up, and nothing runs it.
        present.push_back(folder + L"\\present program " + std::to_wstring(i) + L".exe");
        ::CloseHandle(::CreateFileW(present.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ::CreateDirectoryW((folder + L"\\sub.exe").c_str(), nullptr);
    wchar_t shortName[MAX_PATH]{};
    // The short form differs from the name a folder listing shows first, so a lookup that compared
    // only long names would wrongly mark this program as gone.
    ASSERT_GT(::GetShortPathNameW(present[0].c_str(), shortName, MAX_PATH), 0u);
    const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
    for (size_t i = 0; i < present.size(); ++i) {
        run.SetString(L"present " + std::to_wstring(i), L"\"" + present[i] + L"\" /x");
        run.SetString(L"gone " + std::to_wstring(i), L"\"" + folder + L"\\gone " + std::to_wstring(i) + L".exe\"");
    }
    run.SetString(L"short name", shortName);
    // The file is "present program 1.exe". The command leaves the extension out, and the program
    // must still be found.
    run.SetString(L"without extension", L"\"" + folder + L"\\present program 1\"");
    // Here a folder bears the name of a program. Something of that name exists, yet the row must
    // be marked, because a folder cannot be the program.
    run.SetString(L"a folder", L"\"" + folder + L"\\sub.exe\"");

    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
    // Reads every row while the files are still there. A program is looked up when its row is
    // first read, so deleting the folder before this would mark them all.
    const std::vector<Row> rows = driver.EntryRows();
    for (const std::wstring& path : present) {
        ::DeleteFileW(path.c_str());
    }
    ::RemoveDirectoryW((folder + L"\\sub.exe").c_str());
    ::RemoveDirectoryW(folder.c_str());
    // Six present and six gone programs plus the three special rows make 15.
    ASSERT_EQ(rows.size(), 2 * present.size() + 3);
    for (const Row& row : rows) {
        const bool gone = win::StartsWith(row[0], L"gone") || row[0] == L"a folder";
        EXPECT_EQ(StartupCell(row), gone ? kNotFound : L"") << win::ToUtf8(row[0] + L": " + row[1]);
    }
}

// A row's program is looked up when the row is first read, not at the refresh: a row far below
// the drawn ones, read first by Export and the commands, by the warning colour or by a sort on
// its column, carries its mark all the same.
TEST(MissingPrograms, ARowReadBeforeItWasEverDrawnCarriesItsMark)
{
    const NoSwitchKeys clean;
    const ScratchKey run(HKEY_CURRENT_USER, kUserRun64.keyPath);
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        // Three digits make the order by name the same as the order by number. Even rows name a
        // program that exists and odd rows one that is gone.
        run.SetString(win::Format(L"row %03d", i),
                      i % 2 == 0 ? L"C:\\windows\\notepad.exe" : win::Format(L"\"C:\\gone\\app %03d.exe\" /x", i));
    }
    // Tells from the name alone what the mark must be: "row 261" without its first four characters
    // is 261, which is odd, so its program is gone.
    const auto gone = [](const std::wstring& name) { return std::stoi(name.substr(4)) % 2 == 1; };
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + LeafPath(kUserRun64));
    const win::VirtualListView& list = driver.Dialog().m_listEntries;
    ASSERT_EQ(list.ItemCount(), kCount);
    // Row 260 of 300. The readers take this row and the next, 260 and 261, which gives one program
    // that exists and one that is gone.
    const int below = kCount - 40;  // far below the rows drawn

    // Reads the two rows through the selection, with no drawing or scrolling to them first.
    const auto selectedRows = [&] {
        MainDialogDriver::SelectRows(list, {below, below + 1});
        const std::vector<Row> selected = MainDialogDriver::SelectedRows(list);
        ASSERT_EQ(selected.size(), 2u);
        for (const Row& cells : selected) {
            EXPECT_EQ(cells[static_cast<size_t>(kWindowsStartupColumn)], gone(cells[0]) ? kNotFound : L"")
                << win::ToUtf8(cells[0]);
        }
    };
    // Sends the paint request straight to the dialog for rows outside the visible part. The answer
    // has to come from a lookup made at that moment, as nothing has read these rows since the
    // refresh.
    const auto warningColour = [&] {
        for (const int item : {below, below + 1}) {
            NMLVCUSTOMDRAW draw{};
            draw.nmcd.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), static_cast<UINT>(NM_CUSTOMDRAW)};
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
            const LRESULT answer =
                ::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&draw));
            EXPECT_EQ(answer, gone(list.Cell(static_cast<size_t>(item), 0)) ? CDRF_NEWFONT : CDRF_DODEFAULT);
        }
    };
    // Only the names are read after the sort: the marked rows come last, as their cells sort.
    const auto sortOnItsColumn = [&] {
        // The notification a click on the column header sends. The item index is -1 because a
        // header click belongs to no row.
        NMLISTVIEW click{};
        click.hdr = {list.Hwnd(), static_cast<UINT_PTR>(IDC_LIST_ENTRIES), static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = kWindowsStartupColumn;
        ::SendMessageW(driver.Hwnd(), WM_NOTIFY, IDC_LIST_ENTRIES, reinterpret_cast<LPARAM>(&click));
        const auto arrow = list.ShownSortArrow();
        // Shows that the click was taken as a sort on this column before the order is judged.
        ASSERT_TRUE(arrow && arrow->column == kWindowsStartupColumn);
        std::vector<bool> goneInOrder;
        for (size_t row = 0; row < static_cast<size_t>(kCount); ++row) {
            goneInOrder.push_back(gone(list.Cell(row, 0)));
        }
        // False sorts before true, so this holds only if every row with a program comes before
        // every row without one. The sort must therefore have looked up all 300 programs, not just
        // those of the drawn rows.
        EXPECT_TRUE(std::is_sorted(goneInOrder.begin(), goneInOrder.end()));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> readers{
        {"the selected rows, as Export and the commands read them", selectedRows},
        {"the warning colour of a row being drawn", warningColour},
        {"a sort on the Windows Startup column", sortOnItsColumn},
    };
    for (const auto& [how, read] : readers) {
        SCOPED_TRACE(how);
        // Each reader starts from freshly listed rows, so none of them can lean on a lookup that
        // an earlier reader caused.
        driver.Dialog().RefreshEnabledView();
        read();
    }
}

// The theme is passed as an argument, so both sets of colours are checked whatever the desktop
// uses. In high contrast the colours have to be the system's own pair for info text and must
// differ from the selection's background.
TEST(MissingPrograms, TheWarningColoursAreReadableInLightAndHighContrastThemes)
{
    const TextColours light = WarningColours(false);
    EXPECT_EQ(light.background, kListBackground);
    EXPECT_GE(ContrastRatio(light.text, light.background), 4.5);
    const TextColours high = WarningColours(true);
    EXPECT_EQ(high.text, ::GetSysColor(COLOR_INFOTEXT));
    EXPECT_EQ(high.background, ::GetSysColor(COLOR_INFOBK));
    EXPECT_NE(high.background, ::GetSysColor(COLOR_HIGHLIGHT)) << "not mistaken for the selection";
}

TEST(MissingPrograms, AShortcutWhoseTargetIsGoneIsMarkedAndOneWithoutAFilePathIsNot)
{
    const NoSwitchKeys clean;
    const std::wstring folder = *win::KnownFolderPath(FOLDERID_Startup);
    // The order in which paths are added matters, because the checks below use indexes: 0 is
    // Gone.lnk, 3 is Computer.lnk and 4 is Broken.lnk. A new file belongs at the end.
    std::vector<std::wstring> made;
    const auto shortcut = [&folder, &made](const wchar_t* name, const wchar_t* target) {
        made.push_back(folder + L"\\" + name);
        testing_support::CreateShortcut(made.back(), target);
    };
    shortcut(L"Gone.lnk", L"C:\\gone\\app.exe");
    shortcut(L"Here.lnk", L"C:\\windows\\notepad.exe");
    shortcut(L"Folder.lnk", L"C:\\windows");
    // A link to a shell item: My Computer has no file path.
    {
        PIDLIST_ABSOLUTE computer = nullptr;
        ASSERT_HRESULT_SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer));
        IShellLinkW* link = nullptr;
        ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                    reinterpret_cast<void**>(&link)));
        // Gives the link an item list in place of a path, so there is no file whose absence could
        // be noticed. Such a shortcut must not be marked.
        link->SetIDList(computer);
        ::CoTaskMemFree(computer);
        IPersistFile* file = nullptr;
        ASSERT_HRESULT_SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
        made.push_back(folder + L"\\Computer.lnk");
        // The link exists only in memory until it is saved here. Both interfaces are released
        // afterwards, before the dialog lists the folder.
        EXPECT_HRESULT_SUCCEEDED(file->Save(made.back().c_str(), TRUE));
        file->Release();
        link->Release();
    }
    // A file that only looks like a shortcut, and a program file itself.
    made.push_back(folder + L"\\Broken.lnk");
    ::CloseHandle(::CreateFileW(made.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    made.push_back(folder + L"\\tool.exe");
    ::CopyFileW(L"C:\\windows\\notepad.exe", made.back().c_str(), FALSE);

    MainDialogDriver driver;
    driver.SelectNode(kStartupFolders + L"Current User\\");
    const win::VirtualListView& list = driver.Dialog().m_listFiles;
    // Taken before the files are deleted, so each target is looked up while its shortcut can still
    // be read.
    const std::vector<Row> rows = driver.FileRows();
    // The target as written in the shortcut; none for a shell item or a file that is no shortcut.
    EXPECT_EQ(folders::ReadShortcutTarget(made[0]), std::optional<std::wstring>(L"C:\\gone\\app.exe"));
    // No target is different from a missing target. These two give nothing to look for, so their
    // rows stay unmarked below.
    EXPECT_EQ(folders::ReadShortcutTarget(made[3]), std::nullopt);
    EXPECT_EQ(folders::ReadShortcutTarget(made[4]), std::nullopt);
    for (const std::wstring& path : made) {
        ::DeleteFileW(path.c_str());
    }
    EXPECT_EQ(CellOf(rows, L"Gone.lnk"), kNotFound);
    for (const wchar_t* name : {L"Here.lnk", L"Folder.lnk", L"Computer.lnk", L"Broken.lnk", L"tool.exe"}) {
        EXPECT_EQ(CellOf(rows, name), L"") << win::ToUtf8(name);
    }
    // The shortcuts are deleted by now, so the flags have to be the answers kept from the first
    // reading of the rows. Comparing both sides as true or false checks each row: the flag must be
    // set for Gone.lnk and for no other.
    for (int item = 0; item < list.ItemCount(); ++item) {
        EXPECT_EQ(list.Flags(static_cast<size_t>(item)) != 0, list.ItemText(item, 0) == L"Gone.lnk");
    }
}
