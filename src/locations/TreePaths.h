// The tree paths of the locations, written without the tree: the console program is given them,
// and every exported row names its location by one.
#pragma once

#include "locations/Catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace locations {

// A node that stands for one location.
struct Leaf {
    std::wstring path;  // "Startup Entries\Enabled Entries\Registry\CurrentUser\Run\64Bit\"
    Side side = Side::None;
    const RegistryLocation* registry = nullptr;  // a registry leaf of either branch
    const FolderLocation* folder = nullptr;      // a Startup-folder leaf
};

// Every leaf in tree order: the enabled registry locations, the two folders, the disabled ones.
[[nodiscard]] const std::vector<Leaf>& Leaves();

// The leaves at or below the node that `path` names, compared without regard to case, its last
// backslash optional; empty when it names no node of the tree.
[[nodiscard]] std::vector<const Leaf*> LeavesUnder(std::wstring_view path);

// The leaf a row of the entries list belongs to, by its Root, Full Path and Status cells;
// nullptr when they name none.
[[nodiscard]] const Leaf* LeafOfRegistryRow(std::wstring_view rootText, std::wstring_view keyPath,
                                            std::wstring_view status);
// The Startup-folder leaf whose folder holds `filePath` (either separator); nullptr when neither does.
[[nodiscard]] const Leaf* LeafOfFolderFile(std::wstring_view filePath);

} // namespace locations
