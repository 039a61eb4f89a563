// Add New and Edit Entry: the commands that open the Add/Edit dialog.
#pragma once

#include "entries/Rows.h"
#include "locations/Nodes.h"
#include "ui/CommandContext.h"

// Opens the dialog on the location `selected` names (see locations::AddLocationFor); reads the
// view again once a value was written.
void AddNewEntry(const locations::Node* selected, const CommandContext& context);

// Opens the dialog on the one selected live value, when the dialog can show it whole; reads the
// view again only once the value was written.
void EditEntry(entries::Rows selected, const CommandContext& context);
