// The record's file: read through the JSON library's event parser, an entry at a time, and
// written an object at a time through a buffer into the replacement file.
#include "entries/SeenRecordFile.h"

#include "disabled/DisabledStore.h"
#include "win/Clock.h"
#include "win/Files.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>

namespace entries {

namespace {

// Changed whenever a field is dropped or means something else: an older program then reads
// nothing rather than something wrong.
constexpr int kRecordVersion = 1;

struct StateName {
    PublisherState state;
    const char* name;
};

// These words are the file's format, used for writing and for reading: changing one makes records
// already written read differently.
constexpr std::array<StateName, 4> kPublisherStates{{
    {PublisherState::None, "none"},
    {PublisherState::Signed, "signed"},
    {PublisherState::Unsigned, "unsigned"},
    {PublisherState::NotValid, "not valid"},
}};

struct SwitchName {
    locations::SwitchState state;
    const char* name;
};

constexpr std::array<SwitchName, 4> kSwitchStates{{
    {locations::SwitchState::None, "none"},
    {locations::SwitchState::On, "on"},
    {locations::SwitchState::Off, "off"},
    {locations::SwitchState::Unknown, "unknown"},
}};

// A state that is not in the table is written as null. EntryField reads that back as a default
// Publisher and still counts the field as present, so the entry stays whole.
nlohmann::json PublisherJson(const Publisher& publisher)
{
    for (const StateName& known : kPublisherStates) {
        if (known.state == publisher.state) {
            return {{"state", known.name}, {"signer", win::ToUtf8(publisher.signer)},
                    {"detail", win::ToUtf8(publisher.detail)}};
        }
    }
    return nullptr;  // never known
}

// Points into the constant table, so the result can be kept. Null tells EndPublisher that the word
// is not known here.
const StateName* PublisherStateNamed(const std::string& name)
{
    for (const StateName& known : kPublisherStates) {
        if (name == known.name) {
            return &known;
        }
    }
    return nullptr;
}

const char* SwitchNameOf(locations::SwitchState state)
{
    for (const SwitchName& known : kSwitchStates) {
        if (known.state == state) {
            return known.name;
        }
    }
    return "none";
}

locations::SwitchState SwitchFrom(const std::string& name)
{
    for (const SwitchName& known : kSwitchStates) {
        if (name == known.name) {
            return known.state;
        }
    }
    // A word the table lacks does not end the parse, as a field of the wrong kind would.
    return locations::SwitchState::Unknown;
}

nlohmann::json EntryJson(const SeenEntry& entry)
{
    nlohmann::json item = {{"location", win::ToUtf8(entry.location)},
                           {"name", win::ToUtf8(entry.name)},
                           {"target", win::ToUtf8(entry.target)},
                           {"switch", SwitchNameOf(entry.startupSwitch.state)},
                           {"offSince", win::Ticks(entry.startupSwitch.offSince)},
                           {"publisher", PublisherJson(entry.publisher)},
                           {"firstSeen", win::Ticks(entry.firstSeen)}};
    // The fields of each branch must match kFileHas and kValueHas, or EndEntry refuses what was
    // written here. A file is recognised on reading by its "path", so a value must not get one.
    if (entry.isFile) {
        item["path"] = win::ToUtf8(entry.path);
        item["size"] = entry.fileSize;
        item["lastWrite"] = entry.fileTime;
    } else {
        item["command"] = win::ToUtf8(entry.command);
        item["type"] = entry.type;
    }
    return item;
}

// The fields an entry must have, as bits: a record missing one is not whole.
enum Field : unsigned {
    kLocation = 1u << 0,
    kName = 1u << 1,
    kTarget = 1u << 2,
    kSwitch = 1u << 3,
    kOffSince = 1u << 4,
    kPublisher = 1u << 5,
    kFirstSeen = 1u << 6,
    kPath = 1u << 7,
    kSize = 1u << 8,
    kLastWrite = 1u << 9,
    kCommand = 1u << 10,
    kType = 1u << 11,
};
// A file's entry needs bits 0 to 6 and 7 to 9, a value's bits 0 to 6 and 10 to 11. A field added
// to one of these masks makes records written without it unreadable, unless the version changes as
// well.
constexpr unsigned kEveryEntryHas = kLocation | kName | kTarget | kSwitch | kOffSince | kPublisher | kFirstSeen;
constexpr unsigned kFileHas = kPath | kSize | kLastWrite;
constexpr unsigned kValueHas = kCommand | kType;

struct FieldName {
    const char* name;
    Field field;
};

constexpr std::array<FieldName, 12> kEntryFields{{
    {"location", kLocation}, {"name", kName}, {"target", kTarget}, {"switch", kSwitch},
    {"offSince", kOffSince}, {"publisher", kPublisher}, {"firstSeen", kFirstSeen}, {"path", kPath},
    {"size", kSize}, {"lastWrite", kLastWrite}, {"command", kCommand}, {"type", kType},
}};

// Zero is no field's bit, so callers can test it for a name to be skipped.
unsigned FieldNamed(const std::string& name)
{
    for (const FieldName& known : kEntryFields) {
        if (name == known.name) {
            return known.field;
        }
    }
    return 0;
}

using Json = nlohmann::json;

// The parser's events, one entry at a time: the top object's "version", "seenAt" and "entries",
// each entry's fields and its publisher. Anything else is skipped; a field of the wrong kind
// ends the parse, as does an entry without a field it must have.
class RecordEvents : public nlohmann::json_sax<Json> {
public:
    // Keeps a reference to `take`, which must outlive the parse. Each event is judged by m_place,
    // the level being read, and m_key, the last name read there; returning false from an event
    // stops the parser.
    explicit RecordEvents(const std::function<void(SeenEntry&&)>& take) : m_take(take) {}

    // Asked after the parse, since the fields may come in any order. A missing version compares
    // unequal to the number, while a "seenAt" of 0 counts as present: the optional is tested, not
    // its value.
    [[nodiscard]] bool IsWhole() const { return m_ended && m_version == kRecordVersion && m_seenAt && m_hadEntries; }
    [[nodiscard]] FILETIME SeenAt() const { return win::FromTicks(m_seenAt.value_or(0)); }

    bool null() override { return Primitive(Kind::Null, 0, nullptr); }
    bool boolean(bool) override { return Primitive(Kind::Other, 0, nullptr); }
    bool number_integer(number_integer_t value) override
    {
        return Primitive(Kind::Number, static_cast<std::uint64_t>(value), nullptr);
    }
    bool number_unsigned(number_unsigned_t value) override { return Primitive(Kind::Number, value, nullptr); }
    bool number_float(number_float_t value, const string_t&) override
    {
        return Primitive(Kind::Number, value < 0 ? 0 : static_cast<std::uint64_t>(value), nullptr);
    }
    bool string(string_t& value) override { return Primitive(Kind::String, 0, &value); }
    bool binary(binary_t&) override { return Primitive(Kind::Other, 0, nullptr); }

    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& name) override
    {
        // Names inside a skipped value are of no use, and must not be taken for fields of the
        // level around it.
        if (m_skip == 0) {
            m_key = std::move(name);
        }
        return true;
    }

    // Returning false makes sax_parse report failure by its result instead of an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Kind { Null, Number, String, Other };
    // Where the parser is: the depth of the value being read.
    enum class Place { Outside, Top, Entries, Entry, Publisher };

    bool Primitive(Kind kind, std::uint64_t number, std::string* text)
    {
        // A plain value opens nothing, so the depth of the skipped part stays as it is.
        if (m_skip > 0) {
            return true;
        }
        switch (m_place) {
        case Place::Top:
            return TopField(kind, number);
        case Place::Entry:
            return EntryField(kind, number, text);
        case Place::Publisher:
            return PublisherField(kind, text);
        case Place::Outside:
        case Place::Entries:
            return false;  // a record is an object, its entries objects
        }
        return false;
    }

    bool TopField(Kind kind, std::uint64_t number)
    {
        if (m_key == "version" || m_key == "seenAt") {
            if (kind != Kind::Number) {
                return false;
            }
            (m_key == "version" ? m_version : m_seenAt) = number;
        }
        // Other names pass unread, among them the "seenAtUtc" that WriteSeenEntries adds. An
        // "entries" that is a plain value passes here too, but m_hadEntries stays false and
        // IsWhole refuses the record.
        return true;
    }

    bool EntryField(Kind kind, std::uint64_t number, std::string* text)
    {
        const unsigned field = FieldNamed(m_key);
        // Tested before the check of kinds below, which would end the parse at the null that
        // PublisherJson writes for a state without a name.
        if (field == kPublisher) {
            m_fields |= kPublisher;  // anything but an object: never known
            m_entry.publisher = {};
            return true;
        }
        const bool isText = field == kLocation || field == kName || field == kTarget || field == kSwitch ||
                            field == kPath || field == kCommand;
        if (field == 0) {
            return true;
        }
        // The first half refuses a number for a text field and a string for a number field. A null
        // for a number field passes it, as neither side is text, and is caught by the second half.
        if (isText != (kind == Kind::String) || (!isText && kind != Kind::Number)) {
            return false;
        }
        // Marked only once the kind is right; EndEntry trusts these bits rather than the values,
        // so an empty name still counts as present.
        m_fields |= field;
        switch (field) {
        case kLocation: m_entry.location = win::FromUtf8(*text); break;
        case kName: m_entry.name = win::FromUtf8(*text); break;
        case kTarget: m_entry.target = win::FromUtf8(*text); break;
        case kSwitch: m_entry.startupSwitch.state = SwitchFrom(*text); break;
        case kPath: m_entry.path = win::FromUtf8(*text); break;
        case kCommand: m_entry.command = win::FromUtf8(*text); break;
        case kOffSince: m_entry.startupSwitch.offSince = win::FromTicks(number); break;
        case kFirstSeen: m_entry.firstSeen = win::FromTicks(number); break;
        case kSize: m_entry.fileSize = number; break;
        case kLastWrite: m_entry.fileTime = number; break;
        case kType: m_entry.type = static_cast<DWORD>(number); break;
        default: break;
        }
        return true;
    }

    bool PublisherField(Kind kind, std::string* text)
    {
        // Optionals tell a missing string from an empty one: EndPublisher accepts an empty signer
        // but not an absent one.
        std::optional<std::string>* field = m_key == "state"    ? &m_state
                                            : m_key == "signer" ? &m_signer
                                            : m_key == "detail" ? &m_detail
                                                                : nullptr;
        if (field == nullptr) {
            return true;
        }
        if (kind != Kind::String) {
            return false;
        }
        *field = std::move(*text);
        return true;
    }

    bool Open(bool object)
    {
        // Counts arrays and objects alike. For an unknown field holding [[1], {}] the depth goes
        // 1, 2, 1, 2, 1, 0, and m_place does not move meanwhile.
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        switch (m_place) {
        case Place::Outside:
            m_place = Place::Top;
            return object && !m_ended;
        case Place::Top:
            if (m_key == "entries") {
                m_hadEntries = true;
                m_place = Place::Entries;
                return !object;
            }
            // These two must be numbers, so an object or array ends the parse instead of being
            // skipped as unknown.
            if (m_key == "version" || m_key == "seenAt") {
                return false;
            }
            m_skip = 1;
            return true;
        case Place::Entries:
            if (!object) {
                return false;
            }
            // EndEntry has moved the last entry away, so it is made anew here; without clearing
            // the bits, a field of the entry before would hide that this one lacks it.
            m_entry = {};
            m_fields = 0;
            m_place = Place::Entry;
            return true;
        case Place::Entry:
            if (FieldNamed(m_key) == kPublisher && object) {
                // A signer left from the entry before must not stand in for one this publisher
                // lacks.
                m_state.reset();
                m_signer.reset();
                m_detail.reset();
                m_place = Place::Publisher;
                return true;
            }
            // A known field is never skipped: an array or object in its place ends the parse, and
            // so does an array as the publisher.
            if (FieldNamed(m_key) != 0) {
                return false;
            }
            m_skip = 1;
            return true;
        case Place::Publisher:
            // Nested values are skipped whatever their name. A "state" that is an object thus
            // leaves m_state empty, and EndPublisher refuses the publisher.
            m_skip = 1;
            return true;
        }
        return false;
    }

    bool Close()
    {
        // Undoes one Open. The close that brings the depth to 0 belongs to the skipped value
        // itself, so m_place is left for the next close.
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        switch (m_place) {
        case Place::Top:
            m_place = Place::Outside;
            m_ended = true;
            return true;
        case Place::Entries:
            m_place = Place::Top;
            return true;
        case Place::Entry:
            m_place = Place::Entries;
            return EndEntry();
        case Place::Publisher:
            m_place = Place::Entry;
            return EndPublisher();
        case Place::Outside:
            return false;
        }
        return false;
    }

    // A publisher object needs a state. One with a known state needs its signer and detail as
    // well; with an unknown state they are not asked for, as nothing of it is kept.
    bool EndPublisher()
    {
        if (!m_state) {
            return false;
        }
        m_fields |= kPublisher;
        const StateName* known = PublisherStateNamed(*m_state);
        if (known == nullptr) {
            m_entry.publisher = {};  // a verdict of a later program: never known
            return true;
        }
        if (!m_signer || !m_detail) {
            return false;
        }
        m_entry.publisher = {known->state, win::FromUtf8(*m_signer), win::FromUtf8(*m_detail)};
        return true;
    }

    bool EndEntry()
    {
        if ((m_fields & kEveryEntryHas) != kEveryEntryHas) {
            return false;
        }
        // The path alone decides the kind. An entry with both a path and a command is a file, and
        // what was read as its command and type is reset below.
        m_entry.isFile = (m_fields & kPath) != 0;
        const unsigned kindHas = m_entry.isFile ? kFileHas : kValueHas;
        if ((m_fields & kindHas) != kindHas) {
            return false;
        }
        if (m_entry.isFile) {
            m_entry.command.clear();
            m_entry.type = REG_SZ;
        }
        // Handed on at once, so that one entry is held at a time. It cannot be taken back if a
        // later part of the file ends the parse.
        m_take(std::move(m_entry));
        return true;
    }

    const std::function<void(SeenEntry&&)>& m_take;
    Place m_place = Place::Outside;
    int m_skip = 0;  // the depth inside a value that is skipped
    bool m_ended = false;
    bool m_hadEntries = false;
    std::string m_key;
    std::optional<std::uint64_t> m_version;
    std::optional<std::uint64_t> m_seenAt;
    SeenEntry m_entry;
    unsigned m_fields = 0;
    std::optional<std::string> m_state;
    std::optional<std::string> m_signer;
    std::optional<std::string> m_detail;
};

// The file's bytes as the parser pulls them; equal to the end once the file has none left.
class FileBytes {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    FileBytes() = default;  // the end
    // Reads the first byte at once, because the parser looks at the current byte before it
    // advances. An empty file is equal to the end from the start.
    explicit FileBytes(win::FileReader& reader) : m_reader(&reader) { Advance(); }

    const char& operator*() const { return m_current; }
    FileBytes& operator++()
    {
        Advance();
        return *this;
    }
    FileBytes operator++(int)
    {
        // The copy keeps its byte, but both share one reader: advancing either takes the next byte
        // from the other. The file can be passed through once.
        FileBytes before = *this;
        Advance();
        return before;
    }
    // Tells only whether both have ended or neither has; two iterators with bytes left are equal
    // wherever they stand. That is enough for comparing with the end.
    bool operator==(const FileBytes& other) const { return (m_reader == nullptr) == (other.m_reader == nullptr); }

private:
    void Advance()
    {
        // Needs a reader, so an iterator at the end must not be advanced. The sign is tested
        // before narrowing, since a byte such as 0xC3 can be negative as a char.
        const int next = m_reader->Next();
        if (next < 0) {
            m_reader = nullptr;
        } else {
            m_current = static_cast<char>(next);
        }
    }

    win::FileReader* m_reader = nullptr;
    char m_current = 0;
};

// The entries are written into it and handed on to the file in pieces of about this size.
constexpr size_t kWritePiece = 64 * 1024;

} // namespace

// `take` gets entries while the parse runs, before the record is known to be whole, so on false
// the caller must drop what it was given. `seenAt` is set only on success.
bool ReadSeenEntries(const std::wstring& file, FILETIME& seenAt, const std::function<void(SeenEntry&&)>& take)
{
    win::FileReader reader;
    if (reader.Open(file) != 0) {
        return false;
    }
    RecordEvents events(take);
    // The parse is strict by default: text after the top object makes it fail.
    const bool parsed = Json::sax_parse(FileBytes(reader), FileBytes(), &events);
    // A read that failed half-way is a record cut short.
    if (!parsed || reader.Error() != 0 || !events.IsWhole()) {
        return false;
    }
    seenAt = events.SeenAt();
    return true;
}

// `entries` calls `put` once for each entry and must return the error `put` gives, or a failed
// write goes unnoticed. Zero means success throughout.
DWORD WriteSeenEntries(const std::wstring& file, const FILETIME& seenAt,
                       const std::function<DWORD(const PutSeenEntry& put)>& entries)
{
    // The folder is made first and passed with its closing slash; a bare file name has no folder
    // to make.
    if (const size_t slash = file.find_last_of(L"\\/"); slash != std::wstring::npos) {
        if (const DWORD error = disabled::EnsureDisabledStoreFolder(file.substr(0, slash + 1)); error != 0) {
            return error;
        }
    }
    return win::ReplaceFileInPieces(file, [&](const win::WritePiece& write) {
        std::string piece = "{\n \"version\": " + std::to_string(kRecordVersion) +
                            ",\n \"seenAt\": " + std::to_string(win::Ticks(seenAt)) + ",\n \"seenAtUtc\": " +
                            Json(win::ToUtf8(win::IsoUtcDateTime(seenAt))).dump() + ",\n \"entries\": [";
        bool first = true;
        const DWORD error = entries([&](const SeenEntry& entry) -> DWORD {
            // The separator goes before each entry rather than after it, so no comma is left
            // behind the last one.
            piece += first ? "\n  " : ",\n  ";
            first = false;
            piece += EntryJson(entry).dump();
            // Checked after the entry is added, so a piece may run over by part of an entry. A
            // return of 0 here means kept, not yet written; a write error shows at a later call or
            // at the last write.
            if (piece.size() < kWritePiece) {
                return 0;
            }
            // The exchange leaves an empty string for the next entries; without it the same text
            // would be written twice.
            return write(std::exchange(piece, {}));
        });
        if (error != 0) {
            return error;
        }
        // With no entries the list closes as [] on the same line. This last write also carries the
        // entries still held below the size of a piece.
        piece += first ? "]\n}\n" : "\n ]\n}\n";
        return write(piece);
    });
}

} // namespace entries
