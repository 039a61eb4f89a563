// Work shared among a few threads. A store of a hundred megabytes is mostly the first touch of
// fresh pages and a walk of every line; both go as many times faster as there are cores, up to
// a point, while each part stays a plain loop over its own share.
#pragma once

#include <cstddef>
#include <algorithm>
#include <functional>

namespace win {

// How many parts `items` are best split into: one per core, at most eight, and only as many as
// keep `leastPerPart` items each (a small job stays on the calling thread).
[[nodiscard]] size_t PartsFor(size_t items, size_t leastPerPart);

// Calls `work(part)` for every part below `parts`, on the calling thread and on up to
// `parts - 1` threads of the system's pool at once, and returns once every part ended. An exception
// thrown by a part is thrown again here after the others ended (the first one, when several throw).
void ForEachPart(size_t parts, const std::function<void(size_t part)>& work);

// The share of `items` that `part` of `parts` takes: [first, end), in order, each about as large.
struct Share {
    size_t first = 0;
    size_t end = 0;
};
[[nodiscard]] constexpr Share ShareOf(size_t items, size_t part, size_t parts) noexcept
{
    return {items / parts * part + std::min(part, items % parts),
            items / parts * (part + 1) + std::min(part + 1, items % parts)};
}

} // namespace win
