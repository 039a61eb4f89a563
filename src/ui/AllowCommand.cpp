// Allow At Windows Startup: the off switches of the selected rows turned on.
#include "folders/StartupFolder.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/StartupSwitch.h"
#include "locations/WindowsStartupCell.h"
#include "ui/RowKinds.h"
#include "ui/SelectedRows.h"
#include "ui/StartupDlg.h"
#include "win/Files.h"
#include "win/Text.h"

#include <optional>

namespace {

constexpr size_t kFileNameCell = 0;
constexpr size_t kFilePathCell = 1;

// The Startup folder a folder row's file lies in, by its File Path cell.
const locations::FolderLocation* FolderOfRow(const RowCells& cells)
{
    const std::wstring& path = cells[kFilePathCell];
    const std::wstring folderPart = path.substr(0, path.find_last_of(L'/') + 1);
    for (const locations::FolderLocation& folder : locations::FolderLocations()) {
        const auto shellPath = win::SpecialFolderPath(folder.csidl);
        if (shellPath && win::EqualsNoCase(folders::StartupFolderPath(*shellPath), folderPart)) {
            return &folder;
        }
    }
    return nullptr;
}

// The switch a selected row stands for, and the name of its value.
struct RowSwitchTarget {
    std::optional<locations::SwitchKey> key;
    std::wstring name;
};

RowSwitchTarget TargetOf(const RowCells& cells, bool registry)
{
    if (registry) {
        const auto row = locations::RegistryRowFromCells(cells);
        return row ? RowSwitchTarget{locations::SwitchKeyOfRow(*row), row->name} : RowSwitchTarget{};
    }
    const locations::FolderLocation* folder = FolderOfRow(cells);
    return {folder ? std::optional<locations::SwitchKey>(locations::SwitchKeyOf(*folder)) : std::nullopt,
            cells[kFileNameCell]};
}

// A row with nothing to turn on is left alone; a failed write is told as the other commands
// tell theirs, with the system's reason.
std::wstring AllowProblem(const RowCells& cells, const RowSwitchTarget& target, const locations::SwitchChange& change)
{
    const std::wstring name = win::Quoted(cells[kFileNameCell]);
    if (!target.key) {
        return name + L" was left alone: Windows keeps no startup switch for it.";
    }
    if (change.outcome == locations::SwitchOutcome::AlreadySo) {
        return name + L" was left alone: its Windows startup switch is not off.";
    }
    if (change.outcome == locations::SwitchOutcome::Unknown) {
        return name + L" was left alone: " + locations::SwitchDescription(*target.key, target.name) +
               locations::kUnknownSwitchLeft;
    }
    return name + L" could not be allowed at Windows startup: " +
           locations::RegistryOutcomePhrase(locations::RegistryResultOf(change.error)) + L".";
}

} // namespace

void CStartupDlg::OnAllowAtWindowsStartup()
{
    const win::VirtualListView* shown = ShownList();
    if (shown == nullptr) {
        return;
    }
    const bool registry = shown == &m_listEntries;
    const RowKind kind = registry ? RowKind::EnabledEntry : RowKind::FolderFile;
    const RowsByKind rows = SplitRowsByKind(CollectSelectedRows(*shown), kind);
    if (rows.wanted.empty()) {
        Tell(WithLeftAlone(L"You have selected no entry/entries to allow at Windows startup.", rows.others, kind));
        return;
    }
    int allowed = 0;
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    for (const RowCells& cells : rows.wanted) {
        const RowSwitchTarget target = TargetOf(cells, registry);
        const locations::SwitchChange change =
            target.key ? locations::TurnSwitchOn(*target.key, target.name) : locations::SwitchChange{};
        if (target.key && change.outcome == locations::SwitchOutcome::Written) {
            ++allowed;
            continue;
        }
        problems.push_back(AllowProblem(cells, target, change));
        accessDenied = accessDenied || (target.key && change.outcome == locations::SwitchOutcome::Failed &&
                                        change.error == ERROR_ACCESS_DENIED);
    }
    RefreshEnabledView();
    std::wstring message = allowed == 1 ? L"1 entry is now allowed at Windows startup."
                                        : std::to_wstring(allowed) + L" entries are now allowed at Windows startup.";
    if (!problems.empty()) {
        message = win::WithParagraph(std::move(message), win::Join(problems, L"\n"));
    }
    TellOrOfferRestart(WithLeftAlone(std::move(message), rows.others, kind), accessDenied);
}
