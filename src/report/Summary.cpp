// The summary line: counts first, so that whatever is cut for the bound is only names.
#include "report/Summary.h"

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

} // namespace

void SummaryTally::Add(const entries::Row& row)
{
    ++m_rows;
    if (!entries::IsProgramMissing(row)) {
        return;
    }
    ++m_missing;
    // A name past the line's bound can never be listed: it is counted, not kept.
    if (m_namedLength <= kSummaryLimit) {
        m_named.push_back(OnOneLine(entries::NameOf(row)));
        m_namedLength += m_named.back().size() + 2;
    }
}

std::wstring SummaryTally::Line(size_t unreadableLocations) const
{
    std::wstring line = Counted(m_rows, L"entry", L"entries");
    std::wstring unread;
    if (unreadableLocations > 0) {
        unread = L", " + Counted(unreadableLocations, L"location not read", L"locations not read");
    }
    if (m_missing > 0) {
        line += L", " + Counted(m_missing, L"program not found", L"programs not found");
        line += NamesWithin(m_named, m_missing, kSummaryLimit - line.size() - unread.size());
    }
    return line + unread;
}

std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations)
{
    SummaryTally tally;
    for (const entries::Row& row : rows) {
        tally.Add(row);
    }
    return tally.Line(unreadableLocations);
}

} // namespace report
