// The files of a Startup folder.
#include "folders/StartupFolder.h"

#include "win/FileFind.h"
#include "win/Handles.h"
#include "win/Text.h"

namespace folders {

namespace {

// The folder in the system's separators with exactly one at its end; a drive's root already
// ends with its separator.
std::wstring WithEndSeparator(const std::wstring& folder)
{
    std::wstring path = win::ReplaceAll(folder, L"/", L"\\");
    if (path.empty() || path.back() != L'\\') {
        path.push_back(L'\\');
    }
    return path;
}

// "." and "..", every subfolder, and what Explorer hides as the system's own (hidden and
// system at once, as desktop.ini is): Windows starts none of them.
bool IsListed(DWORD attributes)
{
    constexpr DWORD kSystemOwn = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && (attributes & kSystemOwn) != kSystemOwn;
}

} // namespace

DWORD ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files)
{
    const std::wstring folderPath = WithEndSeparator(folder);
    WIN32_FIND_DATAW entry{};
    win::FileFind& walk = win::FolderWalk();
    win::UniqueFindHandle search;
    if (!walk.First(folderPath + L"*", entry, search)) {
        const DWORD error = ::GetLastError();
        return error != 0 ? error : ERROR_PATH_NOT_FOUND;
    }
    do {
        if (IsListed(entry.dwFileAttributes)) {
            files.push_back(folderPath + entry.cFileName);
        }
    } while (walk.Next(search.get(), entry));
    return 0;
}

DWORD DeleteFolderFile(const std::wstring& path)
{
    return ::DeleteFileW(win::ReplaceAll(path, L"/", L"\\").c_str()) ? 0 : ::GetLastError();
}

} // namespace folders
