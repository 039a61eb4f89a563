// Disable Entry and Enable Entry: the selected rows moved between the registry and the store,
// the user asked before anything is replaced and told what could not be moved and where it is.
#include "ui/RowKinds.h"
#include "ui/SelectedRows.h"
#include "ui/StartupDlg.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/MoveTexts.h"
#include "locations/RegistryWriter.h"
#include "win/Text.h"

#include <optional>
#include <string>

namespace {

using disabled::MoveFailure;
using disabled::ReplaceQuestion;

enum class Move { Disable, Enable };

struct MoveTexts {
    RowKind kind;
    const wchar_t* noSelection;
    const wchar_t* success;  // nullptr: nothing is said when every row was moved
    const wchar_t* notEvery;
    const wchar_t* keptExisting;
};

constexpr MoveTexts kDisableTexts{RowKind::EnabledEntry, L"You have selected no entry/entries to disable.",
                                  L"Selected items are disabled file successfully.",
                                  L"Not every selected entry could be disabled:",
                                  L"you chose to keep the disabled entry of that name"};
constexpr MoveTexts kEnableTexts{RowKind::DisabledEntry, L"You have selected no entry/entries to enable.", nullptr,
                                 L"Not every selected entry could be enabled:",
                                 L"you chose to keep the registry value of that name"};

const MoveTexts& TextsOf(Move move)
{
    return move == Move::Disable ? kDisableTexts : kEnableTexts;
}

std::wstring ResultMessage(const disabled::MoveResult& result, const MoveTexts& texts)
{
    if (result.failed.empty()) {
        return texts.success != nullptr ? texts.success : L"";
    }
    std::wstring message = texts.notEvery;
    for (const MoveFailure& failure : result.failed) {
        message += L"\n" + win::Quoted(failure.name) + L": " + disabled::MoveFailureText(failure, texts.keptExisting);
    }
    if (const size_t moved = result.moved.size(); moved > 0) {
        message += L"\n\n" + std::to_wstring(moved) + (moved == 1 ? L" other entry is " : L" other entries are ");
        message += texts.kind == RowKind::EnabledEntry ? L"disabled." : L"enabled.";
    }
    return message;
}

bool AskToReplace(const CStartupDlg& dialog, const ReplaceQuestion& question)
{
    const std::wstring holder = question.holder == ReplaceQuestion::Holder::StoreLine
                                    ? L"A disabled entry named " + win::Quoted(question.name) +
                                          L" is already stored for this location"
                                    : L"The registry already holds a value named " + win::Quoted(question.name) +
                                          L" in this key";
    const std::wstring text = holder + L", with the command:\n" + question.existing + L"\n\nReplace it with:\n" +
                              question.replacement + L"?";
    return dialog.Tell(text, MB_YESNO) == IDYES;
}

// Both commands alike: the rows of their kind, the move, one rebuild and at most one message.
void MoveSelectedEntries(CStartupDlg& dialog, Move move, const disabled::StoreTarget& store)
{
    if (!dialog.m_listEntries.IsVisible()) {
        return;
    }
    const MoveTexts& texts = TextsOf(move);
    const RowsByKind rows = SplitRowsByKind(CollectSelectedRows(dialog.m_listEntries), texts.kind);
    if (rows.wanted.empty()) {
        dialog.Tell(WithLeftAlone(texts.noSelection, rows.others, texts.kind));
        return;
    }
    if (!store.trouble.empty() || !store.path) {
        dialog.Tell(WithLeftAlone(store.trouble, rows.others, texts.kind));
        return;
    }
    const auto ask = [&dialog](const ReplaceQuestion& question) { return AskToReplace(dialog, question); };
    const std::vector<locations::RegistryRow> registryRows = locations::RegistryRowsFromCells(rows.wanted);
    const disabled::MoveResult result = move == Move::Disable
                                            ? disabled::DisableEntries(registryRows, *store.path, ask)
                                            : disabled::EnableEntries(registryRows, *store.path, ask);
    if (move == Move::Disable) {
        dialog.RefreshEnabledView();
    } else {
        dialog.RefreshDisabledView();
    }
    const std::wstring message = WithLeftAlone(ResultMessage(result, texts), rows.others, texts.kind);
    if (!message.empty()) {
        dialog.Tell(message);
    }
}

} // namespace

void CStartupDlg::DisableSelectedEntries()
{
    MoveSelectedEntries(*this, Move::Disable, disabled::FindStoreTarget(disabled::StoreFolder::Make));
}

void CStartupDlg::EnableSelectedEntries()
{
    MoveSelectedEntries(*this, Move::Enable, disabled::FindStoreTarget(disabled::StoreFolder::Leave));
}
