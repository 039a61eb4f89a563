// The column table and the drawing of every cell from a typed row.
#include "report/Columns.h"

#include "locations/StartupTaskState.h"
#include "win/Accounts.h"
#include "win/Clock.h"

#include <algorithm>
#include <array>
#include <optional>

namespace report {

namespace {

using entries::EntryRow;
using entries::FileRow;
using entries::PlaceRow;
using entries::Row;

struct ColumnText {
    ColumnId id;
    const wchar_t* heading;
};

// Looked up by id in Heading(), so the order is free. The count must match the rows: a larger one
// would leave zeroed entries whose heading is a null pointer.
constexpr std::array<ColumnText, 34> kHeadings{{
    {ColumnId::Location, L"Location"},
    {ColumnId::Name, L"Entry Name"},
    {ColumnId::Command, L"Entry Data (Command)"},
    {ColumnId::Root, L"Root"},
    {ColumnId::Type, L"Type"},
    {ColumnId::Status, L"Status"},
    {ColumnId::FullPath, L"Full Path"},
    {ColumnId::WindowsStartup, L"Windows Startup"},
    {ColumnId::FilePath, L"File Path"},
    {ColumnId::CompanyName, L"Company Name"},
    {ColumnId::FileDescription, L"File Description"},
    {ColumnId::FileVersion, L"File Version"},
    {ColumnId::InternalName, L"Internal Name"},
    {ColumnId::LegalCopyright, L"Legal Copyright"},
    {ColumnId::OriginalFileName, L"Original File Name"},
    {ColumnId::ProductName, L"Product Name"},
    {ColumnId::ProductVersion, L"Product Version"},
    {ColumnId::Comments, L"Comments"},
    {ColumnId::LegalTrademarks, L"Legal Trademarks"},
    {ColumnId::Computer, L"Computer"},
    {ColumnId::User, L"User"},
    {ColumnId::UserSid, L"User SID"},
    {ColumnId::Schema, L"Schema"},
    {ColumnId::Component, L"Component"},
    {ColumnId::IsInstalled, L"Is Installed"},
    {ColumnId::UserHasRun, L"Run For This User"},
    {ColumnId::StartupTask, L"Startup Task"},
    {ColumnId::TaskName, L"Task Name"},
    {ColumnId::Package, L"Package"},
    {ColumnId::Author, L"Author"},
    {ColumnId::Publisher, L"Publisher"},
    {ColumnId::Signer, L"Signer"},
    {ColumnId::SignatureStatus, L"Signature status"},
    {ColumnId::Seen, L"Seen"},
}};

// The publisher and then the seen mark come last in both lists, so every column before them
// keeps its place.
constexpr std::array<ListColumn, 9> kEntryListColumns{{
    {ColumnId::Name, 100},
    {ColumnId::Command, 160},
    {ColumnId::Root, 150},
    {ColumnId::Type, 50},
    {ColumnId::Status, 60},
    {ColumnId::FullPath, 300},
    {ColumnId::WindowsStartup, 150},
    {ColumnId::Publisher, 200},
    {ColumnId::Seen, 170},
}};

// When a list shows entries and files together, ListColumnsFor() takes from here the columns that
// the entries list does not have already.
constexpr std::array<ListColumn, 15> kFolderListColumns{{
    {ColumnId::Name, 130},
    {ColumnId::FilePath, 200},
    {ColumnId::CompanyName, 130},
    {ColumnId::FileDescription, 130},
    {ColumnId::FileVersion, 130},
    {ColumnId::InternalName, 130},
    {ColumnId::LegalCopyright, 130},
    {ColumnId::OriginalFileName, 130},
    {ColumnId::ProductName, 130},
    {ColumnId::ProductVersion, 130},
    {ColumnId::Comments, 130},
    {ColumnId::LegalTrademarks, 130},
    {ColumnId::WindowsStartup, 150},
    {ColumnId::Publisher, 200},
    {ColumnId::Seen, 170},
}};

// The author came after the verdict: it ends the records, so that every earlier column keeps its place.
constexpr std::array<ColumnId, 32> kReportColumns{
    ColumnId::Location,         ColumnId::Name,           ColumnId::Command,     ColumnId::Root,
    ColumnId::Type,             ColumnId::Status,         ColumnId::FullPath,    ColumnId::WindowsStartup,
    ColumnId::FilePath,         ColumnId::CompanyName,    ColumnId::FileDescription, ColumnId::FileVersion,
    ColumnId::InternalName,     ColumnId::LegalCopyright, ColumnId::OriginalFileName, ColumnId::ProductName,
    ColumnId::ProductVersion,   ColumnId::Comments,       ColumnId::LegalTrademarks,  ColumnId::Computer,
    ColumnId::User,             ColumnId::UserSid,        ColumnId::Schema,           ColumnId::Component,
    ColumnId::IsInstalled,      ColumnId::UserHasRun,     ColumnId::StartupTask, ColumnId::TaskName,
    ColumnId::Package,          ColumnId::Signer,         ColumnId::SignatureStatus,   ColumnId::Author,
};

constexpr std::array<ListColumn, 3> kComponentColumns{{
    {ColumnId::Component, 150},
    {ColumnId::IsInstalled, 80},
    {ColumnId::UserHasRun, 130},
}};

constexpr std::array<ListColumn, 3> kTaskColumns{{
    {ColumnId::StartupTask, 120},
    {ColumnId::TaskName, 150},
    {ColumnId::Package, 250},
}};

constexpr std::array<ListColumn, 1> kScheduledTaskColumns{{
    {ColumnId::Author, 150},
}};

// The version strings in the folder list's order; the private and special builds are not shown.
struct VersionColumn {
    ColumnId id;
    // The index of this string in a file row's `version`, as FileCell() uses it.
    folders::VersionField field;
};

constexpr std::array<VersionColumn, 10> kVersionColumns{{
    {ColumnId::CompanyName, folders::kCompanyName},
    {ColumnId::FileDescription, folders::kFileDescription},
    {ColumnId::FileVersion, folders::kFileVersion},
    {ColumnId::InternalName, folders::kInternalName},
    {ColumnId::LegalCopyright, folders::kLegalCopyright},
    {ColumnId::OriginalFileName, folders::kOriginalFileName},
    {ColumnId::ProductName, folders::kProductName},
    {ColumnId::ProductVersion, folders::kProductVersion},
    {ColumnId::Comments, folders::kComments},
    {ColumnId::LegalTrademarks, folders::kLegalTrademarks},
}};

// Puts a space between parts but none before the first, so a mark on a row without switch words
// does not begin with a blank.
void Append(std::wstring& text, std::wstring_view part)
{
    if (!text.empty()) {
        text += L' ';
    }
    text += part;
}

// A mark is set off from what comes before it by a dash; alone, it needs none.
void AppendMark(std::wstring& text, std::wstring_view mark)
{
    if (!text.empty()) {
        text += L" \u2014 ";
    }
    text += mark;
}

// As the folder list always showed a path: with forward slashes.
void ShowSlashes(std::wstring& path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
}

// Adds to `text` without clearing it, and adds nothing for a state not named here. The caller
// therefore starts from an empty string.
void AppendSwitchText(std::wstring& text, const locations::StartupSwitch& value, TimeForm time)
{
    switch (value.state) {
    case locations::SwitchState::On:
        text += L"On";
        break;
    case locations::SwitchState::Off: {
        const std::wstring since =
            time == TimeForm::Local ? win::LocalShortDateTime(value.offSince) : win::IsoUtcDateTime(value.offSince);
        // When the moment formats to nothing, the cell says "Off" alone rather than ending in
        // "since".
        text += since.empty() ? L"Off" : L"Off since " + since;
        break;
    }
    case locations::SwitchState::Unknown:
        text += L"Unknown";
        break;
    default:
        break;
    }
}

// The switch's words and the row's marks, made in `text`.
void WindowsStartupCell(const Row& row, TimeForm time, std::wstring& text)
{
    // The buffer may still hold the text of the cell drawn before, and everything below appends.
    text.clear();
    if (const auto* entry = std::get_if<EntryRow>(&row)) {
        // The parts come in a fixed order: switch words, policy, other side, missing program. A
        // value that is on, set by policy and without its program reads "On (set by policy) —
        // program not found".
        AppendSwitchText(text, entry->startupSwitch, time);
        if (entry->Registry().setByPolicy) {
            Append(text, L"(set by policy)");
        }
        if (entry->alsoOnOtherSide) {
            // The same flag reads differently from each side: a live row has a disabled copy,
            // while a disabled row has a live one again.
            Append(text, entry->IsLive() ? L"(also disabled here)" : L"(written back by its program)");
        }
    } else if (const auto* place = std::get_if<PlaceRow>(&row)) {
        // What starts a scheduled task is said where a value's switch is.
        text = place->details->triggers;
        // For a packaged task its state replaces the triggers text set just above. A problem takes
        // precedence over the state and is shown with its reason after "Unknown: ".
        if (const auto& task = place->task) {
            text = task->problem.empty() ? locations::TaskStateText(task->state, task->enabledByDefault)
                                         : L"Unknown: " + task->problem;
        }
        if (place->notWindowsDefault) {
            AppendMark(text, L"not Windows' default");
        }
    } else {
        AppendSwitchText(text, std::get<FileRow>(row).startupSwitch, time);
    }
    // Stands after the branches because it holds for every kind of row, and so that this mark
    // comes last.
    if (entries::IsProgramMissing(row)) {
        AppendMark(text, L"program not found");
    }
}

// Asked once: the name does not change while the program runs.
const std::wstring& ThisComputer()
{
    // Being static, the string outlives the call, so the view RecordCell() makes of it stays
    // valid.
    static const std::wstring name = win::ComputerName();
    return name;
}

// The cells every row has alike; nothing for the other columns.
std::optional<std::wstring_view> RecordCell(const Row& row, ColumnId id)
{
    // An empty view and no value mean different things here: the first is a finished answer, the
    // second tells CellView() to look further.
    switch (id) {
    case ColumnId::Location:
        return entries::LocationOf(row).path;
    case ColumnId::Computer:
        return ThisComputer();
    case ColumnId::User:
    case ColumnId::UserSid: {
        const entries::User* user = entries::UserOf(row);
        // A row without a user has an empty cell, which still counts as answered.
        return user == nullptr ? std::wstring_view() : id == ColumnId::User ? user->name : user->sid;
    }
    case ColumnId::Schema:
        return kSchemaVersion;
    default:
        return std::nullopt;
    }
}

// The entries list's cells of a registry value, of a Run key or of another place; the constant
// ones as they are kept, measured only when their cell is asked for.
struct ValueCells {
    // These are views and pointers into the row and its location. The struct may go away once a
    // cell has been picked, but the row must stay unchanged while that cell is in use.
    std::wstring_view name;
    std::wstring_view command;
    const wchar_t* root;
    const wchar_t* type;
    const wchar_t* status;
    const wchar_t* fullPath;
};

// No value means that the column is not one of these six; PlaceCell() then tries its own columns.
// Turning a pointer into a view measures the string, so the pointer of the requested column must
// not be null.
std::optional<std::wstring_view> ValueCell(const ValueCells& cells, ColumnId id)
{
    switch (id) {
    case ColumnId::Name:
        return cells.name;
    case ColumnId::Command:
        return cells.command;
    case ColumnId::Root:
        return cells.root;
    case ColumnId::Type:
        return cells.type;
    case ColumnId::Status:
        return cells.status;
    case ColumnId::FullPath:
        return cells.fullPath;
    default:
        return std::nullopt;
    }
}

// Columns that a registry value does not have, such as "File Path", come out empty.
std::wstring_view EntryCell(const EntryRow& row, ColumnId id)
{
    const locations::RegistryLocation& registry = row.Registry();
    const ValueCells cells{row.name, row.command, registry.rootText, registry.typeText,
                           row.IsLive() ? locations::kStatusEnabled : locations::kStatusDisabled, registry.keyPath};
    return ValueCell(cells, id).value_or(std::wstring_view());
}

// The version is added in brackets when one is recorded: a userVersion of "1,2" gives "Yes (1,2)",
// an empty one just "Yes". Any state other than Yes and Older reads "No".
std::wstring UserHasRunText(const PlaceRow& row)
{
    const entries::PlaceDetails& details = *row.details;
    switch (details.userRan) {
    case entries::UserRan::Yes:
        return details.userVersion.empty() ? L"Yes" : L"Yes (" + details.userVersion + L")";
    case entries::UserRan::Older:
        return L"For an earlier version (" + details.userVersion + L")";
    default:
        return L"No";
    }
}

// "Enabled" or "Disabled" as Windows will start it at the next logon, "Unknown" when its state
// is not understood.
const wchar_t* TaskStatus(const entries::PackagedTask& task)
{
    const std::optional<bool> starts = task.StartsAtLogon();
    return !starts ? L"Unknown" : *starts ? locations::kStatusEnabled : locations::kStatusDisabled;
}

std::wstring_view TaskCell(const entries::PackagedTask& task, ColumnId id)
{
    switch (id) {
    case ColumnId::StartupTask:
        return task.taskId;
    case ColumnId::TaskName:
        return task.taskName;
    case ColumnId::Package:
        return task.fullName;
    default:
        return {};
    }
}

// Most cells are views into the row; text that has to be composed goes into `scratch`, which the
// caller owns, because a local string would be gone when the view is read.
std::wstring_view PlaceCell(const PlaceRow& row, ColumnId id, std::wstring& scratch)
{
    // This compares positions in the ColumnId enumeration, so the order of its members matters:
    // for a packaged task, StartupTask and every id after it are answered by TaskCell(), and those
    // it does not know are empty.
    if (row.task && id >= ColumnId::StartupTask) {
        return TaskCell(*row.task, id);
    }
    const locations::OtherPlace& place = row.Place();
    const bool component = place.kind == locations::PlaceKind::ActiveSetup;
    // The status of a packaged task comes from its own state and may be "Unknown"; other places go
    // by their `enabled` flag.
    const ValueCells cells{row.name, row.command, place.rootText, place.groupLabel,
                           row.task ? TaskStatus(*row.task)
                           : row.enabled ? locations::kStatusEnabled : locations::kStatusDisabled,
                           row.details->keyPath.c_str()};
    // The six common columns are tried first; what follows deals with the columns that belong to
    // particular places.
    if (const std::optional<std::wstring_view> cell = ValueCell(cells, id)) {
        return *cell;
    }
    switch (id) {
    case ColumnId::Author:
        return row.details->author;
    case ColumnId::Component:
        return row.details->component;
    case ColumnId::IsInstalled:
        return row.details->isInstalled;
    case ColumnId::UserHasRun:
        // Without this test a row of another kind of place could show "No", the fallback of
        // UserHasRunText(), though the question does not apply to it.
        if (!component) {
            return {};
        }
        scratch = UserHasRunText(row);
        return scratch;
    default:
        return {};
    }
}

// Name and the version strings are views into the row. The path is copied to `scratch` first,
// since its slashes are changed for display and the row must keep the real path.
std::wstring_view FileCell(const FileRow& row, ColumnId id, std::wstring& scratch)
{
    switch (id) {
    case ColumnId::Name:
        return row.name;
    case ColumnId::FilePath:
        scratch = row.path;
        ShowSlashes(scratch);
        return scratch;
    default:
        break;
    }
    // The table links a column to its index in `version`, so the order of ColumnId and that of the
    // version fields need not agree.
    for (const VersionColumn& column : kVersionColumns) {
        if (column.id == id) {
            return row.version[column.field];
        }
    }
    // Columns that belong to registry values, such as "Root", are empty for a file.
    return {};
}

// The publisher's cells: none for a listing that asked for no publisher, which is most of them.
std::wstring_view PublisherCell(const entries::Publisher& publisher, ColumnId id, std::wstring& scratch)
{
    // Returning here also spares the composing of text for every row of such a listing.
    if (publisher.state == entries::PublisherState::NotAsked) {
        return {};
    }
    if (id == ColumnId::Signer) {
        scratch = entries::SignerText(publisher);
    } else if (id == ColumnId::SignatureStatus) {
        scratch = entries::SignatureStatusText(publisher);
    } else {
        scratch = entries::PublisherText(publisher);
    }
    return scratch;
}

} // namespace

// An id missing from the table gives an empty string, never a null pointer, as long as the table's
// rows are all filled.
const wchar_t* Heading(ColumnId id)
{
    for (const ColumnText& text : kHeadings) {
        if (text.id == id) {
            return text.heading;
        }
    }
    return L"";
}

// The version strings are tested as a range of the enumeration. A new one must be declared between
// CompanyName and LegalTrademarks to be counted, and a column of another kind must not be put
// between them.
bool NeedsCompletion(ColumnId id) noexcept
{
    return id == ColumnId::WindowsStartup || id == ColumnId::Seen ||
           (id >= ColumnId::CompanyName && id <= ColumnId::LegalTrademarks);
}

// Goes from the general to the particular: cells all rows have alike, then the composed ones, then
// those of the row's own type. The view returned points into the row, into lasting text or into
// `scratch`. It holds while the row is unchanged and `scratch` is not used again: drawing a second
// cell with the same buffer may overwrite the first, so a caller that keeps both must copy or use
// Cell().
std::wstring_view CellView(const Row& row, ColumnId id, TimeForm time, std::wstring& scratch)
{
    // Tests whether there is an answer, not whether it has text, so an empty user cell ends the
    // search here.
    if (const std::optional<std::wstring_view> cell = RecordCell(row, id)) {
        return *cell;
    }
    switch (id) {
    case ColumnId::WindowsStartup:
        WindowsStartupCell(row, time, scratch);
        return scratch;
    case ColumnId::Publisher:
    case ColumnId::Signer:
    case ColumnId::SignatureStatus:
        return PublisherCell(entries::PublisherOf(row), id, scratch);
    case ColumnId::Seen:
        // A listing that did not ask for the mark gets an empty cell without any moment being
        // formatted.
        if (entries::SeenOf(row).state == entries::SeenState::NotAsked) {
            return {};
        }
        scratch = SeenText(entries::SeenOf(row), time);
        return scratch;
    default:
        break;
    }
    if (const auto* entry = std::get_if<EntryRow>(&row)) {
        return EntryCell(*entry, id);
    }
    if (const auto* place = std::get_if<PlaceRow>(&row)) {
        return PlaceCell(*place, id, scratch);
    }
    // FileRow is what remains once the other two types are ruled out. A further row type without a
    // branch above would make std::get throw.
    return FileCell(std::get<FileRow>(row), id, scratch);
}

std::wstring Cell(const Row& row, ColumnId id, TimeForm time)
{
    std::wstring scratch;
    const std::wstring_view cell = CellView(row, id, time, scratch);
    // Equal addresses mean that the text was composed in `scratch`, which can then be moved out
    // instead of copied. This relies on every view into the buffer covering all of it: a shorter
    // view from its start would bring the rest along. Any other view is copied, so the result no
    // longer depends on the row.
    return cell.data() == scratch.data() ? std::move(scratch) : std::wstring(cell);
}

std::span<const ListColumn> EntryListColumns()
{
    return kEntryListColumns;
}

std::span<const ListColumn> FolderListColumns()
{
    return kFolderListColumns;
}

// The base is the entries list, or the folder list when there are no entries. With entries and
// files together, the 9 entry columns are joined by the 11 folder columns they lack (Name, Windows
// Startup, Publisher and Seen are shared), which makes 20, or 21 with the location in front.
std::vector<ListColumn> ListColumnsFor(bool severalLocations, bool anyEntries, bool anyFiles, bool anyComponents,
                                       bool anyTasks, bool anyScheduledTasks)
{
    constexpr ListColumn kLocation{ColumnId::Location, 250};
    std::vector<ListColumn> columns;
    if (severalLocations) {
        columns.push_back(kLocation);
    }
    const std::span<const ListColumn> first = anyEntries ? EntryListColumns() : FolderListColumns();
    columns.insert(columns.end(), first.begin(), first.end());
    if (anyEntries && anyFiles) {
        for (const ListColumn& column : FolderListColumns()) {
            // Compared by id alone, so a shared column keeps the width and place it has in the
            // entries list.
            const bool shared = std::find_if(first.begin(), first.end(), [&column](const ListColumn& shown) {
                                    return shown.id == column.id;
                                }) != first.end();
            if (!shared) {
                columns.push_back(column);
            }
        }
    }
    if (anyComponents) {
        columns.insert(columns.end(), kComponentColumns.begin(), kComponentColumns.end());
    }
    if (anyTasks) {
        columns.insert(columns.end(), kTaskColumns.begin(), kTaskColumns.end());
    }
    if (anyScheduledTasks) {
        columns.insert(columns.end(), kScheduledTaskColumns.begin(), kScheduledTaskColumns.end());
    }
    // The publisher and the seen mark stay last here too, after the folder list's and the
    // other places' own columns.
    for (const ColumnId last : {ColumnId::Publisher, ColumnId::Seen}) {
        // Publisher is moved before Seen, and that order decides the end of the list: from
        // Publisher, Seen, Component the first pass makes Seen, Component, Publisher and the
        // second Component, Publisher, Seen.
        const auto found = std::find_if(columns.begin(), columns.end(),
                                        [last](const ListColumn& column) { return column.id == last; });
        if (found != columns.end()) {
            // Rotating by one shifts the later columns left and keeps their order, which a swap
            // with the last column would not.
            std::rotate(found, found + 1, columns.end());
        }
    }
    return columns;
}

// The columns for a single row, without the location. The combined lists are static because the
// result is a span that owns nothing: a local vector would be destroyed before the caller could
// read it. Each is built at its first use and then shared by all rows of its kind.
std::span<const ListColumn> ListColumnsOf(const Row& row)
{
    if (const auto* place = std::get_if<PlaceRow>(&row); place != nullptr &&
                                                         place->Place().kind == locations::PlaceKind::ActiveSetup) {
        // The 9 entry columns and the 3 component ones, with Publisher and Seen moved behind the
        // latter.
        static const std::vector<ListColumn> components = ListColumnsFor(false, true, false, true);
        return components;
    }
    if (const auto* place = std::get_if<PlaceRow>(&row); place != nullptr && place->task) {
        static const std::vector<ListColumn> tasks = ListColumnsFor(false, true, false, false, true);
        return tasks;
    }
    if (const auto* place = std::get_if<PlaceRow>(&row); place != nullptr &&
                                                         place->Place().kind == locations::PlaceKind::ScheduledTasks) {
        static const std::vector<ListColumn> scheduled = ListColumnsFor(false, true, false, false, false, true);
        return scheduled;
    }
    // Rows of the remaining places share the plain entries list.
    return entries::IsFile(row) ? FolderListColumns() : EntryListColumns();
}

// Publisher and Seen have headings but are not among these columns; the records carry Signer and
// SignatureStatus instead of the combined publisher text.
std::span<const ColumnId> ReportColumns()
{
    return kReportColumns;
}

// Takes its own copy, so the caller's path keeps its backslashes. Change records use it to show a
// path just as the folder list does.
std::wstring PathAsShown(std::wstring path)
{
    ShowSlashes(path);
    return path;
}

std::wstring SeenText(const entries::Seen& seen, TimeForm time)
{
    // Formatted ahead of the switch because two of the states show it; a new entry is reported
    // without its moment.
    const std::wstring first =
        time == TimeForm::Local ? win::LocalShortDateTime(seen.firstSeen) : win::IsoUtcDateTime(seen.firstSeen);
    switch (seen.state) {
    case entries::SeenState::New:
        return L"New";
    case entries::SeenState::Changed:
        return L"Changed (first seen " + first + L")";
    case entries::SeenState::Seen:
        return first;
    default:
        return {};
    }
}

// The switch's words alone, without the marks that WindowsStartupCell() adds; a change record
// takes its cell from here. A state that AppendSwitchText() does not name gives an empty string.
std::wstring SwitchText(const locations::StartupSwitch& value, TimeForm time)
{
    std::wstring text;
    AppendSwitchText(text, value, time);
    return text;
}

} // namespace report
