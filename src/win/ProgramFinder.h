// Looking for the programs of many command lines at once, as a refresh of a list does.
#pragma once

#include "win/CommandLine.h"
#include "win/Text.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Looks for programs the way FindProgramOfCommandLine does, within the limits a refresh can
// afford: only paths on local fixed drives are looked at (a network, removable or UNC path is
// NotLooked, so no drive is woken and no server asked), each distinct candidate once for the
// finder's life, a folder that is gone once for everything below it, and a folder asked about
// often is listed once instead; a path the system's full path would give back unchanged is not
// handed to it. While it answers, no drive asks the user for a disk.
class ProgramFinder {
public:
    ProgramFinder() noexcept;
    ProgramFinder(const ProgramFinder&) = delete;
    ProgramFinder& operator=(const ProgramFinder&) = delete;

    [[nodiscard]] ProgramLookup OfCommandLine(std::wstring_view commandLine);
    // A file or folder named by a full path (environment references expanded first).
    [[nodiscard]] ProgramPresence OfFile(const std::wstring& path);
    // How many answers it holds (candidates and folders): what bounds its memory. The candidates
    // below a missing folder add none.
    [[nodiscard]] size_t Answers() const noexcept { return m_looked.size() + m_folders.size(); }

private:
    // Asked by views of a path: a question about a folder above it makes no string.
    template <class Value>
    using ByText = TextMap<Value>;

    struct Listing {
        int asked = 0;
        bool listed = false;
        ByText<DWORD> attributes;  // by lower-case long and short name
    };

    // A full path and its lower-case form (of the same length), folded once for every question
    // about it and the folders above it.
    struct Path {
        std::wstring_view full;
        std::wstring_view lower;
        [[nodiscard]] Path Parent() const;
    };

    [[nodiscard]] ProgramLookup FindCandidate(std::wstring_view name);
    // Whether `name` lies below the missing folder last met, as its full path would: the later
    // candidates of an unquoted line under a folder that is gone ask nothing else.
    [[nodiscard]] bool IsBelowLastMissingFolder(std::wstring_view name) const;
    void RememberMissingFolder(std::wstring_view folder);
    [[nodiscard]] bool IsOnLocalFixedDrive(const std::wstring& fullPath);
    [[nodiscard]] bool FolderExists(const Path& folder);
    // The attributes of an existing path whose folder exists; nothing when it is not there.
    [[nodiscard]] std::optional<DWORD> AttributesOf(const Path& path);
    [[nodiscard]] bool IsFile(const Path& path);

    std::array<signed char, 26> m_localDrives{};  // by letter: -1 not asked yet, 0 no, 1 yes
    ByText<ProgramLookup> m_looked;  // by candidate
    ByText<bool> m_folders;          // by folder: whether it exists
    ByText<Listing> m_listings;      // by folder
    std::wstring m_name;   // the candidate asked about, as a string for the system's calls
    std::wstring m_full;   // the candidate asked about, as a full path
    std::wstring m_lower;  // and lower-cased
    std::wstring m_lastMissingFolder;  // as a full path; empty for none
};

} // namespace win
