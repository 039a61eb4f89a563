// Registry values that are not strings, as the user and a script see them: named with their
// data in the list, in the text, CSV and JSON exports and in the console program's listing,
// never as characters of their bytes; and left in the registry when Disable is asked.
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/ConsoleProgram.h"
#include "support/CsvReader.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "win/Format.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace testing_support;

namespace {

// Tree path of the leaf that lists the key the fixture writes to (locations::kRunKey64 under
// HKEY_CURRENT_USER). The dialog tests select it and the console test passes it as --location, so
// path and key must go on naming the same place.
const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";

// One registry value and the exact text expected for it. The name is also the lookup key in
// ExpectEveryCase, which takes the first match, so names must stay unique; what only labels a
// failure.
struct TypedCase {
    const char* what;
    std::wstring name;
    DWORD type;
    std::vector<BYTE> bytes;
    std::wstring shown;
};

std::vector<BYTE> Bytes(std::initializer_list<BYTE> bytes)
{
    return bytes;
}

// The bytes count up from first instead of repeating it, and wrap after 0xFF: Repeated(0, 65)
// gives 00, 01 and so on to 40 in hexadecimal. Distinct neighbours let a dropped or swapped byte
// show.
std::vector<BYTE> Repeated(BYTE first, size_t count)
{
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<BYTE>(first + i);
    }
    return bytes;
}

// The string's own storage as bytes, two for each wchar_t on Windows. No terminator is added, so a
// case has exactly the nulls its string holds, which is how an unterminated multi-string can be
// written.
std::vector<BYTE> Utf16(const std::wstring& text)
{
    const auto* first = reinterpret_cast<const BYTE*>(text.data());
    return {first, first + text.size() * sizeof(wchar_t)};
}

// The expected dump of Repeated(0, count): each byte equals its index, so the index itself is
// printed, and 3 gives "00 01 02". This holds up to 256, after which the bytes wrap and the index
// does not.
std::wstring FirstBytesShown(size_t count)
{
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        text += (i == 0 ? L"" : L" ") + win::Format(L"%02X", static_cast<unsigned>(i));
    }
    return text;
}

// Strings with nulls inside are built with an explicit length, since a plain literal would stop at
// the first null. The length counts the nulls: "first", "second", the null after each and the
// closing one make 5 + 1 + 6 + 1 + 1 = 14.
std::vector<TypedCase> TypedCases()
{
    // Numbers are stored low byte first: 02 00 00 00 01 00 00 00 reads as 0x0000000100000002,
    // which is 4294967298. A dword of the wrong size has no number to show and is expected as
    // plain bytes. The 64 and 65 byte cases sit on either side of the cut: only the longer one
    // ends in an ellipsis.
    return {
        {"dword 1", L"Dword", REG_DWORD, Bytes({1, 0, 0, 0}), L"(REG_DWORD) 0x00000001 (1)"},
        {"dword, every bit", L"DwordMax", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         L"(REG_DWORD) 0xFFFFFFFF (4294967295)"},
        {"dword of three bytes", L"DwordShort", REG_DWORD, Bytes({0x0A, 0x0B, 0x0C}), L"(REG_DWORD) 0A 0B 0C"},
        {"qword", L"Qword", REG_QWORD, Bytes({0x02, 0, 0, 0, 0x01, 0, 0, 0}),
         L"(REG_QWORD) 0x0000000100000002 (4294967298)"},
        {"binary", L"Binary", REG_BINARY, Bytes({0x01, 0x02, 0x0A}), L"(REG_BINARY) 01 02 0A"},
        {"binary of 64 bytes", L"Binary64", REG_BINARY, Repeated(0, 64), L"(REG_BINARY) " + FirstBytesShown(64)},
        {"binary of 65 bytes", L"Binary65", REG_BINARY, Repeated(0, 65),
         L"(REG_BINARY) " + FirstBytesShown(64) + L" \u2026"},
        {"empty binary", L"BinaryEmpty", REG_BINARY, {}, L"(REG_BINARY)"},
        {"multi-string", L"Multi", REG_MULTI_SZ, Utf16(std::wstring(L"first\0second\0\0", 14)),
         L"(REG_MULTI_SZ) first | second"},
        {"multi-string without its end", L"MultiOpen", REG_MULTI_SZ, Utf16(std::wstring(L"one\0two", 7)),
         L"(REG_MULTI_SZ) one | two"},
        {"multi-string holding a tab", L"MultiTab", REG_MULTI_SZ, Utf16(std::wstring(L"a\tb\0\0", 5)),
         L"(REG_MULTI_SZ) a\u2409b"},
        {"none", L"None", REG_NONE, {}, L"(REG_NONE)"},
        {"big-endian dword", L"BigEndian", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 1}),
         L"(type 0x00000005) 00 00 00 01"},
        {"string, as stored", L"Text", REG_SZ, Utf16(std::wstring(L"C:\\tool.exe\0", 12)), L"C:\\tool.exe"},
    };
}

// Stricter than HoldsControlByte: line ends count too, because a list cell is a single line. The
// visible tab symbol U+2409 passes, while a real tab does not.
bool HoldsControlCharacter(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

// Bytes below 0x20 other than the line ends that the forms are written with.
bool HoldsControlByte(const std::string& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // bytes; the first byte of the ellipsis, 0xE2, would compare as -30.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F;
    });
}

class TypedValues : public ::testing::Test {
protected:
    // Writes every case before a test body runs, so a dialog or console program started there
    // finds them all. The members declared below are initialised before this body.
    TypedValues()
    {
        for (const TypedCase& c : cases) {
            run.Set(c.name, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        }
    }

    // Every case's shown text, found under its name in records of name to command.
    void ExpectEveryCase(const std::vector<std::pair<std::string, std::string>>& records) const
    {
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(c.what);
            const auto found = std::find_if(records.begin(), records.end(),
                                            [&](const auto& record) { return record.first == win::ToUtf8(c.name); });
            // Guards the dereference below. A missing name ends this function only: later cases go
            // unchecked, but the calling test carries on. Records that match no case are not
            // reported.
            ASSERT_NE(found, records.end());
            EXPECT_EQ(found->second, win::ToUtf8(c.shown));
        }
    }

    const std::vector<TypedCase> cases = TypedCases();
    ScratchKey run{HKEY_CURRENT_USER, locations::kRunKey64};
};

std::vector<std::pair<std::string, std::string>> CsvNamesAndCommands(const std::string& csv)
{
    const CsvRead read = ReadCsv(csv);
    EXPECT_FALSE(read.error) << *read.error;
    std::vector<std::pair<std::string, std::string>> records;
    // Without this, an empty read would make records[0] below invalid.
    if (read.records.empty()) {
        return records;
    }
    const auto& headings = read.records[0];
    // Columns are found by heading, so their order may change. A heading that is absent gives the
    // heading count as its index, and at() then throws for a row no longer than the headings.
    const auto column = [&](const char* heading) {
        return static_cast<size_t>(std::find(headings.begin(), headings.end(), heading) - headings.begin());
    };
    const size_t name = column("Entry Name");
    const size_t command = column("Entry Data (Command)");
    // Row 0 holds the headings.
    for (size_t row = 1; row < read.records.size(); ++row) {
        records.emplace_back(read.records[row].at(name), read.records[row].at(command));
    }
    return records;
}

std::vector<std::pair<std::string, std::string>> JsonNamesAndCommands(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> records;
    // parse throws on malformed JSON, which fails the test. Iteration expects an array of objects,
    // one for each entry.
    for (const auto& record : nlohmann::json::parse(text)) {
        records.emplace_back(record["Entry Name"].get<std::string>(), record["Entry Data (Command)"].get<std::string>());
    }
    return records;
}

// The text form's blocks as "Entry Name: x" and "Entry Data (Command):  y" lines.
std::vector<std::pair<std::string, std::string>> TextNamesAndCommands(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> records;
    const std::string nameLabel = "Entry Name: ";
    const std::string commandLabel = "Entry Data (Command):  ";
    // For "Entry Name: Dword" the label takes 12 characters and the rest up to the line end is the
    // name. The command is searched for after that line end, so it belongs to the same block. Both
    // values stop at the first line end, so a break written inside a value would cut it short and
    // fail the comparison.
    for (size_t at = text.find(nameLabel); at != std::string::npos; at = text.find(nameLabel, at + 1)) {
        const size_t nameEnd = text.find("\r\n", at);
        const size_t command = text.find(commandLabel, nameEnd) + commandLabel.size();
        records.emplace_back(text.substr(at + nameLabel.size(), nameEnd - at - nameLabel.size()),
                             text.substr(command, text.find("\r\n", command) - command));
    }
    return records;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    return ReadFileBytes(path.wstring());
}

} // namespace

TEST_F(TypedValues, ListShowsEachAsWhatItIs)
{
    MainDialogDriver driver;
    driver.SelectNode(kRunLeaf);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Row& row : driver.EntryRows()) {
        for (const std::wstring& cell : row) {
            EXPECT_FALSE(HoldsControlCharacter(cell)) << win::ToUtf8(cell);
        }
        // With a single leaf selected the name is column 0 and the command column 1; a parent of
        // several leaves puts "Location" first.
        shown.emplace_back(win::ToUtf8(row[0]), win::ToUtf8(row[1]));
    }
    ExpectEveryCase(shown);
}

TEST_F(TypedValues, EveryExportFormWritesTheShownTextAndNoControlCharacter)
{
    // The process id keeps test programs running side by side out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nolt-typed-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    {
        // This scope closes the dialog and the prompts before the folder is removed.
        MainDialogDriver driver;
        RecordingPrompts prompts;
        driver.SelectNode(kRunLeaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        const struct {
            const wchar_t* file;
            std::vector<std::pair<std::string, std::string>> (*read)(const std::string&);
        } forms[] = {{L"rows.txt", TextNamesAndCommands}, {L"rows.csv", CsvNamesAndCommands},
                     {L"rows.json", JsonNamesAndCommands}};
        for (const auto& form : forms) {
            SCOPED_TRACE(win::ToUtf8(form.file));
            // Set before the command, which takes its answer from prompts. The path is all that
            // changes between rounds, so the file's extension is what tells the forms apart.
            prompts.savePath = (folder / form.file).wstring();
            driver.Command(ID_TOOLS_EXPORT);
            std::string bytes = ReadBytes(folder / form.file);
            // Takes off a UTF-8 byte order mark if there is one; rfind from position 0 matches at
            // the very start only.
            if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
                bytes.erase(0, 3);
            }
            EXPECT_FALSE(HoldsControlByte(bytes));
            ExpectEveryCase(form.read(bytes));
        }
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a leftover file cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(TypedValues, ConsoleListingWritesTheShownTextAndNoControlCharacter)
{
    const struct {
        const wchar_t* format;
        std::vector<std::pair<std::string, std::string>> (*read)(const std::string&);
    } forms[] = {{L"text", TextNamesAndCommands}, {L"csv", CsvNamesAndCommands}, {L"json", JsonNamesAndCommands}};
    for (const auto& form : forms) {
        SCOPED_TRACE(win::ToUtf8(form.format));
        const ConsoleRun result = RunConsoleProgram({L"list", L"--format", form.format, L"--location", kRunLeaf});
        // Stops at the first format that fails, with the program's own error text, as there would
        // be no listing to read.
        ASSERT_EQ(result.exitCode, 0) << result.error;
        EXPECT_FALSE(HoldsControlByte(result.out));
        ExpectEveryCase(form.read(result.out));
    }
}

// As before: the store holds text only, so Disable leaves them where they are, byte for byte;
// and Remove, which compares what is shown with what is there, still takes them away.
TEST_F(TypedValues, StayInTheRegistryWhenDisabledAndAreRemovedWhenAsked)
{
    // As the registry holds them: Wine ends a multi-string that was written without its end.
    std::vector<std::optional<win::RegistryData>> before;
    for (const TypedCase& c : cases) {
        // Kept in the order of cases, so that before[i] belongs to cases[i] in the loop below.
        before.push_back(run.Get(c.name));
    }
    MainDialogDriver driver;
    RecordingPrompts prompts;
    driver.SelectNode(kRunLeaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_DISABLE);
    for (size_t i = 0; i < cases.size(); ++i) {
        const TypedCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto stored = run.Get(c.name);
        if (c.type == REG_SZ) {
            EXPECT_FALSE(stored) << "a string moves to the store";
            continue;
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, c.type);
        EXPECT_EQ(stored->bytes, before[i]->bytes);
        // The quotes make the match exact: "Dword" in quotes is not found inside a quoted
        // "DwordMax".
        EXPECT_NE(prompts.AllText().find(L"\"" + c.name + L"\""), std::wstring::npos) << "not named in the message";
    }

    driver.SelectNode(kRunLeaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_REMOVE);
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The string case is already gone from the key since Disable, so this tests Remove on the
        // other types only.
        EXPECT_FALSE(run.Get(c.name)) << win::ToUtf8(prompts.AllText());
    }
    EXPECT_TRUE(driver.EntryRows().empty());
}
