// The record of the last look as a file, read and written an entry at a time: a record of
// 100,000 entries of every kind comes back as it was written and reads as the JSON it always
// was; a record as the earlier writer laid it out reads; a damaged one of any kind is no record;
// fields a later program may add are passed over.
#include "entries/LastSeen.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"
#include "win/Clock.h"
#include "win/Files.h"
#include "win/Format.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <string>

using namespace testing_support;

namespace {

// The i-th of many entries: files and values, every publisher state and switch, names that
// UTF-8 writes in one to four bytes and JSON must escape.
entries::SeenEntry ManyEntry(int i)
{
    // One entry's fields are picked by the remainders of i by 2, 4, 5, 7, 11 and 13, so that the
    // kinds, switches, targets and publishers meet in many mixtures while entry i stays the same
    // in each run.
    entries::SeenEntry entry;
    entry.location = win::Format(L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\%d\\", i % 7);
    // Quotes and the closing backslash must be escaped in JSON. In UTF-8 the e with its accent
    // takes two bytes, U+6771 three and U+1F600 four; the last is a surrogate pair in a wide
    // string, which the writer must join and the reader split again.
    entry.name = win::Format(L"Entr\u00e9e \"%d\" \u6771\U0001F600\\", i);
    // The publisher below is picked by the same remainder, so files carry the default publisher
    // and values the other four.
    entry.isFile = i % 5 == 0;
    if (entry.isFile) {
        entry.path = win::Format(L"C:\\Users\\Me\\Start Menu\\%d.lnk", i);
        entry.fileSize = 1000ull * static_cast<ULONGLONG>(i);
        // Far above 2^53: doubles near this number stand 16 apart, so a record that passed its
        // numbers through a double would give neighbouring entries the same time. The moments
        // below test the same.
        entry.fileTime = 134427369029883162ull + static_cast<ULONGLONG>(i);
    } else {
        // Quotes, backslashes and a tab, which JSON text may not hold as it is.
        entry.command = win::Format(L"\"C:\\Program Files\\Tool %d\\tool.exe\" /run\t%d", i, i);
        entry.type = i % 2 == 0 ? REG_SZ : REG_EXPAND_SZ;
    }
    entry.target = i % 11 == 0 ? L"" : win::Format(L"C:\\Program Files\\Tool %d\\tool.exe", i);
    const locations::SwitchState switches[] = {locations::SwitchState::None, locations::SwitchState::On,
                                               locations::SwitchState::Off, locations::SwitchState::Unknown};
    // The moment is set whatever the state, so the record must keep it for a switch that is on or
    // unknown too. Entry 0 has a moment of zero ticks.
    entry.startupSwitch = {switches[i % 4], win::FromTicks(static_cast<ULONGLONG>(i) * 3)};
    // Built anew in each call because a company's name depends on i. The first is a default
    // publisher, which differs from the second, whose state is None.
    const entries::Publisher publishers[] = {
        {},
        {entries::PublisherState::None, L"", L""},
        {entries::PublisherState::Signed, L"Contoso Ltd", L""},
        {entries::PublisherState::Unsigned, L"", win::Format(L"Company %d", i % 13)},
        {entries::PublisherState::NotValid, L"Fabrikam", L"The signature is not valid."},
    };
    entry.publisher = publishers[i % 5];
    entry.firstSeen = win::FromTicks(134000000000000000ull + static_cast<ULONGLONG>(i));
    return entry;
}

// Compares what ManyEntry sets, moments by their ticks. The fields of the other kind are compared
// as well: a file's command and a value's path must come back as the defaults they were written
// with.
bool SameEntry(const entries::SeenEntry& a, const entries::SeenEntry& b)
{
    return a.location == b.location && a.name == b.name && a.isFile == b.isFile && a.command == b.command &&
           a.type == b.type && a.path == b.path && a.fileSize == b.fileSize && a.fileTime == b.fileTime &&
           a.target == b.target && a.startupSwitch.state == b.startupSwitch.state &&
           win::Ticks(a.startupSwitch.offSince) == win::Ticks(b.startupSwitch.offSince) &&
           a.publisher == b.publisher && win::Ticks(a.firstSeen) == win::Ticks(b.firstSeen);
}

// Its last field is one no case takes away, so that a field taken away leaves no comma behind.
const char kValueEntry[] = R"({"location": "L\\", "name": "N", "command": "C:\\n.exe", "type": 1, "target": "",
    "switch": "on", "publisher": null, "firstSeen": 5, "offSince": 0})";

// The text is pasted between the brackets as it is, so a caller may pass several entries or broken
// ones. `moreFields` stands after the entries and must bring its own leading comma. Tests that
// read the record back expect its moment of 7 ticks.
std::string RecordAround(const std::string& entriesText, const std::string& moreFields = "")
{
    return R"({"version": 1, "seenAt": 7, "seenAtUtc": "", "entries": [)" + entriesText + "]" + moreFields + "}";
}

} // namespace

// The record goes through the writer and is then read twice, by ReadSeenRecord and by a JSON
// library that knows nothing of the record, so an error that writer and reader share would still
// show in the fields checked there.
TEST(LastLookRecord, AHundredThousandEntriesComeBackAsWrittenAndReadAsTheJsonTheyAlwaysWere)
{
    constexpr int kCount = 100000;
    TempFolder folder("nolt-record");
    const std::wstring file = folder.File(L"LastSeen.json");
    entries::SeenRecord record;
    record.seenAt = win::FromTicks(134427369029883162ull);
    for (int i = 0; i < kCount; ++i) {
        record.entries.push_back(ManyEntry(i));
    }
    ASSERT_EQ(entries::WriteSeenRecord(file, record), 0u);
    EXPECT_FALSE(win::IsExistingFile(file + win::kReplacementSuffix)) << "nothing left beside it";

    const std::optional<entries::SeenRecord> read = entries::ReadSeenRecord(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(win::Ticks(read->seenAt), win::Ticks(record.seenAt));
    ASSERT_EQ(read->entries.size(), record.entries.size());
    int differing = 0;
    for (size_t i = 0; i < read->entries.size(); ++i) {
        // The count goes up for each entry that differs, but just the first three are printed; a
        // fault that touches all 100,000 would otherwise bury the output.
        if (!SameEntry(read->entries[i], record.entries[i]) && ++differing <= 3) {
            ADD_FAILURE() << "entry " << i << " came back otherwise: " << win::ToUtf8(read->entries[i].name);
        }
    }
    EXPECT_EQ(differing, 0);

    // As a program reading it whole would.
    const nlohmann::json whole = nlohmann::json::parse(ReadFileBytes(file));
    EXPECT_EQ(whole.at("version"), 1);
    // Taken as a 64-bit integer, so the last digits of the ticks count.
    EXPECT_EQ(whole.at("seenAt").get<ULONGLONG>(), win::Ticks(record.seenAt));
    EXPECT_EQ(whole.at("seenAtUtc"), win::ToUtf8(win::IsoUtcDateTime(record.seenAt)));
    ASSERT_EQ(whole.at("entries").size(), static_cast<size_t>(kCount));
    // Entry 5 is a file, as 5 % 5 is 0, so it has a path: C:\Users\Me\Start Menu\5.lnk. Asking for
    // it by index also shows that the array keeps the order of the entries.
    EXPECT_EQ(whole.at("entries")[5].at("name"), win::ToUtf8(record.entries[5].name));
    EXPECT_EQ(whole.at("entries")[5].at("path"), win::ToUtf8(record.entries[5].path));

    // Written over the long record at the same path, so nothing of the old text may remain behind
    // the new. A record without entries must still read as a record, which is something else than
    // no record.
    entries::SeenRecord empty;
    ASSERT_EQ(entries::WriteSeenRecord(file, empty), 0u);
    const std::optional<entries::SeenRecord> none = entries::ReadSeenRecord(file);
    ASSERT_TRUE(none) << ReadFileBytes(file);
    EXPECT_TRUE(none->entries.empty());
}

TEST(LastLookRecord, TheEarlierWritersLayoutAndFieldsOfALaterProgramRead)
{
    // In the first case the entries come before the version, so a reader going through the file
    // once cannot demand the version first. The second puts unknown fields into the entry, its
    // publisher and the record; its "later" object holds an "entries" key of its own, which must
    // not be taken for the record's. The third expects the default publisher for a state the
    // reader does not know.
    const struct {
        const char* what;
        std::string bytes;
        entries::Publisher publisher;
    } cases[] = {
        {"the keys in the order the earlier writer sorted them, the version last",
         R"({"entries": [)" + std::string(kValueEntry) + R"(], "seenAt": 7, "seenAtUtc": "", "version": 1})", {}},
        {"fields of a later program, objects and arrays among them",
         RecordAround(R"({"extra": {"a": [1, {"b": null}], "c": "d"}, "more": [[], {}], "location": "L\\",
             "name": "N", "command": "C:\\n.exe", "type": 1, "target": "", "switch": "on", "offSince": 0,
             "publisher": {"state": "signed", "signer": "S", "detail": "", "since": {"x": 1}}, "firstSeen": 5})",
                      R"(, "later": {"entries": [1, 2]})"),
         {entries::PublisherState::Signed, L"S", L""}},
        {"a publisher's verdict of a later program is never known",
         RecordAround(R"({"location": "L\\", "name": "N", "command": "C:\\n.exe", "type": 1, "target": "",
             "switch": "on", "offSince": 0, "publisher": {"state": "revoked"}, "firstSeen": 5})"),
         {}},
    };
    TempFolder folder("nolt-record");
    const std::wstring file = folder.File(L"LastSeen.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so each write takes the place of the record before it.
        ASSERT_EQ(win::Files::Real().WriteNewFile(file, c.bytes), 0u);
        const std::optional<entries::SeenRecord> read = entries::ReadSeenRecord(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(win::Ticks(read->seenAt), 7u);
        ASSERT_EQ(read->entries.size(), 1u);
        EXPECT_EQ(read->entries[0].name, L"N");
        EXPECT_EQ(read->entries[0].command, L"C:\\n.exe");
        EXPECT_EQ(win::Ticks(read->entries[0].firstSeen), 5u);
        EXPECT_TRUE(read->entries[0].publisher == c.publisher);
    }
}

TEST(LastLookRecord, ADamagedRecordOfAnyKindIsNoRecord)
{
    const std::string entry = kValueEntry;
    // Cuts from the quoted key to the first comma or brace behind its colon, and the comma with
    // it: without("type") removes `"type": 1,`. The field must be in kValueEntry, and its value
    // may hold no comma or brace.
    const auto without = [&entry](const std::string& field) {
        std::string text = entry;
        const size_t at = text.find("\"" + field + "\"");
        const size_t end = text.find_first_of(",}", text.find(':', at));
        return RecordAround(text.erase(at, end - at + (text[end] == ',' ? 1 : 0)));
    };
    // Changes the first match. Where `from` is not found, std::string::replace throws, so a case
    // that no longer fits kValueEntry fails instead of passing on an undamaged record.
    const auto replaced = [&entry](const std::string& from, const std::string& to) {
        std::string text = entry;
        return RecordAround(text.replace(text.find(from), from.size(), to));
    };
    // The cut at 80 falls inside the key "name": 57 characters stand before the entry and 23 of
    // the entry remain. The second cut takes just the last brace, so the reader must go on to the
    // record's end after the last entry. In the last case C3 opens a two-byte sequence that 28
    // cannot continue.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short inside an entry", RecordAround(entry).substr(0, 80)},
        {"cut short after the entries", RecordAround(entry).substr(0, RecordAround(entry).size() - 1)},
        {"something after the record", RecordAround(entry) + " {}"},
        {"an array", "[" + entry + "]"},
        {"a number", "1"},
        {"no version", R"({"seenAt": 7, "entries": []})"},
        {"a version as text", R"({"version": "1", "seenAt": 7, "entries": []})"},
        {"a later version", R"({"version": 2, "seenAt": 7, "entries": []})"},
        {"no moment", R"({"version": 1, "entries": []})"},
        {"no entries", R"({"version": 1, "seenAt": 7})"},
        {"entries that are an object", R"({"version": 1, "seenAt": 7, "entries": {}})"},
        {"an entry that is a number", RecordAround(entry + ", 3")},
        {"an entry without its name", without("name")},
        {"an entry without its first-seen moment", without("firstSeen")},
        {"a value without its type", without("type")},
        {"a file without its size",
         RecordAround(R"({"location": "L\\", "name": "N", "path": "C:\\n.lnk", "lastWrite": 1, "target": "",
             "switch": "on", "offSince": 0, "publisher": null, "firstSeen": 5})")},
        {"a name that is a number", replaced(R"("name": "N")", R"("name": 5)")},
        {"a type that is text", replaced(R"("type": 1)", R"("type": "1")")},
        {"a command that is an object", replaced(R"("command": "C:\\n.exe")", R"("command": {})")},
        {"a publisher without its state", replaced(R"("publisher": null)", R"("publisher": {"signer": "S"})")},
        {"a signed publisher without its signer",
         replaced(R"("publisher": null)", R"("publisher": {"state": "signed", "detail": ""})")},
        {"text that is not UTF-8", replaced(R"("name": "N")", "\"name\": \"\xC3\x28\"")},
    };
    TempFolder folder("nolt-record");
    const std::wstring file = folder.File(L"LastSeen.json");
    ASSERT_EQ(win::Files::Real().WriteNewFile(file, RecordAround(entry)), 0u);
    // Asserted before the loop, because a refusal below proves something about the damage only if
    // the undamaged text is accepted.
    ASSERT_TRUE(entries::ReadSeenRecord(file)) << "the whole record the cases damage reads";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(win::Files::Real().WriteNewFile(file, c.bytes), 0u);
        EXPECT_FALSE(entries::ReadSeenRecord(file)) << c.bytes;
        // LastLook is built from the same file and must come to the same answer, with no half-read
        // record in it.
        EXPECT_FALSE(entries::LastLook(file, win::Now()).HasRecord());
    }
    EXPECT_FALSE(entries::ReadSeenRecord(folder.File(L"missing.json")));
}
