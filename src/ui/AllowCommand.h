// Allow At Windows Startup: the off switches of the selected rows turned on.
#pragma once

#include "entries/Rows.h"
#include "ui/CommandContext.h"
#include "ui/RowKinds.h"

// Turns on the Windows startup switch of each row of `kind` (the entries list's live values or
// the folder list's files) that is off; reads the view again and tells what was done.
void AllowAtWindowsStartup(entries::Rows selected, RowKind kind, const CommandContext& context);
