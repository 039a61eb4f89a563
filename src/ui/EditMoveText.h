// The words of an Edit that moves its entry to another name or location: the question, and
// what became of the move.
#pragma once

#include "locations/Catalogue.h"
#include "locations/ValueMove.h"

#include <string>

// Names alone when only the name changed; each with its key when the location changed.
[[nodiscard]] std::wstring MoveQuestion(const locations::RegistryLocation& fromLocation, const std::wstring& fromName,
                                        const locations::RegistryLocation& toLocation, const std::wstring& toName);

[[nodiscard]] std::wstring MoveOutcomeText(const locations::ValueMove& move, const locations::RegistryLocation& to,
                                           const std::wstring& fromName, const std::wstring& toName);
