// The listing of every user of the machine: each profile's own locations read from that
// user's hive, Startup folder and store, and the machine's locations once.
#pragma once

#include "cli/Listing.h"

namespace cli {

// Administrators only (the caller checks). A user whose hive cannot be read is named among
// the unreadable and the others are still listed; nothing of any user is ever written.
// Returns one sentence for each location or user that could not be read.
[[nodiscard]] std::vector<std::wstring> ListAllUsers(const std::vector<const locations::Node*>& leaves,
                                                     const ChunkWriter& write);

} // namespace cli
