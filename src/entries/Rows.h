// Typed rows: what a view, an export or the console knows of one entry, as values. A row names
// its location by its node in the table, never by text; its cells are drawn from it by the
// column table (report/Columns).
#pragma once

#include "entries/Publisher.h"
#include "entries/PackagedTask.h"
#include "entries/RowText.h"
#include "folders/VersionStrings.h"
#include "locations/Nodes.h"
#include "locations/SwitchValue.h"
#include "win/PresentPages.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace entries {

// Whether the row's program (a shortcut's target for a file) is on a local disk.
enum class Program {
    ToLookUp,  // not decided yet: completed late (see Complete)
    Found,     // there, not looked at (network, removable, UNC), or nothing to look for
    Missing,
};

// Whether a row was there, as it is now, when the program last showed its entries (LastSeen).
enum class SeenState {
    NotAsked,  // no record was asked for: no "Seen" cell
    Seen,      // as it was
    New,       // not there then
    Changed,   // its command, target or publisher is another
};

struct Seen {
    SeenState state = SeenState::NotAsked;
    FILETIME firstSeen{};  // UTC: when the program first showed the entry
};

// The user whose own locations (HKEY_CURRENT_USER's keys, the Startup folder, the store) a
// row was read from; the machine's locations belong to no user.
struct User {
    std::wstring name;  // "DOMAIN\name", or the SID when the name cannot be resolved
    std::wstring sid;   // "S-1-5-21-..."
};
using UserRef = std::shared_ptr<const User>;

// A file's version strings, held only once one of them is there: most files of a big folder
// are never drawn, and most that are drawn have none. Reads as every string empty until then.
class HeldVersionStrings {
public:
    HeldVersionStrings() = default;
    HeldVersionStrings(const HeldVersionStrings& other);
    HeldVersionStrings& operator=(const HeldVersionStrings& other);
    HeldVersionStrings(HeldVersionStrings&&) noexcept = default;
    HeldVersionStrings& operator=(HeldVersionStrings&&) noexcept = default;

    [[nodiscard]] const std::wstring& operator[](folders::VersionField field) const;
    std::wstring& operator[](folders::VersionField field);
    // Keeps `strings` when any of them is not empty.
    void Assign(folders::VersionStrings strings);

private:
    std::unique_ptr<folders::VersionStrings> m_strings;
};

// A value held apart from its row and copied with it: the variant of rows is as large as its
// largest kind, so what only a few places have would otherwise make every row of a big key as
// large. Empty until set, and read as a default value while empty.
template <class T>
class Held {
public:
    Held() = default;
    Held(const Held& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    Held& operator=(const Held& other)
    {
        if (this != &other) {
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        }
        return *this;
    }
    Held(Held&&) noexcept = default;
    Held& operator=(Held&&) noexcept = default;
    Held& operator=(T value)
    {
        m_value = std::make_unique<T>(std::move(value));
        return *this;
    }

    [[nodiscard]] bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] const T& operator*() const { return m_value ? *m_value : Empty(); }
    const T* operator->() const { return &**this; }
    // The value to change, made when there is none.
    T& Edit()
    {
        if (!m_value) {
            m_value = std::make_unique<T>();
        }
        return *m_value;
    }

private:
    static const T& Empty()
    {
        static const T empty{};
        return empty;
    }

    std::unique_ptr<T> m_value;
};

// A registry value, live in its Run/RunOnce key or stored in the store's section.
struct EntryRow {
    const locations::Node* location = nullptr;  // a registry leaf: its side says live or stored
    // A stored row's name and command are parts of the store's text as read (RowText).
    RowText name;                               // empty for the key's default value
    RowText command;                            // the data as text (locations::ValueAsText)
    DWORD type = REG_SZ;                        // the registry type; REG_SZ for stored lines
    locations::StartupSwitch startupSwitch;     // Windows' switch of its name
    bool alsoOnOtherSide = false;               // the same name is live and stored at once
    Program program = Program::Found;
    std::wstring programPath;  // found on a local disk: its full path (completed late)
    Held<Publisher> publisher;  // asked for apart from completion (see PublisherCache)
    Seen seen;
    UserRef user;

    [[nodiscard]] const locations::RegistryLocation& Registry() const { return *location->registry; }
    [[nodiscard]] bool IsLive() const { return location->side == locations::Side::Enabled; }
};

// A file of a Startup folder.
struct FileRow {
    const locations::Node* location = nullptr;  // a folder leaf
    std::wstring name;                          // the file's name
    std::wstring path;                          // the full path in the system's own separators
    locations::StartupSwitch startupSwitch;
    // Read late, the first time the row is read (see Complete): a folder of thousands of files
    // shows as fast as a key of thousands of values.
    bool detailsRead = false;
    HeldVersionStrings version;
    Program program = Program::ToLookUp;
    std::wstring programPath;  // the file itself, or a shortcut's target when found
    Held<Publisher> publisher;  // held once asked: most rows of a big key are never drawn
    Seen seen;
    UserRef user;

    [[nodiscard]] const locations::FolderLocation& Folder() const { return *location->folder; }
};

// A component of Active Setup as the current user stands to it.
enum class UserRan {
    No,        // no matching key under HKEY_CURRENT_USER, or one without a Version
    Older,     // run for an earlier version: Windows runs it again at the next logon
    Yes,       // run for this version or a later one
};

// What a place's row has beside a value's cells: few rows are places, and a value's row is
// as large as the largest kind of row.
struct PlaceDetails {
    std::wstring keyPath;  // the key the value is in, below the hive
    // Active Setup only.
    std::wstring component;    // the key's default value
    std::wstring isInstalled;  // "Yes", "No", or the data as text when it is neither
    std::wstring version;      // the machine's Version of the component
    UserRan userRan = UserRan::No;
    std::wstring userVersion;  // the Version under HKEY_CURRENT_USER, when there is one
    // Scheduled tasks only: the name is the task's path, the key path its folder.
    std::wstring triggers;  // "At logon of any user, At boot"
    std::wstring author;
};

// What one of the other places starts: a Winlogon value, an Active Setup component, a command
// of a RunOnceEx list, only ever read; or a packaged app's startup task, switched in place.
struct PlaceRow {
    const locations::Node* location = nullptr;  // a place leaf
    std::wstring name;     // the value's name; the component's key; "<list>\<value>" in RunOnceEx
    std::wstring command;  // the data as text (locations::ValueAsText)
    DWORD type = REG_SZ;
    bool notWindowsDefault = false;  // Winlogon: data other than Windows' own
    // Its key path, and Active Setup's and scheduled tasks' own cells.
    Held<PlaceDetails> details;
    // Packaged Apps only: the name is the app's, the command its program, the key the one
    // that holds the task's State.
    Held<PackagedTask> task;
    bool enabled = true;  // a scheduled task's own flag
    Program program = Program::Found;
    std::wstring programPath;  // found on a local disk: its full path (completed late)
    Held<Publisher> publisher;  // held once asked: most rows of a big key are never drawn
    Seen seen;
    UserRef user;

    [[nodiscard]] const locations::OtherPlace& Place() const { return *location->place; }
};

using Row = std::variant<EntryRow, FileRow, PlaceRow>;
// Half a million rows are made in pages already present (win::PresentAllocator).
using Rows = std::vector<Row, win::PresentAllocator<Row>>;

[[nodiscard]] const locations::Node& LocationOf(const Row& row);
[[nodiscard]] std::wstring_view NameOf(const Row& row);  // a file row's name is its file name
[[nodiscard]] bool IsEntry(const Row& row);
[[nodiscard]] bool IsFile(const Row& row);
[[nodiscard]] bool IsPlace(const Row& row);
// The row's user; null for a row of the machine's locations.
[[nodiscard]] const User* UserOf(const Row& row);
// Whether a location is one of each user's own: HKEY_CURRENT_USER's keys, the user's Startup
// folder, and every section of the user's store.
[[nodiscard]] bool IsPerUser(const locations::Node& location);
// Whether a leaf is read from the user's HKEY_CURRENT_USER hive (not their store or folder).
[[nodiscard]] bool IsInUserHive(const locations::Node& leaf);
// Gives each row of a per-user location that user.
void AssignUser(Rows& rows, const UserRef& user);
// Whether the row's program was looked up and is not there.
[[nodiscard]] bool IsProgramMissing(const Row& row);
// The program a publisher is asked of: empty when none was found on a local disk.
[[nodiscard]] const std::wstring& ProgramPathOf(const Row& row);
[[nodiscard]] const Publisher& PublisherOf(const Row& row);
[[nodiscard]] Publisher& PublisherOf(Row& row);
[[nodiscard]] const Seen& SeenOf(const Row& row);
[[nodiscard]] Seen& SeenOf(Row& row);
// The rows with text of their own: a copy kept past the list it came from (a command's
// selection) keeps no store's text alive while the store is read again.
[[nodiscard]] Rows WithOwnText(Rows rows);
// The room a location's rows are read into: their number and a little more, so that the few
// rows of the other locations shown beside them can join them in place (JoinRows).
[[nodiscard]] size_t RoomFor(size_t rows) noexcept;
// The parts' rows in order in one vector, each part left empty. When one part has room for all
// the others they join it, so that a huge location's rows are never held twice while they are
// joined; else they go into a vector of their number, each part let go once moved.
[[nodiscard]] Rows JoinRows(std::vector<Rows*> parts);
// Whether work is left for the first read of the row.
[[nodiscard]] bool IsLate(const Row& row);

} // namespace entries
