// Disable and Enable of scheduled tasks: each task's own Enabled flag turned through the
// scheduler, its definition kept first (disabled/TaskSwitch); Windows' own tasks only after Yes.
#pragma once

#include "entries/Rows.h"
#include "ui/CommandContext.h"
#include "ui/TaskSwitch.h"

// Whether the row is a scheduled task's.
[[nodiscard]] bool IsScheduledTaskRow(const entries::Row& row);

// Takes the scheduled tasks' rows out of `selected` and switches those not so already. Before
// any of Windows' own is disabled the user is asked once, No the default; on No they are left.
[[nodiscard]] TaskSwitching SwitchScheduledTaskRows(entries::Rows& selected, bool enable, const CommandContext& context);
