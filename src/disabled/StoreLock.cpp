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
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        // A lock file that is still being deleted, or was made by a window with other rights,
        // denies access for a while: that may pass as well. Anything else will not.
        const bool mayPass = held || (error == ERROR_ACCESS_DENIED && win::IsExistingFile(path));
        if (!mayPass) {
            return StoreLock({}, State::Failed, error);
        }
        if (::GetTickCount64() >= deadline) {
            return StoreLock({}, held ? State::Busy : State::Failed, error);
        }
        ::Sleep(kRetryPauseMs);
    }
}

} // namespace disabled
