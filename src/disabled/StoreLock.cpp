// The store's lock file.
#include "disabled/StoreLock.h"

#include "win/Files.h"

namespace disabled {

namespace {

constexpr DWORD kRetryPauseMs = 25;

} // namespace

std::wstring StoreLockPath(const std::wstring& storePath)
{
    return storePath + L".lock";
}

StoreLock StoreLock::Acquire(const std::wstring& storePath, DWORD waitMs)
{
    const std::wstring path = StoreLockPath(storePath);
    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    for (;;) {
        win::UniqueKernelHandle handle;
        const DWORD error = win::FileSystem().OpenExclusive(path, handle);
        if (error == 0) {
            return StoreLock(std::move(handle), State::Held, 0);
        }
        // Another writer's handle: wait for it. Anything else will not pass by waiting.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
            return StoreLock({}, State::Failed, error);
        }
        if (::GetTickCount64() >= deadline) {
            return StoreLock({}, State::Busy, error);
        }
        ::Sleep(kRetryPauseMs);
    }
}

} // namespace disabled
