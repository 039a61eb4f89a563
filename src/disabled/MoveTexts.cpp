// The reasons a row was not moved, and the store's own troubles, as words.
#include "disabled/MoveTexts.h"

#include "win/Text.h"

namespace disabled {

namespace {

// The reasons that need nothing of the failure; the others are composed in MoveFailureReason.
struct ProblemText {
    MoveProblem problem;
    const wchar_t* reason;
};

// These reasons are looked up before the switch in MoveFailureReason and win over its cases. They
// carry no full stop, because MoveFailureText closes the sentence.
constexpr ProblemText kProblemTexts[] = {
    {MoveProblem::UnknownRoot, L"its Root names neither HKEY_CURRENT_USER nor HKEY_LOCAL_MACHINE"},
    {MoveProblem::ValueGone, L"it is no longer in the registry"},
    {MoveProblem::ValueChanged, L"its registry value has changed since the list was shown"},
    {MoveProblem::LineChanged, L"its line in the store has changed since the list was shown"},
};

constexpr wchar_t kNoStore[] =
    L"There is no application-data folder, so the store of disabled entries cannot be used.";

// The system's text without its closing full stop, to stand inside a sentence.
std::wstring ErrorPhrase(unsigned long code)
{
    std::wstring text = win::SystemErrorText(code);
    // The empty test has to come first, since back() on an empty string is undefined. At most one
    // full stop goes: "Access is denied." becomes "Access is denied" and can stand in parentheses.
    if (!text.empty() && text.back() == L'.') {
        text.pop_back();
    }
    return text;
}

// A missing key and denied access have plain words of their own; any other outcome shows the
// system's text for the error code it carries.
std::wstring RegistryReason(const locations::RegistryResult& result)
{
    switch (result.outcome) {
    case locations::RegistryOutcome::NotFound:
        return L"its registry key is not there";
    case locations::RegistryOutcome::AccessDenied:
        return L"the registry denied access";
    default:
        return L"the registry failed (" + ErrorPhrase(static_cast<unsigned long>(result.error)) + L")";
    }
}

// `keptExisting` must point to a text, as it is converted to a std::wstring when the user chose to
// keep what was there.
std::wstring MoveFailureReason(const MoveFailure& failure, const wchar_t* keptExisting)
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
        return RegistryReason(failure.registry);
    case MoveProblem::StoreUnreadable:
        return L"the store of disabled entries could not be read (" + ErrorPhrase(failure.storeError) + L")";
    default:
        return L"the store of disabled entries could not be written (" + ErrorPhrase(failure.storeError) + L")";
    }
}

const wchar_t* EntryPlaceSentence(EntryPlace place)
{
    switch (place) {
    case EntryPlace::Registry:
        return L"It stays enabled, in the registry.";
    case EntryPlace::Store:
        return L"It stays disabled, in the store.";
    case EntryPlace::Neither:
        return L"";
    // Taken for Both, the only place not named above.
    default:
        return L"It is now both enabled in the registry and disabled in the store.";
    }
}

} // namespace

std::wstring MoveFailureText(const MoveFailure& failure, const wchar_t* keptExisting)
{
    std::wstring text = MoveFailureReason(failure, keptExisting);
    if (failure.place == EntryPlace::Both) {
        text += L", and putting it back failed too";
    }
    text += L".";
    // An empty place sentence, as for Neither, adds nothing, so the text does not end in a stray
    // space.
    if (const std::wstring place = EntryPlaceSentence(failure.place); !place.empty()) {
        text += L" " + place;
    }
    return text;
}

// Callers should go by `trouble` and not by `path` alone: without an application-data folder there
// is no path, but when making the folder fails the path is still filled in beside the trouble.
StoreTarget FindStoreTarget(StoreFolder folder)
{
    const std::optional<std::wstring> storeFolder = GetDisabledStoreFolder();
    if (!storeFolder) {
        return {std::nullopt, kNoStore};
    }
    // Folder and file name are joined with nothing between them, so the folder string has to end
    // in a separator already.
    StoreTarget target{*storeFolder + kStoreFileName, {}};
    // With Leave the folder is not checked here, so an empty `trouble` does not prove that it
    // exists.
    if (folder == StoreFolder::Make) {
        // Zero means the folder can be used; any other value is a system error code, worded by
        // ErrorPhrase.
        if (const DWORD error = EnsureDisabledStoreFolder(*storeFolder); error != 0) {
            target.trouble = L"The folder \"" + *storeFolder + L"\" for the store of disabled entries could not be made (" +
                             ErrorPhrase(error) + L").";
        }
    }
    return target;
}

} // namespace disabled
