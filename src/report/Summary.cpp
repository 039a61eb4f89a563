// The summary line: counts first, so that whatever is cut for the bound is only names.
#include "report/Summary.h"

#include "win/Clock.h"

#include <string_view>
#include <vector>

namespace report {

namespace {

std::wstring Counted(size_t count, std::wstring_view one, std::wstring_view many)
{
    return std::to_wstring(count) + L' ' + std::wstring(count == 1 ? one : many);
}

// A name on the one line: its control characters (a line break would end the line) as blanks.
std::wstring OnOneLine(std::wstring name)
{
    for (wchar_t& c : name) {
        if (c < L' ' || c == 0x7F || c == 0x2028 || c == 0x2029) {
            c = L' ';
        }
    }
    return name;
}

// " (A, B, and 3 more)", as many names as keep the whole line within `room` characters; `total`
// counts the names not kept as well.
std::wstring NamesWithin(const std::vector<std::wstring>& names, size_t total, size_t room)
{
    std::wstring listed;
    size_t taken = 0;
    for (const std::wstring& name : names) {
        const std::wstring next = (taken == 0 ? L"" : L", ") + name;
        const size_t left = total - taken - 1;
        // What must still follow if this name is the last one that fits.
        const std::wstring tail = left == 0 ? L")" : L", and " + std::to_wstring(left) + L" more)";
        if (2 + listed.size() + next.size() + tail.size() > room) {
            break;
        }
        listed += next;
        ++taken;
    }
    if (taken == 0) {
        return {};
    }
    const size_t left = total - taken;
    return L" (" + listed + (left == 0 ? L")" : L", and " + std::to_wstring(left) + L" more)");
}

std::wstring UnreadPart(size_t unreadableLocations)
{
    if (unreadableLocations == 0) {
        return {};
    }
    return L", " + Counted(unreadableLocations, L"location not read", L"locations not read");
}

} // namespace

void SummaryTally::Add(const entries::Row& row)
{
    ++m_rows;
    m_unsigned += entries::PublisherOf(row).state == entries::PublisherState::Unsigned ? 1 : 0;
    if (!entries::IsProgramMissing(row)) {
        return;
    }
    ++m_missing;
    // A name past the line's bound can never be listed: it is counted, not kept.
    if (m_namedLength <= kSummaryLimit) {
        m_named.push_back(OnOneLine(std::wstring(entries::NameOf(row))));
        m_namedLength += m_named.back().size() + 2;
    }
}

std::wstring SummaryTally::Line(size_t unreadableLocations, const SummaryParts& parts) const
{
    std::wstring line = Counted(m_rows, L"entry", L"entries");
    if (parts.newSinceLastLook.value_or(0) > 0) {
        line += L", " + std::to_wstring(*parts.newSinceLastLook) + L" new since last look";
    }
    std::wstring tail;
    if (parts.countUnsigned && m_unsigned > 0) {
        tail += L", " + std::to_wstring(m_unsigned) + L" unsigned";
    }
    tail += UnreadPart(unreadableLocations);
    if (m_missing > 0) {
        line += L", " + Counted(m_missing, L"program not found", L"programs not found");
        line += NamesWithin(m_named, m_missing, kSummaryLimit - line.size() - tail.size());
    }
    return line + tail;
}

std::wstring ChangesSummaryLine(const std::vector<entries::EntryChange>& changes, bool hadRecord, const FILETIME& since,
                                size_t unreadableLocations)
{
    const std::wstring unread = UnreadPart(unreadableLocations);
    if (!hadRecord) {
        return L"No earlier look is recorded" + unread;
    }
    const std::wstring when = L" since " + win::IsoUtcDateTime(since);
    if (changes.empty()) {
        return L"Nothing added, changed or removed" + when + unread;
    }
    const entries::ChangeKind kinds[] = {entries::ChangeKind::Added, entries::ChangeKind::Changed,
                                         entries::ChangeKind::Removed};
    const wchar_t* words[] = {L"added", L"changed", L"removed"};
    std::vector<std::wstring> counts;
    std::vector<std::vector<std::wstring>> names(3);
    size_t fixed = when.size() + unread.size();
    for (size_t kind = 0; kind < 3; ++kind) {
        for (const entries::EntryChange& change : changes) {
            if (change.kind == kinds[kind]) {
                names[kind].push_back(OnOneLine(change.after ? change.after->name : change.before->name));
            }
        }
        counts.push_back((kind == 0 ? L"" : L", ") + std::to_wstring(names[kind].size()) + L' ' + words[kind]);
        fixed += counts.back().size();
    }
    // The counts always fit; the names share what is left, in the order of the parts.
    size_t room = kSummaryLimit - fixed;
    std::wstring line;
    for (size_t kind = 0; kind < 3; ++kind) {
        const std::wstring named = NamesWithin(names[kind], names[kind].size(), room);
        room -= named.size();
        line += counts[kind] + named;
    }
    return line + when + unread;
}

std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations, const SummaryParts& parts)
{
    SummaryTally tally;
    for (const entries::Row& row : rows) {
        tally.Add(row);
    }
    return tally.Line(unreadableLocations, parts);
}

} // namespace report
