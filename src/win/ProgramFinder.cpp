// Program lookups for a whole refresh.
#include "win/ProgramFinder.h"

#include "win/Handles.h"
#include "win/Text.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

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

bool IsSeparator(wchar_t c) noexcept
{
    return c == L'\\' || c == L'/';
}

// What GetFullPathNameW makes of a path, as Wine and Windows do it, decides what the finder may
// answer without asking it: "." and ".." climb ("..." too: its last dot is dropped, and Wine
// makes it ".."), a component's trailing dots and blanks are dropped, and a last component that
// names a device ("nul", "com1.txt", "conout$") turns the whole path into the device's. The
// rules below are broader than those on purpose: a path they let through is one the call
// would give back unchanged, or one that stays below the folder it is asked under. Nothing as
// long as MAX_PATH is let through: a path the call cannot finish is not looked at.

// Any file name that begins with a device's three letters, after blanks.
bool MayNameDevice(std::wstring_view fileName) noexcept
{
    constexpr std::wstring_view kDeviceStarts[] = {L"con", L"prn", L"aux", L"nul", L"com", L"lpt"};
    const size_t start = fileName.find_first_not_of(L' ');
    if (start == std::wstring_view::npos || fileName.size() - start < 3) {
        return false;
    }
    wchar_t first[3];
    for (size_t at = 0; at < 3; ++at) {
        const wchar_t c = fileName[start + at];
        first[at] = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    }
    const std::wstring_view begins(first, 3);
    return std::find(std::begin(kDeviceStarts), std::end(kDeviceStarts), begins) != std::end(kDeviceStarts);
}

// A name whose full path lies below the folder it follows ("app.exe /x" below "C:\\Gone"): the
// call may drop blanks and dots and turn slashes, but nothing in it climbs or leaves the folder.
// One pass over the characters: this is asked of most candidates of a refresh.
bool StaysBelowItsFolder(std::wstring_view rest) noexcept
{
    size_t componentStart = 0;
    bool dotsAndBlanks = true;
    for (size_t at = 0; at < rest.size(); ++at) {
        const wchar_t c = rest[at];
        if (c == L':') {
            return false;  // a drive or a stream
        }
        if (IsSeparator(c)) {
            if (dotsAndBlanks && at > componentStart) {
                return false;
            }
            componentStart = at + 1;
            dotsAndBlanks = true;
        } else if (c != L'.' && c != L' ') {
            dotsAndBlanks = false;
        }
    }
    return !(dotsAndBlanks && rest.size() > componentStart) && !MayNameDevice(rest.substr(componentStart));
}

// A path that GetFullPathNameW gives back as it is: a drive, then components apart by single
// backslashes, none ending in a dot or a blank (so none is "." or ".."), no colon past the
// drive's, no control character (the call reads up to a NUL), and no device's name last.
bool IsPlainFullPath(std::wstring_view name) noexcept
{
    const wchar_t drive = name.empty() ? L'\0' : name[0];
    const bool isLetter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    if (name.size() < 4 || name.size() >= MAX_PATH || !isLetter || name[1] != L':' || name[2] != L'\\') {
        return false;
    }
    size_t componentStart = 3;
    for (size_t at = componentStart; at <= name.size(); ++at) {
        const wchar_t c = at < name.size() ? name[at] : L'\\';
        if (c == L'/' || c == L':' || c < L' ') {
            return false;
        }
        if (c == L'\\') {
            const wchar_t last = at > componentStart ? name[at - 1] : L' ';
            if (last == L'.' || last == L' ') {
                return false;  // an empty component as well
            }
            componentStart = at + 1;
        }
    }
    const size_t fileName = name.find_last_of(L'\\') + 1;
    return !MayNameDevice(name.substr(fileName));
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

bool ProgramFinder::IsBelowLastMissingFolder(std::wstring_view name) const
{
    const size_t length = m_lastMissingFolder.size();
    return length != 0 && name.size() > length && name.size() < MAX_PATH && IsSeparator(name[length]) &&
           name.substr(0, length) == m_lastMissingFolder && StaysBelowItsFolder(name.substr(length + 1));
}

void ProgramFinder::RememberMissingFolder(std::wstring_view folder)
{
    if (IsPlainFullPath(folder)) {
        m_lastMissingFolder.assign(folder);
    }
}

ProgramLookup ProgramFinder::FindCandidate(std::wstring_view name)
{
    if (name.empty()) {
        return {};
    }
    const bool bare = !HasFolderPart(name);
    if (!bare && IsBelowLastMissingFolder(name)) {
        return {};
    }
    // The candidate's forms are made in rooms kept from one candidate to the next: most are
    // answered without a string of their own, and a plain full path without asking the system.
    if (bare || IsPlainFullPath(name)) {
        m_full.assign(name);
    } else if (m_name.assign(name); !AssignFullPath(m_full, m_name)) {
        return {ProgramPresence::NotLooked, {}};
    }
    if (!bare && !IsOnLocalFixedDrive(m_full)) {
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
        found = FindProgramFile(full);
    } else if (const Path path{full, lower}; FolderExists(path.Parent())) {
        for (const std::wstring& candidate : ProgramCandidates(full)) {
            const std::wstring candidateLower = ToLower(candidate);
            if (IsFile({candidate, candidateLower})) {
                found = {ProgramPresence::Found, candidate};
                break;
            }
        }
    } else {
        RememberMissingFolder(path.Parent().full);
        return found;  // answered again as cheaply by the missing folder
    }
    m_looked.emplace(lower, found);
    return found;
}

ProgramLookup ProgramFinder::OfCommandLine(std::wstring_view commandLine)
{
    const NoDiskPrompts quiet;
    return FindInCommandLine(commandLine, [this](std::wstring_view name) { return FindCandidate(name); });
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
