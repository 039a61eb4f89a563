// Hostile stores through the real dialog: stores edited by hand, damaged or in the way, and a
// store that cannot be written. The program shows what can be shown, never crashes, never
// rewrites a store it only read, and loses no line it keeps.
#include "disabled/DisabledStore.h"
#include "disabled/StoreText.h"
#include "locations/Catalogue.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/FaultyFiles.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kSection =
    locations::StoreSection(*locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit"));
const std::wstring kLeaf = L"CurrentUser\\Run\\64Bit\\";

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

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
    return disabled::EncodeStoreText(text).substr(2);
}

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

struct HostileStore {
    const char* what;
    std::function<std::string()> bytes;
    std::optional<Pairs> shown;  // the disabled view of the section; nothing: whatever can be read
    bool folder = false;         // a folder stands where the file should be
};

const std::wstring kHeader = L"[" + kSection + L"]\r\n";

std::vector<HostileStore> HostileStores()
{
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
        {"binary garbage", [] { return RandomBytes(1 << 16, 7); }, std::nullopt},
        {"binary garbage around a section",
         [] { return RandomBytes(4096, 8) + Ansi(L"\r\n" + kHeader + L"A=C:\\a.exe\r\n[Next]\r\n") + RandomBytes(4096, 9); },
         Pairs{{L"A", L"C:\\a.exe"}}},
        {"zero bytes", [] { return std::string(1000, '\0'); }, Pairs{}},
        // Its zero bytes show UTF-16, though the platform's INI functions would read it as ANSI.
        {"UTF-16 without a byte-order mark",
         [] { return Utf16WithoutMark(kHeader + L"Имя=C:\\Автозапуск.exe\r\n"); },
         Pairs{{L"Имя", L"C:\\Автозапуск.exe"}}},
        {"UTF-16 with a byte-order mark and an odd last byte",
         [] { return disabled::EncodeStoreText(kHeader + L"A=C:\\a.exe\r\n") + "\x41"; }, Pairs{{L"A", L"C:\\a.exe"}}},
        {"UTF-8 with a byte-order mark and bytes that are not UTF-8",
         [] { return "\xEF\xBB\xBF" + Ansi(kHeader) + "A=C:\\caf\xE9.exe\r\nB=C:\\b.exe\r\n"; }, std::nullopt},
        // A policy Run key's section, once more in other case: its lines are kept through a write.
        {"a policy Run key's section around the section",
         [] {
             const std::wstring policy = locations::StoreSection(locations::PolicyRunLocations()[0]);
             return Ansi(L"[" + policy + L"]\r\nP=C:\\p.exe\r\n" + kHeader + L"A=C:\\a.exe\r\n[" +
                         policy.substr(0, 18) + L"software" + policy.substr(26) + L"]\r\nQ=C:\\q.exe\r\n");
         },
         Pairs{{L"A", L"C:\\a.exe"}}},
        {"an empty file", [] { return std::string(); }, Pairs{}},
        {"a folder where the file should be", [] { return std::string(); }, Pairs{}, true},
    };
}

FILETIME WriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

Pairs Shown(const MainDialogDriver& driver)
{
    Pairs pairs;
    for (const Row& row : driver.EntryRows()) {
        pairs.emplace_back(row[0], row[1]);
    }
    return pairs;
}

// Every location with a section in the store: the Run and RunOnce keys, the policy Run keys.
std::vector<const locations::RegistryLocation*> StoredLocations()
{
    std::vector<const locations::RegistryLocation*> stored;
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        stored.push_back(&location);
    }
    for (const locations::RegistryLocation& location : locations::PolicyRunLocations()) {
        stored.push_back(&location);
    }
    return stored;
}

// Every section's lines as the store reads them.
std::vector<locations::NameDataList> AllSections(const std::wstring& path)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(path, error);
    std::vector<locations::NameDataList> sections;
    for (const locations::RegistryLocation* location : StoredLocations()) {
        sections.push_back(store ? store->ReadSection(locations::StoreSection(*location)) : locations::NameDataList{});
    }
    return sections;
}

// The lines of a section as a set, so that a store of 100,000 lines is checked line by line
// in one pass rather than each line against all the others.
class LineSet {
public:
    explicit LineSet(const locations::NameDataList& lines)
    {
        m_lines.reserve(lines.size());
        for (const locations::NameData& line : lines) {
            m_lines.insert(Key(line));
        }
    }
    [[nodiscard]] bool Holds(const locations::NameData& line) const { return m_lines.count(Key(line)) > 0; }

private:
    // A name never holds a NUL, so one separates it from the data.
    static std::wstring Key(const locations::NameData& line) { return line.name + L'\0' + line.data; }
    std::unordered_set<std::wstring> m_lines;
};

} // namespace

// Each store is a test of its own: each makes a window and drives it, so they run side by side.
class HostileStoreCase : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileStoreCase, ShowsWhatCanBeShownNeverRewritesWhatItOnlyReadAndLosesNoLine)
{
    const HostileStore hostile = HostileStores()[GetParam()];
    SCOPED_TRACE(hostile.what);
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Added", L"C:\\added.exe");
    if (hostile.folder) {
        ASSERT_TRUE(::CreateDirectoryW(file.Path().c_str(), nullptr));
    } else {
        file.WriteBytes(hostile.bytes());
    }
    const std::string before = hostile.folder ? std::string() : file.Bytes();
    const FILETIME written = WriteTime(file.Path());
    const auto sectionsBefore = AllSections(file.Path());

    RecordingPrompts prompts;
    MainDialogDriver driver;
    // Every location is viewed; the section under test is looked at as it is shown.
    for (const locations::RegistryLocation* location : StoredLocations()) {
        const std::wstring leaf = locations::LeafOf(*location, locations::Side::Disabled).path;
        driver.SelectNode(leaf);
        if (leaf == kDisabledRegistry + kLeaf && hostile.shown) {
            EXPECT_TRUE(Shown(driver) == *hostile.shown) << Shown(driver).size() << " rows";
        }
    }
    EXPECT_TRUE(prompts.messages.empty()) << "viewing says nothing";
    if (!hostile.folder) {
        EXPECT_TRUE(file.Bytes() == before) << "the store was rewritten by viewing it";
    }
    EXPECT_TRUE(SameTime(WriteTime(file.Path()), written)) << "the store was written by viewing it";

    // A store that cannot be written is left as it was, and the entry stays enabled.
    driver.SelectNode(kEnabledRegistry + kLeaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    {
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
    for (size_t s = 0; s < sectionsBefore.size(); ++s) {
        const LineSet after(sectionsAfter[s]);
        for (const locations::NameData& line : sectionsBefore[s]) {
            EXPECT_TRUE(after.Holds(line)) << "lost the line " << win::ToUtf8(line.name);
        }
    }
    const bool stored = LineSet(sectionsAfter[1]).Holds({L"Added", L"C:\\added.exe"});
    EXPECT_NE(stored, key.Get(L"Added").has_value()) << win::ToUtf8(prompts.LastText());
    if (!stored) {
        EXPECT_TRUE(win::Contains(prompts.LastText(), L"\"Added\": ")) << win::ToUtf8(prompts.LastText());
    }
    if (hostile.folder) {
        ::RemoveDirectoryW(file.Path().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileStoreCase, ::testing::Range<size_t>(0, HostileStores().size()));
