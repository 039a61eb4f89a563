// Listing the user's package repository.
#include "locations/PackageRepository.h"

#include "win/Registry.h"

#include <string_view>

namespace locations {

namespace {

// Lists the packages below a registry root the caller supplies, pairing each subkey name with its
// root folder when that value can be read as text. The repository is opened once and its handle
// passed to the helper, which opens one package key per name; a package whose root cannot be read
// stays in the list without one. The other two functions never touch the registry: one cuts a
// family name out of a full name, the other joins such a name and a task id into a key path.
std::optional<std::wstring> RootFolderOf(HKEY repository, const std::wstring& fullName)
{
    win::UniqueKey package;
    win::RegistryData root;
    if (win::OpenKey(repository, fullName, KEY_QUERY_VALUE, package) != ERROR_SUCCESS ||
        win::ReadValue(package.get(), kPackageRootValue, root) != ERROR_SUCCESS ||
        (root.type != REG_SZ && root.type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    std::wstring text(reinterpret_cast<const wchar_t*>(root.bytes.data()), root.bytes.size() / sizeof(wchar_t));
    text.resize(std::wstring_view(text.c_str()).size());  // up to its zero, when it has one
    return text.empty() ? std::nullopt : std::optional<std::wstring>(text);
}

} // namespace

PackageListing ListInstalledPackages(HKEY currentUser)
{
    PackageListing listing;
    win::UniqueKey repository;
    const LSTATUS opened =
        win::OpenKey(currentUser, kPackageRepositoryKey, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, repository);
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) {
        return listing;
    }
    if (opened != ERROR_SUCCESS) {
        listing.error = opened;
        return listing;
    }
    std::vector<std::wstring> names;
    listing.error = win::SubkeyNames(repository.get(), names);
    // Runs even after a failed enumeration, so names gathered until then are listed beside the
    // error.
    for (std::wstring& name : names) {
        // Read before the push below, which moves the name away.
        std::optional<std::wstring> root = RootFolderOf(repository.get(), name);
        listing.packages.push_back({std::move(name), std::move(root)});
    }
    return listing;
}

std::optional<std::wstring> FamilyNameOf(const std::wstring& fullName)
{
    const size_t firstEnd = fullName.find(L'_');
    const size_t lastStart = fullName.rfind(L'_');
    size_t separators = 0;
    for (const wchar_t c : fullName) {
        separators += c == L'_' ? 1 : 0;
    }
    // The resource id may be empty ("__"), the name and the publisher's id may not.
    if (separators != 4 || firstEnd == 0 || lastStart + 1 == fullName.size()) {
        return std::nullopt;
    }
    return fullName.substr(0, firstEnd) + L"_" + fullName.substr(lastStart + 1);
}

std::wstring TaskStateKey(const std::wstring& familyName, const std::wstring& taskId)
{
    return std::wstring(kPackageStateKey) + L"\\" + familyName + L"\\" + taskId;
}

} // namespace locations
