// The tree of locations shown in the main dialog, built from the node table: each item holds
// its node's index, so a selection is a node, never a text to classify.
#pragma once

#include "locations/Nodes.h"
#include "win/Controls.h"

#include <string>

namespace locations {

// Inserts every node of the table, sets the line colour and expands the root; selects nothing.
void BuildLocationTree(const win::TreeView& tree);

// The node of the tree's selected item; null when nothing is selected.
[[nodiscard]] const Node* SelectedNode(const win::TreeView& tree);

// The item that shows `node`; null when the tree has none.
[[nodiscard]] HTREEITEM FindTreeItem(const win::TreeView& tree, const Node& node);

// The item of the node a tree path names (see FindNode); null when it names none.
[[nodiscard]] HTREEITEM FindTreeNode(const win::TreeView& tree, const std::wstring& path);

} // namespace locations
