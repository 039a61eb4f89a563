// The fixed catalogue of startup locations: the only place that knows a location's hive, key
// path, registry view and switch key.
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
};

struct FolderLocation {
    const wchar_t* label;       // "All Users" / "Current User"
    KNOWNFOLDERID shellFolder;  // the shell's Startup folder
    HKEY switchHive;            // whose StartupApproved\StartupFolder holds its files' switches
};

inline constexpr wchar_t kRunKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunOnceKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr wchar_t kRunOnceKey64[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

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

// In tree order: CurrentUser before LocalUser, Run before RunOnce, 32Bit before 64Bit.
const std::array<RegistryLocation, 8>& RegistryLocations();
const std::array<FolderLocation, 2>& FolderLocations();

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
