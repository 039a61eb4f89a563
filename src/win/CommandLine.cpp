// Command lines: expanding, resolving the program, starting.
#include "win/CommandLine.h"

#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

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

std::optional<std::wstring> FindProgramFile(const std::wstring& name)
{
    if (name.empty()) {
        return std::nullopt;
    }
    if (!HasFolderPart(name)) {
        return SearchOnPath(name);
    }
    for (const std::wstring& candidate : {name, name + L".exe"}) {
        if (IsExistingFile(candidate)) {
            return FullPath(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::wstring> FindQuotedProgram(const std::wstring& line)
{
    const size_t close = line.find(L'"', 1);
    return FindProgramFile(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

std::optional<std::wstring> FindUnquotedProgram(const std::wstring& line)
{
    for (size_t end = 0; end <= line.size(); ++end) {
        const bool atBlank = end < line.size() && IsCommandBlank(line[end]);
        if (end == line.size() || (atBlank && end > 0 && !IsCommandBlank(line[end - 1]))) {
            if (auto found = FindProgramFile(line.substr(0, end))) {
                return found;
            }
        }
    }
    return std::nullopt;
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
    std::wstring line = ExpandEnvironment(commandLine);
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) {
        return std::nullopt;
    }
    line.erase(0, start);
    return line.front() == L'"' ? FindQuotedProgram(line) : FindUnquotedProgram(TrimRight(line));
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
