// Reading, writing and deleting the values of the Run/RunOnce keys, against Wine's real
// registry; the access asked for and the faults Wine cannot make come through the seam.
#include "entries/Read.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "locations/RegistryReader.h"
#include "locations/RegistryWriter.h"
#include "report/Columns.h"
#include "res/resource.h"
#include "ui/RowKinds.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

using namespace locations;
using testing_support::FaultyRegistry;
using testing_support::KeyExists;
using testing_support::RegistryOp;
using testing_support::ScratchKey;

namespace {

// Lets a table row spell out raw bytes in braces.
std::vector<BYTE> Bytes(std::initializer_list<BYTE> bytes)
{
    return bytes;
}

// The bytes as the registry stores a string: UTF-16 with one zero at the end. "a.exe" becomes (5 +
// 1) × 2 = 12 bytes. The length comes from size(), so zeros inside the text are kept.
std::vector<BYTE> StringBytes(const std::wstring& text)
{
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    std::copy_n(reinterpret_cast<const BYTE*>(text.c_str()), bytes.size(), bytes.begin());
    return bytes;
}

// Compares names exactly, case included. The pointer leads into `values` and is good only while
// that list lives unchanged; null means there is no such name.
const NameData* Find(const NameDataList& values, const std::wstring& name)
{
    for (const NameData& value : values) {
        if (value.name == name) {
            return &value;
        }
    }
    return nullptr;
}

// The catalogue's location of that key (its view is in its path); the tests name only real ones.
const RegistryLocation& Location(HKEY hive, const wchar_t* keyPath)
{
    // The path is compared as text through a string_view; comparing the two pointers would only
    // tell whether they are the same literal.
    for (const RegistryLocation& location : RegistryLocations()) {
        if (location.hive == hive && std::wstring_view(location.keyPath) == keyPath) {
            return location;
        }
    }
    // Thrown because there is no location to return a reference to; GoogleTest reports the
    // exception as a failure of the test.
    throw std::invalid_argument("no location of that key in the catalogue");
}

// A read that fails is recorded without stopping the test, and whatever was read is returned.
NameDataList Read(HKEY hive, const wchar_t* keyPath)
{
    NameDataList values;
    EXPECT_EQ(ReadLocationValues(Location(hive, keyPath), values), ERROR_SUCCESS);
    return values;
}

int EntryColumn(report::ColumnId id)
{
    // Kept in a variable so that both iterators belong to the same container. An id that is not
    // among the columns gives the number of columns, which is no valid index.
    const auto columns = report::EntryListColumns();
    const auto found =
        std::find_if(columns.begin(), columns.end(), [id](const report::ListColumn& c) { return c.id == id; });
    return static_cast<int>(found - columns.begin());
}

// One value as it is put into the key, byte for byte, and the text the reader should make of it.
struct StoredCase {
    const char* what;
    std::wstring name;
    DWORD type;
    std::vector<BYTE> stored;
    std::wstring shown;
};

} // namespace

TEST(RegistryReader, ShowsEveryValueWholeAndNeverPastItsBytes)
{
    const std::wstring longName(300, L'N');
    const std::wstring longCommand = L"C:\\Long\\" + std::wstring(10000, L'x') + L".exe";
    const std::wstring exactly260(260, L'e');
    // 260 characters in 520 bytes with no zero after them. Registry data need not end in one, so
    // the reader has to stop at the size and not look for a terminator.
    std::vector<BYTE> noTerminator(exactly260.size() * 2);
    std::copy_n(reinterpret_cast<const BYTE*>(exactly260.data()), noTerminator.size(), noTerminator.begin());

    // Strings with zeros inside are built with an explicit length, since a plain literal would end
    // at the first zero; for the list of strings, StringBytes adds the second closing zero.
    // Numbers are stored low byte first: 43 44 41 42 reads as 0x42414443, which is 1111573571. Its
    // bytes happen to be letters, and it must still be shown as a number.
    const std::vector<StoredCase> cases{
        {"default value", L"", REG_SZ, StringBytes(L"C:\\default.exe"), L"C:\\default.exe"},
        {"unexpanded", L"Expand", REG_EXPAND_SZ, StringBytes(L"%ProgramFiles%\\a.exe"), L"%ProgramFiles%\\a.exe"},
        {"long name and data", longName, REG_SZ, StringBytes(longCommand), longCommand},
        {"260 characters, no zero", L"Exact", REG_SZ, noTerminator, exactly260},
        {"up to the first zero", L"Embedded", REG_SZ, StringBytes(std::wstring(L"abc\0def", 7)), L"abc"},
        {"every string of many", L"Multi", REG_MULTI_SZ, StringBytes(std::wstring(L"one\0two\0", 8)),
         L"(REG_MULTI_SZ) one | two"},
        {"empty data", L"Empty", REG_SZ, {}, L""},
        {"dword 1", L"One", REG_DWORD, Bytes({1, 0, 0, 0}), L"(REG_DWORD) 0x00000001 (1)"},
        {"dword without zero", L"NoZero", REG_DWORD, Bytes({0x43, 0x44, 0x41, 0x42}),
         L"(REG_DWORD) 0x42414443 (1111573571)"},
        {"odd binary", L"Odd", REG_BINARY, Bytes({'A', 0x00, 'B'}), L"(REG_BINARY) 41 00 42"},
        {"binary no zero", L"Bin", REG_BINARY, Bytes({'h', 0, 'i', 0}), L"(REG_BINARY) 68 00 69 00"},
    };
    ScratchKey key(HKEY_CURRENT_USER, kRunOnceKey64);
    for (const StoredCase& c : cases) {
        // Stored with the exact type and size of the table, so odd lengths and missing zeros
        // really reach the registry.
        key.Set(c.name, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size()));
    }

    // The same check serves the normal walk and the fallback below. A failed assertion leaves only
    // this lambda.
    const auto expectShown = [&cases](const NameDataList& listed) {
        for (const StoredCase& c : cases) {
            SCOPED_TRACE(c.what);
            const NameData* value = Find(listed, c.name);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->data, c.shown);
            EXPECT_EQ(value->type, c.type);
        }
    };
    const NameDataList values = Read(HKEY_CURRENT_USER, kRunOnceKey64);
    expectShown(values);
    {
        // Values that outgrew the walk's buffers since they were sized are read one by one.
        FaultyRegistry registry;
        // Each enumeration step now says its buffer is too small, which forces the other way of
        // reading. The fault ends with the block, so the single reads below see the real registry
        // again.
        registry.Fail(RegistryOp::EnumValue, ERROR_MORE_DATA, kRunOnceKey64);
        expectShown(Read(HKEY_CURRENT_USER, kRunOnceKey64));
    }
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The third way to a value, by its name alone, must give the same text and type as the
        // listing.
        const ValueRead one = ReadRegistryValue(Location(HKEY_CURRENT_USER, kRunOnceKey64), c.name);
        ASSERT_TRUE(one.Ok());
        EXPECT_EQ(one.value.data, c.shown);
        EXPECT_EQ(one.value.type, c.type);
    }
    // The registry's own order, every value once.
    std::vector<std::wstring> listed;
    for (const NameData& value : values) {
        listed.push_back(value.name);
    }
    std::vector<std::wstring> enumerated;
    for (const auto& [name, text] : key.StringValues()) {
        enumerated.push_back(name);
    }
    // Compared with the order the scratch key reports, so no sorting is assumed; a value listed
    // twice or left out would show as well.
    EXPECT_EQ(listed, enumerated);
}

TEST(RegistryReader, KeepsThe32And64BitViewsApart)
{
    // Two hives times two pairs of keys: four rounds, each with scratch keys of its own.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (const auto& [key32, key64] : {std::pair{kRunKey32, kRunKey64}, std::pair{kRunOnceKey32, kRunOnceKey64}}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(key64)));
            ScratchKey bit32(hive, key32);
            ScratchKey bit64(hive, key64);
            // A different name in each view, so a read that went to the wrong one shows twice: its
            // own name is missing and the other one turns up.
            bit32.SetString(L"Only32", L"c:\\32.exe");
            bit64.SetString(L"Only64", L"c:\\64.exe");

            const NameDataList in32 = Read(hive, key32);
            const NameDataList in64 = Read(hive, key64);
            EXPECT_NE(Find(in32, L"Only32"), nullptr);
            EXPECT_EQ(Find(in32, L"Only64"), nullptr);
            EXPECT_NE(Find(in64, L"Only64"), nullptr);
            EXPECT_EQ(Find(in64, L"Only32"), nullptr);
        }
    }
}

// Gives the marked names in row order. std::get throws if a row is of another kind, so this is for
// reads that yield entry rows only.
std::vector<std::wstring> MarkedNames(const entries::LocationRead& read)
{
    std::vector<std::wstring> marked;
    for (const entries::Row& row : read.rows) {
        if (std::get<entries::EntryRow>(row).alsoOnOtherSide) {
            marked.emplace_back(entries::NameOf(row));
        }
    }
    return marked;
}

// A name both in the key and in the store's section is marked on both sides, whichever side is
// the longer (the shorter side's names are looked up in the longer), its case ignored.
TEST(RegistryReader, ANameOnBothSidesIsMarkedOnEachWhicheverSideIsLonger)
{
    // The numbers leave out the shared name: the first case compares 41 values with 4 lines, the
    // second 4 values with 41 lines.
    struct Case {
        const char* what;
        int keyValues;
        int storedLines;
    };
    for (const Case& c : {Case{"more values than lines", 40, 3}, Case{"more lines than values", 3, 40}}) {
        SCOPED_TRACE(c.what);
        ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
        key.SetString(L"Both", L"C:\\both.exe");
        for (int i = 0; i < c.keyValues; ++i) {
            key.SetString(win::Format(L"Live%02d", i), L"C:\\live.exe");
        }
        testing_support::ScopedStoreFile store;
        // The section is headed by the full key path and holds one name=command line for each
        // entry. The shared name is in capitals here and not in the key, so finding it depends on
        // ignoring case.
        std::wstring text = L"[HKEY_CURRENT_USER\\" + std::wstring(kRunKey64) + L"]\r\nBOTH=C:\\both.exe\r\n";
        for (int i = 0; i < c.storedLines; ++i) {
            text += win::Format(L"Stored%02d=C:\\stored.exe\r\n", i);
        }
        store.WriteText(text);
        const RegistryLocation& location = Location(HKEY_CURRENT_USER, kRunKey64);
        for (const Side side : {Side::Enabled, Side::Disabled}) {
            // The live key's marks are found in the store's file when it is not read yet.
            const entries::LocationRead read =
                entries::ReadLocation(LeafOf(location, side), entries::StoreFor({&LeafOf(location, side)}));
            ASSERT_EQ(read.error, 0u);
            // Exactly one name is marked, and each side reports it in its own spelling: "Both"
            // from the key, "BOTH" from the store.
            EXPECT_EQ(MarkedNames(read), std::vector<std::wstring>{side == Side::Enabled ? L"Both" : L"BOTH"});
        }
        // The same store read whole, and in a form that is not scanned (UTF-8).
        const entries::LocationRead whole =
            entries::ReadLocation(LeafOf(location, Side::Enabled), entries::StoreSnapshot::Read());
        // The first three bytes are the UTF-8 byte order mark. `whole` was read before this
        // rewrite, so it still stands for the first form of the file.
        store.WriteBytes("\xEF\xBB\xBF" + win::ToUtf8(text));
        const entries::LocationRead utf8 =
            entries::ReadLocation(LeafOf(location, Side::Enabled), entries::StoreFor({&LeafOf(location, Side::Enabled)}));
        EXPECT_EQ(MarkedNames(whole), std::vector<std::wstring>{L"Both"});
        EXPECT_EQ(MarkedNames(utf8), std::vector<std::wstring>{L"Both"});
    }
}

// A section of many thousand lines is made rows by several threads, a share each; the rows are
// the section's pairs in file order, each with its marks, as the console's listing reads them a
// chunk at a time.
TEST(RegistryReader, ASectionOfManyThousandLinesReadsIntoRowsInFileOrderWithItsMarks)
{
    // Enough lines for the work to be split, so the test covers the joining of the shares as well
    // as the reading of lines.
    constexpr int kLines = 70000;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    // One name near the start and one near the end, so marks are looked for in the first and the
    // last share. The first is written in lower case and must still match "Stored00007".
    key.SetString(L"stored00007", L"C:\\live.exe");
    key.SetString(L"Stored69998", L"C:\\live.exe");
    testing_support::ScopedStoreFile store;
    std::wstring text = L"[HKEY_CURRENT_USER\\" + std::wstring(kRunKey64) + L"]\r\n";
    std::vector<std::wstring> expected;
    for (int i = 0; i < kLines; ++i) {
        // Five digits with leading zeros, so 7 gives "Stored00007". The number is also the row's
        // expected index.
        expected.push_back(win::Format(L"Stored%05d", i));
        text += expected.back() + win::Format(L"=C:\\stored %d.exe\r\n", i);
    }
    text += L"STORED00003=C:\\again.exe\r\n";  // the same name in the last share: not a row
    store.WriteText(text);
    const RegistryLocation& location = Location(HKEY_CURRENT_USER, kRunKey64);
    // The disabled side, whose rows come from the store's file; the key only supplies the marks.
    const Node& leaf = LeafOf(location, Side::Disabled);

    const entries::LocationRead read = entries::ReadLocation(leaf, entries::StoreFor({&leaf}));
    ASSERT_EQ(read.error, 0u);
    std::vector<std::wstring> names;
    for (const entries::Row& row : read.rows) {
        names.emplace_back(entries::NameOf(row));
    }
    // EXPECT_TRUE and not EXPECT_EQ, so a failure prints a count and not two lists of 70000 names.
    EXPECT_TRUE(names == expected) << names.size() << " rows";
    // The marks carry the store's spelling, and nothing else in the section is marked.
    EXPECT_EQ(MarkedNames(read), (std::vector<std::wstring>{L"Stored00007", L"Stored69998"}));
    ASSERT_EQ(read.rows.size(), expected.size());
    EXPECT_EQ(std::get<entries::EntryRow>(read.rows[54321]).command, L"C:\\stored 54321.exe");

    std::vector<std::wstring> chunked;
    (void)entries::ReadLocationsInChunks({&leaf}, entries::StoreSnapshot::Read(), entries::UserRoot{},
                                         [&](entries::Rows& chunk) {
                                             for (const entries::Row& row : chunk) {
                                                 // The names are copied out while the callback runs;
                                                 // the chunk is lent to it by reference and is not
                                                 // kept.
                                                 chunked.emplace_back(entries::NameOf(row));
                                             }
                                         });
    // The chunks put together must equal the read in one go, which also means that the name
    // repeated at the end is dropped across chunks.
    EXPECT_TRUE(chunked == expected) << chunked.size() << " rows in chunks";
}

// A row's text keeps what it points into alive however it is copied or moved, and a text of its
// own is a copy that outlives the text it was copied from.
TEST(RowText, ASharedTextKeepsItsBufferAndATextOfItsOwnIsCopied)
{
    // Watches the buffer without keeping it alive, so expired() tells whether any text still holds
    // it.
    std::weak_ptr<const std::wstring> gone;
    entries::RowText shared;
    {
        // The pointer, the keeper and the first two texts all end with this block. Afterwards
        // `shared` alone can keep the buffer.
        auto buffer = std::make_shared<const std::wstring>(L"name=C:\\tool.exe");
        gone = buffer;
        const entries::RowText::Keeper keeper(buffer);
        // "name=" is five characters, so the text starts at "C:" in the middle of the buffer. It
        // is a view into it, not a copy.
        entries::RowText first = entries::RowText::Within(keeper, std::wstring_view(*buffer).substr(5));
        shared = first;                                // a copy shares the buffer
        entries::RowText moved = std::move(first);     // and so does a text moved to
        EXPECT_TRUE(first.empty()) << "a text moved from is empty";
        // The same address shows that copying and moving passed on the view and did not duplicate
        // the characters.
        EXPECT_EQ(moved.data(), shared.data());
    }
    // Must come before the text is read: if the buffer were gone, the comparison below would read
    // freed memory.
    ASSERT_FALSE(gone.expired()) << "the buffer went while a text pointed into it";
    EXPECT_EQ(shared, L"C:\\tool.exe");
    // Assigning an empty text gives up the last hold on the buffer, which must then be freed at
    // once.
    shared = entries::RowText();
    EXPECT_TRUE(gone.expired()) << "the last text let the buffer go";

    // On the heap so that it can be destroyed while its copy lives on.
    auto original = std::make_unique<entries::RowText>(std::wstring(L"Own Value"));
    const entries::RowText copy = *original;
    // Different addresses: a text that owns its characters gets a second set when it is copied,
    // unlike one that shares a buffer.
    EXPECT_NE(copy.data(), original->data());
    original.reset();
    EXPECT_EQ(copy, L"Own Value");
}

// Rows of several locations joined for one list keep their order, whether they join the largest
// part in its own room or a new vector, and the parts are left empty.
TEST(RowsJoin, KeepTheOrderOfTheirPartsInPlaceOrNot)
{
    struct Case {
        const char* what;
        std::vector<int> sizes;
        size_t roomOfLargest;  // beyond its rows
    };
    // With sizes 2, 50 and 3 the other parts bring 2 + 3 = 5 rows, so a room of 5 is just enough
    // to join within the largest part and a room of 0 is not. The position of the largest part
    // varies because rows then have to go before it, after it or on both sides.
    const Case cases[] = {
        {"room for the others", {2, 50, 3}, 5},
        {"no room", {2, 50, 3}, 0},
        {"largest first", {50, 2, 3}, 5},
        {"largest last", {2, 3, 50}, 5},
        {"empty parts", {0, 50, 0, 1}, 1},
        {"nothing", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<entries::Rows> parts;
        std::vector<std::wstring> expected;
        for (const int size : c.sizes) {
            // The reference is good only until the next part is added, so it is not used beyond
            // this round.
            entries::Rows& part = parts.emplace_back();
            if (size == *std::max_element(c.sizes.begin(), c.sizes.end())) {
                // Reserves room beyond the part's own rows. Parts that tie for the largest all get
                // it, as the two empty ones do.
                part.reserve(static_cast<size_t>(size) + c.roomOfLargest);
            }
            for (int i = 0; i < size; ++i) {
                entries::EntryRow row;
                // Part and row in one name: the part is already in the list, so its number starts
                // at 1 and the first row of the second part is "2-0". Any swap of rows shows in
                // the names.
                row.name = win::Format(L"%zu-%d", parts.size(), i);
                expected.emplace_back(row.name);
                part.emplace_back(std::move(row));
            }
        }
        // Collected only once all parts exist, because adding a part can move the earlier ones and
        // leave pointers to them dangling.
        std::vector<entries::Rows*> pointers;
        for (entries::Rows& part : parts) {
            pointers.push_back(&part);
        }
        std::vector<std::wstring> names;
        for (const entries::Row& row : entries::JoinRows(pointers)) {
            names.emplace_back(entries::NameOf(row));
        }
        EXPECT_EQ(names, expected);
        for (const entries::Rows& part : parts) {
            EXPECT_TRUE(part.empty());
        }
    }
}

TEST(RegistryReader, AKeyThatCannotBeOpenedLeavesTheListAsItWas)
{
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunKey32)) << "a fresh prefix has no HKCU Wow6432Node key";
    // One entry beforehand, to show that neither a missing key nor a refused one clears or adds to
    // the caller's list.
    NameDataList values{{L"kept", L"c:\\kept.exe", REG_SZ}};
    EXPECT_EQ(ReadLocationValues(Location(HKEY_CURRENT_USER, kRunKey32), values), ERROR_SUCCESS)
        << "a missing key has no values";
    EXPECT_EQ(values.size(), 1u);
    // Opening and creating are different calls; this makes sure that the reader uses the one that
    // leaves the registry as it is.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunKey32)) << "reading never creates the key";

    ScratchKey key(HKEY_LOCAL_MACHINE, kRunKey64);
    key.SetString(L"Hidden", L"c:\\hidden.exe");
    FaultyRegistry registry;
    // The key exists and holds a value this time, so the error can only come from the refused
    // open. A missing key counts as empty, a refused one must not.
    registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, kRunKey64);
    EXPECT_EQ(ReadLocationValues(Location(HKEY_LOCAL_MACHINE, kRunKey64), values), ERROR_ACCESS_DENIED);
    EXPECT_EQ(values.size(), 1u);
    const entries::LocationRead live = entries::ReadLiveEntries(
        LeafOf(Location(HKEY_LOCAL_MACHINE, kRunKey64), Side::Enabled), entries::StoreSnapshot::Read());
    // The same refusal has to survive the layer above, which returns rows together with an error
    // and not a bare status.
    EXPECT_EQ(live.error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the reader says why, not an empty key";
    EXPECT_TRUE(live.rows.empty());
    EXPECT_EQ(ReadRegistryValue(Location(HKEY_LOCAL_MACHINE, kRunKey64), L"Hidden").error, ERROR_ACCESS_DENIED);
}

TEST(RegistryReader, AValueThatCannotBeReadIsLeftOut)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.SetString(L"Gone", L"c:\\gone.exe");
    key.SetString(L"Here", L"c:\\here.exe");
    FaultyRegistry registry;
    // As if the value had been deleted between being listed and being read. Only "Gone" is
    // affected.
    registry.Fail(RegistryOp::QueryValue, ERROR_FILE_NOT_FOUND, kRunKey64, L"Gone");
    // Read also expects success here: one value that is lost does not make the whole listing fail.
    const NameDataList values = Read(HKEY_CURRENT_USER, kRunKey64);
    EXPECT_EQ(Find(values, L"Gone"), nullptr);
    EXPECT_NE(Find(values, L"Here"), nullptr);
}

namespace {

// A step to carry out and the single key opening it should cause: which hive, which path and which
// rights.
struct AccessCase {
    const char* what;
    std::function<void()> act;
    HKEY hive;
    std::wstring keyPath;
    REGSAM access;
};

} // namespace

// Wine grants every right, so what each step asks for is read at the seam: listing needs only
// KEY_READ, so a user without administrator rights still sees the machine's entries.
TEST(RegistryAccess, EachStepAsksOnlyForTheRightsItNeeds)
{
    ScratchKey hklm32(HKEY_LOCAL_MACHINE, kRunKey32);
    ScratchKey hklm64(HKEY_LOCAL_MACHINE, kRunOnceKey64);
    hklm32.SetString(L"Entry", L"c:\\entry.exe");
    hklm64.SetString(L"Entry", L"c:\\entry.exe");
    const HKEY hklm = HKEY_LOCAL_MACHINE;
    // The cases run in order on the same keys and build on each other. "write" stores c:\new.exe
    // under Entry in the 64-bit key and "delete" expects to find just that; "replace" relies on
    // the Entry of the 32-bit key still being c:\entry.exe. Steps that compare before they change
    // need the right to query as well as to set.
    const std::vector<AccessCase> cases{
        {"list 32", [&] { (void)Read(hklm, kRunKey32); }, hklm, kRunKey32, KEY_READ | KEY_WOW64_32KEY},
        {"list 64", [&] { (void)Read(hklm, kRunOnceKey64); }, hklm, kRunOnceKey64, KEY_READ | KEY_WOW64_64KEY},
        {"read one", [&] { (void)ReadRegistryValue(Location(hklm, kRunKey32), L"Entry"); }, hklm, kRunKey32,
         KEY_QUERY_VALUE | KEY_WOW64_32KEY},
        {"write", [&] { (void)WriteRegistryValue(Location(hklm, kRunOnceKey64), L"Entry", L"c:\\new.exe"); }, hklm,
         kRunOnceKey64, KEY_SET_VALUE | KEY_WOW64_64KEY},
        {"write new", [&] { (void)WriteNewRegistryValue(Location(hklm, kRunKey32), L"Other", L"c:\\o.exe"); }, hklm,
         kRunKey32, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY},
        {"replace",
         [&] { (void)ReplaceRegistryValue(Location(hklm, kRunKey32), L"Entry", L"c:\\entry.exe", L"c:\\r.exe"); },
         hklm, kRunKey32, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY},
        {"delete",
         [&] { (void)DeleteRegistryValue({&Location(hklm, kRunOnceKey64), L"Entry", L"c:\\new.exe"}); }, hklm,
         kRunOnceKey64, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No fault is set; it is used for its record of openings. A new one for each case starts
        // that record empty.
        FaultyRegistry registry;
        c.act();
        // Exactly one opening: a check and a change done through two openings would fail here.
        ASSERT_EQ(registry.opens.size(), 1u);
        EXPECT_EQ(registry.opens[0].parent, c.hive);
        EXPECT_EQ(registry.opens[0].path, c.keyPath);
        // Compared for equality, so a right too many fails just as one too few does. The view flag
        // is part of the value.
        EXPECT_EQ(registry.opens[0].access, c.access);
    }
    EXPECT_FALSE(hklm64.Get(L"Entry").has_value()) << "the delete case found what the write case wrote";
}

TEST(RegistryWriter, WritesExactlyTheTextAndOneZeroWhateverItsLength)
{
    ScratchKey key(HKEY_LOCAL_MACHINE, kRunKey32);
    const std::wstring name = L"Long " + std::wstring(400, L'n');
    // The quoted path with the blank after it is 31 characters, so filling up with 10000 - 31
    // gives exactly 10000.
    const std::wstring command = L"\"C:\\Program Files\\App\\app.exe\" " + std::wstring(10000 - 31, L'a');
    ASSERT_EQ(command.size(), 10000u);

    ASSERT_TRUE(WriteRegistryValue(Location(HKEY_LOCAL_MACHINE, kRunKey32), name, command).Ok());
    const auto stored = key.Get(name);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
    // All of the stored bytes are compared: (10000 + 1) × 2 = 20002, the text and one zero.
    EXPECT_EQ(stored->bytes, StringBytes(command));
    const NameDataList values = Read(HKEY_LOCAL_MACHINE, kRunKey32);
    const NameData* listed = Find(values, name);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->data, command);

    ASSERT_TRUE(WriteRegistryValue(Location(HKEY_LOCAL_MACHINE, kRunKey32), L"Short", L"a.exe").Ok());
    EXPECT_EQ(key.Get(L"Short")->bytes, StringBytes(L"a.exe")) << "no padding";
    // The same path in the 64-bit view must not have the value.
    EXPECT_FALSE(ReadRegistryValue(Location(HKEY_LOCAL_MACHINE, kRunKey64), L"Short").Ok())
        << "written in the 32-bit view";
}

TEST(RegistryWriter, WritesTheDefaultValueAndKeepsOrSetsTheType)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    // Both values start out as REG_EXPAND_SZ, so the two writes below differ only in whether they
    // name a type.
    key.SetString(L"Expand", L"%SystemRoot%\\old.exe", REG_EXPAND_SZ);
    key.SetString(L"Plain", L"%SystemRoot%\\old.exe", REG_EXPAND_SZ);

    // An empty name stands for the key's default value.
    ASSERT_TRUE(WriteRegistryValue(Location(HKEY_CURRENT_USER, kRunKey64), L"", L"c:\\default.exe").Ok());
    ASSERT_TRUE(
        WriteRegistryValue(Location(HKEY_CURRENT_USER, kRunKey64), L"Expand", L"%SystemRoot%\\new.exe", REG_EXPAND_SZ)
            .Ok());
    // With no type named the value becomes REG_SZ, although it was REG_EXPAND_SZ. The writer does
    // not carry the old type over, so a caller who wants to keep it must pass it on.
    ASSERT_TRUE(WriteRegistryValue(Location(HKEY_CURRENT_USER, kRunKey64), L"Plain", L"%SystemRoot%\\new.exe").Ok());

    EXPECT_EQ(key.Get(L"")->bytes, StringBytes(L"c:\\default.exe"));
    EXPECT_EQ(key.Get(L"Expand")->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(key.Get(L"Expand")->bytes, StringBytes(L"%SystemRoot%\\new.exe"));
    EXPECT_EQ(key.Get(L"Plain")->type, static_cast<DWORD>(REG_SZ));

    // The writer takes text, and a number type is refused. The check after it shows that the value
    // still has the type of the last good write.
    const RegistryResult dword = WriteRegistryValue(Location(HKEY_CURRENT_USER, kRunKey64), L"Plain", L"1", REG_DWORD);
    EXPECT_EQ(dword.outcome, RegistryOutcome::Failed);
    EXPECT_EQ(key.Get(L"Plain")->type, static_cast<DWORD>(REG_SZ)) << "a refused write changes nothing";
}

namespace {

// `fault` sets up what should go wrong just before the write; the outcome is the writer's own
// verdict, and the error is the system's code behind it.
struct WriteFailureCase {
    const char* what;
    std::function<void(FaultyRegistry&)> fault;
    HKEY hive;
    const wchar_t* keyPath;
    RegistryOutcome outcome;
    LSTATUS error;
};

} // namespace

TEST(RegistryWriter, SaysWhyAWriteFailedAndChangesNothing)
{
    ScratchKey key(HKEY_LOCAL_MACHINE, kRunKey64);
    key.SetString(L"Entry", L"c:\\old.exe");
    // The missing key case needs no fault, only a key that really is not there.
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunOnceKey32));
    const std::vector<WriteFailureCase> cases{
        {"missing key", [](FaultyRegistry&) {}, HKEY_CURRENT_USER, kRunOnceKey32, RegistryOutcome::KeyNotFound,
         ERROR_FILE_NOT_FOUND},
        {"access denied", [](FaultyRegistry& r) { r.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, kRunKey64); },
         HKEY_LOCAL_MACHINE, kRunKey64, RegistryOutcome::AccessDenied, ERROR_ACCESS_DENIED},
        {"write fails", [](FaultyRegistry& r) { r.Fail(RegistryOp::SetValue, ERROR_WRITE_FAULT, kRunKey64, L"Entry"); },
         HKEY_LOCAL_MACHINE, kRunKey64, RegistryOutcome::Failed, ERROR_WRITE_FAULT},
    };
    for (const WriteFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one round, so a fault set for one case does not reach the next.
        FaultyRegistry registry;
        c.fault(registry);
        const RegistryResult result = WriteRegistryValue(Location(c.hive, c.keyPath), L"Entry", L"c:\\new.exe");
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, c.error);
    }
    // Looked at after all the cases, two of which aimed at this very value.
    EXPECT_EQ(key.Get(L"Entry")->bytes, StringBytes(L"c:\\old.exe"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunOnceKey32)) << "keys are never created";
}

TEST(RegistryWriter, WritesNewOrReplacesOnlyWhatItExpects)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunOnceKey64);
    // Of the type REG_EXPAND_SZ, so the last replacement below also covers that type.
    key.SetString(L"Existing", L"c:\\existing.exe", REG_EXPAND_SZ);
    const RegistryLocation& runOnce = Location(HKEY_CURRENT_USER, kRunOnceKey64);

    // Writing new refuses a name that is taken, whatever its command is.
    EXPECT_EQ(WriteNewRegistryValue(runOnce, L"Existing", L"c:\\other.exe").outcome, RegistryOutcome::Exists);
    EXPECT_TRUE(WriteNewRegistryValue(runOnce, L"Fresh", L"c:\\fresh.exe").Ok());
    // The third argument is the command the caller believes is stored. "stale.exe" is not what the
    // key holds, so the value counts as changed by someone else; a name that is not there at all
    // is told apart from that.
    EXPECT_EQ(ReplaceRegistryValue(runOnce, L"Existing", L"c:\\stale.exe", L"c:\\x.exe").outcome,
              RegistryOutcome::Changed);
    EXPECT_EQ(ReplaceRegistryValue(runOnce, L"Missing", L"c:\\m.exe", L"c:\\x.exe").outcome,
              RegistryOutcome::NotFound);
    // Checked before the replacement that should work, so it shows that the three refused calls
    // left the key alone.
    EXPECT_EQ(key.Get(L"Existing")->bytes, StringBytes(L"c:\\existing.exe"));
    EXPECT_FALSE(key.Get(L"Missing").has_value());

    // Now the expected command matches and the new one is written.
    EXPECT_TRUE(
        ReplaceRegistryValue(runOnce, L"Existing", L"c:\\existing.exe", L"c:\\x.exe", REG_EXPAND_SZ).Ok());
    EXPECT_EQ(key.Get(L"Existing")->bytes, StringBytes(L"c:\\x.exe"));
    EXPECT_EQ(key.Get(L"Fresh")->bytes, StringBytes(L"c:\\fresh.exe"));
}

namespace {

struct DeleteCase {
    const char* what;
    // What the list showed: the location, the name and the command at that time.
    RegistryRow row;
    RegistryOutcome outcome;  // Done: deleted
};

} // namespace

TEST(RegistryRemover, DeletesEachRowsValueOnlyWhileItHoldsTheRowsCommand)
{
    const std::wstring comma = L"rundll32.exe shell32.dll,Control_RunDLL";
    ScratchKey hklm32(HKEY_LOCAL_MACHINE, kRunKey32);
    ScratchKey hklm64(HKEY_LOCAL_MACHINE, kRunKey64);
    ScratchKey hkcu(HKEY_CURRENT_USER, kRunKey64);
    hklm32.SetString(L"Panel", comma);
    hklm64.SetString(L"Panel", comma);
    hklm64.SetString(L"", L"c:\\default.exe");
    // "Foo" and " Foo" differ only by the leading blank. Deleting the second must leave the first,
    // so names may not be trimmed on the way.
    hklm64.SetString(L"Foo", L"c:\\foo.exe");
    hklm64.SetString(L" Foo", L"c:\\spaced.exe");
    hkcu.SetString(L"Edited", L"c:\\edited later.exe");
    hkcu.SetString(L"Denied", L"c:\\denied.exe");
    // Not a string: its row carries the text shown in the list, "(REG_DWORD) 0x00000001 (1)", and
    // the remover has to compare with that form.
    hkcu.SetDword(L"Flag", 1);

    const RegistryLocation* lm32 = &Location(HKEY_LOCAL_MACHINE, kRunKey32);
    const RegistryLocation* lm64 = &Location(HKEY_LOCAL_MACHINE, kRunKey64);
    const RegistryLocation* cu32 = &Location(HKEY_CURRENT_USER, kRunKey32);
    const RegistryLocation* cu64 = &Location(HKEY_CURRENT_USER, kRunKey64);
    const std::vector<DeleteCase> cases{
        {"comma in the command", {lm32, L"Panel", comma}, RegistryOutcome::Done},
        {"default value", {lm64, L"", L"c:\\default.exe"}, RegistryOutcome::Done},
        {"name with a blank", {lm64, L" Foo", L"c:\\spaced.exe"}, RegistryOutcome::Done},
        {"changed since listed", {cu64, L"Edited", L"c:\\edited.exe"}, RegistryOutcome::Changed},
        {"already gone", {cu64, L"Vanished", L"c:\\v.exe"}, RegistryOutcome::NotFound},
        {"missing key", {cu32, L"Panel", comma}, RegistryOutcome::KeyNotFound},
        {"access denied", {cu64, L"Denied", L"c:\\denied.exe"}, RegistryOutcome::AccessDenied},
        {"non-string as shown", {cu64, L"Flag", L"(REG_DWORD) 0x00000001 (1)"}, RegistryOutcome::Done},
    };
    // In the same order as the cases, so the row number of a failure can be used as an index into
    // the table.
    std::vector<RegistryRow> rows;
    for (const DeleteCase& c : cases) {
        rows.push_back(c.row);
    }
    FaultyRegistry registry;
    // Reading the value still works and only the deletion is refused, so this row gets past the
    // comparison of commands.
    registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey64, L"Denied");
    const DeleteResult result = DeleteRegistryEntries(rows);

    // The names of the rows that were deleted, in row order. "Flag" is the last row and comes
    // after four failures, so a failure does not stop the rest.
    EXPECT_EQ(result.deleted, (std::vector<std::wstring>{L"Panel", L"", L" Foo", L"Flag"}));
    std::vector<std::pair<size_t, RegistryOutcome>> failures;
    for (const RowFailure& failure : result.failed) {
        failures.emplace_back(failure.row, failure.result.outcome);
        EXPECT_EQ(failure.name, cases[failure.row].row.name);
    }
    // Worked out from the table: rows 3 to 6 should fail, as Changed, NotFound, KeyNotFound and
    // AccessDenied.
    std::vector<std::pair<size_t, RegistryOutcome>> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].outcome != RegistryOutcome::Done) {
            expected.emplace_back(i, cases[i].outcome);
        }
    }
    EXPECT_EQ(failures, expected);

    EXPECT_FALSE(hklm32.Get(L"Panel").has_value());
    EXPECT_TRUE(hklm64.Get(L"Panel").has_value()) << "the 64-bit value of the same name stays";
    EXPECT_FALSE(hklm64.Get(L"").has_value());
    // The neighbour without the blank is still there.
    EXPECT_TRUE(hklm64.Get(L"Foo").has_value());
    EXPECT_TRUE(hkcu.Get(L"Edited").has_value());
    EXPECT_TRUE(hkcu.Get(L"Denied").has_value());
}

TEST(RegistryRemover, RowsListedByTheDialogAreDeletedFromTheirOwnKey)
{
    const std::wstring comma = L"rundll32.exe shell32.dll,Control_RunDLL";
    ScratchKey hklm32(HKEY_LOCAL_MACHINE, kRunOnceKey32);
    ScratchKey hklm64(HKEY_LOCAL_MACHINE, kRunOnceKey64);
    hklm32.SetString(L"", L"c:\\default 32.exe");
    hklm32.SetString(L"Panel", comma);
    hklm32.SetString(L"Stays", L"c:\\stays.exe");
    // The 64-bit key gets the same two names and commands, so comparing commands could not stop a
    // deletion in the wrong view; only the row's location keeps them apart.
    hklm64.SetString(L"", L"c:\\default 32.exe");
    hklm64.SetString(L"Panel", comma);

    testing_support::MainDialogDriver driver;
    driver.SelectNode(testing_support::kEnabledRegistry + L"LocalUser\\RunOnce\\32Bit\\");
    const auto& list = driver.Dialog().m_listEntries;
    std::vector<int> picked;
    for (int item = 0; item < list.ItemCount(); ++item) {
        // Picked by the name column and not by position, so the order of the list does not matter.
        // The default value is picked too, because whatever it is shown as, it is not "Stays".
        if (list.ItemText(item, EntryColumn(report::ColumnId::Name)) != L"Stays") {
            picked.push_back(item);
        }
    }
    ASSERT_EQ(picked.size(), 2u);
    for (int item : picked) {
        list.SetSelected(item, true);
    }
    // The way the dialog itself goes: selected items become list rows, and these become rows the
    // remover can work with.
    const std::vector<RegistryRow> rows = RegistryRowsOf(driver.Dialog().SelectedRows(list));
    ASSERT_EQ(rows.size(), 2u);
    for (const RegistryRow& row : rows) {
        // Compared by address: a location is one object in the catalogue, and hive, path and view
        // all hang on it.
        EXPECT_EQ(row.location, &Location(HKEY_LOCAL_MACHINE, kRunOnceKey32));
    }
    const DeleteResult result = DeleteRegistryEntries(rows);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.deleted.size(), 2u);

    // The whole content is compared, so a value too many or too few shows as well.
    EXPECT_EQ(hklm32.StringValues(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Stays", L"c:\\stays.exe"}}));
    EXPECT_EQ(hklm64.StringValues().size(), 2u) << "the 64-bit key is another key";
}

// A value rewritten without pause grows between the sizing call and the reading call each
// time: the read is tried again a few times, then given up on and reported, never for ever.
TEST(RegistryAccess, AValueThatKeepsGrowingIsReadAgainAFewTimesAndThenGivenUp)
{
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Growing", L"C:\\grows.exe");
    const struct {
        const char* what;
        // Two failures mean that the third round gets the data.
        int failures;  // -1: every time
        LSTATUS expected;
    } cases[] = {
        {"it settles after two rounds", 2, ERROR_SUCCESS},
        {"it never settles", -1, ERROR_MORE_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::FaultyRegistry registry;
        // Every query of this value counts as a failure for as long as the number lasts, the
        // sizing call included. The fault is tied to the value's name.
        registry.FailTimes(c.failures, testing_support::RegistryOp::QueryValue, ERROR_MORE_DATA, {},
                           std::wstring(L"Growing"));
        win::UniqueKey open;
        // Opened after the registry with its faults is in place, and opened anew for each case.
        ASSERT_EQ(win::OpenKey(HKEY_CURRENT_USER, locations::kRunKey64, KEY_QUERY_VALUE | KEY_WOW64_64KEY, open),
                  ERROR_SUCCESS);
        win::RegistryData data;
        EXPECT_EQ(win::ReadValue(open.get(), L"Growing", data), c.expected);
        // An upper limit, not the exact number: how often the read tries may change as long as it
        // stays within 8 queries.
        EXPECT_LE(registry.queries, 8) << "asked again and again";
        if (c.expected == ERROR_SUCCESS) {
            // Only a read that succeeded has data to compare; after giving up, only the error
            // counts.
            EXPECT_EQ(locations::DataAsText(data.bytes), L"C:\\grows.exe");
        }
    }
}
