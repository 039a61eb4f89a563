// The tree of locations shown in the main dialog, and the tree path of its selected node.
#pragma once

#include "win/Controls.h"

#include <string>

namespace locations {

// Inserts the 36 nodes, sets the line colour and expands the root; selects nothing.
void BuildLocationTree(const win::TreeView& tree);

// The labels from the root down to the selected node, each followed by one backslash;
// "" when nothing is selected.
[[nodiscard]] std::wstring GetSelectedTreePath(const win::TreeView& tree);

} // namespace locations
