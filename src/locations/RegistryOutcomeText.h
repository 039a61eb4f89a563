// Why a registry change did not happen, in the words the user is told: one wording for every
// command, the dialog's and the console's alike.
#pragma once

#include "locations/RegistryWriter.h"

#include <string>

namespace locations {

// A phrase to stand inside a sentence: "its registry key is not there", naming the key when
// `key` is given; the system's own text where the system gave the reason. Empty for Done.
[[nodiscard]] std::wstring RegistryOutcomePhrase(const RegistryResult& result, const std::wstring& key = {});
// The phrase as a sentence of its own: "Its registry key is not there."
[[nodiscard]] std::wstring RegistryOutcomeSentence(const RegistryResult& result, const std::wstring& key = {});

} // namespace locations
