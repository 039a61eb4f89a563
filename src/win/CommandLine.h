// Command lines as the system reads them: environment references, the program a line names,
// and starting a line as a new process.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace win {

// `text` with every %NAME% reference the environment defines replaced (ExpandEnvironmentStringsW);
// references to names it does not define stay as they are.
[[nodiscard]] std::wstring ExpandEnvironment(const std::wstring& text);

// The full path of the existing file that `commandLine` starts, found the way CreateProcessW
// finds it: environment references expanded; a quoted first token as it is; for an unquoted
// line the shortest blank-separated beginning that names a file, as it is or with ".exe"; a
// name without a folder searched on the path. Nothing when no such file exists. Folders never count.
[[nodiscard]] std::optional<std::wstring> FindProgramOfCommandLine(const std::wstring& commandLine);

// Starts `commandLine` (environment references expanded) with CreateProcessW and no
// application name, so the system resolves quotes, arguments and blanks; the new process
// inherits the current directory and is not waited for. Returns 0 or the system's error code.
[[nodiscard]] DWORD StartCommandLine(const std::wstring& commandLine);

} // namespace win
