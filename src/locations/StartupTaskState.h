// The state Windows keeps per user for a packaged app's startup task: the DWORD "State" under
// SystemAppData\<package family name>\<task id>. Only the values Windows is known to write are
// understood; a value that does not fit is shown and never written over.
#pragma once

#include "win/Registry.h"

#include <windows.h>

#include <optional>
#include <string>

namespace locations {

enum class TaskState {
    Default,           // no State: the manifest's Enabled decides
    Disabled,          // 0
    DisabledByUser,    // 1
    Enabled,           // 2
    DisabledByPolicy,  // 3
    EnabledByPolicy,   // 4
    Unknown,           // another number, another type, or a value that cannot be read
};

inline constexpr wchar_t kTaskStateValue[] = L"State";
inline constexpr DWORD kStateDisabledByUser = 1;
inline constexpr DWORD kStateEnabled = 2;

struct TaskStateRead {
    TaskState state = TaskState::Default;
    std::optional<win::RegistryData> value;  // as stored, when there is one
    LSTATUS error = ERROR_SUCCESS;           // why an existing value could not be read (Unknown)
};

[[nodiscard]] TaskStateRead ReadTaskState(const std::wstring& familyName, const std::wstring& taskId,
                                          HKEY currentUser = HKEY_CURRENT_USER);

// Whether Windows starts the task at logon in that state; `enabledByDefault` is the manifest's.
// Nothing for Unknown.
[[nodiscard]] std::optional<bool> StartsAtLogon(TaskState state, bool enabledByDefault) noexcept;
[[nodiscard]] bool IsSetByPolicy(TaskState state) noexcept;

// "Enabled", "Disabled by the user", "Enabled (the app's default)", "Unknown: (REG_DWORD) 0x00000007 (7)".
[[nodiscard]] std::wstring TaskStateText(const TaskStateRead& read, bool enabledByDefault);

enum class TaskChangeOutcome {
    Done,          // written and read back
    AlreadySo,     // the state asked for is there: nothing written
    SetByPolicy,   // 3 or 4: never written over
    UnknownState,  // a value we do not understand: never written over
    NotConfirmed,  // written, but reading it back gives another value
    AccessDenied,
    Failed,        // any other system error; see `error`
};

struct TaskChange {
    TaskChangeOutcome outcome = TaskChangeOutcome::Done;
    TaskStateRead before;           // the state found before the change
    LSTATUS error = ERROR_SUCCESS;  // the system's code behind AccessDenied and Failed
    [[nodiscard]] bool Ok() const noexcept
    {
        return outcome == TaskChangeOutcome::Done || outcome == TaskChangeOutcome::AlreadySo;
    }
};

// Disable writes 1 (disabled by the user) and Enable writes 2, as Settings and Task Manager do,
// making the task's key when there is none; the value is then read back. A state set by policy
// or not understood is refused, and one already as asked (0 or 1 for Disable, 2 for Enable) is
// left alone. A missing State is written whatever the manifest's default: the user's choice then
// stays when an update of the app changes the default.
[[nodiscard]] TaskChange SetTaskEnabled(const std::wstring& familyName, const std::wstring& taskId, bool enable,
                                        HKEY currentUser = HKEY_CURRENT_USER);

// Why a change did not happen, as a phrase inside a sentence: "it is disabled by policy",
// "its state (REG_SZ) on is not one Windows is known to write"; empty when it happened.
[[nodiscard]] std::wstring TaskChangePhrase(const TaskChange& change);

} // namespace locations
