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

} // namespace

// Most paths fit the first room, so one call does; a longer one is asked for again.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the room needed, its zero included
    }
    return path;
}

bool HasFolderPart(const std::wstring& name)
{
    return name.find_first_of(L"\\/:") != std::wstring::npos;
}

namespace {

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

} // namespace

std::vector<std::wstring> ProgramCandidates(const std::wstring& name)
{
    const size_t fileName = name.find_last_of(L"\\/:");
    const bool hasExtension = name.find(L'.', fileName == std::wstring::npos ? 0 : fileName + 1) != std::wstring::npos;
    return hasExtension ? std::vector<std::wstring>{name} : std::vector<std::wstring>{name, name + L".exe"};
}

ProgramLookup FindProgramFile(const std::wstring& name)
{
    if (name.empty()) {
        return {};
    }
    if (!HasFolderPart(name)) {
        return Looked(SearchOnPath(name));
    }
    for (const std::wstring& candidate : ProgramCandidates(name)) {
        if (IsExistingFile(candidate)) {
            return Looked(FullPath(candidate));
        }
    }
    return {};
}

namespace {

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

} // namespace

ProgramLookup FindInCommandLine(const std::wstring& commandLine, const CandidateFinder& find)
{
    std::wstring line = commandLine.find(L'%') == std::wstring::npos ? commandLine : ExpandEnvironment(commandLine);
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) {
        return {ProgramPresence::NotLooked, {}};
    }
    line.erase(0, start);
    return line.front() == L'"' ? FindQuotedProgram(line, find) : FindUnquotedProgram(TrimRight(line), find);
}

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
