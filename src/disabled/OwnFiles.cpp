// The program's own files beside the store.
#include "disabled/OwnFiles.h"

#include "disabled/DisabledStore.h"
#include "win/CommandLine.h"
#include "win/Files.h"
#include "win/Text.h"

#include <array>

namespace disabled {

namespace {

struct OwnFile {
    const wchar_t* name;    // in the store's folder
    const wchar_t* suffix;  // after the name
    const wchar_t* role;
};

constexpr std::array<OwnFile, 7> kOwnFiles{{
    {kStoreFileName, L"", L"the store of disabled entries"},
    {kStoreFileName, L".lock", L"the lock of the store of disabled entries"},
    {kStoreFileName, win::kReplacementSuffix, L"the temporary file of the store of disabled entries"},
    {kStoreFileName, L".switches", L"the record of the startup switches of disabled entries"},
    {kStoreFileName, L".switches.new", L"the temporary file of the record of the startup switches of disabled entries"},
    {kLastSeenFileName, L"", L"the record of the entries this program last showed"},
    {kLastSeenFileName, win::kReplacementSuffix, L"the temporary file of the record of the entries this program last showed"},
}};

constexpr wchar_t kRecordRole[] = L"a record file in the folder of the store of disabled entries";

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

// The role of a file of the store's folder, by its name.
std::wstring RoleByName(const std::wstring& name)
{
    for (const OwnFile& own : kOwnFiles) {
        if (win::EqualsNoCase(name, std::wstring(own.name) + own.suffix)) {
            return own.role;
        }
    }
    return kRecordRole;
}

// An existing own file that is the same file as the target, by identity: a hard link from
// anywhere else is caught here.
std::optional<std::wstring> RoleByIdentity(const std::wstring& storeFolder, const win::FileIdentity& target)
{
    for (const OwnFile& own : kOwnFiles) {
        if (win::IdentityOf(storeFolder + own.name + own.suffix) == target) {
            return std::wstring(own.role);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::wstring> OwnFileRole(const std::wstring& target)
{
    const std::optional<std::wstring> storeFolder = GetDisabledStoreFolder();
    if (!storeFolder || win::IsDevicePath(target)) {
        return std::nullopt;
    }
    const std::optional<win::FileIdentity> folderIdentity = win::IdentityOf(*storeFolder);
    if (!folderIdentity) {
        return std::nullopt;  // no store folder, so none of its files
    }
    // An existing target is taken where the file system resolves it (links, short names);
    // one that is not there yet by the folder it would go into and its name.
    std::wstring path = win::FullPath(target).value_or(target);
    if (const auto identity = win::IdentityOf(path)) {
        if (auto role = RoleByIdentity(*storeFolder, *identity)) {
            return role;
        }
        if (auto resolved = win::ResolvedPath(path)) {
            path = std::move(*resolved);
        }
    }
    if (win::IdentityOf(FolderOf(path)) != folderIdentity) {
        return std::nullopt;
    }
    return RoleByName(FileNameOf(path));
}

std::wstring OwnFileRefusal(const std::wstring& target)
{
    const std::optional<std::wstring> role = OwnFileRole(target);
    if (!role) {
        return {};
    }
    return win::Quoted(target) + L" is not written: it is " + *role +
           L", one of this program's own files. Choose another file.";
}

} // namespace disabled
