// The steps of Disable and Enable made to fail, and where each leaves the two entries it moves:
// "Faulty", on which a value's fault strikes, and another one beside it. The Disable and Enable
// tests check each case's ends and words in one location; the fault matrix runs the same cases
// in two locations, beside the faults of the other commands.
#pragma once

#include "support/FaultyRegistry.h"

#include <windows.h>

#include <optional>

namespace testing_support {

inline constexpr wchar_t kFaultyName[] = L"Faulty";

// One failing step: a registry call denied (on the value "Faulty", on every value of the key,
// or the key's open), a step of the store's file system, or the store held open by another program.
struct FaultStep {
    std::optional<RegistryOp> registry = std::nullopt;
    bool everyValue = false;
    DWORD writeError = 0;
    DWORD swapError = 0;
    int swapsBeforeFailing = 0;  // swaps that succeed before swapError strikes
    DWORD folderError = 0;       // making the store's folder, which only a Disable without one does
    bool lockStore = false;
};

enum class EntryEnd { Registry, Store, Both };

struct MoveFaultCase {
    const char* what;
    bool enable;
    FaultStep step;
    EntryEnd faulty;
    EntryEnd other;
    const wchar_t* told;   // what the one message says about "Faulty", or the whole refusal
    bool refusal = false;  // the command refused at once, naming no entry
};

inline constexpr DWORD kDenied = ERROR_ACCESS_DENIED;

inline constexpr wchar_t kNowInBoth[] = L"It is now both enabled in the registry and disabled in the store.";

inline const MoveFaultCase kMoveFaultCases[] = {
    {"disable: key open", false, {.registry = RegistryOp::Open}, EntryEnd::Registry, EntryEnd::Registry,
     L"the registry denied access. It stays enabled, in the registry."},
    {"disable: value read", false, {.registry = RegistryOp::QueryValue}, EntryEnd::Registry, EntryEnd::Store,
     L"the registry denied access. It stays enabled, in the registry."},
    {"disable: value read of every value", false, {.registry = RegistryOp::QueryValue, .everyValue = true},
     EntryEnd::Registry, EntryEnd::Registry, L"the registry denied access. It stays enabled, in the registry."},
    {"disable: value delete", false, {.registry = RegistryOp::DeleteValue}, EntryEnd::Registry, EntryEnd::Store,
     L"the registry denied access. It stays enabled, in the registry."},
    {"disable: value delete of every value", false, {.registry = RegistryOp::DeleteValue, .everyValue = true},
     EntryEnd::Registry, EntryEnd::Registry, L"the registry denied access. It stays enabled, in the registry."},
    {"disable: store write", false, {.writeError = ERROR_DISK_FULL}, EntryEnd::Registry, EntryEnd::Registry,
     L"the store of disabled entries could not be written ("},
    {"disable: store swap", false, {.swapError = kDenied}, EntryEnd::Registry, EntryEnd::Registry,
     L"the store of disabled entries could not be written ("},
    {"disable: store locked by another program", false, {.lockStore = true}, EntryEnd::Registry, EntryEnd::Registry,
     L"the store of disabled entries could not be read ("},
    {"disable: folder creation", false, {.folderError = kDenied}, EntryEnd::Registry, EntryEnd::Registry,
     L"for the store of disabled entries could not be made (Access denied).", true},
    {"disable: value delete, then the store put back", false,
     {.registry = RegistryOp::DeleteValue, .swapError = kDenied, .swapsBeforeFailing = 1}, EntryEnd::Both,
     EntryEnd::Store, L"the registry denied access, and putting it back failed too. It is now both enabled in the "
                      L"registry and disabled in the store."},
    {"disable: every delete, then the store put back", false,
     {.registry = RegistryOp::DeleteValue, .everyValue = true, .swapError = kDenied, .swapsBeforeFailing = 1},
     EntryEnd::Both, EntryEnd::Both, L"the registry denied access, and putting it back failed too. It is now both "
                                     L"enabled in the registry and disabled in the store."},
    {"enable: key open", true, {.registry = RegistryOp::Open}, EntryEnd::Store, EntryEnd::Store,
     L"the registry denied access. It stays disabled, in the store."},
    {"enable: value read", true, {.registry = RegistryOp::QueryValue}, EntryEnd::Store, EntryEnd::Registry,
     L"the registry denied access. It stays disabled, in the store."},
    {"enable: value write", true, {.registry = RegistryOp::SetValue}, EntryEnd::Store, EntryEnd::Registry,
     L"the registry denied access. It stays disabled, in the store."},
    {"enable: value write of every value", true, {.registry = RegistryOp::SetValue, .everyValue = true},
     EntryEnd::Store, EntryEnd::Store, L"the registry denied access. It stays disabled, in the store."},
    {"enable: store write", true, {.writeError = ERROR_DISK_FULL}, EntryEnd::Store, EntryEnd::Store,
     L"the store of disabled entries could not be written ("},
    {"enable: store swap", true, {.swapError = kDenied}, EntryEnd::Store, EntryEnd::Store,
     L"It stays disabled, in the store."},
    {"enable: store locked by another program", true, {.lockStore = true}, EntryEnd::Store, EntryEnd::Store,
     L"the store of disabled entries could not be read ("},
    {"enable: store swap, then the value taken back", true, {.registry = RegistryOp::DeleteValue, .swapError = kDenied},
     EntryEnd::Both, EntryEnd::Store, L", and putting it back failed too. It is now both enabled in the registry and "
                                      L"disabled in the store."},
    {"enable: store swap, then every value taken back", true,
     {.registry = RegistryOp::DeleteValue, .everyValue = true, .swapError = kDenied}, EntryEnd::Both, EntryEnd::Both,
     L", and putting it back failed too. It is now both enabled in the registry and disabled in the store."},
    {"enable: store write and folder creation", true, {.writeError = ERROR_DISK_FULL, .folderError = kDenied},
     EntryEnd::Store, EntryEnd::Store, L"the store of disabled entries could not be written ("},
};

} // namespace testing_support
