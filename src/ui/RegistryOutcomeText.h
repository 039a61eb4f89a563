// Why a registry change did not happen, in the words the user is told.
#pragma once

#include "locations/RegistryWriter.h"

#include <string>

// A sentence (ending in a full stop) for the outcome; the system's own text where the system
// gave the reason.
[[nodiscard]] std::wstring RegistryOutcomeText(const locations::RegistryResult& result);
