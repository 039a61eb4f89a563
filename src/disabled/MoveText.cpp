// What the user is told about Disable and Enable.
#include "disabled/MoveText.h"

#include "locations/RegistryOutcomeText.h"
#include "win/Text.h"

namespace disabled {

namespace {

// Builds what the user reads after Disable or Enable, and the question asked before something is
// replaced. MoveResultText is the main path: it picks the wording for the direction through
// TextsOf, has MoveFailureText compose one line for each failed row out of Reason and
// PlaceSentence, then adds the lines and count of the other moves and a paragraph for each
// registry key made. The functions keep no state between calls, so they can be called in any
// order; the fixed wordings are constants at the top.
struct DirectionTexts {
    const wchar_t* noSelection;
    const wchar_t* success;  // nullptr: nothing is said when every row was moved
    const wchar_t* notEvery;
    // A fragment without a closing full stop: MoveFailureText may still add the failed undo to the
    // same sentence before it closes it.
    const wchar_t* keptExisting;
    // Closes the count line in MoveResultText, as in "3 other entries are disabled.", so this one
    // carries its own full stop.
    const wchar_t* othersMoved;
};

constexpr DirectionTexts kDisableTexts{L"You have selected no entry/entries to disable.",
                                       L"Selected items are disabled successfully.",
                                       L"Not every selected entry could be disabled:",
                                       L"you chose to keep the disabled entry of that name", L"disabled."};
// The null success must be tested before use, since a std::wstring cannot be built from a null
// pointer; AllMovedText and MoveResultText both turn it into an empty text.
constexpr DirectionTexts kEnableTexts{L"You have selected no entry/entries to enable.", nullptr,
                                      L"Not every selected entry could be enabled:",
                                      L"you chose to keep the registry value of that name", L"enabled."};

const DirectionTexts& TextsOf(MoveDirection direction)
{
    return direction == MoveDirection::Disable ? kDisableTexts : kEnableTexts;
}

// The reasons that need nothing of the failure; the others are composed in Reason.
struct ProblemText {
    MoveProblem problem;
    const wchar_t* reason;
};

// Searched before the switch in Reason, so a problem listed here never reaches a case there. The
// texts start in lower case and have no full stop, because they follow a quoted name and a colon.
constexpr ProblemText kProblemTexts[] = {
    {MoveProblem::ValueGone, L"it is no longer in the registry"},
    {MoveProblem::ValueChanged, L"its registry value has changed since the list was shown"},
    {MoveProblem::LineChanged, L"its line in the store has changed since the list was shown"},
    {MoveProblem::LineGone, L"it is no longer in the store"},
    {MoveProblem::ValueHidesText, L"the registry value of that name holds text after a zero character, which the "
                                  L"question could not show and an undo could not put back"},
    {MoveProblem::StoreBusy, L"the store of disabled entries is busy: another window or program is using it"},
};

std::wstring StoreReason(const wchar_t* what, DWORD error)
{
    return std::wstring(L"the store of disabled entries ") + what + L" (" + win::SystemErrorPhrase(error) + L")";
}

// `keptExisting` must not be null: for KeptExisting it is turned into a std::wstring as it stands.
std::wstring Reason(const MoveFailure& failure, const wchar_t* keptExisting)
{
    for (const ProblemText& entry : kProblemTexts) {
        if (entry.problem == failure.problem) {
            return entry.reason;
        }
    }
    switch (failure.problem) {
    case MoveProblem::NotStorable:
        return RefusalReason(failure.refusal);
    case MoveProblem::KeptExisting:
        return keptExisting;
    case MoveProblem::Registry:
        return locations::RegistryOutcomePhrase(failure.registry);
    case MoveProblem::StoreLock:
        return StoreReason(L"could not be locked", failure.storeError);
    case MoveProblem::StoreUnreadable:
        return StoreReason(L"could not be read", failure.storeError);
    // Store is the one problem left for this branch. A new MoveProblem with neither a table row
    // nor a case of its own would also be told as a failed write.
    default:
        return StoreReason(L"could not be written", failure.storeError);
    }
}

const wchar_t* PlaceSentence(EntryPlace place)
{
    switch (place) {
    case EntryPlace::Registry:
        return L"It stays enabled, in the registry.";
    case EntryPlace::Store:
        return L"It stays disabled, in the store.";
    // With the entry in neither place there is nothing to add; MoveFailureText then leaves out the
    // separating space too.
    case EntryPlace::Neither:
        return L"";
    // Stands for Both, the one place without a case of its own.
    default:
        return L"It is now both enabled in the registry and disabled in the store.";
    }
}

} // namespace

const wchar_t* NoSelectionText(MoveDirection direction)
{
    return TextsOf(direction).noSelection;
}

const wchar_t* AllMovedText(MoveDirection direction)
{
    const wchar_t* success = TextsOf(direction).success;
    return success != nullptr ? success : L"";
}

const wchar_t* NotEveryMovedText(MoveDirection direction)
{
    return TextsOf(direction).notEvery;
}

std::wstring StoreFolderTroubleText(const std::wstring& folder, DWORD error)
{
    return L"The folder \"" + folder + L"\" for the store of disabled entries could not be made (" +
           win::SystemErrorPhrase(error) + L").";
}

std::wstring ReplaceQuestionText(const ReplaceQuestion& question)
{
    const std::wstring holder = question.holder == ReplaceQuestion::Holder::StoreLine
                                    ? L"A disabled entry named " + win::Quoted(question.name) +
                                          L" is already stored for this location"
                                    : L"The registry already holds a value named " + win::Quoted(question.name) +
                                          L" in this key";
    // Each command starts on a new line and is shown unquoted, so quotation marks inside it are
    // seen as they are. The question mark follows the replacement directly and is not part of it.
    return holder + L", with the command:\n" + question.existing + L"\n\nReplace it with:\n" + question.replacement +
           L"?";
}

std::wstring MoveFailureText(const MoveFailure& failure, const wchar_t* keptExisting)
{
    std::wstring text = Reason(failure, keptExisting);
    // Added ahead of the full stop, so that the failed undo belongs to the reason's sentence; the
    // place follows as a sentence of its own.
    if (failure.undoFailed) {
        text += L", and putting it back failed too";
    }
    text += L".";
    if (const std::wstring place = PlaceSentence(failure.place); !place.empty()) {
        text += L" " + place;
    }
    return text;
}

std::wstring KeyMadeSentence(const std::wstring& key)
{
    return L"The registry key " + win::Quoted(key) + L" was not there and was made, to hold the enabled entries.";
}

namespace {

std::wstring WithKeysMade(std::wstring message, const MoveResult& result)
{
    for (const std::wstring& key : result.keysMade) {
        message = win::WithParagraph(message, KeyMadeSentence(key));
    }
    return message;
}

} // namespace

std::wstring MoveResultText(const MoveResult& result, MoveDirection direction)
{
    // An empty OtherMoves adds no line and nothing to the count, so both overloads share one
    // wording.
    return MoveResultText(result, direction, OtherMoves{});
}

std::wstring MoveResultText(const MoveResult& result, MoveDirection direction, const OtherMoves& others)
{
    const DirectionTexts& texts = TextsOf(direction);
    // Both lists have to be empty: a single file that was not moved is enough for the "not every"
    // heading, even when all registry entries moved.
    if (result.failed.empty() && others.notMoved.empty()) {
        return WithKeysMade(texts.success != nullptr ? texts.success : L"", result);
    }
    std::wstring message = texts.notEvery;
    for (const MoveFailure& failure : result.failed) {
        message += L"\n" + win::Quoted(failure.name) + L": " + MoveFailureText(failure, texts.keptExisting);
    }
    for (const std::wstring& line : others.notMoved) {
        message += L"\n" + line;
    }
    // Entries and other rows are counted together: two entries and one file give "3 other entries
    // are", a single one gives "1 other entry is". At zero the line is left out.
    if (const size_t moved = result.moved.size() + others.moved; moved > 0) {
        message += L"\n\n" + std::to_wstring(moved) + (moved == 1 ? L" other entry is " : L" other entries are ");
        message += texts.othersMoved;
    }
    // Keys that were made are told after a partial failure as well, since they concern the
    // registry and not one row.
    return WithKeysMade(std::move(message), result);
}

} // namespace disabled
