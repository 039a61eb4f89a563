// The files of a Startup folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace folders {

// Appends the full path (in the system's separators) of every entry of `folder` that is not a
// folder nor hidden and system at once (a hidden file or a system file is listed), in the order
// the file system gives them.
// Subfolders are not descended into. Returns 0, or the system's error code when the folder
// could not be opened (ERROR_PATH_NOT_FOUND when it is not there).
DWORD ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files);

// Deletes the file `path` names (either separator), that one and no other. Returns 0 or the
// system's error code.
[[nodiscard]] DWORD DeleteFolderFile(const std::wstring& path);

} // namespace folders
