// Every location read ahead on a thread of its own, while the window that shows them is made.
#pragma once

#include "entries/Read.h"

#include <memory>
#include <optional>
#include <thread>

namespace entries {

// Each location's rows, as the start's first look takes them; a few rows are also completed
// there, off the window's thread. A plain thread and a slot joined before it is read: the
// futures of the standard library need a once-flag that clang's MinGW builds do not link.
class ReadingAhead {
public:
    ReadingAhead() = default;
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;
    ReadingAhead(ReadingAhead&&) noexcept = default;
    ReadingAhead& operator=(ReadingAhead&& other) noexcept;
    ~ReadingAhead();

    // Begins reading every location.
    [[nodiscard]] static ReadingAhead Start();

    // Whether a reading was begun and not taken yet.
    [[nodiscard]] bool Pending() const noexcept { return m_thread.joinable(); }
    // Waits for the reading and hands it over.
    [[nodiscard]] LeafReads Take();

private:
    // Apart from the thread, so that moving this object never moves what the thread writes.
    std::unique_ptr<std::optional<LeafReads>> m_reads;
    std::thread m_thread;
};

} // namespace entries
