// Writing and deleting values of the Run/RunOnce keys.
#include "locations/RegistryWriter.h"

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/ValueText.h"
#include "win/Registry.h"

namespace locations {

// Changes registry values and reports each attempt as an outcome together with the system's code.
// The write functions differ only in the expectation and the missing-key choice they pass to one
// shared routine, which opens the key, checks the present value when an expectation is given, and
// then writes. Deleting follows the same order of open, check and change, and the list version
// repeats it per row. A key handle lives for one call, so no state is shared between calls.
RegistryResult RegistryResultOf(LSTATUS error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return {RegistryOutcome::Done, error};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {RegistryOutcome::NotFound, error};
    case ERROR_ACCESS_DENIED:
        return {RegistryOutcome::AccessDenied, error};
    default:
        return {RegistryOutcome::Failed, error};
    }
}

namespace {

// The general mapping knows only NotFound, which callers take as a missing value; when opening
// fails that way it is the key that is missing, so the outcome is renamed here.
RegistryResult OpenForChange(const RegistryLocation& location, REGSAM rights, win::UniqueKey& key)
{
    RegistryResult opened =
        RegistryResultOf(win::OpenKey(location.hive, location.keyPath, rights | ViewFlag(location), key));
    if (opened.outcome == RegistryOutcome::NotFound) {
        opened.outcome = RegistryOutcome::KeyNotFound;
    }
    return opened;
}

// What the value holds now, against what the caller expects it to hold.
enum class Expect { Absent, Shows };

// Returns Done when the value meets the expectation and the caller may go on. For Absent,
// `command` is not looked at.
RegistryResult CheckValue(HKEY key, const std::wstring& name, Expect expect, const std::wstring& command)
{
    win::RegistryData data;
    const LSTATUS read = win::ReadValue(key, name, data);
    if (expect == Expect::Absent) {
        // Here the failure to find the value is the wanted answer.
        if (read == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        // The read succeeded, so there is no system error to pass on; ERROR_ALREADY_EXISTS is
        // supplied to go with the outcome.
        return read == ERROR_SUCCESS ? RegistryResult{RegistryOutcome::Exists, ERROR_ALREADY_EXISTS}
                                     : RegistryResultOf(read);
    }
    if (read != ERROR_SUCCESS) {
        return RegistryResultOf(read);
    }
    // Compares the shown text, not raw bytes or type, because the expected command is text as the
    // user was shown it.
    if (ValueAsText(data.type, data.bytes) != command) {
        return {RegistryOutcome::Changed, ERROR_SUCCESS};
    }
    return {};
}

enum class MissingKey { Refuse, Make };

// Opens the key to change it; a key that is not there is made when asked, with no security of
// its own (it inherits its parent's).
RegistryResult OpenOrMake(const RegistryLocation& location, REGSAM rights, MissingKey missing, win::UniqueKey& key)
{
    RegistryResult opened = OpenForChange(location, rights, key);
    // Only a missing key leads to making one; a denied or otherwise failed open is returned as it
    // is.
    if (opened.outcome != RegistryOutcome::KeyNotFound || missing == MissingKey::Refuse) {
        return opened;
    }
    RegistryResult made =
        RegistryResultOf(win::CreateKey(location.hive, location.keyPath, rights | ViewFlag(location), key));
    // Set only on success, so a failed creation is never reported as a new key.
    made.keyCreated = made.Ok();
    return made;
}

RegistryResult Write(const RegistryLocation& location, const std::wstring& name, const std::wstring& command,
                     DWORD type, const std::optional<Expect>& expect, const std::wstring& expectedCommand,
                     MissingKey missing = MissingKey::Refuse)
{
    // Checked before the key is opened, so a refused type cannot leave a newly made key behind.
    if (!IsStringType(type)) {
        return {RegistryOutcome::Failed, ERROR_INVALID_PARAMETER};
    }
    win::UniqueKey key;
    // Reading is needed only for the check; a plain write asks for less and so can succeed where
    // query access is denied.
    const REGSAM rights = expect ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_SET_VALUE;
    const RegistryResult opened = OpenOrMake(location, rights, missing, key);
    if (!opened.Ok()) {
        return opened;
    }
    if (expect) {
        if (RegistryResult checked = CheckValue(key.get(), name, *expect, expectedCommand); !checked.Ok()) {
            // The key may have been made just now even though the value is not written, and the
            // caller has to learn of it.
            checked.keyCreated = opened.keyCreated;
            return checked;
        }
    }
    RegistryResult written = RegistryResultOf(win::WriteStringValue(key.get(), name, type, command));
    written.keyCreated = opened.keyCreated;
    return written;
}

} // namespace

RegistryResult WriteRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                  const std::wstring& command, DWORD type)
{
    return Write(location, name, command, type, std::nullopt, {});
}

// Fails with KeyNotFound when the key is missing, since the default for a missing key is to
// refuse.
RegistryResult WriteNewRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                     const std::wstring& command, DWORD type)
{
    return Write(location, name, command, type, Expect::Absent, {});
}

RegistryResult WriteNewRegistryValueMakingKey(const RegistryLocation& location, const std::wstring& name,
                                              const std::wstring& command, DWORD type)
{
    return Write(location, name, command, type, Expect::Absent, {}, MissingKey::Make);
}

RegistryResult FlushRegistryKey(const RegistryLocation& location)
{
    win::UniqueKey key;
    if (RegistryResult opened = OpenForChange(location, KEY_SET_VALUE, key); !opened.Ok()) {
        return opened;
    }
    return RegistryResultOf(win::SystemRegistry().FlushKey(key.get()));
}

RegistryResult ReplaceRegistryValue(const RegistryLocation& location, const std::wstring& name,
                                    const std::wstring& expectedCommand, const std::wstring& command, DWORD type)
{
    return Write(location, name, command, type, Expect::Shows, expectedCommand);
}

// The row's location must not be null. The row's command serves as the expectation, so a value
// changed since it was shown stays in place with the outcome Changed.
RegistryResult DeleteRegistryValue(const RegistryRow& row)
{
    win::UniqueKey key;
    if (RegistryResult opened = OpenForChange(*row.location, KEY_QUERY_VALUE | KEY_SET_VALUE, key); !opened.Ok()) {
        return opened;
    }
    if (RegistryResult checked = CheckValue(key.get(), row.name, Expect::Shows, row.command); !checked.Ok()) {
        return checked;
    }
    return RegistryResultOf(win::DeleteValue(key.get(), row.name));
}

// Each row opens its key anew, and no failure ends the loop. With three rows of which the second
// fails, `deleted` holds two names and `failed` one entry with row 1.
DeleteResult DeleteRegistryEntries(const std::vector<RegistryRow>& rows)
{
    DeleteResult result;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RegistryResult deleted = DeleteRegistryValue(rows[i]);
        if (deleted.Ok()) {
            result.deleted.push_back(rows[i].name);
        } else {
            // The index is kept with the name because rows of different locations may have equal
            // names.
            result.failed.push_back({i, rows[i].name, deleted});
        }
    }
    return result;
}

} // namespace locations
