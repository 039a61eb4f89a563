// The list command: the rows of the locations asked for, read the way the dialog reads them.
#pragma once

#include "locations/TreePaths.h"
#include "report/Rows.h"

#include <string>
#include <vector>

namespace cli {

struct Listing {
    std::vector<report::Row> rows;          // in tree order, each location's rows as its list shows them
    std::vector<std::wstring> unreadable;   // one sentence for each location that could not be read
};

// A key, folder or store that does not exist is a location without rows, not a failure.
[[nodiscard]] Listing ListLocations(const std::vector<const locations::Leaf*>& leaves);

} // namespace cli
