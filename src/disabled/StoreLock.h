// The lock every writer of the store holds from its re-read of the store to its last store
// write: an open handle with no sharing on a file beside the store. A handle, unlike the
// existence of a file, goes with the process, so a window that crashed frees the store.
#pragma once

#include "win/Handles.h"

#include <windows.h>

#include <string>

namespace disabled {

// How long a writer waits for another one to finish before it gives up.
inline constexpr DWORD kStoreLockWaitMs = 3000;

// The lock file of a store: its path followed by ".lock".
[[nodiscard]] std::wstring StoreLockPath(const std::wstring& storePath);

class StoreLock {
public:
    enum class State {
        Held,
        Busy,    // another writer held it for the whole wait
        Failed,  // the lock file could not be opened or created; see Error()
    };

    // Tries until the lock is had or `waitMs` has passed; never waits longer.
    [[nodiscard]] static StoreLock Acquire(const std::wstring& storePath, DWORD waitMs = kStoreLockWaitMs);

    [[nodiscard]] State GetState() const noexcept { return m_state; }
    [[nodiscard]] bool Held() const noexcept { return m_state == State::Held; }
    [[nodiscard]] DWORD Error() const noexcept { return m_error; }

private:
    StoreLock(win::UniqueKernelHandle handle, State state, DWORD error)
        : m_handle(std::move(handle)), m_state(state), m_error(error)
    {
    }

    win::UniqueKernelHandle m_handle;
    State m_state;
    DWORD m_error;
};

} // namespace disabled
