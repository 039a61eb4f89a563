// The store file's text as lines, and its encodings.
#include "disabled/StoreText.h"

#include "win/Parallel.h"
#include "win/Text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>

namespace disabled {

namespace {

// Views into a line: the scans below run over every line for every edit, so they must not
// allocate.
struct Entry {
    std::wstring_view name;
    std::wstring_view data;
};

std::wstring_view SkipBlanks(std::wstring_view text)
{
    while (!text.empty() && win::IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::wstring_view TrimView(std::wstring_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && win::IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::wstring_view> HeaderName(std::wstring_view text)
{
    const std::wstring_view body = SkipBlanks(text);
    if (body.empty() || body.front() != L'[') {
        return std::nullopt;
    }
    const size_t close = body.rfind(L']');
    if (close == std::wstring_view::npos) {
        return std::nullopt;
    }
    return TrimView(body.substr(1, close - 1));
}

// Comments (";"), headers and anything that looks like one ("[" without "]") are no entries;
// nor is a line without "=", which is skipped and left as it is.
std::optional<Entry> ParseEntry(std::wstring_view text)
{
    const std::wstring_view body = SkipBlanks(text);
    const size_t equals = body.find(L'=');
    if (body.empty() || body.front() == L';' || body.front() == L'[' || equals == std::wstring_view::npos) {
        return std::nullopt;
    }
    return Entry{TrimView(body.substr(0, equals)), TrimView(body.substr(equals + 1))};
}

bool IsBlankLine(std::wstring_view text)
{
    return SkipBlanks(text).empty();
}

// As every name of the program is compared (win::EqualsNoCase).
std::wstring FoldKey(std::wstring_view text)
{
    return win::FoldCase(text);
}

// One allocation a key: the index holds one for every line of a store of any size.
std::wstring EntryKey(const std::wstring& foldedSection, std::wstring_view name)
{
    std::wstring key;
    key.reserve(foldedSection.size() + 1 + name.size());
    key += foldedSection;
    key += L'\n';
    key += FoldKey(name);
    return key;
}

// Without allocating: a store's names are hashed as they stand, folded a character at a time.
wchar_t FoldChar(wchar_t c) noexcept
{
    if (c < 0x80) {
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    wchar_t folded = c;
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &c, 1, &folded, 1, nullptr, nullptr, 0);
    return folded;
}

size_t FoldedHash(std::wstring_view name) noexcept
{
    size_t hash = 14695981039346656037ull & static_cast<size_t>(-1);
    for (const wchar_t c : name) {
        hash = (hash ^ static_cast<size_t>(FoldChar(c))) * static_cast<size_t>(1099511628211ull);
    }
    return hash;
}

bool FoldedEquals(std::wstring_view a, std::wstring_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && FoldChar(a[i]) != FoldChar(b[i])) {
            return false;
        }
    }
    return true;
}

// The slots of an open-addressing table for `expected` entries: a power of two, at most half full.
size_t TableCapacity(size_t expected)
{
    size_t capacity = 16;
    while (capacity < 2 * expected) {
        capacity *= 2;
    }
    return capacity;
}

// Names by folded name, each numbered in the order first added: open addressing over the
// names' own places, so a section of a million lines is checked for duplicates without a heap
// block per name. A slot holds a name's number and part of its hash, so that most probes
// never reach the name. The names must outlive the table.
class FoldedNames {
public:
    explicit FoldedNames(size_t expected) : m_slots(TableCapacity(expected), kNone) { m_names.reserve(expected); }

    // The number of the name equal to `name` (by folded equality), added when there is none.
    size_t Add(std::wstring_view name)
    {
        if (2 * (m_names.size() + 1) > m_slots.size()) {
            Grow();
        }
        const size_t hash = FoldedHash(name);
        std::uint64_t& slot = m_slots[SlotOf(name, hash)];
        if (slot == kNone) {
            slot = SlotValue(hash, m_names.size());
            m_names.push_back(name);
        }
        return NumberIn(slot);
    }

    [[nodiscard]] std::optional<size_t> Find(std::wstring_view name) const
    {
        const std::uint64_t found = m_slots[SlotOf(name, FoldedHash(name))];
        return found == kNone ? std::nullopt : std::optional<size_t>(NumberIn(found));
    }

    [[nodiscard]] size_t Size() const noexcept { return m_names.size(); }

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    // The hash's upper half beside the name's number (names are fewer than 2^32).
    static std::uint64_t SlotValue(size_t hash, size_t number)
    {
        return (static_cast<std::uint64_t>(hash) & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(number);
    }
    static size_t NumberIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
    static bool SameHash(std::uint64_t slot, size_t hash)
    {
        return (slot ^ static_cast<std::uint64_t>(hash)) >> 32 == 0;
    }

    // The slot holding the name, or the empty one where it would go.
    [[nodiscard]] size_t SlotOf(std::wstring_view name, size_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t at = m_slots[slot];
            if (at == kNone || (SameHash(at, hash) && FoldedEquals(m_names[NumberIn(at)], name))) {
                return slot;
            }
        }
    }

    void Grow()
    {
        std::vector<std::uint64_t> slots(m_slots.size() * 2, kNone);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < m_names.size(); ++i) {
            const size_t hash = FoldedHash(m_names[i]);
            size_t slot = hash & mask;
            while (slots[slot] != kNone) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = SlotValue(hash, i);
        }
        m_slots = std::move(slots);
    }

    std::vector<std::uint64_t> m_slots;
    std::vector<std::wstring_view> m_names;
};

// From this many lines on, a section's duplicates are sorted out by several threads.
constexpr size_t kLinesAPartAtLeast = 32768;

// A name's folded hash, never 0 (0 marks a line that is no entry).
std::uint64_t EntryHash(std::wstring_view name) noexcept
{
    return static_cast<std::uint64_t>(FoldedHash(name)) | 1;
}

// Which thread sorts out the names of a hash: by its top bits, which the tables below do not use
// to place a name.
size_t PartOfHash(std::uint64_t hash, size_t parts) noexcept
{
    return static_cast<size_t>(hash >> 56) % parts;
}

// The first line of each name among lines met in file order: open addressing over the lines'
// numbers and their names' hashes, the names themselves read back only when two hashes agree.
class FirstOfEachName {
public:
    explicit FirstOfEachName(size_t expected) : m_slots(TableCapacity(expected)) {}

    // False when a line met before has the same name (by folded equality).
    template <class NameOf>
    bool Add(size_t number, std::uint64_t hash, const NameOf& nameOf)
    {
        if (2 * (m_used + 1) > m_slots.size()) {
            Grow();
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            Slot& at = m_slots[slot];
            if (at.hash == 0) {
                at = {hash, number};
                ++m_used;
                return true;
            }
            if (at.hash == hash && FoldedEquals(nameOf(at.number), nameOf(number))) {
                return false;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;  // 0: empty
        size_t number = 0;
    };

    void Grow()
    {
        std::vector<Slot> slots(m_slots.size() * 2);
        const size_t mask = slots.size() - 1;
        for (const Slot& at : m_slots) {
            if (at.hash != 0) {
                size_t slot = static_cast<size_t>(at.hash) & mask;
                while (slots[slot].hash != 0) {
                    slot = (slot + 1) & mask;
                }
                slots[slot] = at;
            }
        }
        m_slots = std::move(slots);
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

} // namespace

StoreText StoreText::Parse(std::wstring text, size_t from)
{
    return Parse(StoreChars(std::move(text)), from);
}

StoreText StoreText::Parse(StoreChars text, size_t from)
{
    return ParseShared(std::make_shared<const StoreChars>(std::move(text)), from);
}

namespace {

// From this many characters on, a text's lines are found by several threads, a part each.
constexpr size_t kCharactersAPartAtLeast = size_t{1} << 20;

// Where each of `parts` parts of all[from...] begins, and at last the end: each just after a line
// feed, so that no line is cut between two parts.
std::vector<size_t> PartStarts(std::wstring_view all, size_t from, size_t parts)
{
    std::vector<size_t> starts{from};
    for (size_t part = 1; part < parts; ++part) {
        const size_t nominal = win::ShareOf(all.size() - from, part, parts).first + from;
        const size_t feed = all.find(L'\n', nominal - 1);
        starts.push_back(std::max(starts.back(), feed == std::wstring_view::npos ? all.size() : feed + 1));
    }
    starts.push_back(all.size());
    return starts;
}

} // namespace

StoreText StoreText::ParseShared(std::shared_ptr<const StoreChars> text, size_t from)
{
    StoreText parsed;
    parsed.m_text = std::move(text);
    parsed.m_from = std::min(from, parsed.m_text->size());
    const std::wstring_view all = parsed.m_text->View();
    // The lines of all[start, end), where `end` is the text's end or just after a line feed, and
    // which of them are headers (their numbers among these lines).
    struct Found {
        std::vector<Place> lines;
        std::vector<size_t> headers;
    };
    const auto findLines = [all](size_t start, size_t end, Found& found) {
        std::vector<Place>& lines = found.lines;
        while (start < end) {
            const wchar_t* feed = std::wmemchr(all.data() + start, L'\n', end - start);
            const size_t newline = feed ? static_cast<size_t>(feed - all.data()) : end;
            const bool crlf = feed && newline > start && all[newline - 1] == L'\r';
            const size_t length = newline - start - (crlf ? 1 : 0);
            const Ending ending = !feed ? Ending::None : crlf ? Ending::CrLf : Ending::Lf;
            if (HeaderName(all.substr(start, length))) {
                found.headers.push_back(lines.size());
            }
            lines.push_back({start, static_cast<std::uint32_t>(length), ending, false});
            start = feed ? newline + 1 : end;
        }
    };
    const size_t parts = win::PartsFor(all.size() - parsed.m_from, kCharactersAPartAtLeast);
    const std::vector<size_t> starts = PartStarts(all, parsed.m_from, parts);
    std::vector<Found> found(parts);
    win::ForEachPart(parts, [&](size_t part) { findLines(starts[part], starts[part + 1], found[part]); });
    size_t count = 0;
    for (const Found& part : found) {
        count += part.lines.size();
    }
    parsed.m_lines.reserve(count);
    // The sections' spans as Spans() would find them, while each header was at hand.
    std::vector<SectionSpan> spans;
    for (const Found& part : found) {
        for (const size_t header : part.headers) {
            AddSpan(spans, parsed.m_lines.size() + header, count);
        }
        parsed.m_lines.insert(parsed.m_lines.end(), part.lines.begin(), part.lines.end());
    }
    parsed.m_spans = std::move(spans);
    return parsed;
}

// Parsed again over the same buffer: the lines' places, not a copy of the text.
StoreText StoreText::Original() const
{
    return ParseShared(m_text, m_from);
}

std::wstring_view StoreText::TextOf(size_t line) const noexcept
{
    const Place& place = m_lines[line];
    const std::wstring_view buffer = place.own ? std::wstring_view(m_own) : m_text->View();
    return buffer.substr(place.start, place.length);
}

std::wstring_view StoreText::EndingOf(size_t line) const noexcept
{
    static constexpr std::wstring_view kEndings[] = {L"", L"\n", L"\r\n"};
    const Place& place = m_lines[line];
    const std::wstring_view ending = kEndings[static_cast<int>(place.ending)];
    if (place.own) {
        return ending;
    }
    // The buffer's own characters, so that untouched neighbours join into one piece.
    return m_text->View().substr(place.start + place.length, ending.size());
}

StoreText::Place StoreText::Own(std::wstring_view text, Ending ending)
{
    const Place place{m_own.size(), static_cast<std::uint32_t>(text.size()), ending, true};
    m_own.append(text);
    return place;
}

void StoreText::SetText(size_t line, std::wstring_view text)
{
    const std::wstring copy(text);  // `text` may lie in m_own, which the append may move
    m_lines[line] = Own(copy, m_lines[line].ending);
    Edited();
}

std::wstring StoreText::Text() const
{
    std::wstring text;
    for (const std::wstring_view piece : Pieces()) {
        text += piece;
    }
    return text;
}

std::vector<std::wstring_view> StoreText::Pieces() const
{
    std::vector<std::wstring_view> pieces;
    const auto add = [&pieces](std::wstring_view part) {
        if (part.empty()) {
            return;
        }
        if (!pieces.empty() && pieces.back().data() + pieces.back().size() == part.data()) {
            pieces.back() = std::wstring_view(pieces.back().data(), pieces.back().size() + part.size());
        } else {
            pieces.push_back(part);
        }
    };
    for (size_t i = 0; i < m_lines.size(); ++i) {
        add(TextOf(i));
        add(EndingOf(i));
    }
    return pieces;
}

template <class Visit>
void StoreText::VisitEntries(std::wstring_view section, Visit visit) const
{
    for (const SectionSpan& span : Spans()) {
        if (!SpanIs(span, section)) {
            continue;
        }
        for (size_t i = span.first; i < span.end; ++i) {
            if (const auto entry = ParseEntry(TextOf(i))) {
                visit(*entry, i);
            }
        }
    }
}

const std::vector<StoreText::SectionSpan>& StoreText::Spans() const
{
    if (m_spans) {
        return *m_spans;
    }
    std::vector<SectionSpan> spans;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (HeaderName(TextOf(i))) {
            AddSpan(spans, i, m_lines.size());
        }
    }
    m_spans = std::move(spans);
    return *m_spans;
}

void StoreText::AddSpan(std::vector<SectionSpan>& spans, size_t header, size_t lineCount)
{
    if (!spans.empty()) {
        spans.back().end = header;
    }
    spans.push_back({header, header + 1, lineCount});
}

bool StoreText::SpanIs(const SectionSpan& span, std::wstring_view section) const
{
    return FoldedEquals(*HeaderName(TextOf(span.header)), section);
}

size_t StoreText::LinesUnder(std::wstring_view section) const
{
    size_t lines = 0;
    for (const SectionSpan& span : Spans()) {
        lines += SpanIs(span, section) ? span.end - span.first : 0;
    }
    return lines;
}

void StoreText::Edited()
{
    m_lastPairs.reset();
    m_spans.reset();
}

const std::vector<size_t>& StoreText::PairLines(std::wstring_view section) const
{
    if (m_lastPairs && FoldedEquals(m_lastPairs->section, section)) {
        return m_lastPairs->lines;
    }
    // The section's lines, numbered across its headers in file order.
    std::vector<SectionSpan> under;
    size_t count = 0;
    for (const SectionSpan& span : Spans()) {
        if (SpanIs(span, section)) {
            under.push_back(span);
            count += span.end - span.first;
        }
    }
    const auto eachLine = [&under](size_t first, size_t end, const auto& visit) {
        size_t number = 0;
        for (const SectionSpan& span : under) {
            const size_t size = span.end - span.first;
            for (size_t at = std::max(first, number); at < std::min(end, number + size); ++at) {
                visit(at, span.first + at - number);
            }
            number += size;
        }
    };
    // Each line's hash of its folded name, 0 when it is no entry; by a few threads, a share each.
    std::vector<std::uint64_t> hashes(count);
    const size_t parts = win::PartsFor(count, kLinesAPartAtLeast);
    std::vector<size_t> lineOf(count);
    win::ForEachPart(parts, [&](size_t part) {
        const win::Share share = win::ShareOf(count, part, parts);
        eachLine(share.first, share.end, [&](size_t number, size_t line) {
            lineOf[number] = line;
            const auto entry = ParseEntry(TextOf(line));
            hashes[number] = entry ? EntryHash(entry->name) : 0;
        });
    });
    // The first line of each name: the names are shared among the threads by their hash, and
    // each thread meets its own in file order.
    std::vector<char> repeated(count, 0);
    const auto nameOf = [&](size_t number) { return ParseEntry(TextOf(lineOf[number]))->name; };
    win::ForEachPart(parts, [&](size_t part) {
        FirstOfEachName first(count / parts + count / (4 * parts) + 16);
        for (size_t number = 0; number < count; ++number) {
            const std::uint64_t hash = hashes[number];
            if (hash != 0 && PartOfHash(hash, parts) == part && !first.Add(number, hash, nameOf)) {
                repeated[number] = 1;
            }
        }
    });
    std::vector<size_t> lines;
    lines.reserve(count);
    for (size_t number = 0; number < count; ++number) {
        if (hashes[number] != 0 && repeated[number] == 0) {
            lines.push_back(lineOf[number]);
        }
    }
    lines.shrink_to_fit();
    m_lastPairs = SectionPairs{std::wstring(section), std::move(lines)};
    return m_lastPairs->lines;
}

size_t StoreText::ForEachPair(std::wstring_view section, const PairVisit& visit) const
{
    return ForEachPairIn(section, 0, static_cast<size_t>(-1), visit);
}

size_t StoreText::ForEachPairIn(std::wstring_view section, size_t first, size_t end, const PairVisit& visit) const
{
    const std::vector<size_t>& lines = PairLines(section);
    end = std::min(end, lines.size());
    for (size_t at = first; at < end; ++at) {
        const Entry entry = *ParseEntry(TextOf(lines[at]));
        visit(entry.name, entry.data);
    }
    return end > first ? end - first : 0;
}

StoreText::Extent StoreText::PairsExtent(std::wstring_view section) const
{
    Extent extent;
    for (const size_t line : PairLines(section)) {
        ++extent.pairs;
        extent.characters += m_lines[line].length;
    }
    return extent;
}

locations::NameDataList StoreText::ReadSection(std::wstring_view section) const
{
    locations::NameDataList pairs;
    pairs.reserve(PairsExtent(section).pairs);
    (void)ForEachPair(section, [&pairs](std::wstring_view name, std::wstring_view data) {
        pairs.push_back({std::wstring(name), std::wstring(data)});
    });
    return pairs;
}

namespace {

// The names asked about, each given the number of its folded name: a name asked twice, in any
// case, is one number.
struct AskedNames {
    explicit AskedNames(const std::vector<std::wstring_view>& asked) : table(asked.size())
    {
        numberOf.reserve(asked.size());
        for (const std::wstring_view name : asked) {
            numberOf.push_back(table.Add(name));
        }
    }
    FoldedNames table;
    std::vector<size_t> numberOf;  // in the order asked
};

} // namespace

struct SectionNamesScan::Names {
    explicit Names(const std::vector<std::wstring_view>& names) : asked(names), found(asked.table.Size(), false) {}
    AskedNames asked;
    std::vector<bool> found;
};

SectionNamesScan::SectionNamesScan(std::wstring_view section, const std::vector<std::wstring_view>& names)
    : m_names(std::make_unique<Names>(names)), m_section(section)
{
}

SectionNamesScan::~SectionNamesScan() = default;

void SectionNamesScan::Add(std::wstring_view piece)
{
    for (size_t newline = piece.find(L'\n'); newline != std::wstring_view::npos; newline = piece.find(L'\n')) {
        std::wstring_view line = piece.substr(0, newline);
        if (!m_partLine.empty()) {
            m_partLine.append(line);
            line = m_partLine;
        }
        // As Parse: "\r\n" ends a line, and so does "\n" alone.
        if (!line.empty() && line.back() == L'\r') {
            line.remove_suffix(1);
        }
        TakeLine(line);
        m_partLine.clear();
        piece.remove_prefix(newline + 1);
    }
    m_partLine.append(piece);
}

std::vector<bool> SectionNamesScan::End()
{
    if (!m_partLine.empty()) {
        TakeLine(m_partLine);  // the last line, without an ending
        m_partLine.clear();
    }
    std::vector<bool> has;
    has.reserve(m_names->asked.numberOf.size());
    for (const size_t number : m_names->asked.numberOf) {
        has.push_back(m_names->found[number]);
    }
    return has;
}

void SectionNamesScan::TakeLine(std::wstring_view line)
{
    if (const auto header = HeaderName(line)) {
        m_inside = FoldedEquals(*header, m_section);
    } else if (const auto entry = m_inside ? ParseEntry(line) : std::nullopt) {
        if (const auto number = m_names->asked.table.Find(entry->name)) {
            m_names->found[*number] = true;
        }
    }
}

std::vector<std::optional<size_t>> StoreText::FirstLinesNamed(std::wstring_view section,
                                                              const std::vector<std::wstring_view>& names) const
{
    const AskedNames asked(names);
    std::vector<std::optional<size_t>> first(asked.table.Size());
    if (!names.empty()) {
        VisitEntries(section, [&](const Entry& entry, size_t line) {
            if (const auto number = asked.table.Find(entry.name); number && !first[*number]) {
                first[*number] = line;
            }
        });
    }
    std::vector<std::optional<size_t>> lines;
    lines.reserve(names.size());
    for (const size_t number : asked.numberOf) {
        lines.push_back(first[number]);
    }
    return lines;
}

std::vector<bool> StoreText::HasLines(std::wstring_view section, const std::vector<std::wstring_view>& names) const
{
    std::vector<bool> has;
    for (const std::optional<size_t>& line : FirstLinesNamed(section, names)) {
        has.push_back(line.has_value());
    }
    return has;
}

locations::NameDataList StoreText::LinesNamed(std::wstring_view section, const std::vector<std::wstring_view>& names) const
{
    locations::NameDataList pairs;
    std::vector<size_t> given;
    for (const std::optional<size_t>& line : FirstLinesNamed(section, names)) {
        if (line && std::find(given.begin(), given.end(), *line) == given.end()) {
            given.push_back(*line);
            const Entry entry = *ParseEntry(TextOf(*line));
            pairs.push_back({std::wstring(entry.name), std::wstring(entry.data)});
        }
    }
    return pairs;
}

StoreText::Index& StoreText::Lookup() const
{
    if (m_index) {
        return *m_index;
    }
    Index index;
    index.entries.reserve(m_lines.size());
    std::optional<std::wstring> section;
    size_t* end = nullptr;  // the section's entry in `ends`: nodes stay where they are
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::wstring_view line = TextOf(i);
        if (const auto header = HeaderName(line)) {
            section = FoldKey(*header);
            end = &index.ends[*section];
            *end = i + 1;
            continue;
        }
        if (!section) {
            continue;
        }
        if (const auto entry = ParseEntry(line)) {
            index.entries[EntryKey(*section, entry->name)].push_back(i);
        }
        if (!IsBlankLine(line)) {
            *end = i + 1;
        }
    }
    m_index = std::move(index);
    return *m_index;
}

std::optional<size_t> StoreText::ScanFor(std::wstring_view section, std::wstring_view name) const
{
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::wstring_view line = TextOf(i);
        if (const auto header = HeaderName(line)) {
            inside = win::EqualsNoCase(*header, section);
        } else if (const auto entry = inside ? ParseEntry(line) : std::nullopt;
                   entry && win::EqualsNoCase(entry->name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> StoreText::ScanEndOf(std::wstring_view section) const
{
    std::optional<size_t> end;
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::wstring_view line = TextOf(i);
        if (const auto header = HeaderName(line)) {
            inside = win::EqualsNoCase(*header, section);
            end = inside ? std::optional<size_t>(i + 1) : end;
        } else if (inside && !IsBlankLine(line)) {
            end = i + 1;
        }
    }
    return end;
}

std::optional<size_t> StoreText::FindLine(std::wstring_view section, std::wstring_view name) const
{
    if (!m_index && m_scans < kScansBeforeIndex) {
        ++m_scans;
        return ScanFor(section, name);
    }
    const Index& index = Lookup();
    const auto found = index.entries.find(EntryKey(FoldKey(section), name));
    if (found == index.entries.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.front();
}

std::optional<std::wstring> StoreText::Find(std::wstring_view section, std::wstring_view name) const
{
    const auto at = FindLine(section, name);
    if (!at) {
        return std::nullopt;
    }
    return std::wstring(ParseEntry(TextOf(*at))->data);
}

// A line replaced in place keeps its own spelling of the name, as the platform's INI
// functions keep it.
bool StoreText::Set(std::wstring_view section, std::wstring_view name, std::wstring_view data)
{
    if (const auto at = FindLine(section, name)) {
        const std::wstring text = std::wstring(ParseEntry(TextOf(*at))->name) + L"=" + std::wstring(data);
        if (text == TextOf(*at)) {
            return false;
        }
        SetText(*at, text);
        return true;
    }
    InsertLine(EndOfSection(section), std::wstring(name) + L"=" + std::wstring(data), FoldKey(section));
    return true;
}

bool StoreText::Restore(const StoreText& original, std::wstring_view section, std::wstring_view name)
{
    const auto from = original.FindLine(section, name);
    const auto at = FindLine(section, name);
    if (!from) {
        return Remove(section, name);
    }
    const std::wstring text(original.TextOf(*from));
    if (at) {
        if (text == TextOf(*at)) {
            return false;
        }
        SetText(*at, text);
        return true;
    }
    InsertLine(EndOfSection(section), text, FoldKey(section));
    return true;
}

bool StoreText::Remove(std::wstring_view section, std::wstring_view name)
{
    const auto at = FindLine(section, name);
    if (!at) {
        return false;
    }
    EraseLine(*at, FoldKey(section));
    return true;
}

// After the last line of the section's last header that is not blank, so that blank lines
// separating it from the next section stay where they are.
size_t StoreText::EndOfSection(std::wstring_view section)
{
    const std::wstring folded = FoldKey(section);
    if (m_index) {
        if (const auto end = m_index->ends.find(folded); end != m_index->ends.end()) {
            return end->second;
        }
    } else if (const auto end = ScanEndOf(section)) {
        return *end;
    }
    if (!m_lines.empty() && !IsBlankLine(TextOf(m_lines.size() - 1))) {
        InsertLine(m_lines.size(), L"", folded);
    }
    InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]", folded);
    return m_lines.size();
}

// `at` is the end of `foldedSection` (or the end of the file for a new section), so the new
// line belongs to that section and no other section ends there.
void StoreText::InsertLine(size_t at, std::wstring_view text, const std::wstring& foldedSection)
{
    if (m_index) {
        UpdateIndexForInsert(*m_index, at, text, foldedSection);
    }
    // A last line without an ending gains one: it is ours from then on, as the buffer has none.
    if (at > 0 && m_lines[at - 1].ending == Ending::None) {
        SetText(at - 1, TextOf(at - 1));
        m_lines[at - 1].ending = Ending::CrLf;
    }
    const Place place = Own(text, Ending::CrLf);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), place);
    Edited();
}

void StoreText::UpdateIndexForInsert(Index& index, size_t at, std::wstring_view text,
                                     const std::wstring& foldedSection)
{
    for (auto& [key, lines] : index.entries) {
        for (size_t& line : lines) {
            line += line >= at ? 1 : 0;
        }
    }
    for (auto& [key, end] : index.ends) {
        end += end > at ? 1 : 0;
    }
    if (const auto entry = ParseEntry(text)) {
        auto& lines = index.entries[EntryKey(foldedSection, entry->name)];
        lines.insert(std::upper_bound(lines.begin(), lines.end(), at), at);
    }
    if (!IsBlankLine(text)) {
        index.ends[foldedSection] = at + 1;
    }
}

// Erases an entry line of `foldedSection`.
void StoreText::EraseLine(size_t at, const std::wstring& foldedSection)
{
    Edited();
    if (!m_index) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    Index& index = *m_index;
    if (const auto entry = ParseEntry(TextOf(at))) {
        auto& lines = index.entries[EntryKey(foldedSection, entry->name)];
        lines.erase(std::remove(lines.begin(), lines.end(), at), lines.end());
    }
    for (auto& [key, lines] : index.entries) {
        for (size_t& line : lines) {
            line -= line > at ? 1 : 0;
        }
    }
    for (auto& [key, end] : index.ends) {
        end -= end > at ? 1 : 0;
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));

    // When the last line of the section went, its end moves back over the blank lines before it.
    size_t& end = index.ends[foldedSection];
    while (end == at && at > 0 && IsBlankLine(TextOf(at - 1))) {
        end = --at;
    }
}

} // namespace disabled
