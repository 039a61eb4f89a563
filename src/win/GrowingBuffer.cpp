// The bounded growth of a buffer, and its line on the debug output when the bound is reached.
#include "win/GrowingBuffer.h"

#include <algorithm>
#include <string>

namespace win {

namespace {

void ReportBound(const Growth& growth, size_t room, int tries)
{
    const std::wstring line = std::wstring(growth.what) + L": gave up growing its buffer after " +
                              std::to_wstring(tries) + L" tries, at " + std::to_wstring(room) + L" of at most " +
                              std::to_wstring(growth.maxRoom) + L"\n";
    ::OutputDebugStringW(line.c_str());
}

// 0 when the bound is reached.
size_t NextRoom(const Growth& growth, size_t room, const Fit& fit)
{
    // The bound is never below the first room, so the cap at the end cannot hand back a smaller
    // room than the one just tried.
    const size_t largest = std::max(growth.maxRoom, growth.firstRoom);
    if (fit.needed > largest || room >= largest) {
        return 0;
    }
    // A need no larger than the room tells nothing new, so the factor decides; `room + 1` still
    // makes progress from a room of 0. From 512 with factor 4 and a bound of 32768 the rooms are
    // 512, 2048, 8192, 32768.
    const size_t grown = fit.needed > room ? fit.needed : std::max(room * growth.factor, room + 1);
    return std::min(grown, largest);
}

} // namespace

DWORD GrowUntilItFits(const Growth& growth, const std::function<Fit(size_t room)>& attempt)
{
    size_t room = growth.firstRoom;
    for (int tries = 1;; ++tries) {
        const Fit fit = attempt(room);
        if (fit.answer == Fit::Answer::Fits) {
            return 0;
        }
        if (fit.answer == Fit::Answer::Failed) {
            return fit.error;
        }
        // The last permitted try asks for no further room: with `maxTries` 4 there are at most
        // four calls.
        const size_t next = tries < growth.maxTries ? NextRoom(growth, room, fit) : 0;
        if (next == 0) {
            ReportBound(growth, room, tries);
            return fit.error;
        }
        room = next;
    }
}

Fit LengthAnswer(DWORD length, size_t room)
{
    if (length == 0) {
        return Fit::Failed(::GetLastError());
    }
    // A length equal to the room means the text was cut: with room 260, 259 fits and 260 is tried
    // again.
    return length < room ? Fit::Fits() : Fit::TooSmall(length, ERROR_INSUFFICIENT_BUFFER);
}

} // namespace win
