// The three forms of a report: every cell read back exactly by a strict CSV reader and by the
// JSON library, whatever it holds; one set of columns for rows of both lists; the bytes around
// them (byte-order mark, line ends) as each form promises.
#include "report/CsvReport.h"
#include "report/Formats.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "support/CsvReader.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>

using report::Row;
using report::RowForm;
using testing_support::ReadCsv;

namespace {

const std::wstring kLeaf = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

Row RegistryRow(const std::wstring& name, const std::wstring& command)
{
    return {kLeaf, RowForm::Registry, {name, command, L"HKEY_CURRENT_USER", L"Run", L"Enabled", kRunKey, L"On"}, {}};
}

const std::vector<std::wstring> kExpectedColumns{
    L"Location",         L"Entry Name",      L"Entry Data (Command)", L"Root",          L"Type",
    L"Status",           L"Full Path",       L"Windows Startup",      L"File Path",     L"Company Name",
    L"File Description",
    L"File Version",     L"Internal Name",   L"Legal Copyright",      L"Original File Name",
    L"Product Name",     L"Product Version", L"Comments",             L"Legal Trademarks",
};

struct HostileCell {
    const char* what;
    std::wstring cell;
    std::wstring readBack;  // what a reader gets: the cell, with lone surrogates as U+FFFD
};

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
    EXPECT_EQ(report::ReportColumns(), kExpectedColumns);
    const Row folder{L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User\\", RowForm::Folder,
                     {L"a.lnk", L"C:/x/a.lnk", L"Company", L"", L"", L"", L"", L"", L"", L"", L"", L"Marks", L"On"},
                     {}};
    const auto cells = report::ReportCells(folder);
    ASSERT_EQ(cells.size(), kExpectedColumns.size());
    EXPECT_EQ(cells[0], folder.location);
    EXPECT_EQ(cells[1], L"a.lnk");
    for (size_t column = 2; column <= 6; ++column) {
        EXPECT_EQ(cells[column], L"") << win::ToUtf8(kExpectedColumns[column]);
    }
    EXPECT_EQ(cells[7], L"On");
    EXPECT_EQ(cells[8], L"C:/x/a.lnk");
    EXPECT_EQ(cells[9], L"Company");
    EXPECT_EQ(cells[18], L"Marks");
    // A short row (an entry list row cut by a hand-made list) gives empty cells, never a shift.
    const Row shortRow{kLeaf, RowForm::Registry, {L"Name"}, {}};
    EXPECT_EQ(report::ReportCells(shortRow)[2], L"");
}

class HostileCells : public ::testing::TestWithParam<HostileCell> {};

TEST_P(HostileCells, ComeBackExactlyFromCsvAndJson)
{
    const HostileCell& c = GetParam();
    const std::vector<Row> rows{RegistryRow(c.cell, c.cell), RegistryRow(L"after", L"it")};

    const auto csv = ReadCsv(report::FormatCsv(rows));
    ASSERT_FALSE(csv.error) << *csv.error;
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(csv.records[1][1], win::ToUtf8(c.readBack));
    EXPECT_EQ(csv.records[1][2], win::ToUtf8(c.readBack));
    EXPECT_EQ(csv.records[2][1], "after");

    const auto json = nlohmann::json::parse(report::FormatJson(rows));
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["Entry Name"].get<std::string>(), win::ToUtf8(c.readBack));
    EXPECT_EQ(json[0]["Entry Data (Command)"].get<std::string>(), win::ToUtf8(c.readBack));
    EXPECT_EQ(json[1]["Entry Name"].get<std::string>(), "after");
}

INSTANTIATE_TEST_SUITE_P(Report, HostileCells, ::testing::ValuesIn(HostileCellTable()),
                         [](const auto& test) {
                             std::string name;
                             for (const char c : std::string(test.param.what)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(ReportCsv, QuotesOnlyWhereAReaderWouldSplitOrTrimAndEndsEveryRecordWithCrLf)
{
    struct Case {
        std::wstring cell;
        std::string field;
    };
    const Case cases[] = {
        {L"plain", "plain"},          {L"a,b", "\"a,b\""},        {L"say \"hi\"", "\"say \"\"hi\"\"\""},
        {L"a\nb", "\"a\nb\""},        {L" lead", "\" lead\""},    {L"trail\t", "\"trail\t\""},
        {L"in side", "in side"},      {L"", ""},
    };
    for (const Case& c : cases) {
        const std::string csv = report::FormatCsv({RegistryRow(c.cell, L"x")});
        const std::string second = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(second.substr(0, second.find(",HKEY")), win::ToUtf8(kLeaf) + "," + c.field + ",x")
            << win::ToUtf8(c.cell);
        EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
    }
}

TEST(ReportFiles, CsvAloneBeginsWithTheByteOrderMarkAndTheTextNamesEachLocation)
{
    const std::vector<Row> rows{RegistryRow(L"Foo", L"foo.exe")};
    EXPECT_EQ(report::ReportFileBytes(report::Format::Csv, rows).substr(0, 3), "\xEF\xBB\xBF");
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
    EXPECT_EQ(report::ReportFileBytes(report::Format::Json, {}), "[]\n");
}

TEST(ReportFormats, AreFoundByNameWithoutRegardToCase)
{
    EXPECT_EQ(report::FormatByName(L"CSV"), report::Format::Csv);
    EXPECT_EQ(report::FormatByName(L"json"), report::Format::Json);
    EXPECT_EQ(report::FormatByName(L"Text"), report::Format::Text);
    EXPECT_FALSE(report::FormatByName(L"xml"));
    EXPECT_FALSE(report::FormatByName(L""));
}

// The lists show the moment a switch went off in local time; CSV and JSON write it in UTC, the
// same on every machine, and the text keeps what the list shows.
TEST(ReportStartupCell, CsvAndJsonWriteItsPortableFormAndTheTextTheShownOne)
{
    Row row = RegistryRow(L"Tool", L"tool.exe");
    row.cells[6] = L"Off since 12/24/2026 7:00 AM (also disabled here)";
    row.portableStartup = L"Off since 2026-12-24T05:00:00Z (also disabled here)";
    const std::vector<Row> rows{row};
    const auto csv = ReadCsv(report::FormatCsv(rows));
    ASSERT_FALSE(csv.error) << *csv.error;
    EXPECT_EQ(csv.records[1][7], "Off since 2026-12-24T05:00:00Z (also disabled here)");
    EXPECT_EQ(nlohmann::json::parse(report::FormatJson(rows))[0]["Windows Startup"],
              "Off since 2026-12-24T05:00:00Z (also disabled here)");
    EXPECT_NE(report::FormatReport(report::Format::Text, rows).find("Windows Startup:  Off since 12/24/2026 7:00 AM"),
              std::string::npos);
}
