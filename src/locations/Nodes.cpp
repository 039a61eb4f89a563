// The node table, made once from the catalogue's labels.
#include "locations/Nodes.h"

#include "win/Text.h"

#include <algorithm>

namespace locations {

namespace {

// Flattens the catalogue's tables into one vector of nodes, each naming its parent by index, then
// answers path, leaf and ancestry questions from it. The builder runs once, on the first use of
// the table; the leaf list is drawn from the finished table and points into it. Nodes are
// identified by address and position from then on, so callers must pass references to the table's
// own entries, not copies.
class TableBuilder {
public:
    size_t Add(size_t parent, std::wstring_view label, NodeKind kind, Side side)
    {
        Node node;
        node.label = label;
        // The parent must already be added, since its path is the prefix. Root gives "Startup
        // Entries\", and its child "Startup Entries\Enabled Entries\".
        node.path = (parent == kNoNode ? std::wstring() : m_nodes[parent].path) + node.label + L'\\';
        node.parent = parent;
        node.kind = kind;
        node.side = side;
        m_nodes.push_back(std::move(node));
        return m_nodes.size() - 1;
    }

    // "Registry" with its hives, types and views; the same shape under both branches.
    void AddRegistry(size_t branch, Side side)
    {
        const size_t registry = Add(branch, kRegistryLabel, NodeKind::RegistryIntermediate, side);
        size_t hive = kNoNode;
        size_t type = kNoNode;
        const RegistryLocation* previous = nullptr;
        // Groups are found by comparing neighbours, so locations sharing a hive or type must be
        // adjacent in the catalogue. Its eight rows give 15 nodes here: "Registry", two hives,
        // four types and eight leaves.
        for (const RegistryLocation& location : RegistryLocations()) {
            if (previous == nullptr || std::wstring_view(previous->hiveLabel) != location.hiveLabel) {
                hive = Add(registry, location.hiveLabel, NodeKind::RegistryIntermediate, side);
                // Makes the new hive open its own type node even if the type's text repeats. It
                // also keeps the next test from reading `previous` while it is still null on the
                // first row.
                type = kNoNode;
            }
            if (type == kNoNode || std::wstring_view(previous->typeText) != location.typeText) {
                type = Add(hive, location.typeText, NodeKind::RegistryIntermediate, side);
            }
            // Add may reallocate the vector, so the new node is reached by the returned index. The
            // stored pointer stays valid because the catalogue's table is static.
            m_nodes[Add(type, location.viewLabel, NodeKind::RegistryLeaf, side)].registry = &location;
            previous = &location;
        }
    }

    // "Other Places": the policy Run keys on both sides, the read-only places on the enabled
    // side alone (nothing of theirs is ever disabled). Each group has its hives, each hive its views.
    void AddOtherPlaces(size_t branch, Side side)
    {
        const size_t places = Add(branch, kOtherPlacesLabel, NodeKind::OtherPlaces, side);
        const size_t policy = Add(places, kPolicyRunLabel, NodeKind::OtherPlaces, side);
        size_t hive = kNoNode;
        const wchar_t* hiveLabel = nullptr;
        for (const RegistryLocation& location : PolicyRunLocations()) {
            if (hiveLabel == nullptr || std::wstring_view(hiveLabel) != location.hiveLabel) {
                hive = Add(policy, location.hiveLabel, NodeKind::OtherPlaces, side);
                hiveLabel = location.hiveLabel;
            }
            m_nodes[Add(hive, location.viewLabel, NodeKind::RegistryLeaf, side)].registry = &location;
        }
        if (side == Side::Disabled) {
            return;
        }
        size_t group = kNoNode;
        const OtherPlace* previous = nullptr;
        for (const OtherPlace& place : OtherPlaces()) {
            if (place.hiveLabel == nullptr) {
                m_nodes[Add(places, place.groupLabel, NodeKind::PlaceLeaf, side)].place = &place;
                // The next place must not be compared with this one, whose null hive label cannot
                // become a string view.
                previous = nullptr;
                continue;
            }
            if (previous == nullptr || std::wstring_view(previous->groupLabel) != place.groupLabel) {
                group = Add(places, place.groupLabel, NodeKind::OtherPlaces, side);
                // Forces a new hive node under the new group. Winlogon ends with LocalUser and
                // Active Setup starts with it; without this reset, Active Setup's views would land
                // under Winlogon's hive.
                previous = nullptr;
            }
            if (previous == nullptr || std::wstring_view(previous->hiveLabel) != place.hiveLabel) {
                hive = Add(group, place.hiveLabel, NodeKind::OtherPlaces, side);
            }
            m_nodes[Add(hive, place.viewLabel, NodeKind::PlaceLeaf, side)].place = &place;
            previous = &place;
        }
    }

    void AddFolders(size_t branch, Side side)
    {
        const size_t folders = Add(branch, kFoldersLabel, NodeKind::StartupFolders, side);
        for (const FolderLocation& folder : FolderLocations()) {
            m_nodes[Add(folders, folder.label, NodeKind::FolderLeaf, side)].folder = &folder;
        }
    }

    // Empties the builder, so it is called last.
    std::vector<Node> Take() { return std::move(m_nodes); }

private:
    std::vector<Node> m_nodes;
};

std::vector<Node> MakeNodes()
{
    TableBuilder table;
    // The order of these calls is the order shown and fixes the indexes: root is 0, the enabled
    // branch 1, its "Registry" 2.
    const size_t root = table.Add(kNoNode, kRootLabel, NodeKind::Root, Side::None);
    const size_t enabled = table.Add(root, kEnabledLabel, NodeKind::Branch, Side::Enabled);
    table.AddRegistry(enabled, Side::Enabled);
    table.AddFolders(enabled, Side::Enabled);
    table.AddOtherPlaces(enabled, Side::Enabled);
    const size_t disabled = table.Add(root, kDisabledLabel, NodeKind::Branch, Side::Disabled);
    table.AddRegistry(disabled, Side::Disabled);
    table.AddFolders(disabled, Side::Disabled);
    table.AddOtherPlaces(disabled, Side::Disabled);
    return table.Take();
}

std::vector<const Node*> MakeLeaves()
{
    std::vector<const Node*> leaves;
    for (const Node& node : Nodes()) {
        if (node.IsLeaf()) {
            leaves.push_back(&node);
        }
    }
    return leaves;
}

bool IsAtOrBelow(const Node& node, size_t ancestor)
{
    // Climbs the parent links, starting with the node itself, until the root's kNoNode ends the
    // walk.
    for (size_t at = IndexOf(node); at != kNoNode; at = Nodes()[at].parent) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

const std::vector<Node>& Nodes()
{
    // Built on the first call and never changed after, which keeps node addresses and indexes
    // valid for the rest of the run.
    static const std::vector<Node> nodes = MakeNodes();
    return nodes;
}

size_t IndexOf(const Node& node) noexcept
{
    // Pointer subtraction gives the position, so it is meaningful only for an element of the
    // table.
    return static_cast<size_t>(&node - Nodes().data());
}

const Node* FindNode(std::wstring_view path)
{
    std::wstring wanted(path);
    // An empty path stays empty and so matches nothing, while "Startup Entries" gains its
    // backslash and finds the root.
    if (!wanted.empty() && wanted.back() != L'\\') {
        wanted += L'\\';
    }
    // Every node's path ends with one backslash and holds no empty label, so "a\\b\" names none.
    for (const Node& node : Nodes()) {
        if (win::EqualsNoCase(node.path, wanted)) {
            return &node;
        }
    }
    return nullptr;
}

std::vector<const Node*> LeavesUnder(const Node& node)
{
    std::vector<const Node*> under;
    // Filtering the full leaf list keeps tree order; a leaf passed in yields just itself.
    for (const Node* leaf : Leaves()) {
        if (IsAtOrBelow(*leaf, IndexOf(node))) {
            under.push_back(leaf);
        }
    }
    return under;
}

const std::vector<const Node*>& Leaves()
{
    static const std::vector<const Node*> leaves = MakeLeaves();
    return leaves;
}

const wchar_t* RefusalAt(const Node& leaf, Change change) noexcept
{
    if (leaf.place != nullptr) {
        return RefusalAt(*leaf.place, change);
    }
    // A folder leaf has neither pointer set, so it takes every change. An inner node would look
    // the same, hence the need to pass a leaf.
    return leaf.registry != nullptr ? RefusalAt(*leaf.registry, change) : nullptr;
}

bool AnyLeafTakes(const Node& node, Change change)
{
    const std::vector<const Node*> leaves = LeavesUnder(node);
    // One willing leaf is enough: Disable holds for the enabled "Other Places" through Policy Run,
    // though Winlogon below it refuses.
    return std::any_of(leaves.begin(), leaves.end(),
                       [change](const Node* leaf) { return RefusalAt(*leaf, change) == nullptr; });
}

bool AnyLeafSwitchedInPlace(const Node& node)
{
    const std::vector<const Node*> leaves = LeavesUnder(node);
    return std::any_of(leaves.begin(), leaves.end(), [](const Node* leaf) {
        return leaf->place != nullptr &&
               (leaf->place->kind == PlaceKind::PackagedApps || leaf->place->kind == PlaceKind::ScheduledTasks);
    });
}

const Node& LeafOf(const RegistryLocation& location, Side side)
{
    for (const Node* leaf : Leaves()) {
        // Matched by address, so `location` must be the catalogue's own entry; a copy with equal
        // fields finds no leaf.
        if (leaf->registry == &location && leaf->side == side) {
            return *leaf;
        }
    }
    return *Leaves().front(); // unreachable: every location has a leaf on both sides
}

const Node& LeafOf(const FolderLocation& folder, Side side)
{
    for (const Node* leaf : Leaves()) {
        if (leaf->folder == &folder && leaf->side == side) {
            return *leaf;
        }
    }
    return *Leaves().front(); // unreachable: every folder has a leaf on both sides
}

} // namespace locations
