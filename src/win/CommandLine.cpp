// Command lines: expanding, resolving the program, starting.
#include "win/CommandLine.h"

#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <cwctype>
#include <functional>
#include <vector>

namespace win {

namespace {

bool IsCommandBlank(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t';
}

std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    return full.empty() ? path : full;
}

// A name with a folder, a drive or a slash is taken where it points; a bare name is searched.
bool HasFolderPart(const std::wstring& name)
{
    return name.find_first_of(L"\\/:") != std::wstring::npos;
}

std::optional<std::wstring> SearchOnPath(const std::wstring& name)
{
    std::vector<wchar_t> found(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < found.size()) {
            std::wstring path(found.data(), length);
            return IsExistingFile(path) ? std::optional<std::wstring>(FullPath(path)) : std::nullopt;
        }
        found.resize(length);
    }
}

ProgramLookup Looked(std::optional<std::wstring> path)
{
    return path ? ProgramLookup{ProgramPresence::Found, std::move(*path)} : ProgramLookup{ProgramPresence::Missing, {}};
}

// How one candidate name of a line is looked for: as it is, or with a refresh's limits and memory.
using CandidateFinder = std::function<ProgramLookup(const std::wstring& name)>;

ProgramLookup FindProgramFile(const std::wstring& name)
{
    if (name.empty()) {
        return {};
    }
    if (!HasFolderPart(name)) {
        return Looked(SearchOnPath(name));
    }
    for (const std::wstring& candidate : {name, name + L".exe"}) {
        if (IsExistingFile(candidate)) {
            return Looked(FullPath(candidate));
        }
    }
    return {};
}

ProgramLookup FindQuotedProgram(const std::wstring& line, const CandidateFinder& find)
{
    const size_t close = line.find(L'"', 1);
    return find(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

// A candidate that may not be looked at ends the search: a longer one lies on the same drive.
ProgramLookup FindUnquotedProgram(const std::wstring& line, const CandidateFinder& find)
{
    for (size_t end = 0; end <= line.size(); ++end) {
        const bool atBlank = end < line.size() && IsCommandBlank(line[end]);
        if (end == line.size() || (atBlank && end > 0 && !IsCommandBlank(line[end - 1]))) {
            ProgramLookup found = find(line.substr(0, end));
            if (found.presence != ProgramPresence::Missing) {
                return found;
            }
        }
    }
    return {};
}

ProgramLookup FindInCommandLine(const std::wstring& commandLine, const CandidateFinder& find)
{
    std::wstring line = ExpandEnvironment(commandLine);
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) {
        return {ProgramPresence::NotLooked, {}};
    }
    line.erase(0, start);
    return line.front() == L'"' ? FindQuotedProgram(line, find) : FindUnquotedProgram(TrimRight(line), find);
}

} // namespace

std::wstring ExpandEnvironment(const std::wstring& text)
{
    std::wstring expanded(text.size() + 1, L'\0');
    for (;;) {
        const DWORD needed =
            ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (needed == 0) {
            return text;
        }
        if (needed <= expanded.size()) {
            expanded.resize(needed - 1);
            return expanded;
        }
        expanded.resize(needed);
    }
}

std::optional<std::wstring> FindProgramOfCommandLine(const std::wstring& commandLine)
{
    ProgramLookup found = FindInCommandLine(commandLine, FindProgramFile);
    return found.presence == ProgramPresence::Found ? std::optional<std::wstring>(std::move(found.path)) : std::nullopt;
}

ProgramFinder::ProgramFinder() noexcept
{
    // A drive letter of an empty card reader or a lost disk would otherwise ask the user.
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_errorMode);
    m_localDrives.fill(-1);
}

ProgramFinder::~ProgramFinder()
{
    ::SetThreadErrorMode(m_errorMode, nullptr);
}

bool ProgramFinder::IsOnLocalFixedDrive(const std::wstring& fullPath)
{
    // UNC and device paths (\\server\share, \\?\...) are never looked at.
    if (fullPath.size() < 3 || fullPath[1] != L':' || (fullPath[2] != L'\\' && fullPath[2] != L'/')) {
        return false;
    }
    const wchar_t letter = static_cast<wchar_t>(::towupper(fullPath[0]));
    if (letter < L'A' || letter > L'Z') {
        return false;
    }
    signed char& known = m_localDrives[static_cast<size_t>(letter - L'A')];
    if (known < 0) {
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        known = ::GetDriveTypeW(root) == DRIVE_FIXED ? 1 : 0;
    }
    return known == 1;
}

ProgramLookup ProgramFinder::FindCandidate(const std::wstring& name)
{
    if (name.empty()) {
        return {};
    }
    const bool bare = !HasFolderPart(name);
    const std::wstring full = bare ? name : FullPath(name);
    if (!bare && !IsOnLocalFixedDrive(full)) {
        return {ProgramPresence::NotLooked, {}};
    }
    // A bare name is remembered apart from a path: "app.exe" is searched, ".\app.exe" is not.
    const std::wstring memoryKey = (bare ? L"?" : L"") + ToLower(full);
    if (const auto known = m_looked.find(memoryKey); known != m_looked.end()) {
        return known->second;
    }
    ProgramLookup found = FindProgramFile(bare ? name : full);
    m_looked.emplace(memoryKey, found);
    return found;
}

ProgramLookup ProgramFinder::OfCommandLine(const std::wstring& commandLine)
{
    return FindInCommandLine(commandLine,
                             [this](const std::wstring& name) { return FindCandidate(name); });
}

ProgramPresence ProgramFinder::OfFile(const std::wstring& path)
{
    if (path.empty()) {
        return ProgramPresence::NotLooked;
    }
    const std::wstring full = FullPath(ExpandEnvironment(path));
    if (!IsOnLocalFixedDrive(full)) {
        return ProgramPresence::NotLooked;
    }
    const std::wstring memoryKey = L"=" + ToLower(full);
    if (const auto known = m_looked.find(memoryKey); known != m_looked.end()) {
        return known->second.presence;
    }
    // A shortcut may point at a folder as well as at a file.
    const bool exists = ::GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES;
    const ProgramLookup found{exists ? ProgramPresence::Found : ProgramPresence::Missing, exists ? full : std::wstring()};
    m_looked.emplace(memoryKey, found);
    return found.presence;
}

DWORD StartCommandLine(const std::wstring& commandLine)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = ExpandEnvironment(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return ::GetLastError();
    }
    const UniqueKernelHandle process(started.hProcess);
    const UniqueKernelHandle thread(started.hThread);
    return 0;
}

} // namespace win
