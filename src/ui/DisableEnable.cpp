// Disable Entry and Enable Entry: the selected rows moved between the registry and the store,
// the user asked before anything is replaced and told what could not be moved and where it is.
#include "ui/RowKinds.h"
#include "ui/SelectedRows.h"
#include "ui/StartupDlg.h"
#include "ui/SwitchCommands.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "locations/RegistryWriter.h"
#include "win/Text.h"

#include <optional>
#include <string>

namespace {

using disabled::EntryPlace;
using disabled::MoveFailure;
using disabled::MoveProblem;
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

constexpr wchar_t kNoStore[] =
    L"There is no application-data folder, so the store of disabled entries cannot be used.";

// The reasons that need nothing of the failure; the others are composed in Reason.
struct ProblemText {
    MoveProblem problem;
    const wchar_t* reason;
};

constexpr ProblemText kProblemTexts[] = {
    {MoveProblem::UnknownRoot, L"its Root names neither HKEY_CURRENT_USER nor HKEY_LOCAL_MACHINE"},
    {MoveProblem::ValueGone, L"it is no longer in the registry"},
    {MoveProblem::ValueChanged, L"its registry value has changed since the list was shown"},
    {MoveProblem::LineChanged, L"its line in the store has changed since the list was shown"},
};

// The system's text without its closing full stop, to stand inside a sentence.
std::wstring ErrorText(unsigned long code)
{
    std::wstring text = win::SystemErrorText(code);
    if (!text.empty() && text.back() == L'.') {
        text.pop_back();
    }
    return text;
}

std::wstring RegistryReason(const locations::RegistryResult& result)
{
    switch (result.outcome) {
    case locations::RegistryOutcome::NotFound:
        return L"its registry key is not there";
    case locations::RegistryOutcome::AccessDenied:
        return L"the registry denied access";
    default:
        return L"the registry failed (" + ErrorText(static_cast<unsigned long>(result.error)) + L")";
    }
}

std::wstring Reason(const MoveFailure& failure, const MoveTexts& texts)
{
    for (const ProblemText& entry : kProblemTexts) {
        if (entry.problem == failure.problem) {
            return entry.reason;
        }
    }
    switch (failure.problem) {
    case MoveProblem::NotStorable:
        return disabled::RefusalReason(failure.refusal);
    case MoveProblem::KeptExisting:
        return texts.keptExisting;
    case MoveProblem::Registry:
        return RegistryReason(failure.registry);
    case MoveProblem::StoreUnreadable:
        return L"the store of disabled entries could not be read (" + ErrorText(failure.storeError) + L")";
    default:
        return L"the store of disabled entries could not be written (" + ErrorText(failure.storeError) + L")";
    }
}

const wchar_t* PlaceSentence(EntryPlace place)
{
    switch (place) {
    case EntryPlace::Registry:
        return L"It stays enabled, in the registry.";
    case EntryPlace::Store:
        return L"It stays disabled, in the store.";
    case EntryPlace::Neither:
        return L"";
    default:
        return L"It is now both enabled in the registry and disabled in the store.";
    }
}

std::wstring ResultMessage(const disabled::MoveResult& result, const MoveTexts& texts)
{
    if (result.failed.empty()) {
        return texts.success != nullptr ? texts.success : L"";
    }
    std::wstring message = texts.notEvery;
    for (const MoveFailure& failure : result.failed) {
        message += L"\n" + win::Quoted(failure.name) + L": " + Reason(failure, texts);
        if (failure.place == EntryPlace::Both) {
            message += L", and putting it back failed too";
        }
        message += L".";
        if (const std::wstring place = PlaceSentence(failure.place); !place.empty()) {
            message += L" " + place;
        }
    }
    if (const size_t moved = result.moved.size(); moved > 0) {
        message += L"\n\n" + std::to_wstring(moved) + (moved == 1 ? L" other entry is " : L" other entries are ");
        message += texts.kind == RowKind::EnabledEntry ? L"disabled." : L"enabled.";
    }
    return message;
}

std::wstring WithSwitchLines(std::wstring message, const std::vector<std::wstring>& lines)
{
    if (lines.empty()) {
        return message;
    }
    return win::WithParagraph(std::move(message), L"The entries were moved, but Windows will see it differently:\n" +
                                                      win::Join(lines, L"\n"));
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
void MoveSelectedEntries(CStartupDlg& dialog, Move move, const std::optional<std::wstring>& storePath,
                         const std::wstring& storeTrouble)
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
    if (!storeTrouble.empty() || !storePath) {
        dialog.Tell(WithLeftAlone(storeTrouble.empty() ? kNoStore : storeTrouble, rows.others, texts.kind));
        return;
    }
    const auto ask = [&dialog](const ReplaceQuestion& question) { return AskToReplace(dialog, question); };
    const std::vector<locations::RegistryRow> registryRows = locations::RegistryRowsFromCells(rows.wanted);
    const disabled::MoveResult result = move == Move::Disable
                                            ? disabled::DisableEntries(registryRows, *storePath, ask)
                                            : disabled::EnableEntries(registryRows, *storePath, ask);
    const std::vector<std::wstring> switchLines =
        FollowSwitchesOfMovedRows(registryRows, result.movedRows, move == Move::Disable);
    if (move == Move::Disable) {
        dialog.RefreshEnabledView();
    } else {
        dialog.RefreshDisabledView();
    }
    const std::wstring message =
        WithLeftAlone(WithSwitchLines(ResultMessage(result, texts), switchLines), rows.others, texts.kind);
    if (!message.empty()) {
        dialog.Tell(message);
    }
}

} // namespace

void CStartupDlg::DisableSelectedEntries()
{
    // The folder is made on every call, whatever is selected, so the store can always be written.
    const std::optional<std::wstring> folder = disabled::GetDisabledStoreFolder();
    std::wstring trouble;
    if (folder) {
        if (const DWORD error = disabled::EnsureDisabledStoreFolder(*folder); error != 0) {
            trouble = L"The folder \"" + *folder + L"\" for the store of disabled entries could not be made (" +
                      ErrorText(error) + L").";
        }
    }
    const std::optional<std::wstring> storePath =
        folder ? std::optional<std::wstring>(*folder + disabled::kStoreFileName) : std::nullopt;
    MoveSelectedEntries(*this, Move::Disable, storePath, trouble);
}

void CStartupDlg::EnableSelectedEntries()
{
    MoveSelectedEntries(*this, Move::Enable, disabled::GetDisabledStorePath(), {});
}
