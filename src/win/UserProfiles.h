// The machine's user profiles and their hives, for reading every user's own settings. Nothing
// here writes: another user's hive is opened for reading only.
#pragma once

#include "win/Handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace win {

inline constexpr wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

struct UserProfile {
    std::wstring sid;     // "S-1-5-21-..."
    std::wstring folder;  // ProfileImagePath, expanded: "C:\Users\name"
};

// The profiles of real users (local, domain and Entra ID accounts; not SYSTEM nor the
// services), in the profile list's order. Returns 0 or the system's error code.
[[nodiscard]] LSTATUS ListUserProfiles(std::vector<UserProfile>& profiles);

// A user's hive opened for reading: HKEY_USERS\<SID> while the user's hive is loaded (the
// user is logged on), else the profile's NTUSER.DAT loaded privately for this process.
struct UserHive {
    UniqueKey key;
    LSTATUS error = ERROR_SUCCESS;  // when the hive could be opened neither way
    std::wstring file;              // the NTUSER.DAT tried when the hive was not loaded
    [[nodiscard]] bool Ok() const noexcept { return error == ERROR_SUCCESS; }
};
[[nodiscard]] UserHive OpenUserHive(const UserProfile& profile);

// A folder of the user's "User Shell Folders" (Startup, AppData), %USERPROFILE% read as the
// profile's folder; `fallback` below the profile's folder when the hive does not name it.
[[nodiscard]] std::wstring UserShellFolder(HKEY hive, const UserProfile& profile, const wchar_t* name,
                                           const wchar_t* fallback);

} // namespace win
