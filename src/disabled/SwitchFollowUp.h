// The step that follows every entry Disable or Enable moved: Windows' startup switch turned
// off or on with it, so that a program writing its Run value back is still not started.
#pragma once

#include "disabled/MoveEntries.h"
#include "disabled/SwitchRecords.h"
#include "locations/RegistryWriter.h"

#include <string>
#include <vector>

namespace disabled {

// Turns the switch of each moved row off (Disable) or, Enable, puts back the one recorded when
// it was disabled, or turns it on when `records` hold none for it. One message line for every
// switch left as it was although it should have changed; the entries' moves stand whatever
// becomes of their switches.
[[nodiscard]] std::vector<std::wstring> FollowSwitchesOfMovedRows(const std::vector<locations::RegistryRow>& rows,
                                                                  const std::vector<size_t>& movedRows,
                                                                  MoveDirection direction,
                                                                  const SwitchRecords* records);

// `message` and, when there are lines, a paragraph of them.
[[nodiscard]] std::wstring WithSwitchLines(std::wstring message, const std::vector<std::wstring>& lines);

} // namespace disabled
