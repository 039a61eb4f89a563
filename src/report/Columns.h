// The one column table: every column's heading, its width in the lists at 96 DPI, and how its
// cell is drawn from a typed row. The lists, the three export forms and the console all draw
// their cells here, and nothing else reads a cell by its position.
#pragma once

#include "entries/Rows.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// How a moment is written: in the user's local short form (the lists, the text export), or in
// ISO 8601 UTC (CSV and JSON, the same on every machine).
enum class TimeForm { Local, Utc };

enum class ColumnId {
    Location,
    Name,
    Command,
    Root,
    Type,
    Status,
    FullPath,
    WindowsStartup,
    FilePath,
    CompanyName,
    FileDescription,
    FileVersion,
    InternalName,
    LegalCopyright,
    OriginalFileName,
    ProductName,
    ProductVersion,
    Comments,
    LegalTrademarks,
    Publisher,        // the lists: the verdict in one cell
    Signer,           // CSV and JSON: the verdict's two parts
    SignatureStatus,
    // Added for collection from many machines: after every earlier column, so that a reader of
    // the earlier columns by position still finds them.
    Computer,
    User,
    UserSid,
    Schema,
    // Active Setup's own: after every earlier column, as above.
    Component,
    IsInstalled,
    UserHasRun,
    // Packaged apps' own, after every earlier column.
    StartupTask,
    TaskName,
    Package,
    // Scheduled tasks' own, after every earlier column.
    Author,
    Seen,  // the lists only: after the publisher, so that every earlier column keeps its place
};

// The version of the report's columns, in every record's "Schema" cell: it changes whenever a
// column is added, so that a collector can tell records of different versions apart.
inline constexpr wchar_t kSchemaVersion[] = L"6";

struct ListColumn {
    ColumnId id;
    int width;  // at 96 DPI

    bool operator==(const ListColumn&) const = default;
};

[[nodiscard]] const wchar_t* Heading(ColumnId id);
// Whether the cell shows what a row completes late (its program's mark, a file's version).
[[nodiscard]] bool NeedsCompletion(ColumnId id) noexcept;
// The cell of `row` under the column; empty where the row has no such cell. A late row must
// be completed first (entries::Complete).
[[nodiscard]] std::wstring Cell(const entries::Row& row, ColumnId id, TimeForm time = TimeForm::Local);
// The same cell without a string of its own: the row's own text or a constant where the cell is
// one, else made in `scratch` (its room used again), so an export of many rows makes no heap
// block per cell. Valid while the row and `scratch` are left as they are.
[[nodiscard]] std::wstring_view CellView(const entries::Row& row, ColumnId id, TimeForm time, std::wstring& scratch);

// The entries list's columns (registry values, live or stored) and the folder list's.
[[nodiscard]] std::span<const ListColumn> EntryListColumns();
[[nodiscard]] std::span<const ListColumn> FolderListColumns();
// The columns of one list over rows of several locations: "Location" first when there is more
// than one; registry and folder rows together show the entries list's columns, then the folder
// list's others (as CSV and JSON do), a registry row's cells empty under them.
// Rows of Active Setup add its own columns after all of these, packaged apps' tasks theirs,
// scheduled tasks theirs.
[[nodiscard]] std::vector<ListColumn> ListColumnsFor(bool severalLocations, bool anyEntries, bool anyFiles,
                                                     bool anyComponents = false, bool anyTasks = false,
                                                     bool anyScheduledTasks = false);
// The columns of the list that shows rows of the row's kind.
[[nodiscard]] std::span<const ListColumn> ListColumnsOf(const entries::Row& row);
// The columns of CSV and JSON: "Location", the entries list's, the folder list's others, then
// "Computer", "User", "User SID" and "Schema", then Active Setup's columns, then the packaged
// apps' tasks', the verdict's two, and the scheduled tasks' author.
[[nodiscard]] std::span<const ColumnId> ReportColumns();

// A file's path as the lists show it: with forward slashes.
[[nodiscard]] std::wstring PathAsShown(std::wstring path);

// The "Seen" words of a row: "New", "Changed (first seen <moment>)", the moment it was first
// seen, or empty when no record was asked for.
[[nodiscard]] std::wstring SeenText(const entries::Seen& seen, TimeForm time);

// The "Windows Startup" words of a switch: "On", "Off since <moment>", "Unknown", or empty.
[[nodiscard]] std::wstring SwitchText(const locations::StartupSwitch& value, TimeForm time);

} // namespace report
