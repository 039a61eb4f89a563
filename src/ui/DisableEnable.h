// Disable Entry and Enable Entry: the selected rows of their kind moved between their key and
// the store.
#pragma once

#include "disabled/StoreTarget.h"
#include "entries/Rows.h"
#include "ui/CommandContext.h"

// Moves the rows of the direction's kind (live values to disable, stored lines to enable)
// through the store at `store`, asking the move's questions; reads the view again and tells
// the one message. The other rows are named and left alone.
void MoveRows(entries::Rows selected, disabled::MoveDirection direction, const disabled::StoreTarget& store,
              const CommandContext& context);
