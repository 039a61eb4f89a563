// Command lines: expanding, resolving the program, starting.
#include "win/CommandLine.h"

#include "win/Files.h"
#include "win/GrowingBuffer.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <cwctype>
#include <functional>
#include <string_view>
#include <vector>

namespace win {

namespace {

bool IsCommandBlank(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t';
}

// An expanded line gets the room of a long one.
constexpr size_t kMaxExpandedRoom = size_t{1} << 21;

} // namespace

// Most paths fit the first room, so one call does; a longer one is asked for again.
std::optional<std::wstring> FullPath(const std::wstring& path)
{
    std::wstring full;
    return AssignFullPath(full, path) ? std::optional<std::wstring>(std::move(full)) : std::nullopt;
}

bool AssignFullPath(std::wstring& full, const std::wstring& path)
{
    DWORD length = 0;
    const DWORD error = GrowUntilItFits({L"win::FullPath", MAX_PATH, kPathRoomBound}, [&](size_t room) {
        full.resize(room);
        length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(room), full.data(), nullptr);
        return LengthAnswer(length, room);
    });
    full.resize(error == 0 ? length : 0);
    return error == 0;
}

bool HasFolderPart(std::wstring_view name)
{
    return name.find_first_of(L"\\/:") != std::wstring_view::npos;
}

namespace {

ProgramLookup Looked(std::optional<std::wstring> path)
{
    return path ? ProgramLookup{ProgramPresence::Found, std::move(*path)} : ProgramLookup{ProgramPresence::Missing, {}};
}

// A name the search cannot finish (its answer outgrew the bound) was not looked for.
ProgramLookup SearchOnPath(const std::wstring& name)
{
    std::wstring found;
    DWORD length = 0;
    const DWORD error = GrowUntilItFits({L"win::SearchOnPath", MAX_PATH, kPathRoomBound}, [&](size_t room) {
        found.resize(room);
        length = ::SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(room), found.data(), nullptr);
        return LengthAnswer(length, room);
    });
    if (error != 0) {
        return {error == ERROR_INSUFFICIENT_BUFFER ? ProgramPresence::NotLooked : ProgramPresence::Missing, {}};
    }
    found.resize(length);
    return Looked(IsExistingFile(found) ? FullPath(found) : std::nullopt);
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
        return SearchOnPath(name);
    }
    for (const std::wstring& candidate : ProgramCandidates(name)) {
        if (IsExistingFile(candidate)) {
            return Looked(FullPath(candidate));
        }
    }
    return {};
}

namespace {

// The line is looked at through views: a candidate name is made a string only by a finder that
// needs one.
ProgramLookup FindQuotedProgram(std::wstring_view line, const CandidateFinder& find)
{
    const size_t close = line.find(L'"', 1);
    return find(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
}

// A candidate that may not be looked at ends the search: a longer one lies on the same drive.
ProgramLookup FindUnquotedProgram(std::wstring_view line, const CandidateFinder& find)
{
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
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

ProgramLookup FindInCommandLine(std::wstring_view commandLine, const CandidateFinder& find)
{
    std::wstring expanded;
    std::wstring_view line = commandLine;
    if (commandLine.find(L'%') != std::wstring_view::npos) {
        if (ExpandEnvironment(std::wstring(commandLine), expanded) != 0) {
            return {ProgramPresence::NotLooked, {}};
        }
        line = expanded;
    }
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring_view::npos) {
        return {ProgramPresence::NotLooked, {}};
    }
    line.remove_prefix(start);
    return line.front() == L'"' ? FindQuotedProgram(line, find) : FindUnquotedProgram(line, find);
}

DWORD ExpandEnvironment(const std::wstring& text, std::wstring& expanded)
{
    DWORD needed = 0;
    const DWORD error =
        GrowUntilItFits({L"win::ExpandEnvironment", text.size() + 1, kMaxExpandedRoom}, [&](size_t room) {
            expanded.resize(room);
            needed = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(room));
            if (needed == 0) {
                return Fit::Failed(::GetLastError());
            }
            // The count includes the terminating zero, whether it fitted or not.
            return needed <= room ? Fit::Fits() : Fit::TooSmall(needed);
        });
    expanded.resize(error == 0 ? needed - 1 : 0);
    return error;
}

std::optional<std::wstring> FindProgramOfCommandLine(const std::wstring& commandLine)
{
    ProgramLookup found =
        FindInCommandLine(commandLine, [](std::wstring_view name) { return FindProgramFile(std::wstring(name)); });
    return found.presence == ProgramPresence::Found ? std::optional<std::wstring>(std::move(found.path)) : std::nullopt;
}

DWORD StartCommandLine(const std::wstring& commandLine)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line;
    if (const DWORD error = ExpandEnvironment(commandLine, line); error != 0) {
        return error;
    }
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
