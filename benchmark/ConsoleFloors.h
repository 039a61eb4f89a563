// The console program's rows: listing and changes as processes of their own, beside floor
// programs that do only the platform work, run for run; time and peak working set.
#pragma once

#include <string>

namespace bench {

// `cli` is the console program, `floor` benchmark/floor/ConsoleFloor.cpp as built.
void ConsoleRows(int runs, const std::wstring& cli, const std::wstring& floor);

} // namespace bench
