// The console program as built, run under Wine in the test's prefix: the listing of registry
// keys, store and Startup folders that the test made, read back exactly from CSV and JSON; the
// choice of locations; command lines it does not understand; output it cannot write; and,
// in-process through the registry seam, a location that cannot be read.
#include "cli/Listing.h"
#include "cli/Run.h"
#include "cli/Streams.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "locations/StartupSwitch.h"
#include "win/Clock.h"
#include "support/ConsoleProgram.h"
#include "support/CsvReader.h"
#include "support/Fixtures.h"
#include "support/FaultyRegistry.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Format.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <map>

using namespace testing_support;

namespace {

const std::wstring kRunKey = locations::kRunKey64;
// These locations end in a backslash, as the Location cells of the listing do, so they can be
// compared with the cells directly.
const std::wstring kEnabledRun64 = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
// "LocalUser" in the tree is the machine's side: its rows have the root HKEY_LOCAL_MACHINE, and
// the fixture fills it through that hive.
const std::wstring kEnabledRunOnce32 = L"Startup Entries\\Enabled Entries\\Registry\\LocalUser\\RunOnce\\32Bit\\";
const std::wstring kDisabledRun64 = L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
const std::wstring kCurrentUserFolder = L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User\\";

using Record = std::map<std::string, std::string>;  // column name to cell, as UTF-8

std::string U8(const std::wstring& text) { return win::ToUtf8(text); }

// A text that is not JSON, or a cell that is not a string, makes the library throw, which gtest
// reports as a failure. The records keep the order of the array.
std::vector<Record> RecordsFromJson(const std::string& text)
{
    std::vector<Record> records;
    const auto json = nlohmann::json::parse(text);
    EXPECT_TRUE(json.is_array());
    for (const auto& object : json) {
        Record record;
        for (const auto& [key, value] : object.items()) {
            record[key] = value.get<std::string>();
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Returns the first match as a pointer into the caller's vector, so that vector has to outlive its
// use. An empty name finds the row of a key's default value. A record without one of the two
// columns makes at() throw.
const Record* FindRecord(const std::vector<Record>& records, const std::wstring& location, const std::wstring& name)
{
    for (const Record& record : records) {
        if (record.at("Location") == U8(location) && record.at("Entry Name") == U8(name)) {
            return &record;
        }
    }
    return nullptr;
}

std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    // FALSE means the folder is not created. ASSERT cannot be used in a function that returns a
    // value, so a failure is recorded here and the caller goes on with an empty path.
    EXPECT_TRUE(::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE));
    return path;
}

struct Entry {
    // Shown in failure messages in place of the name, which may be empty or 32767 characters long.
    const char* what;
    std::wstring name;
    std::wstring command;
};

// Names and commands a script must get back exactly; the lone surrogate as U+FFFD.
std::vector<Entry> HostileEntries()
{
    return {
        {"comma and quotes", L"Tool, \"the\" one", L"\"C:\\Program Files\\Tool\\tool.exe\" /a,b \"c\""},
        {"equals", L"a=b", L"x.exe --opt=1"},
        {"line breaks in data", L"Breaks", L"first\r\nsecond\nthird"},
        {"emoji", L"Smile \xD83D\xDE00", L"\xD83D\xDE00.exe"},
        {"outer blanks", L" spaced ", L"  padded.exe  "},
        {"32767 characters", L"Long", L"C:\\" + std::wstring(32764, L'l')},
        {"the default value", L"", L"default.exe"},
    };
}

class ConsoleListing : public ::testing::Test {
protected:
    // The members declared below are constructed before this body runs, so the keys, the store and
    // the folder are ready to be filled.
    ConsoleListing()
    {
        for (const Entry& entry : HostileEntries()) {
            run.SetString(entry.name, entry.command);
        }
        // Kept out of HostileEntries because it does not come back as it was set: a high surrogate
        // in the name and a low one in the data, neither with its other half, are both listed as
        // U+FFFD.
        run.SetString(L"Lone \xD800 surrogate", L"lone\xDC00.exe");
        runOnce.SetString(L"Machine once", L"once.exe");
        // The store's data starts after the "=", with its quotes, so the expected cell is
        // "stored.exe" -x with the quotes kept.
        store.WriteText(L"[HKEY_CURRENT_USER\\" + kRunKey + L"]\r\nStored, one=\"stored.exe\" -x\r\n");
        // A file with version information, so that the company and trademark cells have something
        // to show. The comma in its new name needs quoting in CSV.
        startupFolder.CopyFixture(L"version_0409.dll", L"Tool, v2.dll");
    }

    // Every row the test made, found in the records with each of its cells.
    void ExpectEveryRow(const std::vector<Record>& records) const
    {
        for (const Entry& entry : HostileEntries()) {
            const Record* record = FindRecord(records, kEnabledRun64, entry.name);
            // A missing row ends this function but not the test that called it; gtest still counts
            // the test as failed.
            ASSERT_NE(record, nullptr) << entry.what;
            EXPECT_EQ(record->at("Entry Data (Command)"), U8(entry.command)) << entry.what;
            EXPECT_EQ(record->at("Root"), "HKEY_CURRENT_USER");
            EXPECT_EQ(record->at("Type"), "Run");
            EXPECT_EQ(record->at("Status"), "Enabled");
            EXPECT_EQ(record->at("Full Path"), U8(kRunKey));
            // Registry rows leave File Path empty, and the row of the Startup folder file below
            // leaves the command empty: the two kinds share one set of columns.
            EXPECT_EQ(record->at("File Path"), "");
        }
        const Record* lone = FindRecord(records, kEnabledRun64, L"Lone \xFFFD surrogate");
        ASSERT_NE(lone, nullptr) << "the row with a lone surrogate is dropped";
        EXPECT_EQ(lone->at("Entry Data (Command)"), U8(L"lone\xFFFD.exe"));

        const Record* once = FindRecord(records, kEnabledRunOnce32, L"Machine once");
        ASSERT_NE(once, nullptr);
        EXPECT_EQ(once->at("Root"), "HKEY_LOCAL_MACHINE");
        EXPECT_EQ(once->at("Full Path"), U8(locations::kRunOnceKey32));

        const Record* stored = FindRecord(records, kDisabledRun64, L"Stored, one");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->at("Entry Data (Command)"), "\"stored.exe\" -x");
        EXPECT_EQ(stored->at("Status"), "Disabled");

        const Record* file = FindRecord(records, kCurrentUserFolder, L"Tool, v2.dll");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->at("File Path"), U8(startupFolder.Shown(L"Tool, v2.dll")));
        EXPECT_EQ(file->at("Company Name"), "CompanyName 040904B0");
        EXPECT_EQ(file->at("Legal Trademarks"), "LegalTrademarks 040904B0");
        EXPECT_EQ(file->at("Entry Data (Command)"), "");
    }

    ScratchKey run{HKEY_CURRENT_USER, kRunKey};
    ScratchKey runOnce{HKEY_LOCAL_MACHINE, locations::kRunOnceKey32};
    ScopedStoreFile store;
    StartupFolderFiles startupFolder;
};

} // namespace

TEST_F(ConsoleListing, CsvToTheStandardOutputGivesBackEveryCellWithoutAByteOrderMark)
{
    // The registry keeps the lone surrogate, so the program really meets one.
    bool lone = false;
    for (const auto& [name, data] : run.StringValues()) {
        lone = lone || name == L"Lone \xD800 surrogate";
    }
    ASSERT_TRUE(lone);
    const ConsoleRun result = RunConsoleProgram({L"list", L"--format", L"csv"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.error, "");
    // "Location," is nine characters long. A byte order mark in front would shift them and fail
    // the comparison.
    EXPECT_EQ(result.out.substr(0, 9), "Location,");
    ExpectEveryRow(ReadCsvByHeading(result.out));
}

TEST_F(ConsoleListing, JsonToTheStandardOutputGivesBackEveryCell)
{
    // The option is joined to its value by "=" and the value is in capitals; the test above uses
    // the form with two arguments and small letters.
    const ConsoleRun result = RunConsoleProgram({L"list", L"--format=JSON"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out.substr(0, 1), "[");
    ExpectEveryRow(RecordsFromJson(result.out));
}

TEST_F(ConsoleListing, OutReplacesTheFileWithTheSameRecordsAndACsvByteOrderMark)
{
    const std::wstring path = ShellFolder(CSIDL_APPDATA) + L"\\listing.csv";
    // Old content that is easy to recognise: if the file were written over without being cut or
    // replaced, a run of this letter would remain after the listing.
    ASSERT_EQ(win::Files::Real().WriteNewFile(path, std::string(100000, 'o')), 0u);
    const ConsoleRun result = RunConsoleProgram({L"list", L"--format", L"csv", L"--out", path});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "");
    std::string bytes;
    ASSERT_EQ(win::ReadWholeFile(path, bytes), 0u);
    ::DeleteFileW(path.c_str());
    // The mark is checked before it is cut off. Left in place, it would become part of the first
    // heading and the Location column would not be found.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.find("ooo"), std::string::npos) << "the old content stayed";
    ExpectEveryRow(ReadCsvByHeading(bytes.substr(3)));
}

TEST_F(ConsoleListing, TextNamesEachRowsLocationInItsBlock)
{
    const ConsoleRun result = RunConsoleProgram({L"list", L"--location", kEnabledRunOnce32});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    // The fixture puts a single row in this location, so the whole output can be compared. Columns
    // without a value, such as File Path, have no line. Nothing called once.exe is there to be
    // found, hence the last label.
    EXPECT_EQ(result.out,
              "=============================================================\r\n"
              "Location: " + U8(kEnabledRunOnce32) + "\r\n"
              "Entry Name: Machine once\r\n"
              "Entry Data (Command):  once.exe\r\n"
              "Root:  HKEY_LOCAL_MACHINE\r\n"
              "Type:  RunOnce\r\n"
              "Status:  Enabled\r\n"
              "Full Path:  " + U8(locations::kRunOnceKey32) + "\r\n"
              "Windows Startup:  program not found\r\n"
              "=============================================================\r\n");
}

TEST_F(ConsoleListing, LocationNamesANodeWithOrWithoutItsLastBackslashAndInAnyCase)
{
    struct Case {
        std::wstring location;
        // In the order they appear, with neighbouring rows of the same location counted once.
        std::vector<std::wstring> locations;  // of the rows listed
    };
    const std::wstring leafWithout = kDisabledRun64.substr(0, kDisabledRun64.size() - 1);
    // An inner node lists what lies below it. The fixture stores one entry and puts one file in a
    // Startup folder, so "Disabled Entries" and "Startup Folders" each come down to one leaf.
    const Case cases[] = {
        {kDisabledRun64, {kDisabledRun64}},
        {leafWithout, {kDisabledRun64}},
        {win::ToLower(kEnabledRunOnce32), {kEnabledRunOnce32}},
        {L"Startup Entries\\Disabled Entries", {kDisabledRun64}},
        {L"Startup Entries\\Enabled Entries\\Startup Folders\\", {kCurrentUserFolder}},
    };
    for (const Case& c : cases) {
        const ConsoleRun result = RunConsoleProgram({L"list", L"--format", L"json", L"--location", c.location});
        EXPECT_EQ(result.exitCode, 0) << U8(c.location) << result.error;
        std::vector<std::wstring> listed;
        for (const Record& record : RecordsFromJson(result.out)) {
            const std::wstring location = win::FromUtf8(record.at("Location"));
            // Compares with the last location alone. If the rows of a location were split by those
            // of another, it would appear twice and the comparison would fail.
            if (listed.empty() || listed.back() != location) {
                listed.push_back(location);
            }
        }
        EXPECT_EQ(listed, c.locations) << U8(c.location);
    }
}

TEST(ConsoleProgram, ACommandLineItDoesNotUnderstandGivesTheUsageAndCodeTwo)
{
    // The first line has no arguments at all. An option given twice is refused even with the same
    // value and in another case, as in --format=csv --FORMAT=csv. "Regis" shows that the start of
    // a node's name does not match. Options must suit the verb: list takes no --name, remove no
    // --format, and --yes takes no value.
    const std::vector<std::vector<std::wstring>> lines = {
        {},
        {L"lis"},
        {L"list", L"--format", L"xml"},
        {L"list", L"--format"},
        {L"list", L"--name", L"x"},
        {L"list", L"--yes"},
        {L"list", L"--out=a.csv", L"--out=b.csv"},
        {L"list", L"--format", L"csv", L"--format", L"json"},
        {L"list", L"--format=csv", L"--FORMAT=csv"},
        {L"list", L"--location", kEnabledRun64, L"--location=" + kEnabledRun64},
        {L"list", L"--location", L"Startup Entries\\Nowhere"},
        {L"list", L"--location", L"Startup Entries\\Enabled Entries\\Regis"},
        {L"list", L"extra"},
        {L"disable", L"--name", L"x"},
        {L"enable", L"--location", kDisabledRun64},
        {L"remove", L"--location", kEnabledRun64, L"--name", L"x", L"--format", L"csv"},
        {L"disable", L"--yes=no", L"--location", kEnabledRun64, L"--name", L"x"},
    };
    for (const auto& line : lines) {
        // Puts each argument in brackets, for example [list][--format], so that the failing line
        // can be told from the others, even the one without arguments, which shows nothing.
        std::string shown;
        for (const std::wstring& argument : line) {
            shown.append(1, '[').append(U8(argument)).append(1, ']');
        }
        const ConsoleRun result = RunConsoleProgram(line);
        EXPECT_EQ(result.exitCode, 2) << shown;
        // A script that reads the standard output gets nothing it could take for a listing.
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.error.find("Usage:"), std::string::npos) << shown << result.error;
    }
}

TEST(ConsoleProgram, OutThatCannotBeWrittenIsNamedWithCodeOneAndLeavesNothing)
{
    const std::wstring appData = ShellFolder(CSIDL_APPDATA);
    const std::wstring cases[] = {
        appData + L"\\No such folder\\listing.csv",  // its folder is not there
        appData,                                       // a folder, not a file
    };
    for (const std::wstring& path : cases) {
        const ConsoleRun result = RunConsoleProgram({L"list", L"--format", L"csv", L"--out", path});
        EXPECT_EQ(result.exitCode, 1) << U8(path);
        EXPECT_NE(result.error.find("Could not write \"" + U8(path) + "\""), std::string::npos) << result.error;
        EXPECT_EQ(result.out, "");
        // A failed write may not leave a file behind under the wanted path with .new added.
        EXPECT_FALSE(win::IsExistingFile(path + L".new"));
    }
    // The second case named this folder as the output file, and it has to be there still.
    EXPECT_TRUE(win::IsDirectory(appData));
}

TEST(ConsoleProgram, HelpGoesToTheStandardOutputWithCodeZero)
{
    // Spellings from both Unix and Windows habits, with -H to show that case does not matter.
    for (const wchar_t* help : {L"help", L"-h", L"--help", L"/?", L"-H"}) {
        const ConsoleRun result = RunConsoleProgram({help});
        EXPECT_EQ(result.exitCode, 0) << U8(help);
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << U8(help);
        EXPECT_NE(result.out.find("NoltStartupManagerCli locations"), std::string::npos) << U8(help);
        EXPECT_EQ(result.error, "") << U8(help);
    }
    // Help takes nothing after it, as before.
    EXPECT_EQ(RunConsoleProgram({L"-h", L"--yes"}).exitCode, 2);
}

TEST(ConsoleProgram, LocationsPrintsEveryNodeOfTheTreeALineEachAndListTakesEachOfThem)
{
    const ConsoleRun result = RunConsoleProgram({L"locations"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.error, "");
    std::vector<std::wstring> printed;
    const std::wstring out = win::FromUtf8(result.out);
    // Cuts the output at each line break and skips its two characters. The loop ends when "at"
    // reaches the size of the text, so the last line needs a break too, and no empty entry follows
    // it.
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find(L"\r\n", at);
        ASSERT_NE(end, std::wstring::npos) << "the last line has no line break";
        printed.push_back(out.substr(at, end - at));
        at = end + 2;
    }
    std::vector<std::wstring> nodes;
    for (const locations::Node& node : locations::Nodes()) {
        // The table's paths end in a backslash and the printed ones do not, so the last character
        // is dropped. The comparison below covers the order as well as the names.
        nodes.push_back(node.path.substr(0, node.path.size() - 1));
    }
    EXPECT_EQ(printed, nodes);
    // The comparison above takes its paths from the table and would follow any change there. These
    // three are written out, so losing or renaming one of them fails here.
    for (const wchar_t* path : {L"Startup Entries", L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit",
                                L"Startup Entries\\Enabled Entries\\Startup Folders\\All Users"}) {
        EXPECT_NE(std::find(printed.begin(), printed.end(), path), printed.end()) << U8(path);
    }
    EXPECT_EQ(std::find(printed.begin(), printed.end(), L"Startup Entries\\Nowhere"), printed.end());
    // Each printed path is one --location takes; in this process, so thirty listings stay quick.
    for (const std::wstring& path : printed) {
        const ConsoleRun listed = RunConsoleInProcess({L"list", L"--format", L"json", L"--location", path});
        EXPECT_EQ(listed.exitCode, 0) << U8(path) << listed.error;
    }
    EXPECT_EQ(RunConsoleProgram({L"locations", L"--format", L"csv"}).exitCode, 2);
}

// The form of --out's file follows its extension unless --format names one, as Export's does.
TEST_F(ConsoleListing, OutTakesTheFormItsExtensionNamesUnlessFormatIsGiven)
{
    enum class Form { Text, Csv, Json };
    struct Case {
        const wchar_t* file;
        std::vector<std::wstring> format;  // the --format option, when given
        Form form;
    };
    // The last extension decides, in any case: cli.csv.json gives JSON. An unknown extension or
    // none gives text. With --format the extension no longer counts, as in cli.txt written as
    // JSON.
    const Case cases[] = {
        {L"cli.csv", {}, Form::Csv},
        {L"cli.CSV", {}, Form::Csv},
        {L"cli.json", {}, Form::Json},
        {L"cli.txt", {}, Form::Text},
        {L"cli.log", {}, Form::Text},
        {L"cli", {}, Form::Text},
        {L"cli.csv.json", {}, Form::Json},
        {L"cli.csv", {L"--format", L"text"}, Form::Text},
        {L"cli.txt", {L"--format=json"}, Form::Json},
        {L"cli.json", {L"--format", L"csv"}, Form::Csv},
    };
    const std::wstring folder = ShellFolder(CSIDL_APPDATA);
    for (const Case& c : cases) {
        const std::wstring path = folder + L"\\" + c.file;
        std::vector<std::wstring> line = {L"list", L"--location", kEnabledRunOnce32, L"--out", path};
        // Adds nothing when the case has no --format, which leaves the choice to the extension.
        line.insert(line.end(), c.format.begin(), c.format.end());
        const ConsoleRun result = RunConsoleProgram(line);
        EXPECT_EQ(result.exitCode, 0) << U8(c.file) << result.error;
        std::string bytes;
        ASSERT_EQ(win::ReadWholeFile(path, bytes), 0u) << U8(c.file);
        ::DeleteFileW(path.c_str());
        // The forms are told apart by their first bytes: the byte order mark for CSV, the opening
        // bracket of the array for JSON, and for text its line of equals signs, with no mark
        // before it.
        switch (c.form) {
        case Form::Csv:
            EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << U8(c.file);
            EXPECT_NE(bytes.find("Location,Entry Name"), std::string::npos) << U8(c.file);
            break;
        case Form::Json:
            EXPECT_EQ(bytes.substr(0, 1), "[") << U8(c.file);
            break;
        default:
            EXPECT_EQ(bytes.substr(0, 5), "=====") << U8(c.file);
            EXPECT_NE(bytes.find("Location: " + U8(kEnabledRunOnce32)), std::string::npos) << U8(c.file);
            break;
        }
    }
}

// Wine grants every right, so a key that cannot be read comes from the registry seam, and the
// program's run is the same function called in this process.
TEST(ConsoleListingFaults, ALocationThatCannotBeReadIsNamedAndTheOthersAreStillListed)
{
    ScratchKey machineRun(HKEY_LOCAL_MACHINE, locations::kRunKey32);
    machineRun.SetString(L"Still listed", L"still.exe");
    FaultyRegistry registry;
    // The key path is given without a root, so the fault strikes under HKEY_CURRENT_USER and
    // HKEY_LOCAL_MACHINE alike. That is why two locations are expected in the error output. The
    // 32-bit key has another path and stays readable.
    registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, locations::kRunKey64);

    const ConsoleRun result = RunConsoleInProcess({L"list", L"--format", L"csv"});
    const std::string& error = result.error;
    EXPECT_EQ(result.exitCode, cli::kExitIncomplete);
    for (const char* leaf : {"CurrentUser\\Run\\64Bit\\", "LocalUser\\Run\\64Bit\\"}) {
        EXPECT_NE(error.find("Could not read \"Startup Entries\\Enabled Entries\\Registry\\" + std::string(leaf) + "\""),
                  std::string::npos)
            << error;
    }
    // The records are a temporary that lives until the end of this statement, long enough to
    // compare the pointer with nullptr.
    EXPECT_NE(FindRecord(ReadCsvByHeading(result.out), L"Startup Entries\\Enabled Entries\\Registry\\LocalUser\\Run\\32Bit\\",
                         L"Still listed"),
              nullptr);
}

// A console is given characters, whatever its code page; a file the same text as UTF-8 bytes.
TEST(ConsoleOutput, AConsoleGetsCharactersAndAFileGetsUtf8)
{
    // Cyrillic, Chinese and the check mark are not in code page 437, which is set below. Text that
    // went through the code page would lose them.
    const std::wstring text = L"Stra\u00DFe \u0418\u043C\u044F \u4E2D\u6587 \u2713";
    ::FreeConsole();
    // A process can have one console at most, and this call fails while it has one. That is why
    // the test lets go of any it was started with first.
    ASSERT_TRUE(::AllocConsole()) << "no console: " << ::GetLastError();
    // A screen buffer of its own starts out blank, so the text stands at its first cell. The read
    // access is for reading the characters back.
    const win::UniqueKernelHandle screen(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                                     CONSOLE_TEXTMODE_BUFFER, nullptr));
    ASSERT_TRUE(screen) << "no console: " << ::GetLastError();
    ASSERT_TRUE(::SetConsoleOutputCP(437));
    EXPECT_EQ(cli::WriteText(screen.get(), text), 0u);
    std::wstring shown(text.size(), L'\0');
    DWORD read = 0;
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(screen.get(), shown.data(), static_cast<DWORD>(shown.size()), {0, 0}, &read));
    // Compares just the characters that were really read, so a short read shows up as a
    // difference.
    EXPECT_EQ(shown.substr(0, read), text);

    const std::wstring path = ShellFolder(CSIDL_APPDATA) + L"\\console.txt";
    {
        // The handle is opened without sharing, so the block has to close it before the file is
        // read below.
        const win::UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_EQ(cli::WriteText(file.get(), text), 0u);
    }
    std::string bytes;
    EXPECT_EQ(win::ReadWholeFile(path, bytes), 0u);
    ::DeleteFileW(path.c_str());
    // The bytes must be equal as a whole, so a byte order mark in front would fail here too.
    EXPECT_EQ(bytes, U8(text));
}

TEST(ConsoleProgram, IsAConsoleProgramSoShellsWaitForIt)
{
    std::string bytes;
    // The environment variable gives the path of the built program, whose header is read straight
    // from its bytes.
    ASSERT_EQ(win::ReadWholeFile(PathFromEnvironment(L"NOLT_CLI"), bytes), 0u);
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    // The DOS header says where the NT headers begin. Both sizes are checked before the bytes are
    // read as structures, so a file cut short fails the test instead of being read past its end.
    ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), bytes.size());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    // The command prompt waits for a program of the console subsystem but not for one of the
    // window subsystem, whose output and exit code would then come too late for a script.
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

// Windows' switch of an entry turned off at a known moment: CSV and JSON give it in UTC, the
// same on every machine; the text as the list shows it, in local time.
TEST(ConsoleListingSwitch, TheMomentASwitchWentOffIsWrittenInUtcInCsvAndJson)
{
    ScratchKey run(HKEY_CURRENT_USER, kRunKey);
    // A program that exists in the Wine prefix, so the cell holds the switch's state and no remark
    // about a missing program.
    run.SetString(L"Switched", L"C:\\windows\\notepad.exe");
    ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\Run");
    // The fields are those of SYSTEMTIME: year 2026, month 12, weekday 4, day 24, hour 5, then
    // zeros. They come out as 2026-12-24T05:00:00Z. The returned FILETIME serves the local form at
    // the end.
    const FILETIME off = SetSwitchOffAt(switches, L"Switched", {2026, 12, 4, 24, 5, 0, 0, 0});

    const ConsoleRun json = RunConsoleProgram({L"list", L"--format", L"json", L"--location", kEnabledRun64});
    EXPECT_EQ(json.exitCode, 0) << json.error;
    // Kept in a variable because FindRecord returns a pointer into it; the same goes for the CSV
    // records below.
    const std::vector<Record> fromJson = RecordsFromJson(json.out);
    const Record* record = FindRecord(fromJson, kEnabledRun64, L"Switched");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->at("Windows Startup"), "Off since 2026-12-24T05:00:00Z");

    const ConsoleRun csv = RunConsoleProgram({L"list", L"--format", L"csv", L"--location", kEnabledRun64});
    const std::vector<Record> fromCsv = ReadCsvByHeading(csv.out);
    record = FindRecord(fromCsv, kEnabledRun64, L"Switched");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->at("Windows Startup"), "Off since 2026-12-24T05:00:00Z");

    const ConsoleRun text = RunConsoleProgram({L"list", L"--location", kEnabledRun64});
    EXPECT_NE(text.out.find("Windows Startup:  Off since " + U8(win::LocalShortDateTime(off)) + "\r\n"),
              std::string::npos)
        << text.out;
}

// Thousands of rows over two locations cross every chunk the listing is read and written in:
// each form gives back every row once, in the order the registry holds them, whole.
TEST(ConsoleListingChunks, ThousandsOfRowsComeBackWholeAndInOrderInEveryForm)
{
    const ScratchKey run(HKEY_CURRENT_USER, kRunKey);
    const ScratchKey runOnce(HKEY_LOCAL_MACHINE, locations::kRunOnceKey32);
    // Their programs are looked up by several threads, a share of rows each: every tenth is there.
    for (int i = 0; i < 3000; ++i) {
        // Every seventh value gets a line break, but the + below binds closer than the ?:, so it
        // is added to the missing programs alone. Value0007 has one; Value0063 is also a multiple
        // of seven but names notepad.exe and has none.
        const std::wstring breaks = i % 7 == 0 ? L"\r\nnext line" : L"";
        run.SetString(win::Format(L"Value%04d", i),
                      i % 10 == 3 ? win::Format(L"C:\\windows\\notepad.exe /n=%d", i)
                                  : win::Format(L"\"C:\\Nowhere %d\\app.exe\" /x,\"y\"", i) + breaks);
    }
    for (int i = 0; i < 300; ++i) {
        runOnce.SetString(win::Format(L"Once%03d", i), L"once.exe");
    }
    std::vector<std::pair<std::string, std::string>> expected;  // location and name, in order
    // Reads the names back from the key instead of counting them out again, so the expected order
    // is the one in which the registry lists them.
    const auto add = [&expected](const std::wstring& location, const ScratchKey& key) {
        for (const auto& [name, data] : key.StringValues()) {
            expected.emplace_back(U8(location), U8(name));
        }
    };
    // The order of these two calls matters: the listing is expected to give the current user's Run
    // before the machine's RunOnce.
    add(kEnabledRun64, run);
    add(kEnabledRunOnce32, runOnce);
    // An inner node above both keys, so that one listing covers the two locations.
    const std::wstring registry = L"Startup Entries\\Enabled Entries\\Registry";

    const ConsoleRun csv = RunConsoleProgram({L"list", L"--format", L"csv", L"--location", registry});
    ASSERT_EQ(csv.exitCode, 0) << csv.error;
    std::vector<std::pair<std::string, std::string>> got;
    int wrongPrograms = 0;
    for (const auto& record : ReadCsvByHeading(csv.out)) {
        got.emplace_back(record.at("Location"), record.at("Entry Name"));
        const std::string& name = record.at("Entry Name");
        // The digits after "Value" give back the number used above: Value0013 is 13, which leaves
        // 3 and names notepad.exe. The name is tested first, so std::stoi does not meet a "Once"
        // name, which would make it throw.
        const bool there = name.starts_with("Value") && std::stoi(name.substr(5)) % 10 == 3;
        // The left side is true when the row has no remark about a missing program, and that
        // should be so exactly when the program is there. Value0013 without the remark gives true
        // against true and is not counted; with it, the row would be.
        if (name.starts_with("Value") && (record.at("Windows Startup").find("program not found") == std::string::npos) != there) {
            ++wrongPrograms;
        }
        if (record.at("Entry Name") == "Value0007") {
            // The quotes, the comma and the line break all lie within one cell here. A reader or
            // writer that lost track of the quoting would split it.
            EXPECT_EQ(record.at("Entry Data (Command)"), "\"C:\\Nowhere 7\\app.exe\" /x,\"y\"\r\nnext line");
        }
    }
    EXPECT_EQ(got, expected) << "CSV";
    EXPECT_EQ(wrongPrograms, 0) << "rows whose program was told wrong";

    const std::wstring path = ShellFolder(CSIDL_APPDATA) + L"\\listing.json";
    // There is no --format, so the .json extension chooses the form. The listing goes to the file,
    // which leaves the standard output to the summary.
    const ConsoleRun json = RunConsoleProgram({L"list", L"--location", registry, L"--out", path, L"--summary"});
    ASSERT_EQ(json.exitCode, 0) << json.error;
    // 3000 values and 300 more make 3300. What follows the first comma is not compared.
    EXPECT_EQ(json.out.substr(0, json.out.find(',')), "3300 entries");
    std::string bytes;
    ASSERT_EQ(win::ReadWholeFile(path, bytes), 0u);
    ::DeleteFileW(path.c_str());
    got.clear();
    for (const Record& record : RecordsFromJson(bytes)) {
        got.emplace_back(record.at("Location"), record.at("Entry Name"));
    }
    EXPECT_EQ(got, expected) << "JSON through --out";

    const ConsoleRun ndjson = RunConsoleProgram({L"list", L"--format", L"ndjson", L"--location", registry});
    ASSERT_EQ(ndjson.exitCode, 0) << ndjson.error;
    got.clear();
    // One object ends at each line feed, so a line break inside a command has to be escaped or the
    // line would not parse. A last line without its line feed would be skipped, and the comparison
    // would miss that row.
    for (size_t begin = 0, end; (end = ndjson.out.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const auto object = nlohmann::json::parse(ndjson.out.substr(begin, end - begin));
        got.emplace_back(object["Location"].get<std::string>(), object["Entry Name"].get<std::string>());
    }
    EXPECT_EQ(got, expected) << "NDJSON";

    const ConsoleRun text = RunConsoleProgram({L"list", L"--location", registry});
    ASSERT_EQ(text.exitCode, 0) << text.error;
    got.clear();
    // The leading line break ties the label to the start of a line, so the same words further
    // along a line are not taken for a new row.
    const std::string nameLabel = "\r\nEntry Name: ";
    for (size_t at = text.out.find(nameLabel); at != std::string::npos; at = text.out.find(nameLabel, at + 1)) {
        const size_t begin = at + nameLabel.size();
        // Searches backwards from the name, so it finds the location line of the same block and
        // not that of the next one. The 10 skips the ten characters of "Location: ".
        const size_t location = text.out.rfind("Location: ", at) + 10;
        got.emplace_back(text.out.substr(location, text.out.find("\r\n", location) - location),
                         text.out.substr(begin, text.out.find("\r\n", begin) - begin));
    }
    EXPECT_EQ(got, expected) << "text";
}
