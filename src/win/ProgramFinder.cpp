// Program lookups for a whole refresh.
#include "win/ProgramFinder.h"

#include "win/Handles.h"
#include "win/Text.h"

#include <cwctype>

namespace win {

namespace {

// Beyond this many questions about the entries of one folder, listing it once is cheaper.
constexpr int kListAfter = 8;

// The length of the path's folder part: 0 when it names no folder.
size_t ParentLength(std::wstring_view fullPath)
{
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring_view::npos ? 0 : separator;
}

bool IsFolderAttributes(DWORD attributes) noexcept
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A drive letter of an empty card reader or a lost disk would otherwise ask the user. Set for
// each answer, not for the finder's life: a finder may outlive its refresh, kept for the rows
// still to be drawn, and finders of two lists may end in any order.
class NoDiskPrompts {
public:
    NoDiskPrompts() noexcept { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_before); }
    ~NoDiskPrompts() { ::SetThreadErrorMode(m_before, nullptr); }
    NoDiskPrompts(const NoDiskPrompts&) = delete;
    NoDiskPrompts& operator=(const NoDiskPrompts&) = delete;

private:
    DWORD m_before = 0;
};

} // namespace

ProgramFinder::ProgramFinder() noexcept
{
    m_localDrives.fill(-1);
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
        known = static_cast<signed char>(::GetDriveTypeW(root) == DRIVE_FIXED ? 1 : 0);
    }
    return known == 1;
}

std::optional<DWORD> ProgramFinder::AttributesOf(const Path& path)
{
    const size_t folderLength = ParentLength(path.full);
    const std::wstring_view folderKey = path.lower.substr(0, folderLength);
    auto known = m_listings.find(folderKey);
    if (known == m_listings.end()) {
        known = m_listings.emplace(std::wstring(folderKey), Listing{}).first;
    }
    Listing& listing = known->second;
    if (!listing.listed && ++listing.asked == kListAfter) {
        const std::wstring pattern = std::wstring(path.full.substr(0, folderLength)) + L"\\*";
        WIN32_FIND_DATAW entry{};
        UniqueFindHandle search(
            ::FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0));
        listing.listed = static_cast<bool>(search);
        while (listing.listed) {
            listing.attributes.emplace(ToLower(entry.cFileName), entry.dwFileAttributes);
            if (entry.cAlternateFileName[0] != L'\0') {
                listing.attributes.emplace(ToLower(entry.cAlternateFileName), entry.dwFileAttributes);
            }
            if (!::FindNextFileW(search.get(), &entry)) {
                break;
            }
        }
    }
    if (listing.listed) {
        const auto found = listing.attributes.find(path.lower.substr(folderLength + 1));
        return found == listing.attributes.end() ? std::nullopt : std::optional<DWORD>(found->second);
    }
    const DWORD attributes = ::GetFileAttributesW(std::wstring(path.full).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? std::nullopt : std::optional<DWORD>(attributes);
}

bool ProgramFinder::IsFile(const Path& path)
{
    const std::optional<DWORD> attributes = AttributesOf(path);
    return attributes && !IsFolderAttributes(*attributes);
}

ProgramFinder::Path ProgramFinder::Path::Parent() const
{
    const size_t length = ParentLength(full);
    return {full.substr(0, length), lower.substr(0, length)};
}

// A missing folder answers for every file below it: a refresh of many programs under folders
// that are gone asks the file system once per folder, not once per candidate. Only folders
// whose parent is there are remembered; anything deeper is answered by the missing one above
// it, so the candidates of unquoted lines under a folder that is gone add nothing to the maps.
bool ProgramFinder::FolderExists(const Path& folder)
{
    if (folder.full.size() <= 2) {
        return true;  // "C:": the drive's root, already found local and fixed
    }
    if (const auto known = m_folders.find(folder.lower); known != m_folders.end()) {
        return known->second;
    }
    if (!FolderExists(folder.Parent())) {
        return false;
    }
    const std::optional<DWORD> attributes = AttributesOf(folder);
    const bool exists = attributes && IsFolderAttributes(*attributes);
    m_folders.emplace(std::wstring(folder.lower), exists);
    return exists;
}

ProgramLookup ProgramFinder::FindCandidate(const std::wstring& name)
{
    if (name.empty()) {
        return {};
    }
    // The candidate's forms are made in rooms kept from one candidate to the next: most are
    // answered without a string of their own.
    const bool bare = !HasFolderPart(name);
    if (bare) {
        m_full = name;
    } else if (!AssignFullPath(m_full, name) || !IsOnLocalFixedDrive(m_full)) {
        return {ProgramPresence::NotLooked, {}};
    }
    const std::wstring& full = m_full;
    std::wstring& lower = m_lower;
    AssignLower(lower, full);
    // A bare name is remembered apart from a path: "app.exe" is searched, ".\app.exe" is not.
    if (bare) {
        lower.insert(0, 1, L'?');
    }
    if (const auto known = m_looked.find(lower); known != m_looked.end()) {
        return known->second;
    }
    ProgramLookup found;
    if (bare) {
        found = FindProgramFile(name);
    } else if (const Path path{full, lower}; FolderExists(path.Parent())) {
        for (const std::wstring& candidate : ProgramCandidates(full)) {
            const std::wstring candidateLower = ToLower(candidate);
            if (IsFile({candidate, candidateLower})) {
                found = {ProgramPresence::Found, candidate};
                break;
            }
        }
    } else {
        return found;  // answered again as cheaply by the missing folder
    }
    m_looked.emplace(lower, found);
    return found;
}

ProgramLookup ProgramFinder::OfCommandLine(const std::wstring& commandLine)
{
    const NoDiskPrompts quiet;
    return FindInCommandLine(commandLine, [this](const std::wstring& name) { return FindCandidate(name); });
}

ProgramPresence ProgramFinder::OfFile(const std::wstring& path)
{
    if (path.empty()) {
        return ProgramPresence::NotLooked;
    }
    const NoDiskPrompts quiet;
    std::wstring expanded;
    if (ExpandEnvironment(path, expanded) != 0) {
        return ProgramPresence::NotLooked;
    }
    const std::optional<std::wstring> full = FullPath(expanded);
    if (!full || !IsOnLocalFixedDrive(*full)) {
        return ProgramPresence::NotLooked;
    }
    // A shortcut may point at a folder as well as at a file.
    const std::wstring lower = ToLower(*full);
    const Path target{*full, lower};
    const bool exists = FolderExists(target.Parent()) && AttributesOf(target).has_value();
    return exists ? ProgramPresence::Found : ProgramPresence::Missing;
}

} // namespace win
