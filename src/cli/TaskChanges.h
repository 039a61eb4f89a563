// disable and enable of packaged apps' startup tasks in the console: named by task id or by
// app name, switched where they are in Windows' own State.
#pragma once

#include "entries/Rows.h"
#include "locations/Nodes.h"

#include <string>
#include <vector>

namespace cli {

struct TaskLines {
    std::vector<std::wstring> done;    // for the standard output
    std::vector<std::wstring> failed;  // for the standard error
};

// Each name is a task id, or else an app's display name, which names every task of the app
// (compared without regard to case). A name that names none, a state set by policy or not
// understood, and a write that fails are lines of `failed`.
[[nodiscard]] TaskLines SwitchNamedTasks(const entries::Rows& listed, const std::vector<std::wstring>& names,
                                         bool enable, const locations::Node& leaf);

} // namespace cli
