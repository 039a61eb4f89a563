// The files of a Startup folder, and showing them as rows of the folder list.
#pragma once

#include "win/Controls.h"

#include <optional>
#include <string>
#include <vector>

namespace folders {

// The shell's path of a special folder; nothing when the shell cannot give it.
[[nodiscard]] std::optional<std::wstring> SpecialFolderPath(int csidl);

// Appends the files (not folders) of `folder` in the order the file system gives them.
void ListStartupFolder(std::vector<std::wstring>& files, const std::wstring& folder);

// Replaces the rows of the list: one row per file, twelve cells.
void FillFolderList(const win::ListView& list, const std::vector<std::wstring>& files);

} // namespace folders
