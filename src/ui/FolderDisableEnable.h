// Disable and Enable for Startup-folder files: the file moves into its folder's disabled
// subfolder and back, asking before it would replace a file of the same name.
#pragma once

#include "disabled/MoveEntries.h"
#include "entries/Rows.h"
#include "ui/CommandContext.h"

// Moves the selected file rows of the side `direction` takes from; the others are named.
void MoveFolderRows(entries::Rows selected, disabled::MoveDirection direction, const CommandContext& context);
