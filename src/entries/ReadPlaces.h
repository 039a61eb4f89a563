// The readers of the read-only places: Winlogon's values, Active Setup's components and
// RunOnceEx's lists. Each returns its rows and its error like the other readers.
#pragma once

#include "entries/Read.h"

#include <string>

namespace entries {

// The rows of a place leaf; a missing key has none. Active Setup's "run by this user" is read
// under the root's HKEY_CURRENT_USER.
[[nodiscard]] LocationRead ReadPlace(const locations::Node& leaf, const UserRoot& root = {});

// Windows' own data of a Winlogon value: "explorer.exe" for Shell, "<system folder>\userinit.exe,"
// for Userinit.
[[nodiscard]] std::wstring WinlogonDefault(const std::wstring& name);

// Where the current user's record of an Active Setup component is, below HKEY_CURRENT_USER.
inline constexpr wchar_t kUserActiveSetupKey[] = L"Software\\Microsoft\\Active Setup\\Installed Components";

// Active Setup versions ("1,0,0,3" or "1.0.0.3") compared part by part as numbers.
[[nodiscard]] bool IsVersionAtLeast(const std::wstring& version, const std::wstring& wanted);

} // namespace entries
