// The catalogue as constant data.
#include "locations/Catalogue.h"

#include "win/Files.h"
#include "win/Text.h"

#include <shlobj.h>

namespace locations {

const std::array<RegistryLocation, 8>& RegistryLocations()
{
    static const std::array<RegistryLocation, 8> table{{
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32, L"Run32"},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64, L"Run"},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32, nullptr},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64, nullptr},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32, L"Run32"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64, L"Run"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32, nullptr},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64, nullptr},
    }};
    return table;
}

const std::array<FolderLocation, 2>& FolderLocations()
{
    static const std::array<FolderLocation, 2> table{{
        {L"All Users", FOLDERID_CommonStartup, HKEY_LOCAL_MACHINE},
        {L"Current User", FOLDERID_Startup, HKEY_CURRENT_USER},
    }};
    return table;
}

std::wstring StoreSection(const RegistryLocation& location)
{
    std::wstring section(location.rootText);
    section += L'\\';
    section += location.keyPath;
    return section;
}

REGSAM ViewFlag(const RegistryLocation& location) noexcept
{
    return location.view == RegistryView::Bit32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

const RegistryLocation* FindLocation(std::wstring_view rootText, std::wstring_view type, std::wstring_view view) noexcept
{
    for (const RegistryLocation& location : RegistryLocations()) {
        if (win::EqualsNoCase(rootText, location.rootText) && win::EqualsNoCase(type, location.typeText) &&
            win::EqualsNoCase(view, location.viewLabel)) {
            return &location;
        }
    }
    return nullptr;
}

std::optional<std::wstring> FolderPath(const FolderLocation& folder)
{
    return win::KnownFolderPath(folder.shellFolder);
}

} // namespace locations
