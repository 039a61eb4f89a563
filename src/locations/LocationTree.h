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

// The node a tree path names, its last backslash optional; labels match without regard to
// case. Null when the path is empty or names no node (an empty label between two backslashes
// included).
[[nodiscard]] HTREEITEM FindTreeNode(const win::TreeView& tree, const std::wstring& path);

} // namespace locations
