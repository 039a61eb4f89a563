// Disable Entry and Enable Entry: the selected rows of their kind handed to the move, its
// questions put to the user, and its one message shown.
#include "ui/DisableEnable.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveText.h"
#include "disabled/SwitchFollowUp.h"
#include "ui/RowKinds.h"

#include <optional>
#include <string>

namespace {

using disabled::MoveDirection;

RowKind KindMoved(MoveDirection direction)
{
    return direction == MoveDirection::Disable ? RowKind::EnabledEntry : RowKind::DisabledEntry;
}

// Whether the registry or the store refused a row for want of rights: administrator rights may
// change it (the elevated program of the same user uses the same store, and an access list
// may grant administrators what it denies the user). A store another program holds is busy,
// never denied.
bool AnyAccessDenied(const disabled::MoveResult& result)
{
    for (const disabled::MoveFailure& failure : result.failed) {
        const bool registry = failure.problem == disabled::MoveProblem::Registry &&
                              failure.registry.outcome == locations::RegistryOutcome::AccessDenied;
        const bool store = (failure.problem == disabled::MoveProblem::Store ||
                            failure.problem == disabled::MoveProblem::StoreUnreadable) &&
                           failure.storeError == ERROR_ACCESS_DENIED;
        if (registry || store) {
            return true;
        }
    }
    return false;
}

} // namespace

// Both commands alike: the rows of their kind, the move, one rebuild and at most one message.
void MoveRows(entries::Rows selected, MoveDirection direction, const disabled::StoreTarget& store,
              const CommandContext& context)
{
    const RowKind kind = KindMoved(direction);
    const Change change = direction == MoveDirection::Disable ? Change::Disable : Change::Enable;
    const RowsByKind rows = SplitRowsByKind(std::move(selected), kind, change);
    if (rows.wanted.empty()) {
        Tell(context, WithLeftAlone(disabled::NoSelectionText(direction), rows.others, kind, change));
        return;
    }
    if (!store.trouble.empty() || !store.path) {
        Tell(context, WithLeftAlone(store.trouble, rows.others, kind, change));
        return;
    }
    // Asked before the store is locked: no other window waits while a question is on screen.
    // No is the default: Enter keeps what is there.
    const auto ask = [&context](const disabled::ReplaceQuestion& question) {
        return Tell(context, disabled::ReplaceQuestionText(question), MB_YESNO | MB_DEFBUTTON2) == IDYES;
    };
    std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(rows.wanted);
    const disabled::MoveResult result = direction == MoveDirection::Disable
                                            ? disabled::DisableEntries(std::move(registryRows), *store.path, ask)
                                            : disabled::EnableEntries(std::move(registryRows), *store.path, ask);
    if (context.refresh) {
        context.refresh();
    }
    const std::wstring message = WithLeftAlone(
        disabled::WithSwitchLines(disabled::MoveResultText(result, direction), result.switchLines), rows.others, kind, change);
    if (!message.empty()) {
        TellOrOfferRestart(context, message, AnyAccessDenied(result));
    }
}
