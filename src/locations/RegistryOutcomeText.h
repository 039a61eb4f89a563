// Why a registry change did not happen, in the words the user is told, by the dialog and the
// console program alike.
#pragma once

#include "locations/RegistryWriter.h"

#include <string>

namespace locations {

// A sentence (ending in a full stop) for the outcome; the system's own text where the system
// gave the reason.
[[nodiscard]] std::wstring RegistryOutcomeText(const RegistryResult& result);

} // namespace locations
