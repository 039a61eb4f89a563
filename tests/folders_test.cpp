// Version strings of real files (fixture DLLs built with the resource compiler, damaged and
// truncated copies of them) and the two Startup folders of the prefix, listed by the real
// dialog.
#include "entries/Rows.h"
#include "folders/FileVersionInfo.h"
#include "folders/StartupFolder.h"
#include "report/Columns.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/StartupFolderFiles.h"
#include "win/Language.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

using folders::VersionStrings;
using testing_support::FixturePath;
using testing_support::MainDialogDriver;
using testing_support::RecordingPrompts;
using testing_support::Row;
using testing_support::StartupFolderFiles;

namespace {

// The keys as the fixtures' tables spell them: the standard "OriginalFilename".
constexpr const wchar_t* kFixtureKeys[] = {
    L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",    L"LegalCopyright", L"OriginalFilename",
    L"ProductName", L"ProductVersion",  L"Comments",    L"LegalTrademarks", L"PrivateBuild",   L"SpecialBuild",
};

// What a fixture's table holds: every string reads "<key> <table>".
VersionStrings TableStrings(const std::wstring& table)
{
    VersionStrings strings;
    for (size_t i = 0; i < strings.size(); ++i) {
        strings[i] = std::wstring(kFixtureKeys[i]) + L" " + table;
    }
    return strings;
}

class UserLanguage : public win::Language {
public:
    explicit UserLanguage(LANGID language) : m_language(language), m_scope(*this) {}
    LANGID UserDefault() override { return m_language; }

private:
    LANGID m_language;
    win::ScopedSeam<win::Language> m_scope;
};

struct Loaded {
    bool loaded;
    VersionStrings strings;
};

Loaded Load(const std::wstring& path)
{
    folders::CFileVersionInfo info;
    const bool loaded = info.LoadFromFile(path.c_str());
    VersionStrings strings;
    folders::ReadVersionStrings(path.c_str(), strings);
    // The getters and ReadVersionStrings tell the same, in the same order.
    EXPECT_EQ(strings, (VersionStrings{info.GetCompanyName(), info.GetFileDescription(), info.GetFileVersion(),
                                       info.GetInternalName(), info.GetLegalCopyright(), info.GetOriginalFileName(),
                                       info.GetProductName(), info.GetProductVersion(), info.GetComments(),
                                       info.GetLegalTrademarks(), info.GetPrivateBuild(), info.GetSpecialBuild()}));
    return {loaded, strings};
}

const VersionStrings kNoStrings{};

struct LanguageCase {
    LANGID user;
    const wchar_t* fixture;
    const wchar_t* table;  // the table the strings must come from
};

} // namespace

// Exact user language, then its low byte, then neutral, then English by low byte, then the first entry.
TEST(VersionStrings, ComeFromTheTranslationThatBestFitsTheUser)
{
    const LanguageCase cases[] = {
        {0x0407, L"version_0409.dll", L"040904B0"},       // German user, English only: English
        {0x0807, L"version_0407_0409.dll", L"040704B0"},  // Swiss German: German by low byte, ahead of English
        {0x0409, L"version_0407_0409.dll", L"040904B0"},  // exact, though listed second
        {0x0C09, L"version_0407_0409.dll", L"040904B0"},  // Australian English: English by low byte
        {0x0409, L"version_0000.dll", L"000004B0"},       // neutral only
        {0x0407, L"version_0409_0000.dll", L"000004B0"},  // neutral ahead of English
        {0x0411, L"version_0407_0409.dll", L"040904B0"},  // English ahead of the first entry
        {0x0409, L"version_0411.dll", L"041103A4"},       // Japanese only: the first entry, its own code page
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.user << " " << ::testing::PrintToString(c.fixture));
        UserLanguage language(c.user);
        const Loaded result = Load(FixturePath(c.fixture));
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.strings, TableStrings(c.table));
    }
}

namespace {

struct BlockCase {
    const wchar_t* fixture;
    bool loaded;
    VersionStrings strings;
};

template <size_t N>
void ExpectBlocks(const BlockCase (&cases)[N])
{
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.fixture));
        const Loaded result = Load(FixturePath(c.fixture));
        EXPECT_EQ(result.loaded, c.loaded);
        EXPECT_EQ(result.strings, c.strings);
    }
}

} // namespace

TEST(VersionStrings, MissingKeysTablesAndBlocksLeaveOnlyTheirStringsEmpty)
{
    UserLanguage language(0x0409);
    VersionStrings someKeys;
    for (const auto field : {folders::kCompanyName, folders::kFileDescription, folders::kFileVersion,
                             folders::kProductName}) {
        someKeys[field] = TableStrings(L"040904B0")[field];
    }
    const BlockCase cases[] = {
        {L"version_company_no_comments.dll", true, someKeys},
        {L"version_table_missing.dll", true, kNoStrings},       // the listed translation has no table
        {L"version_untranslated.dll", true, TableStrings(L"040904E4")},  // no list: US English, Latin-1 first
        {L"version_untranslated_other.dll", true, kNoStrings},  // no list and no US English table
        {L"no_version.dll", false, kNoStrings},
        {L"no such file.dll", false, kNoStrings},
    };
    ExpectBlocks(cases);
}

TEST(VersionStrings, NeverReadPastTheEndOfADamagedBlock)
{
    // German, so that half an entry read as a whole one would pick German (a table that is not there).
    UserLanguage language(0x0407);
    VersionStrings unterminated;
    unterminated[folders::kCompanyName] = L"Damaged Company";
    const BlockCase cases[] = {
        {L"version_overlong.dll", false, kNoStrings},          // its table claims room past the block's end
        {L"version_unterminated.dll", true, unterminated},     // "Comments" runs to the end without NUL
    };
    ExpectBlocks(cases);
}

// A file cut short anywhere in its version block (a broken download): every string is either
// empty or the whole text the complete file holds.
TEST(VersionStrings, ATruncatedFileGivesWholeStringsOrNone)
{
    UserLanguage language(0x0409);
    const std::filesystem::path whole(FixturePath(L"version_0409.dll"));
    const std::string bytes = testing_support::ReadFileBytes(whole.wstring());
    const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
    const size_t found = bytes.find(key);
    ASSERT_NE(found, std::string::npos);
    const size_t block = found - 6;
    const size_t blockLength = static_cast<unsigned char>(bytes[block]) | (static_cast<unsigned char>(bytes[block + 1]) << 8);
    const VersionStrings complete = TableStrings(L"040904B0");

    const std::filesystem::path cut = std::filesystem::temp_directory_path() / L"nolt truncated.dll";
    for (const size_t at : {block, block + 2, block + 40, block + 200, block + blockLength / 2, block + blockLength - 2}) {
        SCOPED_TRACE(::testing::Message() << "cut at " << at - block << " of " << blockLength);
        {
            std::ofstream out(cut, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(at));
        }
        const Loaded result = Load(cut.wstring());
        for (size_t i = 0; i < result.strings.size(); ++i) {
            EXPECT_TRUE(result.strings[i].empty() || result.strings[i] == complete[i])
                << ::testing::PrintToString(result.strings[i]);
        }
    }
    std::filesystem::remove(cut);
}

// However the folder is written, a file's path has one separator before its name, and its
// cell shows forward slashes throughout; a drive's root already ends with its separator.
TEST(StartupFolder, FilePathsHaveOneSeparatorBeforeTheNameAndShowWithForwardSlashes)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"nolt moved startup";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / L"tool.exe") << "x";
    const std::filesystem::path atRoot = L"C:\\nolt root tool.exe";
    std::ofstream(atRoot) << "x";
    const std::wstring backslashed = folder.wstring();
    const std::wstring slashed = win::ReplaceAll(backslashed, L"\\", L"/");
    struct Case {
        std::wstring folder;
        std::wstring path;
        std::wstring shown;
    };
    const Case cases[] = {
        {backslashed, backslashed + L"\\tool.exe", slashed + L"/tool.exe"},
        {backslashed + L"\\", backslashed + L"\\tool.exe", slashed + L"/tool.exe"},
        {slashed + L"/", backslashed + L"\\tool.exe", slashed + L"/tool.exe"},
        {L"C:\\", L"C:\\nolt root tool.exe", L"C:/nolt root tool.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.folder));
        std::vector<std::wstring> files;
        ASSERT_EQ(folders::ListFolderFiles(c.folder, files), 0u);
        const auto listed = std::find(files.begin(), files.end(), c.path);
        ASSERT_NE(listed, files.end()) << ::testing::PrintToString(files);
        entries::FileRow row;
        row.path = *listed;
        EXPECT_EQ(report::Cell(row, report::ColumnId::FilePath), c.shown);
    }
    std::filesystem::remove(atRoot);
    std::filesystem::remove_all(folder);
}

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void AddWithAttributes(StartupFolderFiles& folder, const std::wstring& name, DWORD attributes)
{
    const std::wstring path = folder.Add(name, "[.ShellClassInfo]\r\n");
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
}

// Explorer's desktop.ini: hidden and system at once.
void AddHiddenDesktopIni(StartupFolderFiles& folder)
{
    AddWithAttributes(folder, L"desktop.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// The row the folder list shows for a file of this folder.
// `publisher`: none of these files is signed, so the claim of the file (or a shortcut's target).
Row ExpectedRow(const StartupFolderFiles& folder, const std::wstring& name, const VersionStrings& strings,
                const std::wstring& publisher)
{
    Row row{name, folder.Shown(name)};
    row.insert(row.end(), strings.begin(), strings.begin() + 10);
    row.emplace_back();  // "Windows Startup": a fresh prefix keeps no switches
    row.push_back(publisher);
    return row;
}

// Moves a folder aside for as long as it lives.
class FolderMovedAway {
public:
    explicit FolderMovedAway(std::wstring folder) : m_folder(std::move(folder)), m_aside(m_folder + L" (moved away)")
    {
        EXPECT_TRUE(::MoveFileW(m_folder.c_str(), m_aside.c_str()));
    }
    ~FolderMovedAway() { EXPECT_TRUE(::MoveFileW(m_aside.c_str(), m_folder.c_str())); }
    FolderMovedAway(const FolderMovedAway&) = delete;
    FolderMovedAway& operator=(const FolderMovedAway&) = delete;

private:
    std::wstring m_folder;
    std::wstring m_aside;
};

std::vector<Row> Sorted(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

const std::wstring kAllUsers = testing_support::kStartupFolders + L"All Users";
const std::wstring kCurrentUser = testing_support::kStartupFolders + L"Current User";

} // namespace

TEST(FolderView, ListsTheFilesOfEachStartupFolderOneRowPerFile)
{
    UserLanguage language(0x0409);
    StartupFolderFiles common(FOLDERID_CommonStartup);
    common.CopyFixture(L"version_0409.dll", L"Common Tool.dll");
    common.Shortcut(L"Common Tool.lnk", FixturePath(L"version_0409.dll"));
    AddHiddenDesktopIni(common);
    AddWithAttributes(common, L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    StartupFolderFiles user(FOLDERID_Startup);
    user.CopyFixture(L"version_0407_0409.dll", L"User Tool.dll");
    user.Shortcut(L"User Tool.lnk", FixturePath(L"version_0409.dll"));
    AddHiddenDesktopIni(user);
    AddWithAttributes(user, L"system.txt", FILE_ATTRIBUTE_SYSTEM);
    user.Subfolder(L"Sub");
    user.Add(L"Sub\\inner.txt", "inside");
    RecordingPrompts prompts;
    MainDialogDriver driver;

    // A file only hidden or only system is listed; desktop.ini, both, is not: Explorer hides it
    // as the system's own and Windows does not start it.
    driver.SelectNode(kAllUsers);
    const std::wstring claimed = L"Unsigned: CompanyName 040904B0";
    EXPECT_EQ(Sorted(driver.FileRows()),
              Sorted({ExpectedRow(common, L"Common Tool.dll", TableStrings(L"040904B0"), claimed),
                      ExpectedRow(common, L"Common Tool.lnk", kNoStrings, claimed),
                      ExpectedRow(common, L"hidden.txt", kNoStrings, L"Unsigned")}));

    // Only the second folder's files: the subfolder and the file in it are not listed.
    driver.SelectNode(kCurrentUser);
    const std::vector<Row> rows = driver.FileRows();
    EXPECT_EQ(Sorted(rows), Sorted({ExpectedRow(user, L"User Tool.dll", TableStrings(L"040904B0"), claimed),
                                    ExpectedRow(user, L"User Tool.lnk", kNoStrings, claimed),
                                    ExpectedRow(user, L"system.txt", kNoStrings, L"Unsigned")}));
    for (const Row& row : rows) {
        EXPECT_EQ(row.size(), 14u);
        EXPECT_TRUE(win::StartsWith(row[1], L"C:/")) << ::testing::PrintToString(row[1]);
        EXPECT_FALSE(win::Contains(row[1], L"\\") || win::Contains(row[1], L"//")) << ::testing::PrintToString(row[1]);
    }
    EXPECT_TRUE(driver.IsShown(IDC_LIST_FILES));
    EXPECT_FALSE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_TRUE(prompts.messages.empty());
}

// Both after a folder that had files, so that an empty result also shows the list was emptied.
TEST(FolderView, AnEmptyOrMissingFolderGivesAnEmptyListAndNoMessage)
{
    StartupFolderFiles common(FOLDERID_CommonStartup);
    AddWithAttributes(common, L"plain.txt", FILE_ATTRIBUTE_NORMAL);
    const StartupFolderFiles user(FOLDERID_Startup);
    const std::wstring& userFolder = user.Folder();
    RecordingPrompts prompts;
    MainDialogDriver driver;

    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        std::optional<FolderMovedAway> moved;
        if (missing) {
            moved.emplace(userFolder);
        }
        driver.SelectNode(kAllUsers);
        ASSERT_EQ(driver.FileRows().size(), 1u);
        driver.SelectNode(kCurrentUser);
        EXPECT_TRUE(driver.FileRows().empty());
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(Exists(userFolder), !missing) << "a missing folder is never created";
    }
}
