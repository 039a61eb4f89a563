// Windows' startup switches after Disable and Enable.
#include "disabled/SwitchFollowUp.h"

#include "locations/StartupSwitch.h"
#include "locations/WindowsStartupCell.h"
#include "win/Clock.h"
#include "win/Text.h"

namespace disabled {

// Carries a move of entries over to Windows' startup switches and words what did not follow. For
// each index in `movedRows` it picks one of three changes (off, put back as recorded, plain on)
// and makes a line of each change that failed. A failure never stops the loop, so later rows still
// get their turn. The lines then go to WithSwitchLines, which sets them below the caller's
// message. The indexes are used unchecked, so each must be below `rows.size()`.
std::vector<std::wstring> FollowSwitchesOfMovedRows(const std::vector<locations::RegistryRow>& rows,
                                                    const std::vector<size_t>& movedRows, MoveDirection direction,
                                                    const SwitchRecords* records)
{
    // Read once, so that all rows switched off in one call are given the same time.
    const FILETIME now = win::Now();
    std::vector<std::wstring> lines;
    for (const size_t i : movedRows) {
        const locations::RegistryRow& row = rows[i];
        const auto recorded = records && direction == MoveDirection::Enable ? records->Of(row) : std::nullopt;
        const locations::RowSwitch result = direction == MoveDirection::Disable ? locations::SwitchRowOff(row, now)
                                            : recorded ? locations::PutRowSwitchBack(row, *recorded)
                                                       : locations::SwitchRowOn(row);
        // The test for a key comes first, since the message below dereferences it.
        if (!result.key || result.change.Ok()) {
            continue;
        }
        const bool unknown = result.change.outcome == locations::SwitchOutcome::Unknown;
        lines.push_back(win::Quoted(row.name) + L": " + locations::SwitchDescription(*result.key, row.name) +
                        (unknown ? std::wstring(locations::kUnknownSwitchLeft)
                                 : locations::SwitchLeftUnchanged(result.change.error)));
    }
    return lines;
}

std::wstring WithSwitchLines(std::wstring message, const std::vector<std::wstring>& lines)
{
    if (lines.empty()) {
        return message;
    }
    // The count is of failed switches: with one line the entry is singular, with two or more
    // plural.
    const wchar_t* moved = lines.size() == 1 ? L"The entry was moved" : L"The entries were moved";
    return win::WithParagraph(std::move(message), std::wstring(moved) + L", but Windows will see it differently:\n" +
                                                      win::Join(lines, L"\n"));
}

} // namespace disabled
