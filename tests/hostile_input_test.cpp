// Hostile input through the real dialog: stores edited by hand, damaged or in the way, a store
// that cannot be written, Startup folders with thousands of files, every allowed character,
// files that vanish while listed and damaged version resources. The program shows what can be
// shown, never crashes, never rewrites a store it only read, and loses no line it keeps.
#include "disabled/DisabledStore.h"
#include "disabled/StoreText.h"
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/FaultyFiles.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/FileFind.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace fs = std::filesystem;

namespace {

// Drives the real main dialog against input the tests build on disk, and compares what it lists
// with what was put there. For the store, a table of damaged contents is run row by row: each is
// written to a scoped store file, viewed in the dialog, then put through a Disable that fails to
// write and one that may succeed. For the Startup folder, a helper creates files in the real
// folder, remembers their names and deletes them at the end. Input must be in place before the
// tree node is selected, because selecting it is what fills the list. Fault-injecting seams are
// held only inside small blocks, so the real file functions are back for the checks that follow.
const std::wstring kSection =
    locations::StoreSection(*locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit"));
// The location without its root, so that one constant serves both sides: the tests put
// kDisabledRegistry or kEnabledRegistry in front of it.
const std::wstring kLeaf = L"CurrentUser\\Run\\64Bit\\";

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Keeps only the low byte of each character, so it suits text within one byte per character. The
// Cyrillic row goes through EncodeStoreText instead, as its letters would be cut here.
std::string Ansi(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

std::string Utf16WithoutMark(const std::wstring& text)
{
    // The UTF-16 byte-order mark is the first two bytes; what is left starts with the text itself.
    return disabled::EncodeStoreText(text).substr(2);
}

// The seed fixes the bytes: the C++ standard defines the output of mt19937, so a failing row can
// be run again with the same content.
std::string Garbage(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Must stay in step with ManyPairs, which builds the rows expected from this text. For i = 7 the
// line is "Entry 7=C:\e7.exe" and the pair is "Entry 7" with "C:\e7.exe".
std::wstring ManyLines(size_t count)
{
    std::wstring text = L"[" + kSection + L"]\r\n";
    for (size_t i = 0; i < count; ++i) {
        text += L"Entry " + std::to_wstring(i) + L"=C:\\e" + std::to_wstring(i) + L".exe\r\n";
    }
    return text;
}

Pairs ManyPairs(size_t count)
{
    Pairs pairs;
    for (size_t i = 0; i < count; ++i) {
        pairs.emplace_back(L"Entry " + std::to_wstring(i), L"C:\\e" + std::to_wstring(i) + L".exe");
    }
    return pairs;
}

constexpr size_t kManyLines = 100000;

// The content is a function, so a large one is built only when its row is run; the expected pairs
// are built with the table.
struct HostileStore {
    const char* what;
    std::function<std::string()> bytes;
    std::optional<Pairs> shown;  // the disabled view of the section; nothing: whatever can be read
    bool folder = false;         // a folder stands where the file should be
};

// Uses kSection, so it has to stay below it: constants of one source file are initialised in the
// order they are defined.
const std::wstring kHeader = L"[" + kSection + L"]\r\n";

// The duplicates row shows the rules for repeats. The section appears twice, with A=1.exe first
// and then a=3.exe and C=4.exe; the expected rows are A with 1.exe and C with 4.exe. So names
// match without regard to case, the first value wins, and the second part of the section still
// adds its new names. The last line there also lacks a line end and must be read all the same.
std::vector<HostileStore> HostileStores()
{
    // An empty Pairs demands that no row is shown, while std::nullopt leaves the rows unchecked
    // and keeps the other checks. In the comments row, blanks around the name and the value are
    // dropped but a semicolon inside a value stays. In the row with garbage around a section,
    // "[Next]" closes the section so that the bytes after it do not count as its lines.
    return {
        {"closing bracket missing", [] { return Ansi(L"[" + kSection + L"\r\nA=C:\\a.exe\r\n"); }, Pairs{}},
        {"opening bracket missing", [] { return Ansi(kSection + L"]\r\nA=C:\\a.exe\r\n"); }, Pairs{}},
        {"duplicate sections and keys",
         [] { return Ansi(kHeader + L"A=C:\\1.exe\r\n[Other]\r\nB=C:\\2.exe\r\n" + kHeader + L"a=C:\\3.exe\r\nC=C:\\4.exe"); },
         Pairs{{L"A", L"C:\\1.exe"}, {L"C", L"C:\\4.exe"}}},
        {"comments and lines without \"=\"",
         [] { return Ansi(L"; a comment\r\n" + kHeader + L";A=C:\\hidden.exe\r\n  B = C:\\b.exe ; not a comment \r\n# hash\r\n\r\n"); },
         Pairs{{L"B", L"C:\\b.exe ; not a comment"}}},
        {"a very long line", [] { return Ansi(kHeader + L"Long=" + std::wstring(300000, L'x') + L"\r\n"); },
         Pairs{{L"Long", std::wstring(300000, L'x')}}},
        {"a section of 100,000 lines", [] { return Ansi(ManyLines(kManyLines)); }, ManyPairs(kManyLines)},
        {"binary garbage", [] { return Garbage(1 << 16, 7); }, std::nullopt},
        {"binary garbage around a section",
         [] { return Garbage(4096, 8) + Ansi(L"\r\n" + kHeader + L"A=C:\\a.exe\r\n[Next]\r\n") + Garbage(4096, 9); },
         Pairs{{L"A", L"C:\\a.exe"}}},
        {"zero bytes", [] { return std::string(1000, '\0'); }, Pairs{}},
        // Read as ANSI, as the platform's INI functions read it: nothing of it is a line.
        {"UTF-16 without a byte-order mark",
         [] { return Utf16WithoutMark(kHeader + L"Имя=C:\\Автозапуск.exe\r\n"); }, Pairs{}},
        {"UTF-16 with a byte-order mark and an odd last byte",
         [] { return disabled::EncodeStoreText(kHeader + L"A=C:\\a.exe\r\n") + "\x41"; }, Pairs{{L"A", L"C:\\a.exe"}}},
        {"UTF-8 with a byte-order mark and bytes that are not UTF-8",
         [] { return "\xEF\xBB\xBF" + Ansi(kHeader) + "A=C:\\caf\xE9.exe\r\nB=C:\\b.exe\r\n"; }, std::nullopt},
        {"an empty file", [] { return std::string(); }, Pairs{}},
        {"a folder where the file should be", [] { return std::string(); }, Pairs{}, true},
    };
}

FILETIME WriteTime(const std::wstring& path)
{
    // Zeroed first, so a failed query gives a zero time rather than whatever was in memory. The
    // query works on folders too, which the last row of the table needs.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Keeps the order of the list, so comparing with the expected pairs checks the order of the rows
// as well as their text.
Pairs Shown(const MainDialogDriver& driver)
{
    Pairs pairs;
    for (const Row& row : driver.EntryRows()) {
        pairs.emplace_back(row[0], row[1]);
    }
    return pairs;
}

// Every section's lines as the store reads them.
std::vector<locations::NameDataList> AllSections(const std::wstring& path)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(path, error);
    std::vector<locations::NameDataList> sections;
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        // A store that does not load gives an empty list for each location, so results taken
        // before and after a command have the same length and can be compared index by index.
        sections.push_back(store ? store->ReadSection(locations::StoreSection(location)) : locations::NameDataList{});
    }
    return sections;
}

// Matches name and data exactly, case included, but not the position: a line that moved within its
// section still counts as kept.
bool Holds(const locations::NameDataList& lines, const locations::NameData& line)
{
    for (const locations::NameData& l : lines) {
        if (l.name == line.name && l.data == line.data) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(HostileStore, ShowsWhatCanBeShownNeverRewritesWhatItOnlyReadAndLosesNoLine)
{
    int tried = 0;
    for (const HostileStore& hostile : HostileStores()) {
        SCOPED_TRACE(hostile.what);
        ++tried;
        // Made anew for each row, as is the Run key value below, so that one hostile store cannot
        // influence the next.
        ScopedStoreFile file;
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        key.SetString(L"Added", L"C:\\added.exe");
        if (hostile.folder) {
            ASSERT_TRUE(::CreateDirectoryW(file.Path().c_str(), nullptr));
        } else {
            file.WriteBytes(hostile.bytes());
        }
        // A folder has no bytes to compare, so for that row only the write time can show a change.
        const std::string before = hostile.folder ? std::string() : file.Bytes();
        const FILETIME written = WriteTime(file.Path());
        // Read after the bytes and the time were taken, so the later comparisons also cover this
        // load.
        const auto sectionsBefore = AllSections(file.Path());

        // Declared before the driver and so destroyed after it: the recorder is still there while
        // the dialog closes.
        RecordingPrompts prompts;
        MainDialogDriver driver;
        // Every location is viewed; the section under test is looked at as it is shown.
        for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
            const std::wstring leaf = LeafPath(location);
            driver.SelectNode(kDisabledRegistry + leaf);
            if (leaf == kLeaf && hostile.shown) {
                EXPECT_TRUE(Shown(driver) == *hostile.shown) << Shown(driver).size() << " rows";
            }
        }
        EXPECT_TRUE(prompts.messages.empty()) << "viewing says nothing";
        if (!hostile.folder) {
            EXPECT_TRUE(file.Bytes() == before) << "the store was rewritten by viewing it";
        }
        // The time catches a rewrite with identical bytes, which the comparison above would let
        // through.
        EXPECT_TRUE(SameTime(WriteTime(file.Path()), written)) << "the store was written by viewing it";

        // A store that cannot be written is left as it was, and the entry stays enabled.
        driver.SelectNode(kEnabledRegistry + kLeaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        {
            // The order matters: the seam is declared after the object it points to and goes first
            // at the closing brace, so no call can reach a destroyed FaultyFiles. The command has
            // to run inside the block to meet the full disk.
            FaultyFiles files;
            files.writeError = ERROR_DISK_FULL;
            win::ScopedSeam<win::Files> seam(files);
            driver.Command(ID_EDIT_DISABLE);
        }
        EXPECT_TRUE(key.Get(L"Added").has_value());
        EXPECT_TRUE(win::Contains(prompts.LastText(), L"\"Added\": ")) << win::ToUtf8(prompts.LastText());
        if (!hostile.folder) {
            EXPECT_TRUE(file.Bytes() == before) << "a failed write changed the store";
        }

        // Written for real, it keeps every line it read, and the entry is in one place.
        prompts.messages.clear();
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_DISABLE);
        const auto sectionsAfter = AllSections(file.Path());
        // Lines may be added by the command, so the check goes one way only: what was there before
        // must be there after.
        for (size_t s = 0; s < sectionsBefore.size(); ++s) {
            for (const locations::NameData& line : sectionsBefore[s]) {
                EXPECT_TRUE(Holds(sectionsAfter[s], line)) << "lost the line " << win::ToUtf8(line.name);
            }
        }
        // Index 1 has to be the place of the user's 64-bit Run key in RegistryLocations(), the key
        // that holds "Added". A change of the catalogue's order must be followed here.
        const bool stored = Holds(sectionsAfter[1], {L"Added", L"C:\\added.exe"});
        // Exactly one of the two must be true. Stored and still in the key would be a duplicate,
        // neither would be a lost entry; a store that refuses the write is acceptable as long as
        // the value stays in the key.
        EXPECT_NE(stored, key.Get(L"Added").has_value()) << win::ToUtf8(prompts.LastText());
        if (!stored) {
            // The messages were cleared before this command, so the text cannot be left over from
            // the failed write.
            EXPECT_TRUE(win::Contains(prompts.LastText(), L"\"Added\": ")) << win::ToUtf8(prompts.LastText());
        }
        if (hostile.folder) {
            ::RemoveDirectoryW(file.Path().c_str());
        }
    }
    std::cout << "hostile stores tried: " << tried << std::endl;
}

namespace {

// The current user's Startup folder, emptied of what a test put there when it ends.
class StartupFolderFiles {
public:
    StartupFolderFiles()
    {
        wchar_t buffer[MAX_PATH] = {};
        // FALSE means the folder is not created when it is missing. EXPECT is used because the
        // ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(::SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_STARTUP, FALSE));
        m_folder = buffer;
    }
    // Removes only the names recorded by Add. A file that a test has already deleted makes
    // DeleteFileW fail, and that result is ignored.
    ~StartupFolderFiles()
    {
        for (const std::wstring& name : m_names) {
            ::DeleteFileW(Path(name).c_str());
        }
    }
    // A copy would hold the same names and delete the files while the other object still counts on
    // them.
    StartupFolderFiles(const StartupFolderFiles&) = delete;
    StartupFolderFiles& operator=(const StartupFolderFiles&) = delete;

    [[nodiscard]] const std::wstring& Folder() const { return m_folder; }
    [[nodiscard]] std::wstring Path(const std::wstring& name) const { return m_folder + L"\\" + name; }
    // The path as the folder list shows it.
    [[nodiscard]] std::wstring Shown(const std::wstring& name) const
    {
        return win::ReplaceAll(m_folder, L"\\", L"/") + L"/" + name;
    }

    void Add(const std::wstring& name, std::string_view bytes = {})
    {
        // CREATE_ALWAYS replaces a file of the same name. The handle closes when Add returns, so
        // the file is no longer held open when the dialog reads it.
        const win::UniqueKernelHandle file(::CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file) << "cannot create " << win::ToUtf8(name) << ": " << ::GetLastError();
        DWORD written = 0;
        if (!bytes.empty()) {
            ASSERT_TRUE(::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        }
        // Reached only after the file is written in full; a failed ASSERT leaves Add early but
        // does not stop the calling test.
        m_names.insert(name);
    }
    [[nodiscard]] const std::set<std::wstring>& Names() const { return m_names; }

private:
    std::wstring m_folder;
    std::set<std::wstring> m_names;
};

const std::wstring kCurrentUserFolder = kStartupFolders + L"Current User\\";

std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    EXPECT_EQ(win::ReadWholeFile(path, bytes), 0u) << win::ToUtf8(path);
    return bytes;
}

// Every character a file name may hold, outside the ones the file system reserves and the
// private range Wine uses for them, in names short enough for a Unix file system.
std::vector<std::wstring> NamesOfEveryAllowedCharacter()
{
    const std::wstring reserved = L"<>:\"/\\|?*";
    std::vector<std::wstring> names;
    std::wstring name;
    // Starts after the control characters and stops before 0xFFFE and 0xFFFF, which are not
    // characters.
    for (unsigned c = 0x20; c <= 0xFFFD; ++c) {
        // Half of a surrogate pair is no character by itself; whole pairs are covered by the emoji
        // name at the end.
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        const bool wineRange = c >= 0xF000 && c <= 0xF0FF;
        if (surrogate || wineRange || reserved.find(static_cast<wchar_t>(c)) != std::wstring::npos) {
            continue;
        }
        name += static_cast<wchar_t>(c);
        if (name.size() == 60) {
            // Sixty characters take at most 180 bytes in UTF-8, and the prefix and suffix add a
            // few more, which stays below the usual limit of 255. The number keeps names distinct
            // even where they differ only in case, and the "x" keeps a blank or a dot from
            // standing last, where Windows would drop it.
            names.push_back(L"n" + std::to_wstring(names.size()) + L" " + name + L"x");
            name.clear();
        }
    }
    // The loop lets 63,189 characters through, which makes 1,053 names of sixty and leaves nine
    // for this one.
    names.push_back(L"n" + std::to_wstring(names.size()) + L" " + name + L"x");
    names.push_back(L"emoji \U0001F600\U0001F680 and right-to-left שלום.lnk");
    return names;
}

// Returns a set, so the order of the rows does not matter, but a file listed twice would be
// hidden. Callers that care compare the number of rows too.
std::set<std::wstring> ListedNames(const MainDialogDriver& driver, const StartupFolderFiles& folder)
{
    std::set<std::wstring> names;
    for (const Row& row : driver.FileRows()) {
        EXPECT_EQ(row.size(), 13u);
        EXPECT_EQ(row[1], folder.Shown(row[0])) << win::ToUtf8(row[0]);
        names.insert(row[0]);
    }
    return names;
}

} // namespace

TEST(HostileFolder, FiveThousandFilesAndNamesOfEveryAllowedCharacterAreListedExactly)
{
    StartupFolderFiles folder;
    for (int i = 0; i < 5000; ++i) {
        folder.Add(L"file " + std::to_wstring(i) + L".lnk");
    }
    const std::vector<std::wstring> names = NamesOfEveryAllowedCharacter();
    for (const std::wstring& name : names) {
        folder.Add(name);
    }
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    // Both sides must match exactly, so the Startup folder must hold no files of its own when the
    // test begins.
    EXPECT_TRUE(ListedNames(driver, folder) == folder.Names());
    EXPECT_EQ(driver.FileRows().size(), folder.Names().size());
    EXPECT_TRUE(prompts.messages.empty());
    std::cout << "hostile folder: " << folder.Names().size() << " files, " << names.size()
              << " of them named with every allowed character" << std::endl;
}

TEST(HostileFolder, DamagedVersionResourcesShowWholeStringsOrNone)
{
    StartupFolderFiles folder;
    const std::string intact = FileBytes(FixturePath(L"version_0409.dll"));
    for (const wchar_t* fixture : {L"version_overlong.dll", L"version_unterminated.dll", L"no_version.dll"}) {
        folder.Add(fixture, FileBytes(FixturePath(fixture)));
    }
    folder.Add(L"intact.dll", intact);
    // Cut short at every eighth of the file, and bytes flipped in a copy.
    for (size_t part = 1; part < 8; ++part) {
        // Multiplied before dividing, so little is lost to rounding: a file of 4,100 bytes is cut
        // to 512 bytes for part 1 and to 3,587 for part 7.
        folder.Add(L"cut " + std::to_wstring(part) + L".dll", std::string_view(intact).substr(0, intact.size() * part / 8));
    }
    std::string flipped = intact;
    std::mt19937 random(11);
    // Moves on by 1 to 64 bytes each time, so the damage is spread over the whole file while
    // stretches of it stay intact. The fixed seed makes it the same in each run.
    for (size_t i = 0; i < flipped.size(); i += 1 + random() % 64) {
        flipped[i] = static_cast<char>(random() & 0xFF);
    }
    folder.Add(L"flipped.dll", flipped);
    folder.Add(L"garbage.exe", Garbage(70000, 12));
    // Only the two-byte signature of an executable, with no header behind it.
    folder.Add(L"only MZ.exe", "MZ");
    folder.Add(L"empty.exe");

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    EXPECT_TRUE(ListedNames(driver, folder) == folder.Names());
    for (const Row& row : driver.FileRows()) {
        SCOPED_TRACE(win::ToUtf8(row[0]));
        if (row[0] == L"intact.dll") {
            EXPECT_EQ(row[2], L"CompanyName 040904B0");
        }
        // Cells 0 and 1 are the name and the path, which ListedNames has checked already; the rest
        // must be empty or shorter than 64 characters.
        for (size_t cell = 2; cell < row.size(); ++cell) {
            // Whole strings of the fixture or nothing: never what lies past a block's end.
            EXPECT_TRUE(row[cell].empty() || row[cell].size() < 64) << win::ToUtf8(row[cell]);
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
    std::cout << "hostile version resources: " << folder.Names().size() << " files" << std::endl;
}

namespace {

// A walk over the folder that deletes every other file right after listing it, so that the
// program meets files that vanished while it listed them, and that fails after `failAfter` files.
class VanishingWalk : public win::FileFind {
public:
    // A negative failAfter means that the walk runs to its natural end.
    explicit VanishingWalk(const std::wstring& folder, int failAfter = -1) : m_folder(folder), m_failAfter(failAfter) {}

    bool First(const std::wstring& pattern, WIN32_FIND_DATAW& entry, win::UniqueFindHandle& search) override
    {
        // Seen runs only when the real search found something, so a failed search is not recorded
        // as a file.
        return Real().First(pattern, entry, search) && Seen(entry);
    }
    bool Next(HANDLE search, WIN32_FIND_DATAW& entry) override
    {
        // Checked before the real search moves on: with failAfter 3, the call after the third file
        // fails. The error is access denied, not ERROR_NO_MORE_FILES, so the caller meets a broken
        // walk and not a normal end.
        if (m_failAfter >= 0 && m_files >= m_failAfter) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return Real().Next(search, entry) && Seen(entry);
    }

    std::set<std::wstring> vanished;
    // Holds the vanished names too, as these were handed to the program like the others.
    std::set<std::wstring> listed;

private:
    bool Seen(const WIN32_FIND_DATAW& entry)
    {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            listed.insert(entry.cFileName);
            // The count goes up for each file, deleted or not, so the files at 0, 2, 4 and 6 go.
            // When the walk fails after three, those at 0 and 2 are gone and the one at 1 remains.
            // Folders are neither counted nor deleted.
            if (m_files++ % 2 == 0 && ::DeleteFileW((m_folder + L"\\" + entry.cFileName).c_str())) {
                vanished.insert(entry.cFileName);
            }
        }
        return true;
    }

    std::wstring m_folder;
    int m_failAfter;
    int m_files = 0;
};

} // namespace

TEST(HostileFolder, FilesThatVanishWhileListedOrAWalkThatFailsShowWhatWasFound)
{
    for (const int failAfter : {-1, 3}) {
        SCOPED_TRACE(failAfter);
        // Inside the loop, so the second pass starts again with all eight files.
        StartupFolderFiles folder;
        const std::string intact = FileBytes(FixturePath(L"version_0409.dll"));
        for (int i = 0; i < 8; ++i) {
            folder.Add(L"version " + std::to_wstring(i) + L".dll", intact);
        }
        RecordingPrompts prompts;
        MainDialogDriver driver;
        VanishingWalk vanishing(folder.Folder(), failAfter);
        {
            win::ScopedSeam<win::FileFind> seam(vanishing);
            driver.SelectNode(kCurrentUserFolder);
        }
        // Without a single deletion the checks below would pass without testing a vanished file.
        EXPECT_FALSE(vanishing.vanished.empty());
        // Compared with what the walk handed out, not with folder.Names(), because a walk that
        // fails stops before the rest.
        EXPECT_TRUE(ListedNames(driver, folder) == vanishing.listed);
        for (const Row& row : driver.FileRows()) {
            SCOPED_TRACE(win::ToUtf8(row[0]));
            const bool gone = vanishing.vanished.count(row[0]) > 0;
            // The file is deleted before its entry reaches the program, so its version cannot be
            // read any more: the row stays, with an empty cell.
            EXPECT_EQ(row[2], gone ? L"" : L"CompanyName 040904B0");
        }
        if (failAfter >= 0) {
            EXPECT_EQ(vanishing.listed.size(), static_cast<size_t>(failAfter));
        }
        EXPECT_TRUE(prompts.messages.empty());
    }
}
