// The one loop that grows a buffer until an API's answer fits in it: a fixed number of tries
// and a largest room, so an API that keeps answering "more" (a hostile control, a value
// rewritten without pause) is given up on and reported instead of holding the window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>

namespace win {

// A path is at most 32,767 characters long, its zero besides.
inline constexpr size_t kPathRoomBound = 32768;

// What one call of the API said about the room it was given.
struct Fit {
    enum class Answer { Fits, TooSmall, Failed };
    Answer answer = Answer::Fits;
    size_t needed = 0;  // TooSmall: the room the API asked for; 0 when it does not say
    DWORD error = 0;    // TooSmall: the API's code for it; Failed: its error

    [[nodiscard]] static Fit Fits() noexcept { return {}; }
    [[nodiscard]] static Fit TooSmall(size_t needed = 0, DWORD code = ERROR_MORE_DATA) noexcept
    {
        return {Answer::TooSmall, needed, code};
    }
    [[nodiscard]] static Fit Failed(DWORD error) noexcept { return {Answer::Failed, 0, error}; }
};

struct Growth {
    const wchar_t* what = L"";  // names the caller on the debug output
    size_t firstRoom = 0;
    size_t maxRoom = 0;         // a first room above it is tried as it is, once
    int maxTries = 4;
    size_t factor = 2;          // the room's growth when the API does not say what it needs
};

// Calls `attempt(room)`, which sizes the caller's buffer to `room` and calls the API, until
// the answer fits: the next room is what the API asked for, or the room times the factor.
// Returns 0 when it fitted, the API's error when it failed, and the API's "too small" code
// when the tries ran out or the API needs more than the largest room; that end is written on
// the debug output, and the buffer holds what the last call wrote.
[[nodiscard]] DWORD GrowUntilItFits(const Growth& growth, const std::function<Fit(size_t room)>& attempt);

// The answer of the functions that return the length they wrote, or, when the room was too
// small, the room they need with its zero (GetFullPathNameW, SearchPathW) or the room itself
// (GetModuleFileNameW); 0 and the last error when they fail.
[[nodiscard]] Fit LengthAnswer(DWORD length, size_t room);

} // namespace win
