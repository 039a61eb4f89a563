// Command lines as the system reads them: environment references, the program a line names,
// and starting a line as a new process.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// `text` with every %NAME% reference the environment defines replaced (ExpandEnvironmentStringsW);
// references to names it does not define stay as they are. Returns 0, or the system's error
// code (ERROR_MORE_DATA when the expansion outgrew its bound); `expanded` is empty then.
[[nodiscard]] DWORD ExpandEnvironment(const std::wstring& text, std::wstring& expanded);

// The full path of the existing file that `commandLine` starts, found the way CreateProcessW
// finds it: environment references expanded; a quoted first token as it is; for an unquoted
// line the shortest blank-separated beginning that names a file, as it is or with ".exe"; a
// name without a folder searched on the path. Nothing when no such file exists or the line
// cannot be expanded. Folders never count.
[[nodiscard]] std::optional<std::wstring> FindProgramOfCommandLine(const std::wstring& commandLine);

enum class ProgramPresence {
    Missing,    // looked for where it would be, and not there
    Found,
    NotLooked,  // an empty line, a path on a drive that is not local and fixed, or a line or
                // name whose expansion or search outgrew its bound
};

struct ProgramLookup {
    ProgramPresence presence = ProgramPresence::Missing;
    std::wstring path;  // Found only: the full path
};

// How one candidate name of a command line is looked for. Missing goes on to the next
// candidate; Found and NotLooked end the search. The name is a view of the line (as expanded),
// valid for the call.
using CandidateFinder = std::function<ProgramLookup(std::wstring_view name)>;

// The program of `commandLine` by the rules of FindProgramOfCommandLine, each candidate name
// (a quoted first token, or each blank-separated beginning of an unquoted line) given to `find`.
// An empty line is NotLooked.
[[nodiscard]] ProgramLookup FindInCommandLine(std::wstring_view commandLine, const CandidateFinder& find);
// The plain candidate finder: a bare name searched on the path, any other name tried as it is.
[[nodiscard]] ProgramLookup FindProgramFile(const std::wstring& name);
// The files a program name may stand for, as the system starts one: the name, and the name
// with ".exe" when its file name has no extension.
[[nodiscard]] std::vector<std::wstring> ProgramCandidates(const std::wstring& name);
// A name with a folder, a drive or a slash is taken where it points; a bare name is searched.
[[nodiscard]] bool HasFolderPart(std::wstring_view name);
// GetFullPathNameW; nothing when that fails or the path outgrows the system's longest.
[[nodiscard]] std::optional<std::wstring> FullPath(const std::wstring& path);
// The same into `full`, whose room is used again; false (and `full` empty) for FullPath's nothing.
bool AssignFullPath(std::wstring& full, const std::wstring& path);

// Starts `commandLine` (environment references expanded) with CreateProcessW and no
// application name, so the system resolves quotes, arguments and blanks; the new process
// inherits the current directory and is not waited for. Returns 0 or the system's error code;
// a line whose expansion fails is not started, and its error is returned.
[[nodiscard]] DWORD StartCommandLine(const std::wstring& commandLine);

} // namespace win
