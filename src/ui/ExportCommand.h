// Export: the selected rows written to a file the user names.
#pragma once

#include "entries/Rows.h"
#include "ui/CommandContext.h"

// Asks for the file and its type, writes the rows to it and tells the outcome.
void ExportRows(const entries::Rows& selected, const CommandContext& context);
