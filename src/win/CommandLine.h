// Command lines as the system reads them: environment references, the program a line names,
// and starting a line as a new process.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace win {

// `text` with every %NAME% reference the environment defines replaced (ExpandEnvironmentStringsW);
// references to names it does not define stay as they are.
[[nodiscard]] std::wstring ExpandEnvironment(const std::wstring& text);

// The full path of the existing file that `commandLine` starts, found the way CreateProcessW
// finds it: environment references expanded; a quoted first token as it is; for an unquoted
// line the shortest blank-separated beginning that names a file, as it is or with ".exe"; a
// name without a folder searched on the path. Nothing when no such file exists. Folders never count.
[[nodiscard]] std::optional<std::wstring> FindProgramOfCommandLine(const std::wstring& commandLine);

enum class ProgramPresence {
    Missing,    // looked for where it would be, and not there
    Found,
    NotLooked,  // an empty line, or a path on a drive that is not local and fixed
};

struct ProgramLookup {
    ProgramPresence presence = ProgramPresence::Missing;
    std::wstring path;  // Found only: the full path
};

// Looks for the programs of many command lines the way FindProgramOfCommandLine does, within
// the limits a refresh can afford: only paths on local fixed drives are looked at (a network,
// removable or UNC path is NotLooked, so no drive is woken and no server asked), each distinct
// candidate once for the finder's life, and no drive ever asks the user for a disk while it lives.
class ProgramFinder {
public:
    ProgramFinder() noexcept;
    ~ProgramFinder();
    ProgramFinder(const ProgramFinder&) = delete;
    ProgramFinder& operator=(const ProgramFinder&) = delete;

    [[nodiscard]] ProgramLookup OfCommandLine(const std::wstring& commandLine);
    // A file or folder named by a full path (environment references expanded first).
    [[nodiscard]] ProgramPresence OfFile(const std::wstring& path);

private:
    [[nodiscard]] ProgramLookup FindCandidate(const std::wstring& name);
    [[nodiscard]] bool IsOnLocalFixedDrive(const std::wstring& fullPath);

    DWORD m_errorMode = 0;
    std::array<signed char, 26> m_localDrives{};  // by letter: -1 not asked yet, 0 no, 1 yes
    std::unordered_map<std::wstring, ProgramLookup> m_looked;
};

// Starts `commandLine` (environment references expanded) with CreateProcessW and no
// application name, so the system resolves quotes, arguments and blanks; the new process
// inherits the current directory and is not waited for. Returns 0 or the system's error code.
[[nodiscard]] DWORD StartCommandLine(const std::wstring& commandLine);

} // namespace win
