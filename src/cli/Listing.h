// The list command: the rows of the locations asked for, read by the readers the dialog reads
// them with, and completed for writing out.
#pragma once

#include "entries/Rows.h"
#include "locations/Nodes.h"

#include <string>
#include <vector>

namespace cli {

struct Listing {
    entries::Rows rows;                    // in tree order, each location's rows as its list shows them
    std::vector<std::wstring> unreadable;  // one sentence for each location that could not be read
};

// A key, folder or store that does not exist is a location without rows, not a failure.
// With `verify`, every row's publisher is asked and waited for.
[[nodiscard]] Listing ListLocations(const std::vector<const locations::Node*>& leaves, bool verify = false);

} // namespace cli
