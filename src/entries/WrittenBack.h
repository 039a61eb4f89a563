// Entries that come back: values that appear in a Run or RunOnce key while the store still
// holds a disabled line of the same name for it, as a program writes its entry back on its
// next start or update.
#pragma once

#include "entries/Rows.h"
#include "locations/Catalogue.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace entries {

// The names of the values that appeared in a location's key.
using AppearedValues = std::vector<std::pair<const locations::RegistryLocation*, std::set<std::wstring>>>;

// Of the values that appeared, the live rows of those whose name the store holds for their
// key ("also disabled here"), read now; a value gone again or a line removed meanwhile is none.
[[nodiscard]] Rows WrittenBack(const AppearedValues& appeared);

} // namespace entries
