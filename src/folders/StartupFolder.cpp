// The files of a Startup folder.
#include "folders/StartupFolder.h"

#include "win/FileFind.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <shlwapi.h>

#include <iterator>

namespace folders {

std::wstring StartupFolderPath(const std::wstring& folder)
{
    std::wstring path = win::ReplaceAll(folder, L"\\", L"/");
    // A drive's root already ends with its separator.
    if (path.empty() || path.back() != L'/') {
        path.push_back(L'/');
    }
    return path;
}

void EnumFolderFiles(const std::wstring& folderPath, std::vector<std::wstring>& files)
{
    WIN32_FIND_DATAW entry{};
    win::FileFind& walk = win::FolderWalk();
    win::UniqueFindHandle search;
    if (!walk.First(folderPath + L"*", entry, search)) {
        return;
    }
    do {
        // This alone leaves out "." and "..", and every subfolder.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folderPath + entry.cFileName);
        }
    } while (walk.Next(search.get(), entry));
}

void ListStartupFolder(std::vector<std::wstring>& files, const std::wstring& folder)
{
    EnumFolderFiles(StartupFolderPath(folder), files);
}

FolderRow FolderRowCells(const std::wstring& path)
{
    VersionStrings strings;
    ReadVersionStrings(path.c_str(), strings);
    FolderRow row;
    row[0] = ::PathFindFileNameW(path.c_str());
    row[1] = path;
    // Columns 2 to 11 show version strings 0 to 9; the private and special builds are not shown.
    for (int column = 2; column < kFolderColumnCount; ++column) {
        row[column] = strings[column - 2];
    }
    return row;
}

std::vector<std::vector<std::wstring>> FolderListRows(const std::vector<std::wstring>& files)
{
    std::vector<std::vector<std::wstring>> rows;
    rows.reserve(files.size());
    for (const std::wstring& path : files) {
        FolderRow cells = FolderRowCells(path);
        rows.emplace_back(std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    }
    return rows;
}

} // namespace folders
