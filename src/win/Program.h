// The running program's own file: for what ships beside it and for starting it again.
#pragma once

#include <string>

namespace win {

// The full path of the running program; empty when the system cannot tell.
[[nodiscard]] std::wstring ProgramPath();

} // namespace win
