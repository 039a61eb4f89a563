// The one reader of every kind of location: each returns its rows and its error, and what a
// row needs from elsewhere (the switches, the other side's names) is read with it, once.
#pragma once

#include "disabled/DisabledStore.h"
#include "entries/Rows.h"
#include "locations/WindowsStartupCell.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace entries {

// The store of disabled entries as one refresh or listing reads it: once, whatever the number
// of its sections shown.
class StoreSnapshot {
public:
    // Reads the user's store; without an application-data folder it cannot be read
    // (ERROR_PATH_NOT_FOUND).
    [[nodiscard]] static StoreSnapshot Read();
    [[nodiscard]] static StoreSnapshot Of(std::optional<disabled::DisabledStore> store, DWORD error);
    // The same, read only when first asked: a reading of live keys alone may need no more of it
    // than a few names (NamesScanned).
    [[nodiscard]] static StoreSnapshot ReadWhenAsked();

    // Of the section's lines, the first of each name asked, in the order asked
    // (DisabledStore::LinesNamed); empty when the store could not be read (see Error).
    [[nodiscard]] locations::NameDataList LinesNamed(const locations::RegistryLocation& location,
                                                     std::span<const std::wstring> names) const;
    // The section's lines handed over as views into the store, valid during the call (none copied);
    // nothing when the store could not be read. Returns how many lines were handed over.
    size_t ForEachInSection(const locations::RegistryLocation& location,
                            const disabled::DisabledStore::LineVisit& visit) const;
    // The lines numbered [first, end) of those; several threads may each walk a share at once
    // once SectionExtent was asked.
    void ForEachInSectionPart(const locations::RegistryLocation& location, size_t first, size_t end,
                              const disabled::DisabledStore::LineVisit& visit) const;
    // The lines ForEachInSection would hand over: how many, and their characters.
    [[nodiscard]] disabled::StoreText::Extent SectionExtent(const locations::RegistryLocation& location) const;
    // At least as many as that, without looking at the section's lines (StoreText::LinesUnder).
    [[nodiscard]] size_t SectionLinesAtMost(const locations::RegistryLocation& location) const;
    // A part of a line handed over by ForEachInSection as a row keeps it: a part of the store's
    // buffer kept alive by `owner` (TextOwner), or a copy of its own when `owner` is empty.
    [[nodiscard]] RowText TextOf(std::wstring_view part, const RowText::Keeper& owner) const;
    // What keeps the store's buffer alive for rows that point into it; nothing when it was not read.
    // Each call gives an owner of its own: rows made at once on several threads, each counting
    // one owner, would wait on each other's count of it.
    [[nodiscard]] RowText::Keeper TextOwner() const;
    // The size of the store's text as read, in characters; 0 when it could not be read.
    [[nodiscard]] size_t TextSize() const;
    // Of the values' names, those the section holds too: found in one pass, no row made.
    [[nodiscard]] locations::NameSet NamesAlsoStored(const locations::RegistryLocation& location,
                                                     const locations::NameDataList& values) const;
    // The same found in the file a piece at a time while the store is still unread, so that it
    // is never held (disabled::ScanStoreForLines); nothing when it was read or cannot be scanned.
    [[nodiscard]] std::optional<locations::NameSet> NamesScanned(const locations::RegistryLocation& location,
                                                                 const locations::NameDataList& values) const;
    // 0, or the system's error code when the store is there but could not be read.
    [[nodiscard]] DWORD Error() const;

private:
    [[nodiscard]] const std::optional<disabled::DisabledStore>& Store() const;

    mutable std::optional<disabled::DisabledStore> m_store;
    mutable std::optional<std::wstring> m_unread;  // the store's path until it is read
    mutable DWORD m_error = 0;
};

// Where one user's own locations are: the process's user's by default, another user's hive,
// Startup folder and store for a listing of every user. Only ever read.
struct UserRoot {
    HKEY currentUser = HKEY_CURRENT_USER;       // read for the catalogue's HKEY_CURRENT_USER keys
    std::optional<std::wstring> startupFolder;  // the "Current User" folder; the shell's when absent
};

// The location with its HKEY_CURRENT_USER key read under the root's hive instead.
[[nodiscard]] locations::RegistryLocation UnderRoot(const locations::RegistryLocation& location, const UserRoot& root);

struct LocationRead {
    Rows rows;
    DWORD error = 0;  // the system's error code when the location could not be read
    bool partlyDenied = false;  // some of it is listed to administrators alone (folders of scheduled tasks)
};

// Said above a list when a location was listed only in part for want of rights.
inline constexpr wchar_t kPartlyDeniedNote[] = L"Some scheduled tasks can be seen only as administrator.";

// The live values of a registry leaf; a missing key has none. Each value's switch, and the
// mark of a name that is also in the store's section.
[[nodiscard]] LocationRead ReadLiveEntries(const locations::Node& leaf, const StoreSnapshot& store,
                                           const UserRoot& root = {});
// The store's lines of a registry leaf under "Disabled Entries"; the mark of a name that is in
// the registry key again.
[[nodiscard]] LocationRead ReadStoredEntries(const locations::Node& leaf, const StoreSnapshot& store,
                                             const UserRoot& root = {});
// The files of a Startup folder; a missing folder has none. Their version strings and
// shortcut targets are left to the rows' completion.
[[nodiscard]] LocationRead ReadFolderFiles(const locations::Node& leaf, const UserRoot& root = {});

// The named entries of a registry leaf alone, found by name instead of listing the location:
// the live values of an enabled leaf, the store's lines of a disabled one; names compared
// without regard to case, each row spelled as its location spells it, in the order asked, a
// name not there left out. No switch cells or marks: a change needs names and commands.
[[nodiscard]] LocationRead ReadNamedEntries(const locations::Node& leaf, std::span<const std::wstring> names);

// A location that could not be read, and why.
struct LocationError {
    const locations::Node* location = nullptr;
    DWORD error = 0;
};

struct Reading {
    Rows rows;  // every leaf's rows, leaf after leaf
    std::vector<LocationError> errors;
    std::vector<std::wstring> notes;  // see NotesOf; and kPartlyDeniedNote
    bool partlyDenied = false;        // some location's read was partlyDenied
};

// What the list of these leaves says above its rows, one sentence each: a Run or RunOnce key
// that Windows ignores by policy (the Disable...Run values under Policies\Explorer), and why a
// read-only place is only read.
[[nodiscard]] std::vector<std::wstring> NotesOf(const std::vector<const locations::Node*>& leaves,
                                                const UserRoot& root = {});

// A value names a program to look for when it is a string that holds a command.
[[nodiscard]] Program ProgramOfValue(DWORD type, std::wstring_view data);

// The rows of each leaf in turn, with the store read once for all of them.
[[nodiscard]] Reading ReadLocations(const std::vector<const locations::Node*>& leaves);
// Which reader a leaf is read by.
[[nodiscard]] LocationRead ReadLocation(const locations::Node& leaf, const StoreSnapshot& store,
                                        const UserRoot& root = {});
// One leaf's read, kept apart from the others'.
struct LeafRead {
    const locations::Node* leaf = nullptr;
    LocationRead read;
};
using LeafReads = std::vector<LeafRead>;
// Each leaf read on its own, in the leaves' order, the store read once for all of them.
[[nodiscard]] LeafReads ReadEachLocation(const std::vector<const locations::Node*>& leaves);
// The rows of each leaf in turn, for the store and root given.
[[nodiscard]] Reading ReadLocations(const std::vector<const locations::Node*>& leaves, const StoreSnapshot& store,
                                    const UserRoot& root);

// The store as a listing of these leaves needs it: read once when any of them is a registry
// leaf, else not at all.
[[nodiscard]] StoreSnapshot StoreFor(const std::vector<const locations::Node*>& leaves);

// Rows handed over as they are read, a chunk of at most kRowChunk at a time, so that a caller
// who writes them out never holds a whole location. The chunk is the caller's to change
// (complete, give a user) until it returns; what is left in it is dropped.
using RowChunks = std::function<void(Rows& chunk)>;
inline constexpr size_t kRowChunk = 256;
// As ReadLocations: each leaf's rows in turn, and the locations that could not be read. A
// location that fails while it is read has handed over the rows read before.
[[nodiscard]] std::vector<LocationError> ReadLocationsInChunks(const std::vector<const locations::Node*>& leaves,
                                                               const StoreSnapshot& store, const UserRoot& root,
                                                               const RowChunks& take);

// "Could not read "<tree path>": <the system's reason>"
[[nodiscard]] std::wstring ErrorText(const LocationError& error);

} // namespace entries
