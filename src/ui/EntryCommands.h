// Remove, Execute, Open location and Turn off: the commands on the selected rows.
#pragma once

#include "entries/Rows.h"
#include "ui/CommandContext.h"
#include "ui/RowKinds.h"

// Removes the rows of `kind` (the entries list's live values or the folder list's files) after
// asking, and names the others in its message. The view is read again only when it no longer
// shows what is there: something went, or was found gone or changed since it was listed.
void RemoveRows(entries::Rows selected, RowKind kind, const CommandContext& context);

// Starts each row's program as the logon would; tells once about every row that did not start.
void ExecuteRows(const entries::Rows& selected, const CommandContext& context);

// Shows each row's program (a file row: its file) selected in its folder.
void OpenRowLocations(const entries::Rows& selected, const CommandContext& context);

// Shuts the system down after asking.
void TurnOffComputer(const CommandContext& context);
