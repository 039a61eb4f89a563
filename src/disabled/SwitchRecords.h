// The record of each disabled entry's Windows startup switch as it was before Disable turned
// it off, so that Enable puts it back exactly. It lives in a file of its own beside the store,
// "DisabledEntries_Reg.ini.switches", in the store's form and by its rules (sections, lines,
// encodings, the swap), so that the store keeps only the name=command lines other programs read.
// A line reads "off:3:<the value's bytes in hex>:<command>"; the command ties the record to the
// entry it was made for, so a record left behind by a cut never reaches another entry.
#pragma once

#include "disabled/DisabledStore.h"
#include "locations/RegistryWriter.h"
#include "locations/StartupSwitch.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace disabled {

inline constexpr wchar_t kSwitchRecordSuffix[] = L".switches";

[[nodiscard]] std::wstring SwitchRecordPath(const std::wstring& storePath);

// One record line's text, and back; nullopt for a line that is not one.
[[nodiscard]] std::wstring RecordText(const locations::RawSwitch& value, std::wstring_view command);
[[nodiscard]] std::optional<locations::RawSwitch> ParseRecord(std::wstring_view text, std::wstring_view command);

class SwitchRecords {
public:
    // The records as they are on disk; nullopt when the file is there but cannot be read.
    [[nodiscard]] static std::optional<SwitchRecords> Load(const std::wstring& storePath, DWORD& error);
    // The switch recorded for the row, when its record was made for the row's command.
    [[nodiscard]] std::optional<locations::RawSwitch> Of(const locations::RegistryRow& row) const;

private:
    explicit SwitchRecords(DisabledStore file) : m_file(std::move(file)) {}
    DisabledStore m_file;
};

// Under the store's lock, before any of the rows' values is deleted: each row's switch as it is
// now. A switch that cannot be read is recorded as nothing (Enable then turns it on). Returns 0,
// or the error that kept the records from the disk.
[[nodiscard]] DWORD RecordSwitches(const std::wstring& storePath, const std::vector<locations::RegistryRow>& rows);
// After Enable put the rows' switches back: their records dropped. Returns 0 or the error.
[[nodiscard]] DWORD ForgetRecords(const std::wstring& storePath, const std::vector<locations::RegistryRow>& rows);

} // namespace disabled
