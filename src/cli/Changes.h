// The change commands: disable, enable and remove of named entries in one location, through
// the same moves and removals as the dialog's commands. No question is ever asked: without
// --yes, every question the dialog would ask is answered No and the entry is named.
#pragma once

#include "cli/Arguments.h"
#include "cli/Streams.h"
#include "locations/Nodes.h"

namespace cli {

// Whether the verb acts on entries of that location; the sentence why not, when it does not.
[[nodiscard]] std::wstring CheckChangeLocation(Verb verb, const locations::Node& leaf);

// One line on the standard output for each entry moved, one on the standard error for each one
// that was not (found, stored, deleted, or answered for); the exit code.
[[nodiscard]] int Change(const Arguments& arguments, const locations::Node& leaf, const Streams& streams);

} // namespace cli
