// The catalogue as constant data, and the node classification by the path markers.
#include "locations/Catalogue.h"

#include "win/Text.h"

#include <shlobj.h>

namespace locations {

const std::array<RegistryLocation, 8>& RegistryLocations()
{
    static const std::array<RegistryLocation, 8> table{{
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64},
    }};
    return table;
}

const std::array<FolderLocation, 2>& FolderLocations()
{
    static const std::array<FolderLocation, 2> table{{
        {L"All Users", CSIDL_COMMON_STARTUP},
        {L"Current User", CSIDL_STARTUP},
    }};
    return table;
}

std::wstring StoreSection(std::wstring_view rootText, std::wstring_view keyPath)
{
    std::wstring section(rootText);
    section += L'\\';
    section += keyPath;
    return section;
}

std::wstring StoreSection(const RegistryLocation& location)
{
    return StoreSection(location.rootText, location.keyPath);
}

HKEY HiveFromRootText(std::wstring_view rootText) noexcept
{
    if (rootText == kRootCurrentUser) {
        return HKEY_CURRENT_USER;
    }
    if (rootText == kRootLocalMachine) {
        return HKEY_LOCAL_MACHINE;
    }
    return nullptr;
}

REGSAM ViewFlagForKeyPath(std::wstring_view keyPath) noexcept
{
    return win::Contains(keyPath, L"Wow6432Node") ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

std::wstring KeyPathForSelectors(std::wstring_view type, std::wstring_view view)
{
    for (const RegistryLocation& location : RegistryLocations()) {
        if (win::EqualsNoCase(type, location.typeText) && win::EqualsNoCase(view, location.viewLabel)) {
            return location.keyPath;
        }
    }
    return {};
}

const RegistryLocation* FindByRow(std::wstring_view rootText, std::wstring_view keyPath) noexcept
{
    for (const RegistryLocation& location : RegistryLocations()) {
        if (win::EqualsNoCase(rootText, location.rootText) && win::EqualsNoCase(keyPath, location.keyPath)) {
            return &location;
        }
    }
    return nullptr;
}

namespace {

// Markers are searched case-sensitively in the path; "Run\" never matches a RunOnce path.
const RegistryLocation* FindRegistryLeaf(std::wstring_view path, std::wstring_view label) noexcept
{
    for (const RegistryLocation& location : RegistryLocations()) {
        const std::wstring typeMarker = std::wstring(location.typeText) + L'\\';
        if (win::Contains(path, location.hiveLabel) && win::Contains(path, typeMarker) && label == location.viewLabel) {
            return &location;
        }
    }
    return nullptr;
}

const FolderLocation* FindFolderLeaf(std::wstring_view label) noexcept
{
    for (const FolderLocation& folder : FolderLocations()) {
        if (label == folder.label) {
            return &folder;
        }
    }
    return nullptr;
}

} // namespace

NodeInfo ClassifyNode(std::wstring_view treePath, std::wstring_view label) noexcept
{
    NodeInfo info;
    if (treePath.empty()) {
        return info;
    }
    if (win::Contains(treePath, kEnabledLabel)) {
        info.side = Side::Enabled;
    } else if (win::Contains(treePath, kDisabledLabel)) {
        info.side = Side::Disabled;
    } else {
        info.kind = NodeKind::Root;
        return info;
    }
    if (win::Contains(treePath, kRegistryLabel)) {
        info.registry = FindRegistryLeaf(treePath, label);
        info.kind = info.registry ? NodeKind::RegistryLeaf : NodeKind::RegistryIntermediate;
    } else if (win::Contains(treePath, kFoldersLabel)) {
        info.folder = FindFolderLeaf(label);
        info.kind = info.folder ? NodeKind::FolderLeaf : NodeKind::StartupFolders;
    } else {
        info.kind = NodeKind::Branch;
    }
    return info;
}

} // namespace locations
