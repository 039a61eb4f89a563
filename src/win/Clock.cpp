// The system clock and local short date and time texts.
#include "win/Clock.h"

#include "win/Text.h"

namespace win {

FILETIME Now() noexcept
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return now;
}

std::uint64_t Ticks(const FILETIME& time) noexcept
{
    // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks) noexcept
{
    // FILETIME holds its low half first: 0x100000005 ticks become {5, 1}, which Ticks joins again.
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

namespace {

// Calls `format` twice: without a buffer for the room needed, then to fill a string of that size.
// Failure of either call gives an empty text.
template <class Formatter>
std::wstring Formatted(Formatter format)
{
    const int needed = format(nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring text(static_cast<size_t>(needed), L'\0');
    const int written = format(text.data(), needed);
    // The count includes the terminating zero: "7:42 AM" reports 8 and keeps 7 characters.
    text.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
    return text;
}

} // namespace

std::wstring LocalShortDateTime(const FILETIME& utc)
{
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    // The null zone means the user's current one.
    if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
        return {};
    }
    const std::wstring date = Formatted([&local](wchar_t* out, int room) {
        return ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, out, room, nullptr);
    });
    const std::wstring time = Formatted([&local](wchar_t* out, int room) {
        return ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, out, room);
    });
    // A date or time alone is never returned.
    if (date.empty() || time.empty()) {
        return {};
    }
    return date + L' ' + time;
}

std::wstring IsoUtcDateTime(const FILETIME& utc)
{
    SYSTEMTIME universal{};
    if (!::FileTimeToSystemTime(&utc, &universal)) {
        return {};
    }
    // Milliseconds are dropped, not rounded: 59.999 seconds print as 59.
    return Format(L"%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned{universal.wYear}, unsigned{universal.wMonth},
                  unsigned{universal.wDay}, unsigned{universal.wHour}, unsigned{universal.wMinute},
                  unsigned{universal.wSecond});
}

} // namespace win
