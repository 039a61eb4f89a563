// The store of disabled registry entries: one section per registry location.
#pragma once

#include "locations/RegistryReader.h"

#include <string>

namespace disabled {

// The stored lines of one section, in file order; empty when the store or section is missing.
[[nodiscard]] locations::NameDataList ReadDisabledSection(const std::wstring& section);

} // namespace disabled
