// The files of a Startup folder, and showing them as rows of the folder list.
#pragma once

#include "folders/FileVersionInfo.h"
#include "win/Controls.h"

#include <array>
#include <string>
#include <vector>

namespace folders {

// The folder list's columns, in order: name, path, then version strings 0 to 9.
inline constexpr int kFolderColumnCount = 12;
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

// The twelve cells of a file's row.
[[nodiscard]] FolderRow FolderRowCells(const std::wstring& path);

// Deletes the file that a row's File Path cell names (either separator), that one and no
// other. Returns 0 or the system's error code.
[[nodiscard]] DWORD DeleteListedFile(const std::wstring& shownPath);

// Replaces the rows of the list: one row per file, in list order, twelve cells each.
void FillFolderList(const win::ListView& list, const std::vector<std::wstring>& files);

} // namespace folders
