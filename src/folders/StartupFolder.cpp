// The files of a Startup folder.
#include "folders/StartupFolder.h"

#include "folders/ShortcutTarget.h"
#include "locations/RegistryReader.h"
#include "win/FileFind.h"
#include "win/Handles.h"
#include "win/ProgramFinder.h"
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

DWORD EnumFolderFiles(const std::wstring& folderPath, std::vector<std::wstring>& files)
{
    WIN32_FIND_DATAW entry{};
    win::FileFind& walk = win::FolderWalk();
    win::UniqueFindHandle search;
    if (!walk.First(folderPath + L"*", entry, search)) {
        const DWORD error = ::GetLastError();
        return error != 0 ? error : ERROR_PATH_NOT_FOUND;
    }
    do {
        // This alone leaves out "." and "..", and every subfolder.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folderPath + entry.cFileName);
        }
    } while (walk.Next(search.get(), entry));
    return 0;
}

DWORD ListStartupFolder(std::vector<std::wstring>& files, const std::wstring& folder)
{
    return EnumFolderFiles(StartupFolderPath(folder), files);
}

FolderRow FolderRowCells(const std::wstring& path)
{
    VersionStrings strings;
    ReadVersionStrings(path.c_str(), strings);
    FolderRow row;
    row[0] = ::PathFindFileNameW(path.c_str());
    row[1] = path;
    // Columns 2 to 11 show version strings 0 to 9; the private and special builds are not shown.
    for (int column = 2; column < kFolderColumnWindowsStartup; ++column) {
        row[column] = strings[column - 2];
    }
    return row;
}

DWORD DeleteListedFile(const std::wstring& shownPath)
{
    return ::DeleteFileW(win::ReplaceAll(shownPath, L"/", L"\\").c_str()) ? 0 : ::GetLastError();
}

std::vector<locations::WindowsStartupCell> FolderStartupCells(const std::vector<std::wstring>& files,
                                                              const locations::SwitchTable& switches)
{
    const win::ComScope com;
    win::ProgramFinder finder;
    std::vector<locations::WindowsStartupCell> cells;
    cells.reserve(files.size());
    for (const std::wstring& path : files) {
        bool missing = false;
        if (IsShortcutFile(path)) {
            const std::optional<std::wstring> target = ReadShortcutTarget(path);
            missing = target && finder.OfFile(*target) == win::ProgramPresence::Missing;
        }
        cells.push_back(locations::MakeWindowsStartupCell(switches.Of(::PathFindFileNameW(path.c_str())),
                                                          locations::NameElsewhere::None, missing));
    }
    return cells;
}

win::ListRows FolderListRows(const std::vector<std::wstring>& files,
                             const std::vector<locations::WindowsStartupCell>& startup)
{
    const bool withStartup = startup.size() == files.size();
    win::ListRows rows;
    rows.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        FolderRow cells = FolderRowCells(files[i]);
        const bool missing = withStartup && startup[i].programMissing;
        if (withStartup) {
            cells[kFolderColumnWindowsStartup] = startup[i].text;
        }
        rows.push_back({win::ListCells(std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end())),
                        missing ? locations::kRowProgramMissing : 0});
    }
    return rows;
}

} // namespace folders
