// The catalogue as constant data.
#include "locations/Catalogue.h"

#include "locations/PackageRepository.h"
#include "win/Files.h"
#include "win/Text.h"

#include <shlobj.h>

namespace locations {

const std::array<RegistryLocation, 8>& RegistryLocations()
{
    static const std::array<RegistryLocation, 8> table{{
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32, L"Run32",
         L"DisableCurrentUserRun"},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64, L"Run",
         L"DisableCurrentUserRun"},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32,
         nullptr, L"DisableCurrentUserRunOnce"},
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64,
         nullptr, L"DisableCurrentUserRunOnce"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"32Bit", RegistryView::Bit32, kRunKey32, L"Run32",
         L"DisableLocalMachineRun"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"64Bit", RegistryView::Bit64, kRunKey64, L"Run",
         L"DisableLocalMachineRun"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"32Bit", RegistryView::Bit32, kRunOnceKey32,
         nullptr, L"DisableLocalMachineRunOnce"},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"RunOnce", L"64Bit", RegistryView::Bit64, kRunOnceKey64,
         nullptr, L"DisableLocalMachineRunOnce"},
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

// Task Manager and Settings keep no switch for them: Windows starts them whatever the
// StartupApproved keys say.
const std::array<RegistryLocation, 2>& PolicyRunLocations()
{
    static const std::array<RegistryLocation, 2> table{{
        {HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"Run", L"64Bit", RegistryView::Bit64, kPolicyRunKey64,
         nullptr, nullptr, true},
        {HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"Run", L"64Bit", RegistryView::Bit64, kPolicyRunKey64,
         nullptr, nullptr, true},
    }};
    return table;
}

// Winlogon is read by the 64-bit logon alone, so it has no 32-bit view to show.
const std::array<OtherPlace, 8>& OtherPlaces()
{
    static const std::array<OtherPlace, 8> table{{
        {PlaceKind::Winlogon, L"Winlogon", HKEY_CURRENT_USER, kRootCurrentUser, L"CurrentUser", L"64Bit",
         RegistryView::Bit64, kWinlogonKey},
        {PlaceKind::Winlogon, L"Winlogon", HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"64Bit",
         RegistryView::Bit64, kWinlogonKey},
        {PlaceKind::ActiveSetup, L"Active Setup", HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"32Bit",
         RegistryView::Bit32, kActiveSetupKey32},
        {PlaceKind::ActiveSetup, L"Active Setup", HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"64Bit",
         RegistryView::Bit64, kActiveSetupKey64},
        {PlaceKind::RunOnceEx, L"RunOnceEx", HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"32Bit",
         RegistryView::Bit32, kRunOnceExKey32},
        {PlaceKind::RunOnceEx, L"RunOnceEx", HKEY_LOCAL_MACHINE, kRootLocalMachine, L"LocalUser", L"64Bit",
         RegistryView::Bit64, kRunOnceExKey64},
        {PlaceKind::PackagedApps, kPackagedAppsLabel, HKEY_CURRENT_USER, kRootCurrentUser, nullptr, nullptr,
         RegistryView::Bit64, kPackageRepositoryKey},
        {PlaceKind::ScheduledTasks, kScheduledTasksLabel, nullptr, L"", nullptr, nullptr, RegistryView::Bit64, L""},
    }};
    return table;
}

namespace {

constexpr unsigned Bit(Change change)
{
    return 1u << static_cast<unsigned>(change);
}

// Which changes each kind of place takes, and why it takes no other.
struct PlaceChanges {
    PlaceKind kind;
    unsigned takes;         // Bit(Change) of each change it takes
    const wchar_t* reason;  // why the others are not made there: follows "Left alone, as"
};

constexpr PlaceChanges kPlaceChanges[] = {
    {PlaceKind::Winlogon, 0, L"Winlogon is only read here (a wrong Shell or Userinit stops Windows from logging on)"},
    {PlaceKind::ActiveSetup, 0,
     L"Active Setup is only read here (Windows runs each component once per user, and its installer owns it)"},
    {PlaceKind::RunOnceEx, 0, L"RunOnceEx is only read here (Windows runs its lists once and removes them itself)"},
    // Switched where it is, in Windows' own State; the package is not ours to change.
    {PlaceKind::PackagedApps, Bit(Change::Disable) | Bit(Change::Enable),
     L"a packaged app's startup task is only switched off and on here (its package is Windows' to change)"},
    // Their own Enabled flag is turned; the task itself is Task Scheduler's to change.
    {PlaceKind::ScheduledTasks, Bit(Change::Disable) | Bit(Change::Enable),
     L"a scheduled task is only switched off and on here (change it in Task Scheduler)"},
};

} // namespace

const wchar_t* RefusalAt(const RegistryLocation& location, Change change) noexcept
{
    // The Add/Edit dialog names the Run and RunOnce keys only; a policy's value is changed in
    // the policy that sets it, or disabled and removed here like any other.
    if (location.setByPolicy && change == Change::Edit) {
        return L"an entry set by policy is not edited here (change the policy that sets it)";
    }
    return nullptr;
}

const wchar_t* ReadOnlyReason(const OtherPlace& place) noexcept
{
    for (const PlaceChanges& changes : kPlaceChanges) {
        if (changes.kind == place.kind) {
            return changes.takes == 0 ? changes.reason : nullptr;
        }
    }
    return nullptr;
}

const wchar_t* RefusalAt(const OtherPlace& place, Change change) noexcept
{
    for (const PlaceChanges& changes : kPlaceChanges) {
        if (changes.kind == place.kind) {
            return (changes.takes & Bit(change)) != 0 ? nullptr : changes.reason;
        }
    }
    return L"nothing is changed there";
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
