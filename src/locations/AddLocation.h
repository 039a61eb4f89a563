// The registry location a new entry is proposed in: the one the selected tree node names.
#pragma once

#include "locations/Catalogue.h"
#include "locations/Nodes.h"

namespace locations {

// The hive, key and view that every registry leaf at or below `node` shares; each part its
// leaves differ in, or all of them when `node` is null or holds no registry leaf, is the
// default: HKEY_CURRENT_USER, Run, 64Bit (the user's own key, which needs no rights).
[[nodiscard]] const RegistryLocation& AddLocationFor(const Node* node);

} // namespace locations
