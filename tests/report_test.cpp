// The three forms of a report: every cell read back exactly by a strict CSV reader and by the
// JSON library, whatever it holds; one set of columns for rows of both lists; the bytes around
// them (byte-order mark, line ends) as each form promises.
#include "entries/Complete.h"
#include "entries/Read.h"
#include "locations/Nodes.h"
#include "locations/StartupSwitch.h"
#include "report/Columns.h"
#include "report/CsvReport.h"
#include "report/Formats.h"
#include "report/JsonReport.h"
#include "report/Rows.h"
#include "report/TextReport.h"
#include "support/CsvReader.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Accounts.h"
#include "win/Clock.h"
#include "win/Text.h"


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <stdexcept>

using entries::EntryRow;
using entries::FileRow;
using locations::Side;
using locations::SwitchState;
using testing_support::ReadCsv;

namespace {

// Builds rows by hand, formats them as CSV, JSON, NDJSON and text, and reads the result back with
// independent parsers or compares it with bytes spelled out here. Most tests start from
// RegistryRow and change the one field under test; the hostile cells run through a parameterized
// fixture that two tests share. The last test goes the whole way instead: it writes registry
// values and a store file, reads them as rows, completes them and formats them as JSON. The
// expected column list ties the tests together, since several of them index cells by its
// positions.
const std::wstring kLeaf = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The result is dereferenced unchecked, so the catalogue must hold this root, type and view. It is
// returned by reference because rows keep the address of the leaf found from it.
const locations::RegistryLocation& UserRun64()
{
    return *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
}

// Finds the folder by its label, so the order of the catalogue does not matter. A missing label
// throws, which GoogleTest reports as a failure of the calling test.
const locations::FolderLocation& UserStartupFolder()
{
    for (const locations::FolderLocation& folder : locations::FolderLocations()) {
        if (std::wstring_view(folder.label) == L"Current User") {
            return folder;
        }
    }
    throw std::logic_error("no Current User folder");
}

// A live value of HKEY_CURRENT_USER's 64-bit Run key whose switch is on.
EntryRow RegistryRow(const std::wstring& name, const std::wstring& command)
{
    EntryRow row;
    row.location = &locations::LeafOf(UserRun64(), Side::Enabled);
    row.name = name;
    row.command = command;
    // On carries no moment; the empty braces leave the FILETIME zero.
    row.startupSwitch = {SwitchState::On, {}};
    return row;
}

// Takes the fields as UTC and shifts nothing, so the expected UTC text can be written by hand.
// SYSTEMTIME's third field is the day of the week, which the conversion ignores, and the fourth is
// the day of the month.
FILETIME Moment(const SYSTEMTIME& utc)
{
    FILETIME moment{};
    ::SystemTimeToFileTime(&utc, &moment);
    return moment;
}

// Spelled out here instead of taken from the report code, so that a renamed, moved or dropped
// column fails. The tests use its positions: 7 is "Windows Startup", 18 "Legal Trademarks", 20
// "User", 22 "Schema". A column put in before the end shifts these and breaks the readers of older
// reports.
const std::vector<std::wstring> kExpectedColumns{
    L"Location",         L"Entry Name",      L"Entry Data (Command)", L"Root",          L"Type",
    L"Status",           L"Full Path",       L"Windows Startup",      L"File Path",     L"Company Name",
    L"File Description",
    L"File Version",     L"Internal Name",   L"Legal Copyright",      L"Original File Name",
    L"Product Name",     L"Product Version", L"Comments",             L"Legal Trademarks",
    // Added later, at the end, so that the columns before them keep their places.
    L"Computer",         L"User",            L"User SID",             L"Schema",
    L"Component",        L"Is Installed",    L"Run For This User",    L"Startup Task",  L"Task Name",
    L"Package",          L"Signer",          L"Signature status",     L"Author",
};

struct HostileCell {
    // Becomes part of the test's name, so it must stay unique after its blanks turn into
    // underscores.
    const char* what;
    std::wstring cell;
    std::wstring readBack;  // what a reader gets: the cell, with lone surrogates as U+FFFD
};

// A literal such as L"a\xD83D" L"b" is split because a hex escape takes in all the hex digits that
// follow, and b is one. A reversed pair is two lone halves and so gives two replacement
// characters. The longest cell is 32766 letters and a comma: the comma forces quoting in CSV, and
// a cell cut short would lose it.
std::vector<HostileCell> HostileCellTable()
{
    const std::wstring emoji = L"\xD83D\xDE00";  // U+1F600, a pair
    return {
        {"plain", L"app.exe", L"app.exe"},
        {"empty", L"", L""},
        {"comma", L"rundll32.exe shell32.dll,Control_RunDLL", L"rundll32.exe shell32.dll,Control_RunDLL"},
        {"quotes", L"\"C:\\Program Files\\a.exe\" \"x\"", L"\"C:\\Program Files\\a.exe\" \"x\""},
        {"line breaks", L"one\r\ntwo\nthree\rfour", L"one\r\ntwo\nthree\rfour"},
        {"outer blanks", L"  padded\t", L"  padded\t"},
        {"equals", L"a=b=c", L"a=b=c"},
        {"control characters", L"\x01\x1F\x7F tab\there", L"\x01\x1F\x7F tab\there"},
        {"outside the BMP", L"smile " + emoji + L" \x4E2D\x6587", L"smile " + emoji + L" \x4E2D\x6587"},
        {"lone high surrogate", L"a\xD83D" L"b", L"a\xFFFD" L"b"},
        {"lone low surrogate at the end", L"a\xDE00", L"a\xFFFD"},
        {"pair reversed", L"\xDE00\xD83D", L"\xFFFD\xFFFD"},
        {"32767 characters", std::wstring(32766, L'x') + L",", std::wstring(32766, L'x') + L","},
    };
}

} // namespace

TEST(ReportColumns, AreTheLocationThenTheUnionOfBothListsWithEveryRowPlacedUnderItsOwn)
{
    EXPECT_EQ(report::ReportHeadings(), kExpectedColumns);
    FileRow file;
    file.location = &locations::LeafOf(UserStartupFolder());
    file.name = L"a.lnk";
    file.path = L"C:\\x\\a.lnk";
    file.startupSwitch = {SwitchState::On, {}};
    file.detailsRead = true;
    file.program = entries::Program::Found;
    // The first and the last of the version columns are filled and those between stay empty, so a
    // shift by one place shows at 9, at 18 or in the loop between them.
    file.version[folders::kCompanyName] = L"Company";
    file.version[folders::kLegalTrademarks] = L"Marks";
    file.user = std::make_shared<const entries::User>(entries::User{L"PC\\ann", L"S-1-5-21-1-2-3-1001"});
    const auto cells = report::ReportCells(file);
    // Stops the test here on a wrong size, because the checks below index the vector directly.
    ASSERT_EQ(cells.size(), kExpectedColumns.size());
    EXPECT_EQ(cells[0], L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User\\");
    EXPECT_EQ(cells[1], L"a.lnk");
    // Columns 2 to 6, from the command to the full path, belong to registry entries, so a file
    // leaves them empty.
    for (size_t column = 2; column <= 6; ++column) {
        EXPECT_EQ(cells[column], L"") << win::ToUtf8(kExpectedColumns[column]);
    }
    EXPECT_EQ(cells[7], L"On");
    // The path went in with backslashes and the report writes it with forward slashes.
    EXPECT_EQ(cells[8], L"C:/x/a.lnk");
    EXPECT_EQ(cells[9], L"Company");
    for (size_t column = 10; column <= 17; ++column) {
        EXPECT_EQ(cells[column], L"") << win::ToUtf8(kExpectedColumns[column]);
    }
    EXPECT_EQ(cells[18], L"Marks");
    EXPECT_EQ(cells[19], win::ComputerName());
    // Without this check, a computer name that could not be read would be empty on both sides of
    // the comparison above and pass.
    EXPECT_FALSE(cells[19].empty());
    EXPECT_EQ(cells[20], L"PC\\ann");
    EXPECT_EQ(cells[21], L"S-1-5-21-1-2-3-1001");
    EXPECT_EQ(cells[22], report::kSchemaVersion);
    EXPECT_EQ(cells[23], L"") << "no publisher was asked";
    EXPECT_EQ(cells[24], L"");
    // An entry row has no cell under the folder list's columns: empty, never a shift.
    const auto entry = report::ReportCells(RegistryRow(L"Name", L"name.exe"));
    ASSERT_EQ(entry.size(), kExpectedColumns.size());
    // The whole row is compared at once: 8 registry cells, 11 empty ones for positions 8 to 18,
    // the computer at 19, two empty user cells, the schema at 22 and 9 more empty cells make 32.
    EXPECT_EQ(entry, (std::vector<std::wstring>{kLeaf, L"Name", L"name.exe", L"HKEY_CURRENT_USER", L"Run", L"Enabled",
                                                kRunKey, L"On", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"",
                                                win::ComputerName(), L"", L"", report::kSchemaVersion, L"", L"",
                                                L"", L"", L"", L"", L"", L"", L""}));
}

// Empty on purpose: it only carries the parameter, so that each TEST_P written on it runs over the
// same table.
class HostileCells : public ::testing::TestWithParam<HostileCell> {};

TEST_P(HostileCells, ComeBackExactlyFromCsvJsonAndNdjson)
{
    const HostileCell& c = GetParam();
    entries::EntryRow hostile = RegistryRow(c.cell, c.cell);
    hostile.user = std::make_shared<const entries::User>(entries::User{c.cell, L"S-1-5-21-1-2-3-1001"});
    // The plain second row shows that a badly closed hostile cell has not swallowed the record
    // after it.
    const entries::Rows rows{std::move(hostile), RegistryRow(L"after", L"it")};
    const size_t userColumn = 20;
    // Ties the number 20 to its heading, so a moved column stops the test here and not in a
    // puzzling mismatch below.
    ASSERT_EQ(kExpectedColumns[userColumn], L"User");

    const auto csv = ReadCsv(report::FormatCsv(rows));
    ASSERT_FALSE(csv.error) << *csv.error;
    // The heading and two rows: record 0 holds the headings, so the hostile row is record 1. A
    // line break wrongly taken as the end of a record would raise this count.
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(csv.records[1][1], win::ToUtf8(c.readBack));
    EXPECT_EQ(csv.records[1][2], win::ToUtf8(c.readBack));
    EXPECT_EQ(csv.records[1][userColumn], win::ToUtf8(c.readBack));
    EXPECT_EQ(csv.records[2][1], "after");

    // parse throws on malformed JSON, which fails the test without a check of its own.
    const auto json = nlohmann::json::parse(report::FormatJson(rows));
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["Entry Name"].get<std::string>(), win::ToUtf8(c.readBack));
    EXPECT_EQ(json[0]["Entry Data (Command)"].get<std::string>(), win::ToUtf8(c.readBack));
    EXPECT_EQ(json[0]["User"].get<std::string>(), win::ToUtf8(c.readBack));
    EXPECT_EQ(json[1]["Entry Name"].get<std::string>(), "after");

    // One object per line, whatever line breaks the cells hold, and the same objects as JSON's.
    const std::string ndjson = report::FormatNdjson(rows);
    // back() on an empty string is undefined, so emptiness has to stop the test first.
    ASSERT_FALSE(ndjson.empty());
    EXPECT_EQ(ndjson.back(), '\n');
    std::vector<nlohmann::json> lines;
    // Cuts at each line feed and parses the piece before it. A raw line feed from a cell such as
    // "one\r\ntwo" would cut an object in half and make parse throw. Text after the last line feed
    // would not be read here, which is why the check above wants the output to end with one.
    for (size_t begin = 0, end; (end = ndjson.find('\n', begin)) != std::string::npos; begin = end + 1) {
        lines.push_back(nlohmann::json::parse(ndjson.substr(begin, end - begin)));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], json[0]);
    EXPECT_EQ(lines[1], json[1]);
}

// The table is tied to the fixture, not to one test, so the TEST_P that follows this line runs
// over it too.
INSTANTIATE_TEST_SUITE_P(Report, HostileCells, ::testing::ValuesIn(HostileCellTable()),
                         [](const auto& test) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "line breaks" becomes "line_breaks". The cast
                             // is needed because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char c : std::string(test.param.what)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// A cell is escaped by our own pass, the frame around it by the library: the two must write
// the same bytes as the library's writer does for the cell's UTF-8, whatever the cell holds.
TEST_P(HostileCells, AreEscapedInJsonByteForByteAsTheLibraryEscapesThem)
{
    const HostileCell& c = GetParam();
    std::string ours;
    report::AppendJsonString(ours, c.cell);
    // dump() writes the surrounding quotes as well, so AppendJsonString must add them itself. The
    // library throws on invalid UTF-8, so ToUtf8 has to give valid text even for a lone surrogate.
    EXPECT_EQ(ours, nlohmann::json(win::ToUtf8(c.cell)).dump());
}

TEST(ReportJson, EscapesEveryAsciiCharacterAndTheEdgesOfUnicodeAsTheLibraryDoes)
{
    std::wstring every;
    // Includes the zero character: += with a single character keeps it, and the string ends up 128
    // characters long.
    for (wchar_t c = 0; c < 0x80; ++c) {
        every += c;
    }
    // The third cell crosses the points where UTF-8 grows: 0x7FF is the last two-byte character
    // and 0x800 the first of three bytes. The pairs are U+10FFFF and U+10000, the ends of the
    // range that needs surrogates. A quote between two halves leaves both alone and must still be
    // escaped itself. The zero is built with a count, because a plain literal would be taken to
    // end there.
    const std::wstring cells[] = {
        every,
        L"\\\\server\\share\\\"quoted\"\\",
        L"\x80\xFF\x100\x7FF\x800\x2028\x2029\xFEFF\xFFFD\xFFFF",
        L"\xDBFF\xDFFF\xD800\xDC00 max and min pairs",
        L"\xD800\"\xDC00 a quote between the halves of a pair",
        std::wstring(1, L'\0') + L"after a zero",
    };
    for (const std::wstring& cell : cells) {
        // Starts with text already in place, to prove that the function appends and does not
        // overwrite.
        std::string ours = "kept";
        report::AppendJsonString(ours, cell);
        EXPECT_EQ(ours, "kept" + nlohmann::json(win::ToUtf8(cell)).dump()) << win::ToUtf8(cell);
    }
}

TEST(ReportCsv, QuotesOnlyWhereAReaderWouldSplitOrTrimAndEndsEveryRecordWithCrLf)
{
    struct Case {
        std::wstring cell;
        std::string field;
    };
    // A comma, a quote, a line feed or a blank at either end brings quotes, and an inner quote is
    // doubled; a blank inside, as in "in side", does not, and an empty cell stays bare.
    const Case cases[] = {
        {L"plain", "plain"},          {L"a,b", "\"a,b\""},        {L"say \"hi\"", "\"say \"\"hi\"\"\""},
        {L"a\nb", "\"a\nb\""},        {L" lead", "\" lead\""},    {L"trail\t", "\"trail\t\""},
        {L"in side", "in side"},      {L"", ""},
    };
    for (const Case& c : cases) {
        const std::string csv = report::FormatCsv({RegistryRow(c.cell, L"x")});
        // Skips the heading record: the first CR LF ends it, and the 2 steps over that pair.
        const std::string second = csv.substr(csv.find("\r\n") + 2);
        // Cuts before the Root cell, so what remains is location, name and command. For the cell
        // a,b that is the leaf, then "a,b" in quotes, then x. The leaf's own inner blanks must not
        // bring quotes either.
        EXPECT_EQ(second.substr(0, second.find(",HKEY")), win::ToUtf8(kLeaf) + "," + c.field + ",x")
            << win::ToUtf8(c.cell);
        EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
    }
}

TEST(ReportFiles, CsvAloneBeginsWithTheByteOrderMarkAndTheTextNamesEachLocation)
{
    const entries::Rows rows{RegistryRow(L"Foo", L"foo.exe")};
    EXPECT_EQ(report::ReportFileBytes(report::Format::Csv, rows).substr(0, 3), "\xEF\xBB\xBF");
    // FormatReport gives the same CSV without the mark, so its first 8 bytes are already the first
    // heading; ReportFileBytes adds the mark.
    EXPECT_EQ(report::FormatReport(report::Format::Csv, rows).substr(0, 8), "Location");
    EXPECT_EQ(report::ReportFileBytes(report::Format::Json, rows).substr(0, 1), "[");
    EXPECT_EQ(report::ReportFileBytes(report::Format::Text, rows),
              "=============================================================\r\n"
              "Location: " + win::ToUtf8(kLeaf) + "\r\n"
              "Entry Name: Foo\r\n"
              "Entry Data (Command):  foo.exe\r\n"
              "Root:  HKEY_CURRENT_USER\r\n"
              "Type:  Run\r\n"
              "Status:  Enabled\r\n"
              "Full Path:  SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"
              "Windows Startup:  On\r\n"
              "=============================================================\r\n");
    // With no rows, JSON is still a complete document, an empty array, while NDJSON has no line to
    // write and gives no bytes.
    EXPECT_EQ(report::ReportFileBytes(report::Format::Json, {}), "[]\n");
    EXPECT_EQ(report::ReportFileBytes(report::Format::Ndjson, {}), "");

    // A row of a named user says whose it is after its location; the dialog's rows have none.
    EntryRow owned = RegistryRow(L"Foo", L"foo.exe");
    owned.user = std::make_shared<const entries::User>(entries::User{L"PC\\ann", L"S-1-5-21-1-2-3-1001"});
    const std::wstring block = report::FormatTextBlock(owned, report::WithLocation::Yes);
    EXPECT_NE(block.find(L"Location: " + kLeaf + L"\r\nUser: PC\\ann\r\nEntry Name: Foo\r\n"), std::wstring::npos)
        << win::ToUtf8(block);
    // The user's line goes together with the location's: a block asked for without its location
    // names no user.
    EXPECT_EQ(report::FormatTextBlock(owned, report::WithLocation::No).find(L"User:"), std::wstring::npos);
}

TEST(ReportFormats, AreFoundByNameWithoutRegardToCase)
{
    // The result is optional, and an empty one never equals a format, so these comparisons also
    // prove that the name was found.
    EXPECT_EQ(report::FormatByName(L"CSV"), report::Format::Csv);
    EXPECT_EQ(report::FormatByName(L"json"), report::Format::Json);
    EXPECT_EQ(report::FormatByName(L"Text"), report::Format::Text);
    EXPECT_EQ(report::FormatByName(L"NDJSON"), report::Format::Ndjson);
    EXPECT_FALSE(report::FormatByName(L"xml"));
    EXPECT_FALSE(report::FormatByName(L""));
}

// The lists show the moment a switch went off in local time; CSV and JSON write it in UTC, the
// same on every machine, and the text keeps what the list shows.
TEST(ReportStartupCell, CsvAndJsonWriteItsPortableFormAndTheTextTheShownOne)
{
    const FILETIME off = Moment({2026, 12, 4, 24, 5, 0, 0, 0});
    // An empty local text would leave "Off since " with nothing after it as the expected value
    // below.
    ASSERT_FALSE(win::LocalShortDateTime(off).empty());
    struct Case {
        locations::StartupSwitch value;
        bool alsoOnOtherSide;
        Side side;
        entries::Program program;
        std::wstring utc;    // CSV and JSON
        std::wstring local;  // the list and the text
    };
    // Built with the program's own function because the local form depends on the machine's time
    // zone and regional settings; the UTC form is the same everywhere and is spelled out.
    const std::wstring shownOff = L"Off since " + win::LocalShortDateTime(off);
    // The same flag reads differently by side: an enabled row is "also disabled here", a disabled
    // one was "written back by its program". A missing program adds its mark last, after a dash.
    // The moment with all bits set cannot be turned into a date, so both forms fall back to a bare
    // "Off".
    const Case cases[] = {
        {{SwitchState::Off, off}, true, Side::Enabled, entries::Program::Found,
         L"Off since 2026-12-24T05:00:00Z (also disabled here)", shownOff + L" (also disabled here)"},
        {{SwitchState::Off, off}, true, Side::Disabled, entries::Program::Missing,
         L"Off since 2026-12-24T05:00:00Z (written back by its program) \u2014 program not found",
         shownOff + L" (written back by its program) \u2014 program not found"},
        // A moment past what the system can write as a date.
        {{SwitchState::Off, {0xFFFFFFFF, 0xFFFFFFFF}}, false, Side::Enabled, entries::Program::Found, L"Off", L"Off"},
        {{SwitchState::Unknown, {}}, false, Side::Enabled, entries::Program::Found, L"Unknown", L"Unknown"},
        // Nothing before the mark: the mark alone, without its dash.
        {{SwitchState::None, {}}, false, Side::Enabled, entries::Program::Missing, L"program not found",
         L"program not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.utc));
        EntryRow row = RegistryRow(L"Tool", L"tool.exe");
        // The side has to be set through the leaf, since RegistryRow always starts on the enabled
        // one.
        row.location = &locations::LeafOf(UserRun64(), c.side);
        row.startupSwitch = c.value;
        row.alsoOnOtherSide = c.alsoOnOtherSide;
        row.program = c.program;
        const entries::Rows rows{row};
        const auto csv = ReadCsv(report::FormatCsv(rows));
        ASSERT_FALSE(csv.error) << *csv.error;
        EXPECT_EQ(csv.records[1][7], win::ToUtf8(c.utc));
        EXPECT_EQ(nlohmann::json::parse(report::FormatJson(rows))[0]["Windows Startup"], win::ToUtf8(c.utc));
        EXPECT_EQ(report::Cell(row, report::ColumnId::WindowsStartup), c.local);
        // The line breaks on both sides make the match cover the whole line, so an expected "Off"
        // is not satisfied by "Off since" and a moment.
        EXPECT_NE(report::FormatReport(report::Format::Text, rows).find("\r\nWindows Startup:  " + win::ToUtf8(c.local) + "\r\n"),
                  std::string::npos);
    }
}

// The switch and the mark of a name also in the store are read with the rows, once, and the
// report writes what was read.
TEST(ReportStartupCell, ARowReadFromTheRegistryCarriesItsSwitchAndItsStoredTwin)
{
    const testing_support::ScopedStoreFile storeFile;
    const testing_support::ScratchKey run(HKEY_CURRENT_USER, kRunKey);
    run.SetString(L"Switched", L"C:\\windows\\notepad.exe");
    run.SetString(L"Plain", L"C:\\windows\\notepad.exe");
    const testing_support::ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\Run");
    // Writing this one value also makes the switch key exist, which is the condition under which
    // "Plain", without a value, counts as on.
    testing_support::SetSwitchOffAt(switches, L"Switched", {2026, 12, 4, 24, 5, 0, 0, 0});
    DWORD error = 0;
    auto store = disabled::DisabledStore::Load(storeFile.Path(), error);
    ASSERT_TRUE(store) << error;
    // The stored command differs from the live one on purpose: the two are twins by section and
    // name, not by command.
    ASSERT_EQ(store->Set(locations::StoreSection(UserRun64()), L"Switched", L"old.exe"), disabled::StoreRefusal::None);
    // The store must be on disk before the rows are read, because the snapshot below is read
    // afresh and is not given this object.
    ASSERT_TRUE(store->CommitIfUnchanged().Ok());

    entries::LocationRead read =
        entries::ReadLiveEntries(locations::LeafOf(UserRun64(), Side::Enabled), entries::StoreSnapshot::Read());
    ASSERT_EQ(read.error, 0u);
    entries::CompleteAll(read.rows);
    const auto json = nlohmann::json::parse(report::FormatJson(read.rows));
    // Collected by name because the order in which the registry lists values is not guaranteed. A
    // row that is missing yields an empty string from the map and fails the comparison.
    std::map<std::string, std::string> shown;
    for (const auto& record : json) {
        shown[record["Entry Name"].get<std::string>()] = record["Windows Startup"].get<std::string>();
    }
    EXPECT_EQ(shown["Switched"], "Off since 2026-12-24T05:00:00Z (also disabled here)");
    EXPECT_EQ(shown["Plain"], "On") << "no value in an existing switch key is on";
}
