// Disable Entry and Enable Entry: the selected rows of their kind handed to the move, its
// questions put to the user, and its one message shown.
#include "ui/RowKinds.h"
#include "ui/StartupDlg.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveText.h"
#include "disabled/SwitchFollowUp.h"

#include <optional>
#include <string>

namespace {

using disabled::MoveDirection;

RowKind KindMoved(MoveDirection direction)
{
    return direction == MoveDirection::Disable ? RowKind::EnabledEntry : RowKind::DisabledEntry;
}

// Whether the registry refused a row for want of rights: administrator rights may change it.
bool AnyAccessDenied(const disabled::MoveResult& result)
{
    for (const disabled::MoveFailure& failure : result.failed) {
        if (failure.problem == disabled::MoveProblem::Registry &&
            failure.registry.outcome == locations::RegistryOutcome::AccessDenied) {
            return true;
        }
    }
    return false;
}

// Both commands alike: the rows of their kind, the move, one rebuild and at most one message.
void MoveSelectedEntries(CStartupDlg& dialog, MoveDirection direction, const disabled::StoreTarget& store)
{
    if (!dialog.m_listEntries.IsVisible()) {
        return;
    }
    const RowKind kind = KindMoved(direction);
    const RowsByKind rows = SplitRowsByKind(dialog.SelectedRows(dialog.m_listEntries), kind);
    if (rows.wanted.empty()) {
        dialog.Tell(WithLeftAlone(disabled::NoSelectionText(direction), rows.others, kind));
        return;
    }
    if (!store.trouble.empty() || !store.path) {
        dialog.Tell(WithLeftAlone(store.trouble, rows.others, kind));
        return;
    }
    // Asked before the store is locked: no other window waits while a question is on screen.
    const auto ask = [&dialog](const disabled::ReplaceQuestion& question) {
        return dialog.Tell(disabled::ReplaceQuestionText(question), MB_YESNO) == IDYES;
    };
    std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(rows.wanted);
    const disabled::MoveResult result = direction == MoveDirection::Disable
                                            ? disabled::DisableEntries(std::move(registryRows), *store.path, ask)
                                            : disabled::EnableEntries(std::move(registryRows), *store.path, ask);
    if (direction == MoveDirection::Disable) {
        dialog.RefreshEnabledView();
    } else {
        dialog.RefreshDisabledView();
    }
    const std::wstring message = WithLeftAlone(
        disabled::WithSwitchLines(disabled::MoveResultText(result, direction), result.switchLines), rows.others, kind);
    if (!message.empty()) {
        dialog.TellOrOfferRestart(message, AnyAccessDenied(result));
    }
}

} // namespace

void CStartupDlg::DisableSelectedEntries()
{
    MoveSelectedEntries(*this, MoveDirection::Disable, disabled::FindStoreTarget(MoveDirection::Disable));
}

void CStartupDlg::EnableSelectedEntries()
{
    MoveSelectedEntries(*this, MoveDirection::Enable, disabled::FindStoreTarget(MoveDirection::Enable));
}
