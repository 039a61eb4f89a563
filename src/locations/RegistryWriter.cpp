// Writing and deleting values of the Run/RunOnce keys.
#include "locations/RegistryWriter.h"

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "win/Registry.h"

namespace locations {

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

RegistryResult OpenForChange(HKEY hive, const std::wstring& keyPath, REGSAM rights, win::UniqueKey& key)
{
    if (hive == nullptr) {
        return {RegistryOutcome::UnknownRoot, ERROR_INVALID_HANDLE};
    }
    RegistryResult opened = RegistryResultOf(win::OpenKey(hive, keyPath, rights | ViewFlagForKeyPath(keyPath), key));
    if (opened.outcome == RegistryOutcome::NotFound) {
        opened.outcome = RegistryOutcome::KeyNotFound;
    }
    return opened;
}

// What the value holds now, against what the caller expects it to hold.
enum class Expect { Absent, Shows };

RegistryResult CheckValue(HKEY key, const std::wstring& name, Expect expect, const std::wstring& command)
{
    win::RegistryData data;
    const LSTATUS read = win::ReadValue(key, name, data);
    if (expect == Expect::Absent) {
        if (read == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return read == ERROR_SUCCESS ? RegistryResult{RegistryOutcome::Exists, ERROR_ALREADY_EXISTS}
                                     : RegistryResultOf(read);
    }
    if (read != ERROR_SUCCESS) {
        return RegistryResultOf(read);
    }
    if (DataAsText(data.bytes) != command) {
        return {RegistryOutcome::Changed, ERROR_SUCCESS};
    }
    return {};
}

RegistryResult Write(HKEY hive, const std::wstring& keyPath, const std::wstring& name, const std::wstring& command,
                     DWORD type, const std::optional<Expect>& expect, const std::wstring& expectedCommand)
{
    if (!IsStringType(type)) {
        return {RegistryOutcome::Failed, ERROR_INVALID_PARAMETER};
    }
    win::UniqueKey key;
    const REGSAM rights = expect ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_SET_VALUE;
    if (RegistryResult opened = OpenForChange(hive, keyPath, rights, key); !opened.Ok()) {
        return opened;
    }
    if (expect) {
        if (RegistryResult checked = CheckValue(key.get(), name, *expect, expectedCommand); !checked.Ok()) {
            return checked;
        }
    }
    return RegistryResultOf(win::WriteStringValue(key.get(), name, type, command));
}

} // namespace

RegistryResult WriteRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                                  const std::wstring& command, DWORD type)
{
    return Write(hive, keyPath, name, command, type, std::nullopt, {});
}

RegistryResult WriteNewRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                                     const std::wstring& command, DWORD type)
{
    return Write(hive, keyPath, name, command, type, Expect::Absent, {});
}

RegistryResult ReplaceRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name,
                                    const std::wstring& expectedCommand, const std::wstring& command, DWORD type)
{
    return Write(hive, keyPath, name, command, type, Expect::Shows, expectedCommand);
}

std::optional<RegistryRow> RegistryRowFromCells(const std::vector<std::wstring>& cells)
{
    if (cells.size() <= kColumnFullPath) {
        return std::nullopt;
    }
    return RegistryRow{cells[kColumnName], cells[kColumnCommand], cells[kColumnRoot], cells[kColumnFullPath]};
}

std::vector<RegistryRow> RegistryRowsFromCells(const std::vector<std::vector<std::wstring>>& rows)
{
    std::vector<RegistryRow> registryRows;
    for (const auto& cells : rows) {
        if (auto row = RegistryRowFromCells(cells)) {
            registryRows.push_back(std::move(*row));
        }
    }
    return registryRows;
}

RegistryResult DeleteRegistryValue(const RegistryRow& row)
{
    win::UniqueKey key;
    const HKEY hive = HiveFromRootText(row.rootText);
    if (RegistryResult opened = OpenForChange(hive, row.keyPath, KEY_QUERY_VALUE | KEY_SET_VALUE, key); !opened.Ok()) {
        return opened;
    }
    if (RegistryResult checked = CheckValue(key.get(), row.name, Expect::Shows, row.command); !checked.Ok()) {
        return checked;
    }
    return RegistryResultOf(win::DeleteValue(key.get(), row.name));
}

DeleteResult DeleteRegistryEntries(const std::vector<RegistryRow>& rows)
{
    DeleteResult result;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RegistryResult deleted = DeleteRegistryValue(rows[i]);
        if (deleted.Ok()) {
            result.deleted.push_back(rows[i].name);
        } else {
            result.failed.push_back({i, rows[i].name, deleted});
        }
    }
    return result;
}

} // namespace locations
