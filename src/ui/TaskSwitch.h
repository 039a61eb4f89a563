// Disable and Enable of packaged apps' startup tasks: switched where they are, in Windows' own
// State, so they never go through the store as registry entries do.
#pragma once

#include "entries/Rows.h"

#include <string>

struct TaskSwitching {
    bool any = false;  // the selection held tasks
    bool changed = false;  // some State was written
    bool accessDenied = false;
    std::wstring message;  // what was done and what was left, empty when there were no tasks
};

// Takes the packaged apps' task rows out of `selected` and switches each: Disable writes
// "disabled by the user", Enable "enabled"; a state set by policy or not understood is left.
[[nodiscard]] TaskSwitching SwitchTaskRows(entries::Rows& selected, bool enable);

// Whether the row is a packaged app's startup task (or the row of a package that could not be read).
[[nodiscard]] bool IsTaskRow(const entries::Row& row);
