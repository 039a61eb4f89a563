// The real shell calls.
#include "win/Shell.h"

#include <shellapi.h>
#include <shlobj.h>

namespace win {

DWORD Shell::Execute(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters, int show)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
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
    PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(path.c_str());
    if (item == nullptr) {
        return E_FAIL;
    }
    const HRESULT result = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ::ILFree(item);
    return result;
}

DWORD Shell::Shutdown(UINT flags, DWORD reason)
{
    return ::ExitWindowsEx(flags, reason) ? 0 : ::GetLastError();
}

Shell& Shell::Real()
{
    static Shell real;
    return real;
}

} // namespace win
