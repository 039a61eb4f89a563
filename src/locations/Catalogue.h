// The fixed catalogue of startup locations: the only place that knows a location's hive, key
// path, registry view and switch key, and what the program may change there.
#pragma once

#include <windows.h>
#include <shtypes.h>

#include <array>
#include <string>
#include <optional>
#include <string_view>

namespace locations {

enum class RegistryView { Bit32, Bit64 };

struct RegistryLocation {
    HKEY hive;
    const wchar_t* rootText;   // Root cell: "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE"
    const wchar_t* hiveLabel;  // tree label: "CurrentUser" / "LocalUser"
    const wchar_t* typeText;   // Type cell and tree label: "Run" / "RunOnce"
    const wchar_t* viewLabel;  // tree label: "32Bit" / "64Bit"
    RegistryView view;
    const wchar_t* keyPath;    // Full Path cell, below the hive
    const wchar_t* switchSubkey;  // below StartupApproved: "Run" / "Run32"; nullptr: no switch (RunOnce)
    // The value under a Policies\Explorer key that, set to 1, makes Windows skip this key at logon.
    const wchar_t* skippedByPolicyValue = nullptr;
    bool setByPolicy = false;  // a policy Run key: Group Policy may write its values back
};

// The other places Windows starts programs from: the read-only ones, where a change belongs to
// Windows or to the installer that wrote it, and the packaged apps' startup tasks, which are
// switched where they are (their tree leaf is the group itself: no hive or view labels).
enum class PlaceKind { Winlogon, ActiveSetup, RunOnceEx, PackagedApps };

struct OtherPlace {
    PlaceKind kind;
    const wchar_t* groupLabel;  // tree label and Type cell: "Winlogon", "Active Setup", "RunOnceEx"
    HKEY hive;
    const wchar_t* rootText;
    const wchar_t* hiveLabel;
    const wchar_t* viewLabel;
    RegistryView view;
    const wchar_t* keyPath;
};

// The commands that change what starts. Execute, Open Entry Location and Export only read.
enum class Change { Disable, Enable, Edit, Remove, Allow };

struct FolderLocation {
    const wchar_t* label;       // "All Users" / "Current User"
    KNOWNFOLDERID shellFolder;  // the shell's Startup folder
    HKEY switchHive;            // whose StartupApproved\StartupFolder holds its files' switches
};

inline constexpr wchar_t kRunKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunOnceKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr wchar_t kRunOnceKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

inline constexpr wchar_t kPolicyExplorerKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
inline constexpr wchar_t kPolicyRunKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run";
inline constexpr wchar_t kWinlogonKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr wchar_t kActiveSetupKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components";
inline constexpr wchar_t kActiveSetupKey64[] = L"SOFTWARE\\Microsoft\\Active Setup\\Installed Components";
inline constexpr wchar_t kRunOnceExKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
inline constexpr wchar_t kRunOnceExKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";

inline constexpr wchar_t kRootCurrentUser[] = L"HKEY_CURRENT_USER";
inline constexpr wchar_t kRootLocalMachine[] = L"HKEY_LOCAL_MACHINE";
inline constexpr wchar_t kStatusEnabled[] = L"Enabled";
inline constexpr wchar_t kStatusDisabled[] = L"Disabled";

// The labels of the tree's fixed nodes; the path markers that classify a node are these labels.
inline constexpr wchar_t kRootLabel[] = L"Startup Entries";
inline constexpr wchar_t kEnabledLabel[] = L"Enabled Entries";
inline constexpr wchar_t kDisabledLabel[] = L"Disabled Entries";
inline constexpr wchar_t kRegistryLabel[] = L"Registry";
inline constexpr wchar_t kFoldersLabel[] = L"Startup Folders";
inline constexpr wchar_t kOtherPlacesLabel[] = L"Other Places";
inline constexpr wchar_t kPolicyRunLabel[] = L"Policy Run";
inline constexpr wchar_t kPackagedAppsLabel[] = L"Packaged Apps";

// In tree order: CurrentUser before LocalUser, Run before RunOnce, 32Bit before 64Bit.
const std::array<RegistryLocation, 8>& RegistryLocations();
const std::array<FolderLocation, 2>& FolderLocations();
// The policy Run keys, listed and changed like Run, one of each hive: the Policies key is one
// key for 32-bit and 64-bit programs alike (HKEY_CURRENT_USER's Software is never redirected,
// and the machine's Policies key is shared between the views), so a 32-bit view would list the
// same values twice.
const std::array<RegistryLocation, 2>& PolicyRunLocations();
// Winlogon, Active Setup, RunOnceEx and Packaged Apps, in tree order.
const std::array<OtherPlace, 7>& OtherPlaces();

// Why `change` is not offered at a registry location or a place; nullptr when it is.
[[nodiscard]] const wchar_t* RefusalAt(const RegistryLocation& location, Change change) noexcept;
[[nodiscard]] const wchar_t* RefusalAt(const OtherPlace& place, Change change) noexcept;
// Why a place that takes no change at all is only read; nullptr for one that takes some.
[[nodiscard]] const wchar_t* ReadOnlyReason(const OtherPlace& place) noexcept;

// The store section of a location: its Root cell, one backslash, its Full Path cell.
[[nodiscard]] std::wstring StoreSection(const RegistryLocation& location);

// The view flag (KEY_WOW64_32KEY / KEY_WOW64_64KEY) the location's key is opened with.
[[nodiscard]] REGSAM ViewFlag(const RegistryLocation& location) noexcept;

// The location the Add/Edit dialog's selectors name (labels compared without regard to case):
// the Root text, the key's type and the view; nullptr when they name none.
[[nodiscard]] const RegistryLocation* FindLocation(std::wstring_view rootText, std::wstring_view type,
                                                   std::wstring_view view) noexcept;

// The Startup folder's path as the shell gives it, whether the folder exists or not; nothing
// when the shell has none.
[[nodiscard]] std::optional<std::wstring> FolderPath(const FolderLocation& folder);

} // namespace locations
