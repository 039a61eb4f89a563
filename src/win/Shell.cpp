// The real shell calls.
#include "win/Shell.h"

#include "win/Handles.h"

#include <shellapi.h>
#include <shlobj.h>

#include <type_traits>

namespace win {

DWORD Shell::Execute(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters, int show)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The call completes its launch work before returning, so a caller whose thread ends soon
    // after does not cut it short. The shell shows no error box of its own; a failure is told
    // through the returned code.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = show;
    return ::ShellExecuteExW(&info) ? 0 : ::GetLastError();
}

HRESULT Shell::OpenFolderAndSelect(const std::wstring& path)
{
    // An item id list is freed with CoTaskMemFree, which is all ILFree does.
    const UniqueCoTaskMemory<std::remove_pointer_t<PIDLIST_ABSOLUTE>> item(::ILCreateFromPathW(path.c_str()));
    if (!item) {
        return E_FAIL;
    }
    // With a count of zero and no child items, the list in `item` names the thing to select, and
    // the shell opens its parent folder.
    return ::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0);
}

DWORD Shell::EnableShutdownPrivilege()
{
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        return ::GetLastError();
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
        return ::GetLastError();
    }
    // Success also when the privilege is not held: only the last error tells (ERROR_NOT_ALL_ASSIGNED).
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        return ::GetLastError();
    }
    // The code is read before `token` is destroyed, so closing the handle cannot change it.
    return ::GetLastError();
}

DWORD Shell::Shutdown(UINT flags, DWORD reason)
{
    return ::ExitWindowsEx(flags, reason) ? 0 : ::GetLastError();
}

DWORD ShutdownComputer()
{
    Shell& shell = SystemShell();
    // The privilege comes first because ExitWindowsEx needs it to shut down; an error here,
    // ERROR_NOT_ALL_ASSIGNED included, ends the attempt before the system is asked.
    if (const DWORD error = shell.EnableShutdownPrivilege(); error != 0) {
        return error;
    }
    return shell.Shutdown(kShutdownFlags, kShutdownReason);
}

Shell& Shell::Real()
{
    static Shell real;
    return real;
}

} // namespace win
