// Disable and Enable for Startup-folder files: the file moves into its folder's disabled
// subfolder and back, asking before it would replace a file of the same name.
#pragma once

#include "disabled/MoveEntries.h"
#include "entries/Rows.h"
#include "ui/CommandContext.h"

#include "disabled/MoveText.h"

// Moves the selected file rows of the side `direction` takes from; the others are named.
void MoveFolderRows(entries::Rows selected, disabled::MoveDirection direction, const CommandContext& context);

// Whether the row is a file on the side `direction` takes from, in a folder the shell names.
[[nodiscard]] bool IsFileToMove(const entries::Row& row, disabled::MoveDirection direction);

struct FileMoves {
    disabled::OtherMoves told;  // how many moved, and a line for each file that did not
    bool accessDenied = false;  // a file was refused for want of rights
    bool changed = false;       // a folder on the disk changed: the view is read again
};
// Moves the files (rows for which IsFileToMove holds), asking before it would replace a file of
// the same name; tells nothing else.
[[nodiscard]] FileMoves MoveFiles(const entries::Rows& files, disabled::MoveDirection direction,
                                  const CommandContext& context);
