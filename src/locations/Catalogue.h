// The fixed catalogue of startup locations and the one classification of a tree node
// (its path and label) into what it stands for.
#pragma once

#include <windows.h>

#include <array>
#include <string>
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
};

struct FolderLocation {
    const wchar_t* label;  // "All Users" / "Current User"
    int csidl;             // the shell's Startup folder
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
[[nodiscard]] std::wstring StoreSection(std::wstring_view rootText, std::wstring_view keyPath);
[[nodiscard]] std::wstring StoreSection(const RegistryLocation& location);

// "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE" (exact) to the hive; nullptr for any other text.
[[nodiscard]] HKEY HiveFromRootText(std::wstring_view rootText) noexcept;
// A key path containing "Wow6432Node" lives in the 32-bit view, any other in the 64-bit view.
[[nodiscard]] REGSAM ViewFlagForKeyPath(std::wstring_view keyPath) noexcept;

// The key path named by the Add/Edit dialog's key and view selectors (compared without regard
// to case; the same for both hives); empty when either names nothing.
[[nodiscard]] std::wstring KeyPathForSelectors(std::wstring_view type, std::wstring_view view);

// The location whose Root and Full Path cells a row shows (compared without regard to case);
// nullptr when none has them.
[[nodiscard]] const RegistryLocation* FindByRow(std::wstring_view rootText, std::wstring_view keyPath) noexcept;

// What a tree node is, from its tree path and its own label.
enum class NodeKind {
    None,                  // nothing selected
    Root,                  // "Startup Entries"
    Branch,                // "Enabled Entries" or "Disabled Entries" itself
    RegistryIntermediate,  // "Registry", a hive, "Run" or "RunOnce"
    StartupFolders,        // "Startup Folders" itself
    RegistryLeaf,          // a "32Bit" / "64Bit" node
    FolderLeaf,            // "All Users" / "Current User"
};

enum class Side { None, Enabled, Disabled };

struct NodeInfo {
    NodeKind kind = NodeKind::None;
    Side side = Side::None;
    const RegistryLocation* registry = nullptr;  // RegistryLeaf only
    const FolderLocation* folder = nullptr;      // FolderLeaf only
};

[[nodiscard]] NodeInfo ClassifyNode(std::wstring_view treePath, std::wstring_view label) noexcept;

} // namespace locations
