// Disable Entry and Enable Entry: the selected rows of their kind handed to the move, its
// questions put to the user, and its one message shown.
#include "ui/DisableEnable.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveText.h"
#include "disabled/SwitchFollowUp.h"
#include "ui/FolderDisableEnable.h"
#include "ui/RowKinds.h"
#include "ui/ScheduledTaskSwitch.h"
#include "ui/TaskSwitch.h"
#include "win/Text.h"

#include <algorithm>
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

// Either text, or both a blank line apart.
std::wstring Paragraphs(const std::wstring& first, const std::wstring& second)
{
    return second.empty() ? first : win::WithParagraph(first, second);
}

bool AnyFile(const entries::Rows& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const entries::Row& row) { return entries::IsFile(row); });
}

// What the selection holds for a move: the registry rows of the kind moved, the files of the
// side moved from, and the rest, named in the kind's words.
struct MoveSelection {
    entries::Rows entries;
    entries::Rows files;
    entries::Rows others;
    RowKind othersKind = RowKind::EnabledEntry;
};

MoveSelection SplitForMove(entries::Rows selected, MoveDirection direction, Change change)
{
    MoveSelection split;
    const bool withFiles = AnyFile(selected);
    split.othersKind = !withFiles ? KindMoved(direction)
                       : direction == MoveDirection::Disable ? RowKind::EnabledSide
                                                             : RowKind::DisabledSide;
    for (entries::Row& row : selected) {
        if (TakesChange(row, KindMoved(direction), change)) {
            split.entries.push_back(std::move(row));
        } else if (IsFileToMove(row, direction)) {
            split.files.push_back(std::move(row));
        } else {
            split.others.push_back(std::move(row));
        }
    }
    return split;
}

disabled::MoveResult MoveRegistryRows(const entries::Rows& rows, MoveDirection direction, const std::wstring& storePath,
                                 const CommandContext& context)
{
    if (rows.empty()) {
        return {};
    }
    // Asked before the store is locked: no other window waits while a question is on screen.
    // No is the default: Enter keeps what is there.
    const auto ask = [&context](const disabled::ReplaceQuestion& question) {
        return Tell(context, disabled::ReplaceQuestionText(question), MB_YESNO | MB_DEFBUTTON2) == IDYES;
    };
    std::vector<locations::RegistryRow> registryRows = RegistryRowsOf(rows);
    return direction == MoveDirection::Disable ? disabled::DisableEntries(std::move(registryRows), storePath, ask)
                                               : disabled::EnableEntries(std::move(registryRows), storePath, ask);
}

// The packaged apps' tasks and the scheduled tasks, switched where they are: one account of both.
TaskSwitching SwitchInPlace(entries::Rows& selected, MoveDirection direction, const CommandContext& context)
{
    const bool enable = direction == MoveDirection::Enable;
    TaskSwitching packaged = SwitchTaskRows(selected, enable);
    const TaskSwitching scheduled = SwitchScheduledTaskRows(selected, enable, context);
    packaged.any = packaged.any || scheduled.any;
    packaged.changed = packaged.changed || scheduled.changed;
    packaged.accessDenied = packaged.accessDenied || scheduled.accessDenied;
    if (!scheduled.message.empty()) {
        packaged.message = packaged.message.empty() ? scheduled.message : packaged.message + L"\n" + scheduled.message;
    }
    return packaged;
}

} // namespace

// Both commands alike: packaged apps' and scheduled tasks switched where they are, the rows of their kind,
// and on a list of registry and folder rows the files of the side too, as the folder list moves
// them; one rebuild and at most one message.
void MoveRows(entries::Rows selected, MoveDirection direction, const disabled::StoreTarget& store,
              const CommandContext& context)
{
    const Change change = direction == MoveDirection::Disable ? Change::Disable : Change::Enable;
    // Tasks first: they never go through the store, and their question comes before its lock.
    const TaskSwitching tasks = SwitchInPlace(selected, direction, context);
    MoveSelection rows = SplitForMove(std::move(selected), direction, change);
    if (rows.entries.empty() && rows.files.empty() && !tasks.any) {
        Tell(context, WithLeftAlone(disabled::NoSelectionText(direction), rows.others, rows.othersKind, change));
        return;
    }
    // Without a store the entries stay, and the message says why; the files and tasks need none.
    const bool storeUsable = store.trouble.empty() && store.path;
    if (rows.files.empty() && (rows.entries.empty() || !storeUsable)) {
        if (tasks.changed && context.refresh) {
            context.refresh();
        }
        const std::wstring trouble = rows.entries.empty() ? L"" : store.trouble;
        TellOrOfferRestart(context,
                           WithLeftAlone(Paragraphs(tasks.message, trouble), rows.others, rows.othersKind, change),
                           tasks.accessDenied);
        return;
    }
    const disabled::MoveResult result =
        storeUsable ? MoveRegistryRows(rows.entries, direction, *store.path, context) : disabled::MoveResult{};
    const FileMoves files = MoveFiles(rows.files, direction, context);
    if (context.refresh) {
        context.refresh();
    }
    std::wstring message =
        disabled::WithSwitchLines(disabled::MoveResultText(result, direction, files.told), result.switchLines);
    if (!rows.entries.empty() && !storeUsable) {
        message = win::WithParagraph(std::move(message), store.trouble);
    }
    message = WithLeftAlone(Paragraphs(tasks.message, message), rows.others, rows.othersKind, change);
    if (!message.empty()) {
        TellOrOfferRestart(context, message, AnyAccessDenied(result) || files.accessDenied || tasks.accessDenied);
    }
}
