// The console program as built (NOLT_CLI), run in a process of its own in the test's prefix,
// its standard output and error caught in files: what a script that calls it gets back.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ConsoleRun {
    int exitCode = -1;
    std::string out;    // the bytes of the standard output
    std::string error;  // the bytes of the standard error
};

// Each argument quoted as the C runtime takes it apart again.
[[nodiscard]] ConsoleRun RunConsoleProgram(const std::vector<std::wstring>& arguments);

// The same run as a call in this process, for the faults that only a seam can make.
[[nodiscard]] ConsoleRun RunConsoleInProcess(const std::vector<std::wstring>& arguments);

} // namespace testing_support
