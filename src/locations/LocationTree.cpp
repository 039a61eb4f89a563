// The tree of locations: built once from the catalogue's labels.
#include "locations/LocationTree.h"

#include "locations/Catalogue.h"
#include "win/Text.h"

namespace locations {

namespace {

constexpr COLORREF kLineColor = RGB(240, 128, 128);

// "Registry" with its hives, types and views; the same shape under both branches.
void InsertRegistryBranch(const win::TreeView& tree, HTREEITEM branch)
{
    const HTREEITEM registry = tree.InsertItem(branch, TVI_LAST, kRegistryLabel);
    HTREEITEM hive = nullptr;
    HTREEITEM type = nullptr;
    const RegistryLocation* previous = nullptr;
    for (const RegistryLocation& location : RegistryLocations()) {
        if (previous == nullptr || std::wstring_view(previous->hiveLabel) != location.hiveLabel) {
            hive = tree.InsertItem(registry, TVI_LAST, location.hiveLabel);
            type = nullptr;
        }
        if (type == nullptr || std::wstring_view(previous->typeText) != location.typeText) {
            type = tree.InsertItem(hive, TVI_LAST, location.typeText);
        }
        tree.InsertItem(type, TVI_LAST, location.viewLabel);
        previous = &location;
    }
}

// The child of `parent` (the top level for null) whose label is `label`.
HTREEITEM FindChild(const win::TreeView& tree, HTREEITEM parent, std::wstring_view label)
{
    for (HTREEITEM item = parent == nullptr ? tree.Root() : tree.FirstChild(parent); item != nullptr;
         item = tree.NextSibling(item)) {
        if (win::EqualsNoCase(tree.ItemText(item), label)) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

void BuildLocationTree(const win::TreeView& tree)
{
    const HTREEITEM root = tree.InsertItem(TVI_ROOT, TVI_LAST, kRootLabel);
    const HTREEITEM enabled = tree.InsertItem(root, TVI_LAST, kEnabledLabel);
    InsertRegistryBranch(tree, enabled);
    const HTREEITEM folders = tree.InsertItem(enabled, TVI_LAST, kFoldersLabel);
    for (const FolderLocation& folder : FolderLocations()) {
        tree.InsertItem(folders, TVI_LAST, folder.label);
    }
    const HTREEITEM disabled = tree.InsertItem(root, TVI_LAST, kDisabledLabel);
    InsertRegistryBranch(tree, disabled);

    tree.SetLineColor(kLineColor);
    tree.Expand(root);
}

std::wstring GetSelectedTreePath(const win::TreeView& tree)
{
    std::wstring path;
    for (HTREEITEM item = tree.Selection(); item != nullptr; item = tree.Parent(item)) {
        path.insert(0, tree.ItemText(item) + L'\\');
    }
    return path;
}

HTREEITEM FindTreeNode(const win::TreeView& tree, const std::wstring& path)
{
    std::wstring_view rest(path);
    if (!rest.empty() && rest.back() == L'\\') {
        rest.remove_suffix(1);
    }
    if (rest.empty()) {
        return nullptr;
    }
    HTREEITEM node = nullptr;
    for (;;) {
        const size_t end = rest.find(L'\\');
        node = FindChild(tree, node, rest.substr(0, end));
        if (node == nullptr || end == std::wstring_view::npos) {
            return node;
        }
        rest.remove_prefix(end + 1);
    }
}

} // namespace locations
