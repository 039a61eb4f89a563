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

// " (A, B, and 3 more)", as many names as keep the whole line within `room` characters.
std::wstring NamesWithin(const std::vector<std::wstring>& names, size_t room)
{
    std::wstring listed;
    size_t taken = 0;
    for (const std::wstring& name : names) {
        const std::wstring next = (taken == 0 ? L"" : L", ") + name;
        const size_t left = names.size() - taken - 1;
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
    const size_t left = names.size() - taken;
    return L" (" + listed + (left == 0 ? L")" : L", and " + std::to_wstring(left) + L" more)");
}

} // namespace

std::wstring SummaryLine(const entries::Rows& rows, size_t unreadableLocations)
{
    std::vector<std::wstring> missing;
    for (const entries::Row& row : rows) {
        if (entries::IsProgramMissing(row)) {
            missing.push_back(OnOneLine(entries::NameOf(row)));
        }
    }
    std::wstring line = Counted(rows.size(), L"entry", L"entries");
    std::wstring unread;
    if (unreadableLocations > 0) {
        unread = L", " + Counted(unreadableLocations, L"location not read", L"locations not read");
    }
    if (!missing.empty()) {
        line += L", " + Counted(missing.size(), L"program not found", L"programs not found");
        line += NamesWithin(missing, kSummaryLimit - line.size() - unread.size());
    }
    return line + unread;
}

} // namespace report
