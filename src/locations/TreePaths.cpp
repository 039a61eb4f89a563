// The leaves' tree paths, made from the same labels the tree is built from.
#include "locations/TreePaths.h"

#include "win/Files.h"
#include "win/Text.h"

namespace locations {

namespace {

// Builds the list of tree leaves once and answers lookups against it: the leaves below a node, the
// leaf of a registry row, the leaf of a file in a startup folder. Every leaf path ends with a
// backslash, which the prefix match in LeavesUnder depends on. Leaves point to the catalogue's
// locations instead of copying them, so those must stay in place as long as the list is used.
std::wstring BranchPath(Side side)
{
    return std::wstring(kRootLabel) + L'\\' + (side == Side::Enabled ? kEnabledLabel : kDisabledLabel) + L'\\';
}

Leaf RegistryLeaf(const RegistryLocation& location, Side side)
{
    Leaf leaf;
    leaf.path = BranchPath(side) + kRegistryLabel + L'\\' + location.hiveLabel + L'\\' + location.typeText + L'\\' +
                location.viewLabel + L'\\';
    leaf.side = side;
    leaf.registry = &location;
    return leaf;
}

Leaf FolderLeaf(const FolderLocation& folder)
{
    Leaf leaf;
    leaf.path = BranchPath(Side::Enabled) + kFoldersLabel + L'\\' + folder.label + L'\\';
    leaf.side = Side::Enabled;
    leaf.folder = &folder;
    return leaf;
}

std::vector<Leaf> MakeLeaves()
{
    std::vector<Leaf> leaves;
    for (const RegistryLocation& location : RegistryLocations()) {
        leaves.push_back(RegistryLeaf(location, Side::Enabled));
    }
    for (const FolderLocation& folder : FolderLocations()) {
        leaves.push_back(FolderLeaf(folder));
    }
    // Each registry location thus has two leaves, one per side, which is why LeafOfRegistryRow
    // must compare the side as well.
    for (const RegistryLocation& location : RegistryLocations()) {
        leaves.push_back(RegistryLeaf(location, Side::Disabled));
    }
    return leaves;
}

// A folder's path in the system's separators, without a separator at its end.
std::wstring WithoutEndSeparators(std::wstring_view path)
{
    std::wstring folder = win::ReplaceAll(std::wstring(path), L"/", L"\\");
    // With nothing but backslashes, or an empty path, the search gives npos; adding 1 wraps to 0
    // and the whole string is erased.
    folder.erase(folder.find_last_not_of(L'\\') + 1);
    return folder;
}

std::wstring FolderOf(std::wstring_view path)
{
    const size_t last = path.find_last_of(L"\\/");
    // A path with no separator gives an empty folder.
    return WithoutEndSeparators(path.substr(0, last == std::wstring_view::npos ? 0 : last));
}

} // namespace

const std::vector<Leaf>& Leaves()
{
    // Built on the first call and never changed, so the Leaf pointers handed out by the lookups
    // stay valid.
    static const std::vector<Leaf> leaves = MakeLeaves();
    return leaves;
}

std::vector<const Leaf*> LeavesUnder(std::wstring_view path)
{
    std::wstring node(path);
    if (!node.empty() && node.back() != L'\\') {
        node += L'\\';
    }
    std::vector<const Leaf*> under;
    // An empty prefix would match every leaf, so it is answered with none.
    if (node.empty()) {
        return under;
    }
    // A prefix that ends with a backslash ends at a label's end, so it is a node when it starts a leaf's path.
    for (const Leaf& leaf : Leaves()) {
        if (win::StartsWithNoCase(leaf.path, node)) {
            under.push_back(&leaf);
        }
    }
    return under;
}

const Leaf* LeafOfRegistryRow(std::wstring_view rootText, std::wstring_view keyPath, std::wstring_view status)
{
    // Any other status becomes Side::None, which no leaf carries, so the search ends in nullptr.
    const Side side = status == kStatusEnabled ? Side::Enabled : status == kStatusDisabled ? Side::Disabled : Side::None;
    for (const Leaf& leaf : Leaves()) {
        if (leaf.registry != nullptr && leaf.side == side && rootText == leaf.registry->rootText &&
            win::EqualsNoCase(keyPath, leaf.registry->keyPath)) {
            return &leaf;
        }
    }
    return nullptr;
}

const Leaf* LeafOfFolderFile(std::wstring_view filePath)
{
    const std::wstring folder = FolderOf(filePath);
    for (const Leaf& leaf : Leaves()) {
        if (leaf.folder == nullptr) {
            continue;
        }
        const auto shellFolder = win::SpecialFolderPath(leaf.folder->csidl);
        // Both paths have lost their end separators, so "C:\Start\" equals "C:\Start". A file in a
        // subfolder does not match, and a folder whose path is unavailable is passed over.
        if (shellFolder && win::EqualsNoCase(WithoutEndSeparators(*shellFolder), folder)) {
            return &leaf;
        }
    }
    return nullptr;
}

} // namespace locations
