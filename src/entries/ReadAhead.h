// Every location read ahead on a thread of its own, while the window that shows them is made.
#pragma once

#include "entries/Read.h"

#include <future>

namespace entries {

// Every location's rows, completed, as the last look at start needs them; the thread ends with
// the reading, and the future's owner waits for it (also when it goes unasked).
[[nodiscard]] std::future<Reading> ReadEveryLocationAhead();

} // namespace entries
