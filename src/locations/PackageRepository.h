// Where Windows keeps, per user, the packaged apps it installed for that user and the state of
// their startup tasks. The layout is Windows' own and undocumented (docs/PACKAGED-APPS.md):
// what does not fit it is shown as it is and never written.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace locations {

// Below HKEY_CURRENT_USER.
inline constexpr wchar_t kPackageRepositoryKey[] =
    L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";
inline constexpr wchar_t kPackageStateKey[] =
    L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData";
inline constexpr wchar_t kPackageRootValue[] = L"PackageRootFolder";
inline constexpr wchar_t kManifestFile[] = L"AppxManifest.xml";

// One subkey of the repository: a package by its full name.
struct InstalledPackage {
    std::wstring fullName;                   // Name_Version_Architecture_ResourceId_PublisherId
    std::optional<std::wstring> rootFolder;  // PackageRootFolder; nothing when missing or not a string
};

struct PackageListing {
    std::vector<InstalledPackage> packages;  // in the registry's order
    LSTATUS error = ERROR_SUCCESS;           // the repository could not be listed; a missing one has no packages
};

[[nodiscard]] PackageListing ListInstalledPackages(HKEY currentUser = HKEY_CURRENT_USER);

// The package family name, as Windows derives it from the full name: its first field (the
// package's name) and its last (the publisher's id), "Name_PublisherId". Nothing when the full
// name does not have the five fields of one.
[[nodiscard]] std::optional<std::wstring> FamilyNameOf(const std::wstring& fullName);

// The key below HKEY_CURRENT_USER that holds a startup task's State.
[[nodiscard]] std::wstring TaskStateKey(const std::wstring& familyName, const std::wstring& taskId);

} // namespace locations
