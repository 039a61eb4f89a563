// Generated entries through every registry location and the real dialog: listed, exported,
// disabled, enabled and edited, each ending exactly where it should with its exact text. Each
// batch of entries is a test of its own with a generator of its own (the seed and the batch's
// number), so ctest runs the batches in shards (GoogleTest's GTEST_TOTAL_SHARDS) and a failing
// batch replays alone (--gtest_filter=*/17); NOLT_ROUNDTRIP_SEED and NOLT_ROUNDTRIP_CASES choose
// another seed and the number of entries.
#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/ValueText.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/Bytes.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace testing_support;

namespace {

constexpr std::uint64_t kDefaultSeed = 20240609;
constexpr int kDefaultCases = 600;
constexpr size_t kEntriesPerBatch = 10;
// The longest name the registry holds, and the longest command line the system starts.
constexpr size_t kLongestName = 16383;
constexpr size_t kLongestCommand = 32767;

std::uint64_t NumberFromEnvironment(const char* variable, std::uint64_t fallback)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::strtoull(text, nullptr, 10);
}

// What real Run keys hold and what breaks naive code: separators of the row text, the store
// and the export, quotes, references, both slashes, blanks, line breaks, and text outside the
// ANSI code page (Cyrillic, Chinese, right-to-left, emoji as surrogate pairs).
const std::vector<std::wstring> kPieces{
    L"Tool", L"C:\\Program Files\\Nolt\\nolt.exe", L"\"C:\\Program Files\\A B\\b.exe\"", L",", L"=", L";", L"[",
    L"]", L"\"", L"'", L"%TEMP%", L"%", L"%%", L"%SystemRoot%\\system32", L"\\", L"/", L"//server/share", L" ",
    L"\t", L"\r\n", L"\n", L"\r", L"Автозапуск", L"启动程序", L"שלום", L"تشغيل", L"\U0001F600", L"\U0001F680",
    L"-q", L"/level=3", L"rundll32.exe shell32.dll,Control_RunDLL", L"&", L"^", L"!", L"#", L"\u00A0", L"\u200F",
    L"x", L"9",
};

struct Entry {
    std::wstring name;
    DWORD type = REG_SZ;
    std::vector<BYTE> bytes;

    [[nodiscard]] bool IsText() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    // What the list shows in the command cell.
    [[nodiscard]] std::wstring Shown() const { return locations::ValueAsText(type, bytes); }
};

std::vector<BYTE> TextBytes(const std::wstring& text)
{
    const auto* first = reinterpret_cast<const BYTE*>(text.c_str());
    return {first, first + (text.size() + 1) * sizeof(wchar_t)};
}

class EntryGenerator {
public:
    EntryGenerator(std::uint64_t seed, size_t batch) : m_random(EngineFor(seed, batch)) {}

    std::wstring Text(int most)
    {
        std::wstring text;
        const int pieces = Below(most) + 1;
        for (int i = 0; i < pieces; ++i) {
            text += kPieces[static_cast<size_t>(Below(static_cast<int>(kPieces.size())))];
        }
        if (Below(6) == 0) {
            text = L"  " + text;
        }
        if (Below(6) == 0) {
            text += L" \t";
        }
        return text;
    }

    // Half of the names and most commands are of the kind the store holds, so that most
    // entries make the whole trip; the others test the refusals.
    std::wstring Name()
    {
        if (Below(25) == 0) {
            return {};
        }
        return Below(2) == 0 ? Text(4) : Storable(Text(4), L"\r\n=");
    }

    std::wstring Command() { return Below(5) == 0 ? Text(6) : Storable(Text(6), L"\r\n"); }

    // Case `index` of a run: the first ones carry the longest texts, which are slow under Wine.
    Entry Make(size_t index)
    {
        Entry entry;
        entry.name = Name();
        std::wstring command = Command();
        if (index == 0) {
            entry.name = Filled(L"Long name ", kLongestName);
        } else if (index == 1) {
            command = Filled(L"C:\\long.exe ", kLongestCommand);
        } else if (index == 2) {
            entry.name = Filled(L"Both ", kLongestName);
            command = Filled(L"\"C:\\both.exe\" ", kLongestCommand);
        }
        entry.type = REG_SZ;
        entry.bytes = TextBytes(command);
        switch (Below(10)) {
        case 0:
            entry.type = REG_EXPAND_SZ;
            break;
        case 1:
            entry.type = REG_DWORD;
            entry.bytes = Bytes(4);
            break;
        case 2:
            entry.type = REG_MULTI_SZ;
            entry.bytes = TextBytes(command + L'\0' + Text(2));
            entry.bytes.push_back(0);
            entry.bytes.push_back(0);
            break;
        case 3:
            entry.type = Below(2) == 0 ? REG_BINARY : REG_QWORD;
            entry.bytes = Bytes(entry.type == REG_QWORD ? 8 : static_cast<size_t>(Below(40)));
            break;
        default:
            break;
        }
        return entry;
    }

    // A text for an edit: what a user can type into a one-line box.
    std::wstring Typed()
    {
        std::wstring text = Text(5);
        std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        return text;
    }

    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

private:
    static std::mt19937_64 EngineFor(std::uint64_t seed, size_t batch)
    {
        std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                               static_cast<std::uint32_t>(batch)};
        return std::mt19937_64(sequence);
    }

    std::wstring Filled(const std::wstring& start, size_t length)
    {
        std::wstring text = start;
        while (text.size() < length) {
            text += kPieces[static_cast<size_t>(Below(static_cast<int>(kPieces.size())))];
        }
        text.resize(length);
        // Never half a surrogate pair at the end, nor a line break, which the store refuses.
        if (IS_HIGH_SURROGATE(text.back()) || text.back() == L'\r' || text.back() == L'\n') {
            text.back() = L'z';
        }
        std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        while (text.size() < length) {
            text += L'y';
        }
        return text;
    }

    static std::wstring Storable(std::wstring text, const wchar_t* left)
    {
        std::erase_if(text, [left](wchar_t c) { return std::wstring_view(left).find(c) != std::wstring_view::npos; });
        text = win::Trim(text);
        while (!text.empty() && (text.front() == L';' || text.front() == L'[')) {
            text.erase(0, 1);
        }
        return text;
    }

    std::vector<BYTE> Bytes(size_t count)
    {
        std::vector<BYTE> bytes(count);
        for (BYTE& b : bytes) {
            b = static_cast<BYTE>(Below(256));
        }
        return bytes;
    }

    std::mt19937_64 m_random;
};

// What the store cannot hold without changing the entry, said independently of the program:
// such an entry must stay in the registry, named in the message; every other one must move.
bool MustMove(const Entry& entry)
{
    const std::wstring command = entry.Shown();
    const auto breaksLine = [](const std::wstring& text) {
        return text.find_first_of(L"\r\n") != std::wstring::npos;
    };
    const auto outerBlank = [](const std::wstring& text) {
        return !text.empty() && (win::IsBlank(text.front()) || win::IsBlank(text.back()));
    };
    const bool startsLikeLine = !entry.name.empty() && (entry.name.front() == L';' || entry.name.front() == L'[');
    return entry.IsText() && entry.bytes == TextBytes(command) && !breaksLine(entry.name) && !breaksLine(command) &&
           entry.name.find(L'=') == std::wstring::npos && !startsLikeLine && !outerBlank(entry.name) &&
           !outerBlank(command);
}

std::string Describe(const Entry& entry)
{
    std::string text = "name " + ::testing::PrintToString(entry.name.size() > 80 ? entry.name.substr(0, 80) : entry.name);
    text += " (" + std::to_string(entry.name.size()) + " chars), type " + std::to_string(entry.type);
    const std::wstring shown = entry.Shown();
    text += ", command " + ::testing::PrintToString(shown.size() > 80 ? shown.substr(0, 80) : shown);
    return text + " (" + std::to_string(shown.size()) + " chars)";
}

std::wstring Quoted(const std::wstring& name)
{
    return L"\"" + name + L"\": ";
}

std::optional<std::wstring> StoredCommand(const std::wstring& storePath, const std::wstring& section,
                                          const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(storePath, error);
    EXPECT_TRUE(store) << "the store cannot be read: " << error;
    return store ? store->Find(section, name) : std::nullopt;
}

// The export of registry rows, spelled out as the user reads it: each cell under its label.
std::wstring ExportOf(const std::vector<Row>& rows)
{
    const std::wstring separator(61, L'=');
    std::wstring text;
    for (const Row& row : rows) {
        text += separator + L"\r\nEntry Name: " + row[0] + L"\r\nEntry Data (Command):  " + row[1] + L"\r\nRoot:  " +
                row[2] + L"\r\nType:  " + row[3] + L"\r\nStatus:  " + row[4] + L"\r\nFull Path:  " + row[5] +
                L"\r\nWindows Startup:  " + row[6] + L"\r\nPublisher:  " + row[7] + L"\r\n" + separator + L"\r\n";
    }
    return text;
}

// What a run went through, printed at its end.
struct Tally {
    size_t entries = 0;
    size_t moved = 0;
    size_t refused = 0;
    size_t edited = 0;
};

class RoundTrip {
public:
    RoundTrip(const locations::RegistryLocation& location, std::vector<Entry> entries, EntryGenerator& generator,
              Tally& tally)
        : m_location(location), m_entries(std::move(entries)), m_generator(generator), m_tally(tally),
          m_section(locations::StoreSection(location)), m_key(location.hive, location.keyPath)
    {
        for (const Entry& entry : m_entries) {
            m_key.Set(entry.name, entry.type, entry.bytes.data(), static_cast<DWORD>(entry.bytes.size()));
        }
    }

    void Run()
    {
        ListAndExport();
        Disable();
        Enable();
        Edit();
    }

private:
    void ListAndExport()
    {
        m_driver.SelectNode(kEnabledRegistry + LeafPath(m_location));
        std::vector<Row> rows = m_driver.EntryRows();
        std::vector<std::pair<std::wstring, std::wstring>> shown, expected;
        for (const Row& row : rows) {
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[2], m_location.rootText);
            EXPECT_EQ(row[3], m_location.typeText);
            EXPECT_EQ(row[4], L"Enabled");
            EXPECT_EQ(row[5], m_location.keyPath);
            shown.emplace_back(row[0], row[1]);
        }
        for (const Entry& entry : m_entries) {
            expected.emplace_back(entry.name, entry.Shown());
        }
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(shown == expected) << "the list does not show every entry exactly";

        const std::wstring exportPath = (std::filesystem::temp_directory_path() / L"roundtrip-export.txt").wstring();
        ::DeleteFileW(exportPath.c_str());
        m_prompts.savePath = exportPath;
        MainDialogDriver::SelectAllRows(m_driver.Dialog().m_listEntries);
        m_driver.Command(ID_TOOLS_EXPORT);
        EXPECT_EQ(m_prompts.LastText(), L"Selected items are exported to the file \"" + exportPath + L"\" successfully.");
        EXPECT_TRUE(ReadFileBytes(exportPath) == win::ToUtf8(ExportOf(rows))) << "the export does not hold the cells";
        ::DeleteFileW(exportPath.c_str());
        m_prompts.messages.clear();
    }

    // Every entry is in the store and gone from the registry, or refused, named and untouched.
    void Disable()
    {
        MainDialogDriver::SelectAllRows(m_driver.Dialog().m_listEntries);
        m_driver.Command(ID_EDIT_DISABLE);
        const std::wstring told = m_prompts.AllText();
        for (const Entry& entry : m_entries) {
            SCOPED_TRACE(Describe(entry));
            const auto live = m_key.Get(entry.name);
            const auto stored = StoredCommand(m_store.Path(), m_section, entry.name);
            if (MustMove(entry)) {
                EXPECT_FALSE(live) << "still in the registry";
                EXPECT_EQ(stored, entry.Shown()) << "stored exactly";
                m_disabled.push_back(&entry);
            } else {
                ASSERT_TRUE(live) << "refused, but gone from the registry";
                EXPECT_TRUE(live->type == entry.type && live->bytes == entry.bytes) << "refused, but changed";
                EXPECT_FALSE(stored) << "refused, but stored";
                EXPECT_TRUE(win::Contains(told, Quoted(entry.name))) << "refused without a word";
            }
        }
        if (m_disabled.size() == m_entries.size()) {
            EXPECT_EQ(told, L"Selected items are disabled successfully.\n");
        }
        m_tally.entries += m_entries.size();
        m_tally.moved += m_disabled.size();
        m_tally.refused += m_entries.size() - m_disabled.size();
        EXPECT_EQ(m_driver.EntryRows().size(), m_entries.size() - m_disabled.size());
        m_prompts.messages.clear();
    }

    // Every disabled entry is back in its own key with its command as the store held it.
    void Enable()
    {
        m_driver.SelectNode(kDisabledRegistry + LeafPath(m_location));
        EXPECT_EQ(m_driver.EntryRows().size(), m_disabled.size());
        if (m_disabled.empty()) {
            return;
        }
        MainDialogDriver::SelectAllRows(m_driver.Dialog().m_listEntries);
        m_driver.Command(ID_EDIT_ENABLE);
        EXPECT_EQ(m_prompts.AllText(), L"") << "a complete Enable says nothing";
        for (const Entry* entry : m_disabled) {
            SCOPED_TRACE(Describe(*entry));
            const auto live = m_key.Get(entry->name);
            ASSERT_TRUE(live) << "not back in the registry";
            EXPECT_TRUE(live->type == REG_SZ || live->type == REG_EXPAND_SZ);
            EXPECT_EQ(locations::DataAsText(live->bytes), entry->Shown());
            EXPECT_TRUE(live->bytes == TextBytes(entry->Shown())) << "not exactly the text and one zero";
            EXPECT_FALSE(StoredCommand(m_store.Path(), m_section, entry->name)) << "still in the store";
        }
        EXPECT_TRUE(m_driver.EntryRows().empty());
        m_prompts.messages.clear();
    }

    // A text entry edited through the real dialog holds the new text as typed, and no other
    // value changes.
    void Edit()
    {
        const Entry* edited = nullptr;
        for (const Entry& entry : m_entries) {
            if (entry.IsText() && (edited == nullptr || m_generator.Below(3) == 0)) {
                edited = &entry;
            }
        }
        if (edited == nullptr) {
            return;
        }
        SCOPED_TRACE("edit of " + Describe(*edited));
        const auto before = m_key.StringValues();
        m_driver.SelectNode(kEnabledRegistry + LeafPath(m_location));
        const std::vector<Row> rows = m_driver.EntryRows();
        int row = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i][0] == edited->name) {
                row = static_cast<int>(i);
            }
        }
        ASSERT_GE(row, 0) << "the entry is not listed";
        MainDialogDriver::SelectRows(m_driver.Dialog().m_listEntries, {row});
        const std::wstring command = m_generator.Typed();
        // A blank command is refused and the dialog stays open, until it is cancelled.
        const bool blank = win::Trim(command).empty();
        int opened = 0;
        OnEveryDialog([&] { m_driver.Command(ID_EDIT_EDIT); },
                      [&](HWND dialog) {
                          ++opened;
                          Type(dialog, IDC_EDIT_COMMAND, command);
                          Click(dialog, IDOK);
                          if (blank) {
                              Click(dialog, IDCANCEL);
                          }
                      });
        EXPECT_EQ(opened, 1);
        if (blank) {
            EXPECT_EQ(m_prompts.AllText(), L"Please enter the command of the entry: it cannot be empty.\n");
            EXPECT_TRUE(m_key.StringValues() == before) << "a blank command changed a value";
            return;
        }
        ++m_tally.edited;
        EXPECT_EQ(m_prompts.AllText(), L"\"" + edited->name + L"\", startup entry is updated successfully.\n");
        const auto live = m_key.Get(edited->name);
        ASSERT_TRUE(live);
        EXPECT_EQ(locations::DataAsText(live->bytes), command);
        auto after = m_key.StringValues();
        auto expected = before;
        for (auto& [name, data] : expected) {
            if (win::EqualsNoCase(name, edited->name)) {
                data = command;
            }
        }
        EXPECT_TRUE(after == expected) << "another value changed";
    }

    const locations::RegistryLocation& m_location;
    std::vector<Entry> m_entries;
    EntryGenerator& m_generator;
    Tally& m_tally;
    std::wstring m_section;
    ScopedStoreFile m_store;
    ScratchKey m_key;
    RecordingPrompts m_prompts;
    MainDialogDriver m_driver;
    std::vector<const Entry*> m_disabled;
};

} // namespace

namespace {

size_t CasesOfRun()
{
    return static_cast<size_t>(NumberFromEnvironment("NOLT_ROUNDTRIP_CASES", kDefaultCases));
}

size_t BatchesOfRun()
{
    return (CasesOfRun() + kEntriesPerBatch - 1) / kEntriesPerBatch;
}

// Batch `batch` of a run: its entries are the cases from batch * kEntriesPerBatch on, in the
// location of its turn.
class RoundTripBatch : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite()
    {
        std::cout << "round trip: seed " << Seed() << ", " << CasesOfRun()
                  << " entries (NOLT_ROUNDTRIP_SEED, NOLT_ROUNDTRIP_CASES choose others)" << std::endl;
    }

    static void TearDownTestSuite()
    {
        std::cout << "round trip: " << s_tally.entries << " distinct entries, " << s_tally.moved
                  << " disabled and enabled, " << s_tally.refused << " refused with a message, " << s_tally.edited
                  << " edited (the batches of this shard)" << std::endl;
    }

    static std::uint64_t Seed() { return NumberFromEnvironment("NOLT_ROUNDTRIP_SEED", kDefaultSeed); }

    static Tally s_tally;
};

Tally RoundTripBatch::s_tally;

} // namespace

TEST_P(RoundTripBatch, EveryGeneratedEntryIsListedExportedDisabledEnabledAndEditedInItsLocation)
{
    const size_t batch = GetParam();
    const std::uint64_t seed = Seed();
    const auto& locations = locations::RegistryLocations();
    const locations::RegistryLocation& location = locations[batch % locations.size()];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", batch " + std::to_string(batch) + " in " +
                 win::ToUtf8(locations::StoreSection(location)));
    EntryGenerator generator(seed, batch);
    std::vector<Entry> entries;
    std::map<std::wstring, bool> names;  // as the registry tells names apart: without case
    const size_t first = batch * kEntriesPerBatch;
    for (size_t made = first; made < std::min(first + kEntriesPerBatch, CasesOfRun()); ++made) {
        Entry entry = generator.Make(made);
        if (names.emplace(win::ToLower(entry.name), true).second) {
            entries.push_back(std::move(entry));
        }
    }
    RoundTrip(location, std::move(entries), generator, s_tally).Run();
    if (::testing::Test::HasFailure()) {
        std::cout << "failed with seed " << seed << " in batch " << batch << std::endl;
    }
}

// Every location takes its turn, batch after batch.
INSTANTIATE_TEST_SUITE_P(Batches, RoundTripBatch, ::testing::Range<size_t>(0, BatchesOfRun()));
