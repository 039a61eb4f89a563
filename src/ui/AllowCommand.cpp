// Allow At Windows Startup: the off switches of the selected rows turned on.
#include "ui/AllowCommand.h"

#include "locations/RegistryOutcomeText.h"
#include "locations/StartupSwitch.h"
#include "locations/WindowsStartupCell.h"
#include "win/Text.h"

#include <optional>

namespace {

// The switch a selected row stands for, and the name of its value.
struct RowSwitchTarget {
    std::optional<locations::SwitchKey> key;
    std::wstring name;
};

RowSwitchTarget TargetOf(const entries::Row& row)
{
    if (const auto* file = std::get_if<entries::FileRow>(&row)) {
        return {locations::SwitchKeyOf(file->Folder()), file->name};
    }
    const auto& entry = std::get<entries::EntryRow>(row);
    return {locations::SwitchKeyOf(entry.Registry()), entry.name.Copy()};
}

// A row with nothing to turn on is left alone; a failed write is told as the other commands
// tell theirs, with the system's reason.
std::wstring AllowProblem(const RowSwitchTarget& target, const locations::SwitchChange& change)
{
    const std::wstring name = win::Quoted(target.name);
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

// How many switches were turned on; when none was, the reasons that follow say why.
std::wstring AllowedText(int allowed)
{
    if (allowed == 0) {
        return L"No entry was allowed at Windows startup.";
    }
    return allowed == 1 ? L"1 entry is now allowed at Windows startup."
                        : std::to_wstring(allowed) + L" entries are now allowed at Windows startup.";
}

} // namespace

void AllowAtWindowsStartup(entries::Rows selected, RowKind kind, const CommandContext& context)
{
    const RowsByKind rows = SplitRowsByKind(std::move(selected), kind, Change::Allow);
    if (rows.wanted.empty()) {
        Tell(context,
             WithLeftAlone(L"You have selected no entry/entries to allow at Windows startup.", rows.others, kind, Change::Allow));
        return;
    }
    int allowed = 0;
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    for (const entries::Row& row : rows.wanted) {
        const RowSwitchTarget target = TargetOf(row);
        const locations::SwitchChange change =
            target.key ? locations::TurnSwitchOn(*target.key, target.name) : locations::SwitchChange{};
        if (target.key && change.outcome == locations::SwitchOutcome::Written) {
            ++allowed;
            continue;
        }
        problems.push_back(AllowProblem(target, change));
        accessDenied = accessDenied || (target.key && change.outcome == locations::SwitchOutcome::Failed &&
                                        change.error == ERROR_ACCESS_DENIED);
    }
    if (context.refresh) {
        context.refresh();
    }
    std::wstring message = AllowedText(allowed);
    if (!problems.empty()) {
        message = win::WithParagraph(std::move(message), win::Join(problems, L"\n"));
    }
    TellOrOfferRestart(context, WithLeftAlone(std::move(message), rows.others, kind, Change::Allow), accessDenied);
}
