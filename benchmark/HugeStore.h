// The rows of a store of about 100 MB: listed, shown, one entry moved in and out, and the
// peak working set of each, beside reading its bytes and reading and writing them once.
#pragma once

namespace bench {

// The switch that makes the benchmark run these rows alone, in a process of their own.
inline constexpr wchar_t kHugeStoreSwitch[] = L"--huge-store";

// With the program's arguments: all the rows, each part in a process of its own started with
// kHugeStoreSwitch and the part's name; or, so started, that part alone. Returns the exit code.
int HugeStoreRows(int argc, wchar_t** argv, int runs);
// Runs this program again with kHugeStoreSwitch and waits for it; false when it cannot start.
bool RunHugeStoreInOwnProcess(int runs);

} // namespace bench
