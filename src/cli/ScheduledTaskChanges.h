// disable and enable of scheduled tasks in the console: named by their path, their own
// Enabled flag turned after their definition is kept (disabled/TaskSwitch).
#pragma once

#include "cli/TaskChanges.h"
#include "entries/Rows.h"
#include "locations/Nodes.h"

#include <string>
#include <vector>

namespace cli {

// Each name is a task's path ("\Vendor\Updater", the first backslash optional, case ignored).
// A task switched, or so already, is a line of `done`; a name that names none, one of
// Windows' own tasks to disable without `yes`, and a switch refused are lines of `failed`.
[[nodiscard]] TaskLines SwitchNamedScheduledTasks(const entries::Rows& listed, const std::vector<std::wstring>& names,
                                                  bool enable, bool yes, const locations::Node& leaf);

} // namespace cli
