// The reasons of registry outcomes as the user reads them.
#include "locations/RegistryOutcomeText.h"

#include "win/Text.h"

namespace locations {

namespace {

struct OutcomeText {
    RegistryOutcome outcome;
    const wchar_t* text;  // nullptr: the system's text for the error code
};

constexpr OutcomeText kOutcomeTexts[] = {
    {RegistryOutcome::NotFound, L"The entry is no longer there."},
    {RegistryOutcome::Changed, L"The entry no longer holds the command shown."},
    {RegistryOutcome::Exists, L"An entry of that name is already there."},
    {RegistryOutcome::AccessDenied, nullptr},
    {RegistryOutcome::UnknownRoot, L"Its root is neither HKEY_CURRENT_USER nor HKEY_LOCAL_MACHINE."},
    {RegistryOutcome::Failed, nullptr},
};

} // namespace

std::wstring RegistryOutcomeText(const RegistryResult& result)
{
    for (const OutcomeText& entry : kOutcomeTexts) {
        if (entry.outcome == result.outcome && entry.text != nullptr) {
            return entry.text;
        }
    }
    return win::SystemErrorText(static_cast<unsigned long>(result.error));
}

} // namespace locations
