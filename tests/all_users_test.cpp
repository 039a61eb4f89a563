// list --all-users under Wine: a second profile made by the test (its profile-list entry, its
// hive loaded under HKEY_USERS, its Startup folder and store) listed with its SID and rows,
// read back from NDJSON and CSV; a signed-out user's hive saved to a file with RegSaveKeyW and
// read from it (where the private load works: not under Wine); a profile whose hive file is not a hive named while the rest
// is listed; without administrator rights (through the elevation seam) exit code 2. And the
// summary line within its bound.
#include "cli/Run.h"
#include "entries/Rows.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "report/Columns.h"
#include "report/Summary.h"
#include "support/ConsoleProgram.h"
#include "support/CsvReader.h"
#include "support/RecordingElevation.h"
#include "support/ScratchKey.h"
#include "support/TempFolder.h"
#include "win/Accounts.h"
#include "win/Text.h"
#include "win/UserProfiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace testing_support;

namespace {

// Each made-up SID names a key in the profile list. This one also names the key under HKEY_USERS,
// and that shared name is what ties a profile folder to its registry values.
const std::wstring kSid = L"S-1-5-21-1111111111-2222222222-3333333333-1001";
const std::wstring kBrokenSid = L"S-1-5-21-1111111111-2222222222-3333333333-1002";
// These three are compared whole with the "Location" column, so the trailing backslash and the
// "64Bit" part must match exactly.
const std::string kEnabledRun64 = "Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
const std::string kDisabledRun64 = "Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
const std::string kUserFolder = "Startup Entries\\Enabled Entries\\Startup Folders\\Current User\\";

using Record = std::map<std::string, std::string>;

// Makes the missing parent folders first, since ofstream creates a file but no folder. Binary mode
// keeps "\r\n" as two bytes. The temporary stream closes at the end of the statement, so the bytes
// are on disk when this returns. A failed write is not reported here and would show up later as a
// missing row.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The second user: a profile folder of the test's, listed in the profile list, its hive
// loaded under HKEY_USERS as while the user is logged on.
class SecondUser {
public:
    // Gives the user one entry from each of three sources: a live Run value, a line in the
    // stored-entries file and a file in the Startup folder. ExpectSecondUsersRows looks for
    // exactly these three, so names and commands have to be changed in both places.
    SecondUser()
        : m_folder("nolt-profile-"),
          m_profile(HKEY_LOCAL_MACHINE, std::wstring(win::kProfileListKey) + L"\\" + kSid),
          m_run(HKEY_USERS, kSid + L"\\" + locations::kRunKey64)
    {
        m_profile.SetString(L"ProfileImagePath", m_folder.Path(), REG_EXPAND_SZ);
        m_run.SetString(L"Their Updater", L"C:\\windows\\system32\\notepad.exe");
        const std::filesystem::path profile(m_folder.Path());
        WriteBytes(profile / "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\their.txt", "x");
        // The section says HKEY_CURRENT_USER although the file belongs to the second user. The
        // listing has to read it as that user's own hive, which the "User SID" check on "Their
        // Stored" proves.
        WriteBytes(profile / "AppData\\Roaming\\NoltStartupManager\\DisabledEntries_Reg.ini",
                   "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                   "Their Stored=C:\\windows\\notepad.exe /stored\r\n");
    }

    [[nodiscard]] std::wstring Folder() const { return m_folder.Path(); }

    // Repeats the path the constructor writes to. The two must stay the same, or the
    // unchanged-bytes check would compare reads of a file that does not exist.
    [[nodiscard]] std::wstring StoreFile() const
    {
        return m_folder.Path() + L"\\AppData\\Roaming\\NoltStartupManager\\DisabledEntries_Reg.ini";
    }

private:
    // The folder is declared first because members are built in this order and the constructor
    // then writes its path into m_profile. Destruction runs in reverse, so both keys go before the
    // folder they refer to.
    TempFolder m_folder;
    ScratchKey m_profile;
    ScratchKey m_run;
};

// A profile whose NTUSER.DAT is not a hive, and whose hive is not loaded.
class BrokenUser {
public:
    // Makes no key under HKEY_USERS, which leaves the NTUSER.DAT written here as the place to read
    // this user's registry from.
    BrokenUser() : m_folder("nolt-broken-"), m_profile(HKEY_LOCAL_MACHINE, std::wstring(win::kProfileListKey) + L"\\" + kBrokenSid)
    {
        m_profile.SetString(L"ProfileImagePath", m_folder.Path(), REG_EXPAND_SZ);
        WriteBytes(HiveFile(), "not a hive at all");
    }

    [[nodiscard]] std::wstring HiveFile() const { return m_folder.Path() + L"\\NTUSER.DAT"; }

private:
    TempFolder m_folder;
    ScratchKey m_profile;
};

// Turns each line into one record. The newline that ends the last line yields no extra empty line
// from getline, but a blank line in the middle would make parse throw and fail the test. A value
// that is not a JSON string makes get throw too, so the columns must all be written as strings.
std::vector<Record> FromNdjson(const std::string& text)
{
    std::vector<Record> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Record record;
        const nlohmann::json object = nlohmann::json::parse(line);  // held: items() does not keep it alive
        EXPECT_TRUE(object.is_object()) << line;
        for (const auto& [key, value] : object.items()) {
            record[key] = value.get<std::string>();
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Returns the first match, or null when there is none. The pointer points into the given vector,
// so the vector must outlive it. A second matching row goes unnoticed, which is why tests about
// duplicates count rows themselves. A record lacking either column makes at() throw.
const Record* Find(const std::vector<Record>& records, const std::string& location, const std::string& name)
{
    for (const Record& record : records) {
        if (record.at("Location") == location && record.at("Entry Name") == name) {
            return &record;
        }
    }
    return nullptr;
}

// Shared by the NDJSON and CSV tests, so both formats must use the same column names and values. A
// failed ASSERT leaves this function but not the calling test, which goes on with its next line.
void ExpectSecondUsersRows(const std::vector<Record>& records)
{
    const std::string sid = win::ToUtf8(kSid);
    const Record* live = Find(records, kEnabledRun64, "Their Updater");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->at("Entry Data (Command)"), "C:\\windows\\system32\\notepad.exe");
    EXPECT_EQ(live->at("User SID"), sid);
    EXPECT_FALSE(live->at("User").empty());
    EXPECT_FALSE(live->at("Computer").empty());
    EXPECT_EQ(live->at("Schema"), win::ToUtf8(report::kSchemaVersion));
    const Record* stored = Find(records, kDisabledRun64, "Their Stored");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at("Entry Data (Command)"), "C:\\windows\\notepad.exe /stored");
    EXPECT_EQ(stored->at("User SID"), sid);
    const Record* file = Find(records, kUserFolder, "their.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->at("User SID"), sid);
    // None of the second user's rows is given to anyone else.
    for (const Record& record : records) {
        // rfind with position 0 is a prefix test: it matches "Their Updater" and "Their Stored".
        // The file name starts with a small letter, so it is compared separately.
        if (record.at("Entry Name").rfind("Their ", 0) == 0 || record.at("Entry Name") == "their.txt") {
            EXPECT_EQ(record.at("User SID"), sid) << record.at("Entry Name");
        }
    }
}

} // namespace

TEST(AllUsers, ListsASecondProfileWithItsSidFromNdjsonAndCsvAndWritesNothingOfIt)
{
    const SecondUser user;
    // The bytes are taken before the first run. The lambda's end closes the stream, so the test
    // holds no handle on the file while the program reads it.
    const std::string storeBefore = [&] {
        std::ifstream in(std::filesystem::path(user.StoreFile()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    const ConsoleRun ndjson = RunConsoleProgram({L"list", L"--all-users", L"--format", L"ndjson"});
    EXPECT_EQ(ndjson.exitCode, cli::kExitDone) << ndjson.error;
    ExpectSecondUsersRows(FromNdjson(ndjson.out));
    // One object per line, and nothing but objects.
    EXPECT_EQ(ndjson.out.back(), '\n');

    const ConsoleRun csv = RunConsoleProgram({L"list", L"--all-users", L"--format", L"csv"});
    EXPECT_EQ(csv.exitCode, cli::kExitDone) << csv.error;
    ExpectSecondUsersRows(ReadCsvByHeading(csv.out));

    // Read again after both runs, so a change made by either format would show. The lock file is
    // checked as well, because a leftover one would also be a write into another user's profile.
    std::ifstream in(std::filesystem::path(user.StoreFile()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), storeBefore);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user.StoreFile() + L".lock")));
}

TEST(AllUsers, AHiveThatCannotBeReadIsNamedAndTheOthersAreStillListed)
{
    // A readable and an unreadable user exist side by side, so the run must report the one and
    // still list the other in full.
    const SecondUser user;
    const BrokenUser broken;
    const ConsoleRun run = RunConsoleProgram({L"list", L"--all-users", L"--format", L"ndjson"});
    EXPECT_EQ(run.exitCode, cli::kExitIncomplete);
    EXPECT_NE(run.error.find(win::ToUtf8(kBrokenSid)), std::string::npos) << run.error;
    EXPECT_NE(run.error.find(win::ToUtf8(broken.HiveFile())), std::string::npos) << run.error;
    // Named once, as the user's registry, not as each of its keys.
    EXPECT_EQ(run.error.find("CurrentUser\\Run"), std::string::npos) << run.error;
    ExpectSecondUsersRows(FromNdjson(run.out));

    // The summary counts the unreadable hive, and the exit code stays the listing's.
    const ConsoleRun summed = RunConsoleProgram({L"list", L"--all-users", L"--summary"});
    EXPECT_EQ(summed.exitCode, cli::kExitIncomplete);
    ASSERT_GE(summed.out.size(), 2u);
    // Takes the last line with its newline. Starting the search at size - 2 skips the final
    // newline: for "a\nb\n" (size 4) it starts at 2, finds the newline at 1 and yields "b\n". With
    // a single line rfind gives npos, and npos + 1 wraps to 0, which takes the whole text. The
    // size check above keeps size - 2 from wrapping.
    const std::string lastLine = summed.out.substr(summed.out.rfind('\n', summed.out.size() - 2) + 1);
    EXPECT_NE(lastLine.find(" entries"), std::string::npos) << lastLine;
    EXPECT_NE(lastLine.find("1 location not read"), std::string::npos) << lastLine;
    // The extra 1 is for the newline that lastLine still carries.
    EXPECT_LE(lastLine.size(), report::kSummaryLimit + 1);
}

// The user's own shell folders, with %USERPROFILE% in any case read as their profile; and the
// old profile Windows sets aside as "<SID>.bak" is not a second user.
TEST(AllUsers, AMovedStartupFolderIsTheUsersAndASetAsideProfileIsNoUser)
{
    const SecondUser user;
    const ScratchKey shellFolders(HKEY_USERS,
                                  kSid + L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
    // The variable has to be expanded with the second user's folder. Expanding it from the test
    // process's environment would point at another profile, and moved.txt would not be found.
    shellFolders.SetString(L"Startup", L"%UserProfile%\\Moved Startup", REG_EXPAND_SZ);
    WriteBytes(std::filesystem::path(user.Folder()) / "Moved Startup\\moved.txt", "x");
    // Points at the same folder as the real entry, so taking it for a user would read the same
    // profile twice. The count of "Their Updater" at the end catches that.
    const ScratchKey setAside(HKEY_LOCAL_MACHINE, std::wstring(win::kProfileListKey) + L"\\" + kSid + L".bak");
    setAside.SetString(L"ProfileImagePath", user.Folder(), REG_EXPAND_SZ);

    const ConsoleRun run = RunConsoleProgram({L"list", L"--all-users", L"--format", L"csv"});
    EXPECT_EQ(run.exitCode, cli::kExitDone) << run.error;
    const std::vector<Record> records = ReadCsvByHeading(run.out);
    const Record* moved = Find(records, kUserFolder, "moved.txt");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->at("User SID"), win::ToUtf8(kSid));
    // their.txt still lies in the default Startup folder. Its absence shows that the moved folder
    // replaces the default one instead of being added to it.
    EXPECT_EQ(Find(records, kUserFolder, "their.txt"), nullptr);
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const Record& record) { return record.at("Entry Name") == "Their Updater"; }),
              1);
}

// HKEY_CURRENT_USER is a view of the process user's own hive under HKEY_USERS, so a listing of all
// users can meet the same value by two routes. One entry is put in the user's key and one in the
// machine's, and each must come out exactly once with and without --all-users.
TEST(AllUsers, TheProcessUsersRowsAreTheirsOnceAndTheMachinesBelongToNoUser)
{
    const SecondUser user;
    const ScratchKey own(HKEY_CURRENT_USER, locations::kRunKey64);
    own.SetString(L"Own Entry", L"C:\\windows\\notepad.exe /own");
    const ScratchKey machine(HKEY_LOCAL_MACHINE, locations::kRunKey64);
    machine.SetString(L"Machine Entry", L"C:\\windows\\notepad.exe /machine");
    const std::string processSid = win::ToUtf8(win::ProcessUserSid());
    ASSERT_FALSE(processSid.empty());
    const std::string machineLeaf = "Startup Entries\\Enabled Entries\\Registry\\LocalUser\\Run\\64Bit\\";

    for (const bool allUsers : {false, true}) {
        std::vector<std::wstring> arguments{L"list", L"--format", L"ndjson"};
        if (allUsers) {
            arguments.push_back(L"--all-users");
        }
        const ConsoleRun run = RunConsoleProgram(arguments);
        EXPECT_EQ(run.exitCode, cli::kExitDone) << run.error;
        const std::vector<Record> records = FromNdjson(run.out);
        size_t ownRows = 0;
        size_t machineRows = 0;
        for (const Record& record : records) {
            if (record.at("Entry Name") == "Own Entry") {
                ++ownRows;
                EXPECT_EQ(record.at("User SID"), processSid);
                EXPECT_FALSE(record.at("User").empty());
            }
            if (record.at("Entry Name") == "Machine Entry") {
                ++machineRows;
                EXPECT_EQ(record.at("Location"), machineLeaf);
                EXPECT_EQ(record.at("User"), "");
                EXPECT_EQ(record.at("User SID"), "");
            }
        }
        EXPECT_EQ(ownRows, 1u) << "all users: " << allUsers;
        EXPECT_EQ(machineRows, 1u) << "all users: " << allUsers;
        // Both sides are bools: the second user's row must be there with --all-users and absent
        // without it.
        EXPECT_EQ(Find(records, kEnabledRun64, "Their Updater") != nullptr, allUsers);
    }
}

namespace {

// Saving a key as a hive file takes the backup right, which an administrator holds but has
// turned off.
bool EnableBackupRight()
{
    win::UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The order matters: the LUID must be filled in before the adjustment uses it.
    // AdjustTokenPrivileges also succeeds when the token lacks the right and tells so through
    // GetLastError (ERROR_NOT_ALL_ASSIGNED), so that is read directly afterwards with no call in
    // between.
    return ::LookupPrivilegeValueW(nullptr, SE_BACKUP_NAME, &privileges.Privileges[0].Luid) &&
           ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           ::GetLastError() == ERROR_SUCCESS;
}

// Whether a hive file can be loaded privately and read here.
bool PrivateLoadReads(const std::wstring& file)
{
    HKEY key = nullptr;
    // REG_PROCESS_APPKEY keeps the hive from being loaded again while this handle is open.
    if (::RegLoadAppKeyW(file.c_str(), &key, KEY_READ, REG_PROCESS_APPKEY, 0) != ERROR_SUCCESS) {
        return false;
    }
    // Closes the key on return, which unloads the hive so that the listing can load the same file
    // afterwards.
    const win::UniqueKey owner(key);
    // Asks for no values, as the status alone matters: a load that reports success but gives an
    // unusable key counts as not working.
    return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr) == ERROR_SUCCESS;
}

} // namespace

// A signed-out user: a hive file saved from a key the test filled, its hive not under
// HKEY_USERS. Wine's private load is a stub (docs/WINE.md), so this runs on Windows only.
TEST(AllUsers, ASavedHiveOfASignedOutUserIsReadFromItsFile)
{
    const std::wstring sid = L"S-1-5-21-1111111111-2222222222-3333333333-1003";
    const TempFolder folder("nolt-saved-");
    const std::wstring hiveFile = folder.File(L"NTUSER.DAT");
    {
        // The Run path is built below a key of the test's own, and that upper key is what gets
        // saved. In the file the path then starts at the root, as it does in a real user's hive.
        const ScratchKey filled(HKEY_CURRENT_USER, std::wstring(L"Software\\NoltSavedHive\\") + locations::kRunKey64);
        filled.SetString(L"Saved Updater", L"C:\\windows\\notepad.exe /saved");
        win::UniqueKey top;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\NoltSavedHive", 0, KEY_READ, top.put()), ERROR_SUCCESS);
        // The result is not checked, because without the right RegSaveKeyW fails and the assertion
        // on it reports that.
        EnableBackupRight();
        ASSERT_EQ(::RegSaveKeyW(top.get(), hiveFile.c_str(), nullptr), ERROR_SUCCESS);
    }
    if (!PrivateLoadReads(hiveFile)) {
        GTEST_SKIP() << "a hive file cannot be loaded privately here (Wine's RegLoadAppKeyW is a stub)";
    }
    // Added after the skip check, and with no key under HKEY_USERS for this SID, so the row found
    // below must have come from the file.
    const ScratchKey profile(HKEY_LOCAL_MACHINE, std::wstring(win::kProfileListKey) + L"\\" + sid);
    profile.SetString(L"ProfileImagePath", folder.Path(), REG_EXPAND_SZ);
    const ConsoleRun run = RunConsoleProgram({L"list", L"--all-users", L"--format", L"ndjson"});
    EXPECT_EQ(run.exitCode, cli::kExitDone) << run.error;
    const std::vector<Record> records = FromNdjson(run.out);
    const Record* saved = Find(records, kEnabledRun64, "Saved Updater");
    ASSERT_NE(saved, nullptr) << run.out;
    EXPECT_EQ(saved->at("User SID"), win::ToUtf8(sid));
    EXPECT_EQ(saved->at("Entry Data (Command)"), "C:\\windows\\notepad.exe /saved");
}

TEST(AllUsers, WithoutAdministratorRightsSaysSoAndExitsTwo)
{
    // Must live until the run is over. The run takes place in this process so that the answer set
    // here reaches it.
    RecordingElevation notElevated(false);
    const ConsoleRun run = RunConsoleInProcess({L"list", L"--all-users"});
    EXPECT_EQ(run.exitCode, cli::kExitUsage);
    EXPECT_NE(run.error.find("administrator"), std::string::npos) << run.error;
    EXPECT_TRUE(run.out.empty());
}

namespace {

// Builds rows named by index, so a count of 2 with "gone" gives gone0 and gone1, each marked as
// having no program. The row keeps a pointer to the location and does not own it.
entries::Rows MissingRows(size_t count, const std::wstring& name)
{
    entries::Rows rows;
    for (size_t index = 0; index < count; ++index) {
        entries::EntryRow row;
        row.location = &locations::LeafOf(locations::RegistryLocations()[1], locations::Side::Enabled);
        row.name = name + std::to_wstring(index);
        row.program = entries::Program::Missing;
        rows.emplace_back(std::move(row));
    }
    return rows;
}

} // namespace

TEST(SummaryLine, CountsNamesWhatIsMissingAndStaysWithinItsBoundOnOneLine)
{
    entries::Rows rows = MissingRows(2, L"gone");
    // Its program field keeps the default value, so it adds to the entries but not to the programs
    // not found: 3 entries, 2 missing.
    entries::EntryRow found;
    found.location = &locations::LeafOf(locations::RegistryLocations()[1], locations::Side::Enabled);
    rows.emplace_back(std::move(found));
    EXPECT_EQ(report::SummaryLine(rows, 0), L"3 entries, 2 programs not found (gone0, gone1)");
    EXPECT_EQ(report::SummaryLine(MissingRows(1, L"a"), 1), L"1 entry, 1 program not found (a0), 1 location not read");
    // Zero takes the plural, and the part about programs is left out when none is missing.
    EXPECT_EQ(report::SummaryLine({}, 2), L"0 entries, 2 locations not read");

    // The names try a long text, line breaks inside a name and a very long text. With 400 such
    // rows the names cannot all fit, so the line has to be shortened.
    for (const std::wstring& name : {std::wstring(300, L'n'), std::wstring(L"line\r\nbreak "), std::wstring(5000, L'x')}) {
        const std::wstring line = report::SummaryLine(MissingRows(400, name), 3);
        EXPECT_LE(line.size(), report::kSummaryLimit);
        EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos);
        // Shortening may cost names but not counts: the line must still begin with both totals and
        // still carry the number of unread locations, which comes after the names.
        EXPECT_EQ(line.rfind(L"400 entries, 400 programs not found", 0), 0u) << win::ToUtf8(line.substr(0, 60));
        EXPECT_NE(line.find(L"3 locations not read"), std::wstring::npos);
    }
}
