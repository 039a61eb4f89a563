// The system clock and the user's way of writing a moment.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace win {

[[nodiscard]] FILETIME Now() noexcept;
[[nodiscard]] std::uint64_t Ticks(const FILETIME& time) noexcept;  // 100 ns since 1601, UTC
[[nodiscard]] FILETIME FromTicks(std::uint64_t ticks) noexcept;

// A UTC moment in the user's local time and short formats: date, a blank, time without seconds
// ("12/24/2026 7:42 AM"); empty when the moment cannot be shown.
[[nodiscard]] std::wstring LocalShortDateTime(const FILETIME& utc);

// A UTC moment as ISO 8601 to the second, "2026-12-24T05:00:00Z", the same on every machine;
// empty when the moment cannot be shown.
[[nodiscard]] std::wstring IsoUtcDateTime(const FILETIME& utc);

} // namespace win
