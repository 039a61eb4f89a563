// The files of a Startup folder, and the cells of the folder list that show them.
#pragma once

#include "folders/FileVersionInfo.h"
#include "locations/WindowsStartupCell.h"
#include "win/VirtualList.h"

#include <array>
#include <string>
#include <vector>

namespace folders {

// The folder list's columns, in order: name, path, version strings 0 to 9, "Windows Startup".
inline constexpr int kFolderColumnCount = 13;
inline constexpr int kFolderColumnWindowsStartup = 12;
using FolderRow = std::array<std::wstring, kFolderColumnCount>;

// A folder's path as the folder list shows it: forward slashes throughout, one "/" at the end.
[[nodiscard]] std::wstring StartupFolderPath(const std::wstring& folder);

// Appends the path of every entry of `folderPath` (which ends with "/") that is not a folder,
// hidden and system files included, in the order the file system gives them. Subfolders are
// not descended into; a folder that cannot be opened appends nothing. Returns 0, or the system's
// error code when the folder could not be opened (ERROR_PATH_NOT_FOUND when it is not there).
DWORD EnumFolderFiles(const std::wstring& folderPath, std::vector<std::wstring>& files);

// Appends the files of the Startup folder `folder` (as the shell gives it) as the list shows
// them. Returns as EnumFolderFiles.
DWORD ListStartupFolder(std::vector<std::wstring>& files, const std::wstring& folder);

// The cells of a file's row, "Windows Startup" left empty.
[[nodiscard]] FolderRow FolderRowCells(const std::wstring& path);

// Deletes the file that a row's File Path cell names (either separator), that one and no
// other. Returns 0 or the system's error code.
[[nodiscard]] DWORD DeleteListedFile(const std::wstring& shownPath);

// The "Windows Startup" cell of every file, in order: its switch by its file name, and for a
// shortcut whose target is not there the "program not found" mark.
[[nodiscard]] std::vector<locations::WindowsStartupCell> FolderStartupCells(const std::vector<std::wstring>& files,
                                                                            const locations::SwitchTable& switches);

// The rows of the folder list: one per file, in list order, with the cells of FolderRowCells
// and the "Windows Startup" cell of `startup` (one per file, or none: empty); a row whose
// shortcut's target is not found carries locations::kRowProgramMissing.
[[nodiscard]] win::ListRows FolderListRows(const std::vector<std::wstring>& files,
                                           const std::vector<locations::WindowsStartupCell>& startup = {});

} // namespace folders
