// Windows' startup switches from the commands: Allow At Windows Startup, and the step that
// follows every entry Disable or Enable moved.
#pragma once

#include "locations/RegistryWriter.h"

#include <string>
#include <vector>

// Turns the switch of each moved row off (Disable) or on (Enable). One message line for every
// switch that was left as it was although it should have changed; the entries' moves stand.
[[nodiscard]] std::vector<std::wstring> FollowSwitchesOfMovedRows(const std::vector<locations::RegistryRow>& rows,
                                                                  const std::vector<size_t>& movedRows, bool off);
