// The entries written back, and the words of the line that tells of them.
#include "ui/WriteBackLine.h"

#include "entries/Read.h"
#include "win/Clock.h"
#include "win/CommandLine.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace {

// A path that ends in a separator gives an empty name; Text() then falls back to the entry's own
// name.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Maps one character to one, so a position found in the lowered copy fits the original text too.
std::wstring Lowered(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// A program that is not there is named as the command writes it.
std::wstring WrittenProgram(const std::wstring& command)
{
    const size_t start = command.find_first_not_of(L' ');
    if (start == std::wstring::npos) {
        return {};
    }
    if (command[start] == L'"') {
        const size_t end = command.find(L'"', start + 1);
        // A quote that is never closed takes the rest of the command.
        return command.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
    }
    constexpr std::wstring_view kExe = L".exe";
    // An unquoted path may hold blanks, so the cut comes after the first .exe, in any case: C:\My
    // Apps\Up.EXE /s gives C:\My Apps\Up.EXE, where a cut at the blank would leave C:\My.
    if (const size_t exe = Lowered(command).find(kExe, start); exe != std::wstring::npos) {
        return command.substr(start, exe + kExe.size() - start);
    }
    const size_t blank = command.find(L' ', start);
    return command.substr(start, blank == std::wstring::npos ? std::wstring::npos : blank - start);
}

} // namespace

std::wstring ProgramFileName(const std::wstring& command)
{
    if (const std::optional<std::wstring> found = win::FindProgramOfCommandLine(command)) {
        return FileNameOf(*found);
    }
    return FileNameOf(WrittenProgram(command));
}

void WriteBackLine::Add(entries::Rows rows, const FILETIME& at)
{
    for (entries::Row& row : rows) {
        auto& entry = std::get<entries::EntryRow>(row);
        // The older record of the same location and name goes before the new one is appended, so
        // an entry is held once and the last element is the newest, which Text() relies on.
        std::erase_if(m_back, [&entry](const Back& back) {
            return back.row.location == entry.location && back.row.name == entry.name;
        });
        m_back.push_back({std::move(entry), at});
    }
}

void WriteBackLine::KeepThoseStillBack()
{
    if (m_back.empty()) {
        return;
    }
    // One snapshot of the store serves all locations, and the map has each location read once,
    // however many entries share it.
    const entries::StoreSnapshot store = entries::StoreSnapshot::Read();
    std::map<const locations::Node*, entries::Rows> live;
    for (const Back& back : m_back) {
        if (!live.contains(back.row.location)) {
            live[back.row.location] = entries::ReadLiveEntries(*back.row.location, store).rows;
        }
    }
    // An entry gone from its key, or there without its stored copy, finds no match and is dropped;
    // the others keep their order, so the latest stays last.
    std::erase_if(m_back, [&live](Back& back) {
        for (const entries::Row& row : live[back.row.location]) {
            const auto& entry = std::get<entries::EntryRow>(row);
            if (entry.name == back.row.name && entry.alsoOnOtherSide) {
                back.row = entry;  // the command it holds now is the one Disable Again moves
                return false;
            }
        }
        return true;
    });
}

std::wstring WriteBackLine::Text() const
{
    if (m_back.empty()) {
        return {};
    }
    const Back& latest = m_back.back();
    std::wstring program = ProgramFileName(latest.row.command.Copy());
    if (program.empty()) {
        program = latest.row.name;
    }
    std::wstring text = program + L" wrote its startup entry back at " + win::LocalShortDateTime(latest.at);
    // The entry named above is not counted again: three entries give "(and 2 more)".
    if (m_back.size() > 1) {
        text += L" (and " + std::to_wstring(m_back.size() - 1) + L" more)";
    }
    return text;
}

entries::Rows WriteBackLine::Rows() const
{
    entries::Rows rows;
    // Copies, so m_back still holds the entries while they are moved; KeepThoseStillBack() drops
    // them afterwards.
    for (const Back& back : m_back) {
        rows.emplace_back(back.row);
    }
    return rows;
}
