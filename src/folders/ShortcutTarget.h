// The file a shell shortcut in a Startup folder points at.
#pragma once

#include <optional>
#include <string>

namespace folders {

// Whether the file is a shell shortcut by its name (".lnk", any case).
[[nodiscard]] bool IsShortcutFile(const std::wstring& path);

// The target path written in the shortcut (IShellLinkW::GetPath, raw, environment references
// expanded); nothing when the shortcut holds no file path (GetPath answers S_FALSE, as for a
// link to a shell item) or cannot be read. Never resolved: resolving may search the disks,
// reach the network or show a window. COM must be initialised on the thread.
[[nodiscard]] std::optional<std::wstring> ReadShortcutTarget(const std::wstring& shortcut);

} // namespace folders
