// Change records: the cells of an entry as the record of the last look holds it.
#include "report/ChangeReport.h"

#include "report/CsvReport.h"
#include "report/TextReport.h"
#include "win/Clock.h"
#include "win/Format.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

#include <array>

namespace report {

namespace {

struct TypeName {
    DWORD type;
    const wchar_t* name;
};

constexpr std::array<TypeName, 7> kTypeNames{{
    {REG_SZ, L"REG_SZ"},
    {REG_EXPAND_SZ, L"REG_EXPAND_SZ"},
    {REG_BINARY, L"REG_BINARY"},
    {REG_DWORD, L"REG_DWORD"},
    {REG_MULTI_SZ, L"REG_MULTI_SZ"},
    {REG_QWORD, L"REG_QWORD"},
    {REG_NONE, L"REG_NONE"},
}};

// A type outside the table is shown by its number in eight hex digits, so type 5 reads "type
// 0x00000005".
std::wstring TypeText(DWORD type)
{
    // The search goes by type, so the order of the table does not matter.
    for (const TypeName& known : kTypeNames) {
        if (known.type == type) {
            return known.name;
        }
    }
    return win::Format(L"type 0x%08X", static_cast<unsigned>(type));
}

std::wstring Moment(const FILETIME& utc, TimeForm time)
{
    return time == TimeForm::Local ? win::LocalShortDateTime(utc) : win::IsoUtcDateTime(utc);
}

// The cells after "Location" and "Entry Name", which every record names apart.
enum class Part { Command, ValueType, FilePath, FileSize, LastWrite, Target, WindowsStartup, Publisher, FirstSeen };

struct PartHeading {
    Part part;
    const wchar_t* heading;
};

// The order here is the order of a record's cells. ChangeCellHeadings() and ChangeCells() both
// walk this table, which is what keeps heading i and cell i together; a part added here reaches
// every format at once.
constexpr std::array<PartHeading, 9> kParts{{
    {Part::Command, L"Entry Data (Command)"},
    {Part::ValueType, L"Value Type"},
    {Part::FilePath, L"File Path"},
    {Part::FileSize, L"File Size"},
    {Part::LastWrite, L"Last Write"},
    {Part::Target, L"Target"},
    {Part::WindowsStartup, L"Windows Startup"},
    {Part::Publisher, L"Publisher"},
    {Part::FirstSeen, L"First Seen"},
}};

// A part that does not apply to the entry gives an empty string rather than being left out, so
// every entry yields the same number of cells.
std::wstring PartCell(const entries::SeenEntry& entry, Part part, TimeForm time)
{
    switch (part) {
    case Part::Command:
        return entry.isFile ? std::wstring() : entry.command;
    case Part::ValueType:
        return entry.isFile ? std::wstring() : TypeText(entry.type);
    case Part::FilePath:
        return entry.isFile ? PathAsShown(entry.path) : std::wstring();
    case Part::FileSize:
        return entry.isFile ? std::to_wstring(entry.fileSize) : std::wstring();
    case Part::LastWrite:
        return entry.isFile ? Moment(win::FromTicks(entry.fileTime), time) : std::wstring();
    case Part::Target:
        return entry.target;
    case Part::WindowsStartup:
        return SwitchText(entry.startupSwitch, time);
    case Part::Publisher:
        return entries::PublisherText(entry.publisher);
    // FirstSeen is answered here, and so would be a new Part that was given no case of its own.
    default:
        return Moment(entry.firstSeen, time);
    }
}

// The later state wins when both are there. At least one side must be set: `before` is
// dereferenced without a test when `after` is empty.
const entries::SeenEntry& EitherSide(const entries::EntryChange& change)
{
    return change.after ? *change.after : *change.before;
}

nlohmann::ordered_json SideObject(const std::optional<entries::SeenEntry>& side)
{
    if (!side) {
        // An absent side becomes a JSON null, so a reader can tell it from an entry whose cells
        // are empty.
        return nullptr;
    }
    const std::vector<std::wstring>& headings = ChangeCellHeadings();
    // Records for programs take UTC; the text form takes local time in AddSide.
    const std::vector<std::wstring> cells = ChangeCells(*side, TimeForm::Utc);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (size_t i = 0; i < headings.size(); ++i) {
        object[win::ToUtf8(headings[i])] = win::ToUtf8(cells[i]);
    }
    return object;
}

// The cells stand in the order of kNamedHeadings, and the two must change together. Without a
// user, both user cells stay in place as empty strings.
std::vector<std::wstring> NamedCells(const entries::EntryChange& change, const ChangeSource& source)
{
    const entries::SeenEntry& entry = EitherSide(change);
    return {ChangeName(change.kind),
            source.computer,
            source.user != nullptr ? source.user->name : std::wstring(),
            source.user != nullptr ? source.user->sid : std::wstring(),
            entry.location,
            entry.name};
}

// The positions matter: ChangeObject() writes number 0 under a key of its own, and Text() picks 0,
// 4 and 5 by number.
const std::array<const wchar_t*, 6> kNamedHeadings{L"Change", L"Computer", L"User", L"User SID", L"Location",
                                                   L"Entry Name"};

nlohmann::ordered_json ChangeObject(const entries::EntryChange& change, const ChangeSource& source)
{
    const std::vector<std::wstring> named = NamedCells(change, source);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["change"] = win::ToUtf8(named[0]);
    // Starts at 1 because the kind of change has just been written under the lower-case key
    // "change".
    for (size_t i = 1; i < named.size(); ++i) {
        object[win::ToUtf8(kNamedHeadings[i])] = win::ToUtf8(named[i]);
    }
    object["before"] = SideObject(change.before);
    object["after"] = SideObject(change.after);
    return object;
}

// One heading record, then one record per change. With 6 named cells and 9 for each side, every
// record has 24 cells.
std::string Csv(const std::vector<entries::EntryChange>& changes, const ChangeSource& source)
{
    std::vector<std::wstring> headings(kNamedHeadings.begin(), kNamedHeadings.end());
    for (const wchar_t* side : {L"Before ", L"After "}) {
        for (const std::wstring& heading : ChangeCellHeadings()) {
            headings.push_back(side + heading);
        }
    }
    std::string csv = CsvRecord(headings);
    for (const entries::EntryChange& change : changes) {
        std::vector<std::wstring> cells = NamedCells(change, source);
        for (const std::optional<entries::SeenEntry>* side : {&change.before, &change.after}) {
            // A side that is not there is filled with as many empty cells as there are headings.
            // Without them the "After" cells of an added entry would slide under the "Before"
            // headings.
            std::vector<std::wstring> sideCells =
                *side ? ChangeCells(**side, TimeForm::Utc) : std::vector<std::wstring>(ChangeCellHeadings().size());
            cells.insert(cells.end(), sideCells.begin(), sideCells.end());
        }
        csv += CsvRecord(cells);
    }
    return csv;
}

void AddLine(std::wstring& text, std::wstring_view heading, std::wstring_view cell)
{
    text += heading;
    text += L": ";
    text += cell;
    text += L"\r\n";
}

// A side's cells that say something: a registry value has no file cells, nor a file command ones.
void AddSide(std::wstring& text, const wchar_t* side, const entries::SeenEntry& entry)
{
    const std::vector<std::wstring>& headings = ChangeCellHeadings();
    const std::vector<std::wstring> cells = ChangeCells(entry, TimeForm::Local);
    for (size_t i = 0; i < headings.size(); ++i) {
        if (!cells[i].empty()) {
            AddLine(text, side + headings[i], cells[i]);
        }
    }
}

// Each block names the change, the location and the entry; the computer and user that NamedCells()
// also returns are not written here. A changed entry lists its earlier cells first, then its later
// ones.
std::string Text(const std::vector<entries::EntryChange>& changes, const ChangeSource& source)
{
    std::wstring text;
    for (const entries::EntryChange& change : changes) {
        const std::vector<std::wstring> named = NamedCells(change, source);
        text += std::wstring(kTextSeparator) + L"\r\n";
        AddLine(text, kNamedHeadings[0], named[0]);
        AddLine(text, kNamedHeadings[4], named[4]);
        AddLine(text, kNamedHeadings[5], named[5]);
        if (change.before) {
            AddSide(text, L"Before ", *change.before);
        }
        if (change.after) {
            AddSide(text, L"After ", *change.after);
        }
        // Every block closes with a separator of its own, so two separator lines stand between
        // neighbouring records.
        text += std::wstring(kTextSeparator) + L"\r\n";
    }
    return win::ToUtf8(text);
}

} // namespace

const wchar_t* ChangeName(entries::ChangeKind kind)
{
    switch (kind) {
    case entries::ChangeKind::Added:
        return L"added";
    case entries::ChangeKind::Removed:
        return L"removed";
    default:
        return L"changed";
    }
}

const std::vector<std::wstring>& ChangeCellHeadings()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::wstring> headings = [] {
        std::vector<std::wstring> all;
        for (const PartHeading& part : kParts) {
            all.emplace_back(part.heading);
        }
        return all;
    }();
    return headings;
}

std::vector<std::wstring> ChangeCells(const entries::SeenEntry& entry, TimeForm time)
{
    std::vector<std::wstring> cells;
    cells.reserve(kParts.size());
    for (const PartHeading& part : kParts) {
        cells.push_back(PartCell(entry, part.part, time));
    }
    return cells;
}

// With no changes, CSV still gives its heading record and JSON an empty array, while NDJSON gives
// no lines at all.
std::string FormatChanges(Format format, const std::vector<entries::EntryChange>& changes, const ChangeSource& source)
{
    switch (format) {
    case Format::Csv:
        return Csv(changes, source);
    case Format::Json: {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const entries::EntryChange& change : changes) {
            array.push_back(ChangeObject(change, source));
        }
        return array.dump(2) + "\n";
    }
    case Format::Ndjson: {
        std::string lines;
        for (const entries::EntryChange& change : changes) {
            // dump() without an indent writes no line breaks, and those inside strings are
            // escaped, so each object stays on one line as NDJSON requires.
            lines += ChangeObject(change, source).dump() + "\n";
        }
        return lines;
    }
    default:
        return Text(changes, source);
    }
}

} // namespace report
