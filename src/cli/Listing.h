// The list command: the rows of the locations asked for, read by the readers the dialog reads
// them with, and completed for writing out.
#pragma once

#include "cli/Streams.h"
#include "entries/Rows.h"
#include "locations/Nodes.h"

#include <string>
#include <vector>

namespace cli {

struct Listing {
    entries::Rows rows;                    // in tree order, each location's rows as its list shows them
    std::vector<std::wstring> unreadable;  // one sentence for each location that could not be read
    std::vector<const locations::Node*> unreadableLocations;  // the process user's own listing: which
};

// A key, folder or store that does not exist is a location without rows, not a failure.
[[nodiscard]] Listing ListLocations(const std::vector<const locations::Node*>& leaves);
// Names each location that could not be read on the standard error; whether there was one.
bool NameUnreadable(const Listing& listing, const Streams& streams);
// Every row's publisher asked and waited for (list --verify); rows must be completed.
void VerifyPublishers(Listing& listing);

} // namespace cli
