// The files of a Startup folder, and the cells of the folder list that show them.
#pragma once

#include "folders/FileVersionInfo.h"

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
// not descended into; a folder that cannot be opened appends nothing.
void EnumFolderFiles(const std::wstring& folderPath, std::vector<std::wstring>& files);

// Appends the files of the Startup folder `folder` (as the shell gives it) as the list shows them.
void ListStartupFolder(std::vector<std::wstring>& files, const std::wstring& folder);

// The twelve cells of a file's row.
[[nodiscard]] FolderRow FolderRowCells(const std::wstring& path);

// The rows of the folder list: one per file, in list order, twelve cells each.
[[nodiscard]] std::vector<std::vector<std::wstring>> FolderListRows(const std::vector<std::wstring>& files);

} // namespace folders
