// Watching registry keys and folders for changes on a thread of its own, which tells a window
// by posting it a message and touches nothing else of it. No polling: the thread sleeps in
// one wait on the system's change notifications (RegNotifyChangeKeyValue,
// FindFirstChangeNotificationW) and a stop event. The names of a key's values are read on that
// thread too, so that a key of thousands of values costs the window nothing.
#pragma once

#include "win/Handles.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace win {

struct WatchedKey {
    HKEY hive = nullptr;
    std::wstring path;
    REGSAM view = 0;  // KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

// How long a stop waits for the thread: it only ever waits on the system, so it ends at once.
inline constexpr DWORD kWatchStopWaitMs = 2000;

class ChangeWatch {
public:
    // Starts watching every key and folder, also those that do not exist yet: a missing one is
    // watched through its nearest existing parent and told of once it is made. A change posts
    // `message` to `window`, once until the window takes the changes.
    ChangeWatch(HWND window, UINT message, std::vector<WatchedKey> keys, std::vector<std::wstring> folders);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Whether the thread was started and has not been stopped.
    [[nodiscard]] bool IsRunning() const noexcept;
    struct Changes {
        // Bit i for keys[i], then one bit per folder after the keys.
        std::uint64_t changed = 0;
        // For each key: the names of the values it holds now that it did not hold when it was
        // last looked at (as the watch started, or at its last change).
        std::vector<std::set<std::wstring>> appearedValues;
    };
    // What changed since the last call. At most 31 keys and a folder are watched.
    [[nodiscard]] Changes TakeChanges();
    // Ends the thread, waiting at most `waitMs`; true when it ended within the wait. A thread
    // that did not keeps what it uses and ends on its own; no message comes from it any more.
    bool Stop(DWORD waitMs = kWatchStopWaitMs) noexcept;
    // The watching thread's id, 0 when none was started.
    [[nodiscard]] DWORD ThreadId() const noexcept { return m_threadId; }

    struct State;

private:
    std::shared_ptr<State> m_state;
    UniqueKernelHandle m_thread;
    DWORD m_threadId = 0;
};

} // namespace win
