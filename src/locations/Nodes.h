// The one table of the tree's nodes, built from the catalogue: the dialog's tree, the console's
// --location, /select and every row's "Location" name their node by its place in this table.
#pragma once

#include "locations/Catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace locations {

enum class NodeKind {
    Root,                  // "Startup Entries"
    Branch,                // "Enabled Entries" or "Disabled Entries" itself
    RegistryIntermediate,  // "Registry", a hive, "Run" or "RunOnce"
    StartupFolders,        // "Startup Folders" itself
    RegistryLeaf,          // a "32Bit" / "64Bit" node
    FolderLeaf,            // "All Users" / "Current User"; on the disabled side, its disabled subfolder
    OtherPlaces,           // "Other Places" and the groups and hives below it
    PlaceLeaf,             // a view of Winlogon, Active Setup or RunOnceEx
};

enum class Side { None, Enabled, Disabled };

inline constexpr size_t kNoNode = static_cast<size_t>(-1);

struct Node {
    std::wstring label;
    std::wstring path;  // "Startup Entries\Enabled Entries\Registry\CurrentUser\Run\64Bit\"
    size_t parent = kNoNode;
    NodeKind kind = NodeKind::Root;
    Side side = Side::None;
    const RegistryLocation* registry = nullptr;  // RegistryLeaf only
    const FolderLocation* folder = nullptr;      // FolderLeaf only
    const OtherPlace* place = nullptr;           // PlaceLeaf only

    [[nodiscard]] bool IsLeaf() const noexcept { return registry != nullptr || folder != nullptr || place != nullptr; }
};

// Every node in tree order (a parent before its children, siblings in the order shown).
[[nodiscard]] const std::vector<Node>& Nodes();
[[nodiscard]] size_t IndexOf(const Node& node) noexcept;

// The node a tree path names, its last backslash optional, labels compared without regard to
// case; null when the path is empty or names no node.
[[nodiscard]] const Node* FindNode(std::wstring_view path);

// The leaves at or below `node`, in tree order.
[[nodiscard]] std::vector<const Node*> LeavesUnder(const Node& node);
// Every leaf in tree order.
[[nodiscard]] const std::vector<const Node*>& Leaves();

// The leaf of a registry location or a Startup folder on one side.
[[nodiscard]] const Node& LeafOf(const RegistryLocation& location, Side side);
[[nodiscard]] const Node& LeafOf(const FolderLocation& folder, Side side = Side::Enabled);

// Why `change` is not offered at a leaf; nullptr when it is. A command that changes rows names
// the rows of a leaf that refuses it with this reason.
[[nodiscard]] const wchar_t* RefusalAt(const Node& leaf, Change change) noexcept;
// Whether some leaf at or below `node` takes `change`.
[[nodiscard]] bool AnyLeafTakes(const Node& node, Change change);
// Whether some leaf at or below `node` is disabled and enabled where it is (packaged apps'
// startup tasks, scheduled tasks), with no counterpart under "Disabled Entries".
[[nodiscard]] bool AnyLeafSwitchedInPlace(const Node& node);

} // namespace locations
