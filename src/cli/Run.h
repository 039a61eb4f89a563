// The console program as a function of its arguments: what it writes, and its exit code.
#pragma once

#include "cli/Streams.h"

#include <span>
#include <string>

namespace cli {

enum ExitCode : int {
    kExitDone = 0,        // everything listed, or every named entry moved
    kExitIncomplete = 1,  // a location, the output or an entry failed; each is named on the standard error
    kExitChanged = 1,     // changes: something was added, removed or changed since the last look
    kExitUsage = 2,       // the command line is not understood; the usage is on the standard error
};

// The arguments after the program's name.
[[nodiscard]] int Run(std::span<const std::wstring> arguments, const Streams& streams);

} // namespace cli
