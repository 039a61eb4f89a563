// Every location read ahead on a thread of its own, while the window that shows them is made.
#pragma once

#include "entries/Read.h"

#include <future>

namespace entries {

// Each location's rows, as the start's first look takes them; a few rows are also completed
// there, off the window's thread. The thread ends with the reading, and the future's owner waits
// for it (also when it goes unasked).
[[nodiscard]] std::future<LeafReads> ReadEveryLocationAhead();

} // namespace entries
