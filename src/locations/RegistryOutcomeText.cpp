// The reasons of registry outcomes as the user reads them.
#include "locations/RegistryOutcomeText.h"

#include "win/Text.h"

#include <cwctype>

namespace locations {

namespace {

// Turns the result of a registry change into words for the user. The phrase function first tries
// the wording that names the key, then the table, and falls back to the system's text for the
// error code. The sentence function builds on the phrase, adding a capital and a full stop.
struct OutcomeText {
    RegistryOutcome outcome;
    const wchar_t* phrase;  // nullptr: the system's text for the error code
};

constexpr OutcomeText kOutcomeTexts[] = {
    {RegistryOutcome::Done, L""},
    {RegistryOutcome::NotFound, L"its registry value is no longer there"},
    {RegistryOutcome::KeyNotFound, L"its registry key is not there"},
    {RegistryOutcome::Changed, L"its registry value no longer holds the command shown"},
    {RegistryOutcome::Exists, L"a registry value of that name is already there"},
    {RegistryOutcome::AccessDenied, L"the registry denied access"},
    {RegistryOutcome::Failed, nullptr},
};

} // namespace

std::wstring RegistryOutcomePhrase(const RegistryResult& result, const std::wstring& key)
{
    if (result.outcome == RegistryOutcome::KeyNotFound && !key.empty()) {
        return L"its registry key " + win::Quoted(key) + L" is not there";
    }
    // Done matches with an empty phrase that is not nullptr, so it returns here; Failed, or an
    // outcome without an entry, leaves the loop.
    for (const OutcomeText& entry : kOutcomeTexts) {
        if (entry.outcome == result.outcome && entry.phrase != nullptr) {
            return entry.phrase;
        }
    }
    return L"the registry failed (" + win::SystemErrorPhrase(static_cast<unsigned long>(result.error)) + L")";
}

std::wstring RegistryOutcomeSentence(const RegistryResult& result, const std::wstring& key)
{
    std::wstring sentence = RegistryOutcomePhrase(result, key);
    // Done has no sentence, and front() must not be called on an empty string.
    if (sentence.empty()) {
        return sentence;
    }
    sentence.front() = static_cast<wchar_t>(std::towupper(sentence.front()));
    return sentence + L".";
}

} // namespace locations
