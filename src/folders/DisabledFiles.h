// Disabling a Startup-folder file: it moves into a subfolder of its own Startup folder, which
// Windows does not start from (only the folder's own items are started at logon), and back.
// A move is one rename within the volume, so the file is always whole in exactly one place.
#pragma once

#include <windows.h>

#include <string>

namespace folders {

inline constexpr wchar_t kDisabledSubfolderName[] = L"Disabled by Nolt Startup Manager";

// The folder the disabled files of `startupFolder` are kept in.
[[nodiscard]] std::wstring DisabledSubfolder(const std::wstring& startupFolder);

enum class FileClash { Keep, Replace };

// Moves the file `path` names into `folder` under its own name, keeping its times and
// attributes. With FileClash::Keep a file of that name already there is never written over:
// ERROR_ALREADY_EXISTS then, and nothing moved. `folder` is made first when it is missing.
// Returns 0 or the system's error code.
[[nodiscard]] DWORD MoveFileInto(const std::wstring& path, const std::wstring& folder, FileClash clash);

// Whether `folder` holds an entry of that name (a file or a folder).
[[nodiscard]] bool HoldsName(const std::wstring& folder, const std::wstring& name);

} // namespace folders
