// Reading and writing a startup task's State.
#include "locations/StartupTaskState.h"

#include "locations/PackageRepository.h"
#include "locations/ValueText.h"
#include "win/Text.h"

#include <array>
#include <cstring>

namespace locations {

namespace {

// Maps the stored state number of a packaged app's startup task to a TaskState and its display
// words, and changes that number on request. The table serves both directions: StateOf searches it
// by number, KnownText by state. SetTaskEnabled begins with ReadTaskState, stops early when the
// state found rules a write out or makes it needless, and otherwise writes and reads back. The
// state found first travels in the TaskChange, so TaskChangePhrase can word the reason later
// without reading the registry again.
struct KnownState {
    DWORD value;
    TaskState state;
    const wchar_t* text;
};

constexpr std::array<KnownState, 5> kKnownStates{{
    {0, TaskState::Disabled, L"Disabled"},
    {1, TaskState::DisabledByUser, L"Disabled by the user"},
    {2, TaskState::Enabled, L"Enabled"},
    {3, TaskState::DisabledByPolicy, L"Disabled by policy"},
    {4, TaskState::EnabledByPolicy, L"Enabled by policy"},
}};

TaskState StateOf(const win::RegistryData& value)
{
    // The size check keeps the copy below within the stored bytes. A DWORD of 7 passes it but
    // matches no table entry, so it ends as Unknown too.
    if (value.type != REG_DWORD || value.bytes.size() != sizeof(DWORD)) {
        return TaskState::Unknown;
    }
    DWORD number = 0;
    std::memcpy(&number, value.bytes.data(), sizeof(number));
    for (const KnownState& known : kKnownStates) {
        if (known.value == number) {
            return known.state;
        }
    }
    return TaskState::Unknown;
}

const wchar_t* KnownText(TaskState state)
{
    for (const KnownState& known : kKnownStates) {
        if (known.state == state) {
            return known.text;
        }
    }
    // Default and Unknown have no table entry and end here, so callers deal with those two before
    // asking for a text.
    return L"";
}

bool IsAsAsked(TaskState state, bool enable)
{
    // Default satisfies neither request, so SetTaskEnabled goes on to write when no value exists.
    return enable ? state == TaskState::Enabled : state == TaskState::Disabled || state == TaskState::DisabledByUser;
}

// An unknown state's value as stored, or why it could not be read.
std::wstring UnknownValueText(const TaskStateRead& read)
{
    return read.value ? ValueAsText(read.value->type, read.value->bytes)
                      : win::SystemErrorPhrase(static_cast<DWORD>(read.error));
}

TaskChange Outcome(TaskChangeOutcome outcome, TaskStateRead before, LSTATUS error = ERROR_SUCCESS)
{
    return {outcome, std::move(before), error};
}

TaskChangeOutcome FailureOf(LSTATUS error)
{
    return error == ERROR_ACCESS_DENIED ? TaskChangeOutcome::AccessDenied : TaskChangeOutcome::Failed;
}

} // namespace

TaskStateRead ReadTaskState(const std::wstring& familyName, const std::wstring& taskId, HKEY currentUser)
{
    TaskStateRead read;
    win::UniqueKey key;
    const LSTATUS opened = win::OpenKey(currentUser, TaskStateKey(familyName, taskId), KEY_QUERY_VALUE, key);
    // A missing key counts the same as a missing value: `read` goes back as constructed, with
    // state Default and no error.
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) {
        return read;
    }
    win::RegistryData value;
    // If the key did not open, its error is carried on in `got` and no read is tried on the empty
    // handle.
    const LSTATUS got = opened == ERROR_SUCCESS ? win::ReadValue(key.get(), kTaskStateValue, value) : opened;
    if (got == ERROR_FILE_NOT_FOUND && opened == ERROR_SUCCESS) {
        return read;
    }
    // `value` stays empty on this path; UnknownValueText relies on that to show the error instead
    // of stored bytes.
    if (got != ERROR_SUCCESS) {
        read.state = TaskState::Unknown;
        read.error = got;
        return read;
    }
    read.state = StateOf(value);
    // Kept even when the state is Unknown, so the odd value can be shown. The move must come after
    // StateOf has looked at the bytes.
    read.value = std::move(value);
    return read;
}

std::optional<bool> StartsAtLogon(TaskState state, bool enabledByDefault) noexcept
{
    switch (state) {
    case TaskState::Default:
        return enabledByDefault;
    case TaskState::Enabled:
    case TaskState::EnabledByPolicy:
        return true;
    case TaskState::Disabled:
    case TaskState::DisabledByUser:
    case TaskState::DisabledByPolicy:
        return false;
    // Leaves the switch for the empty result, so an unknown state is not mistaken for "does not
    // start".
    case TaskState::Unknown:
        break;
    }
    return std::nullopt;
}

bool IsSetByPolicy(TaskState state) noexcept
{
    return state == TaskState::DisabledByPolicy || state == TaskState::EnabledByPolicy;
}

std::wstring TaskStateText(const TaskStateRead& read, bool enabledByDefault)
{
    if (read.state == TaskState::Default) {
        return enabledByDefault ? L"Enabled (the app's default)" : L"Disabled (the app's default)";
    }
    if (read.state != TaskState::Unknown) {
        return KnownText(read.state);
    }
    return L"Unknown: " + UnknownValueText(read);
}

TaskChange SetTaskEnabled(const std::wstring& familyName, const std::wstring& taskId, bool enable, HKEY currentUser)
{
    // Read before any key is created, so a refused or needless request leaves the registry
    // untouched.
    TaskStateRead before = ReadTaskState(familyName, taskId, currentUser);
    if (IsSetByPolicy(before.state)) {
        return Outcome(TaskChangeOutcome::SetByPolicy, std::move(before));
    }
    if (before.state == TaskState::Unknown) {
        return Outcome(TaskChangeOutcome::UnknownState, std::move(before));
    }
    if (IsAsAsked(before.state, enable)) {
        return Outcome(TaskChangeOutcome::AlreadySo, std::move(before));
    }
    win::UniqueKey key;
    // The write needs KEY_SET_VALUE, and the read back through the same handle needs
    // KEY_QUERY_VALUE.
    if (const LSTATUS made =
            win::CreateKey(currentUser, TaskStateKey(familyName, taskId), KEY_QUERY_VALUE | KEY_SET_VALUE, key);
        made != ERROR_SUCCESS) {
        return Outcome(FailureOf(made), std::move(before), made);
    }
    const DWORD wanted = enable ? kStateEnabled : kStateDisabledByUser;
    if (const LSTATUS written = win::SystemRegistry().SetValue(key.get(), kTaskStateValue, REG_DWORD,
                                                               reinterpret_cast<const BYTE*>(&wanted), sizeof(wanted));
        written != ERROR_SUCCESS) {
        return Outcome(FailureOf(written), std::move(before), written);
    }
    win::RegistryData back;
    const LSTATUS reread = win::ReadValue(key.get(), kTaskStateValue, back);
    // The size is compared before memcmp so that it stays within the bytes read. If the read
    // itself fails, the outcome is NotConfirmed with that error; if only the value differs, the
    // error is ERROR_SUCCESS.
    const bool confirmed = reread == ERROR_SUCCESS && back.type == REG_DWORD && back.bytes.size() == sizeof(DWORD) &&
                           std::memcmp(back.bytes.data(), &wanted, sizeof(wanted)) == 0;
    return {confirmed ? TaskChangeOutcome::Done : TaskChangeOutcome::NotConfirmed, std::move(before), reread};
}

std::wstring TaskChangePhrase(const TaskChange& change)
{
    switch (change.outcome) {
    case TaskChangeOutcome::Done:
        return {};
    case TaskChangeOutcome::AlreadySo:
        // With 1 stored and Disable asked, this gives "it is disabled by the user already".
        return L"it is " + win::ToLower(KnownText(change.before.state)) + L" already";
    case TaskChangeOutcome::SetByPolicy:
        return L"it is " + win::ToLower(KnownText(change.before.state)) +
               L", which Windows keeps as the policy sets it";
    case TaskChangeOutcome::UnknownState:
        return L"its state (" + UnknownValueText(change.before) +
               L") is not one Windows is known to write, so it is left as it is";
    case TaskChangeOutcome::NotConfirmed:
        return L"the state written could not be read back as written";
    case TaskChangeOutcome::AccessDenied:
    case TaskChangeOutcome::Failed:
        break;
    }
    return win::SystemErrorPhrase(static_cast<DWORD>(change.error));
}

} // namespace locations
