// The tree of locations: built once from the node table.
#include "locations/LocationTree.h"

#include <vector>

namespace locations {

namespace {

// Fills a tree control from the node table and translates between its items and table entries. The
// index stored as each item's data is the link both ways: a selection reads it back into a node,
// and a search looks for the item carrying it. Searches and selections therefore need a tree
// filled here first.
constexpr COLORREF kLineColor = RGB(240, 128, 128);

// The first item at or after `item` in tree order (depth first) whose data is `index`.
HTREEITEM FindByData(const win::TreeView& tree, HTREEITEM item, LPARAM index)
{
    for (; item != nullptr; item = tree.NextSibling(item)) {
        if (tree.ItemData(item) == index) {
            return item;
        }
        if (const HTREEITEM below = FindByData(tree, tree.FirstChild(item), index)) {
            return below;
        }
    }
    return nullptr;
}

} // namespace

void BuildLocationTree(const win::TreeView& tree)
{
    const std::vector<Node>& nodes = Nodes();
    std::vector<HTREEITEM> items(nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A parent precedes its children in the table, so its handle is already in `items` when a
        // child asks for it.
        const HTREEITEM parent = nodes[i].parent == kNoNode ? TVI_ROOT : items[nodes[i].parent];
        items[i] = tree.InsertItem(parent, TVI_LAST, nodes[i].label, static_cast<LPARAM>(i));
    }
    tree.SetLineColor(kLineColor);
    tree.Expand(tree.Root());
}

const Node* SelectedNode(const win::TreeView& tree)
{
    const HTREEITEM selected = tree.Selection();
    if (selected == nullptr) {
        return nullptr;
    }
    const LPARAM index = tree.ItemData(selected);
    // The index is range-checked before use, so item data outside the table yields null instead of
    // a bad reference.
    return index >= 0 && static_cast<size_t>(index) < Nodes().size() ? &Nodes()[static_cast<size_t>(index)] : nullptr;
}

HTREEITEM FindTreeItem(const win::TreeView& tree, const Node& node)
{
    return FindByData(tree, tree.Root(), static_cast<LPARAM>(IndexOf(node)));
}

HTREEITEM FindTreeNode(const win::TreeView& tree, const std::wstring& path)
{
    const Node* node = FindNode(path);
    return node != nullptr ? FindTreeItem(tree, *node) : nullptr;
}

} // namespace locations
