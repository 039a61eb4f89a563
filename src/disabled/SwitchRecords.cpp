// The record of the switches of disabled entries.
#include "disabled/SwitchRecords.h"

#include "locations/Catalogue.h"
#include "win/Text.h"

#include <cstdint>

namespace disabled {

namespace {

using locations::RawSwitch;
using locations::RegistryRow;

// The records are edited as the store is: a file changed by hand between our read and our swap
// is read and edited again, a few times at most.
constexpr int kWriteTries = 3;
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

// The first word says what the bytes mean to a person reading the file; the bytes decide.
const wchar_t* FormWord(const RawSwitch& value)
{
    // An absent value is told apart first, as it has no type or bytes to decode.
    if (!value.present) {
        return L"absent";
    }
    switch (locations::DecodeSwitch(value.type, value.bytes).state) {
    case locations::SwitchState::On:
        return L"on";
    case locations::SwitchState::Off:
        return L"off";
    default:
        return L"unknown";
    }
}

// Two digits make one byte: "3C" gives 3 * 16 + 12 = 60. An empty text gives an empty vector, not
// nullopt, so the record of a value without bytes still parses; an odd count or a foreign
// character refuses the whole text.
std::optional<std::vector<BYTE>> FromHex(std::wstring_view hex)
{
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](wchar_t c) -> int {
        const std::wstring_view digits(kHexDigits);
        // Small letters are raised first, so a line typed by hand may use either case: 'f' becomes
        // 'F', found at 15.
        const size_t at = digits.find(static_cast<wchar_t>(c >= L'a' && c <= L'f' ? c - L'a' + L'A' : c));
        return at == std::wstring_view::npos ? -1 : static_cast<int>(at);
    };
    std::vector<BYTE> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

// A registry type in decimal; a line edited by hand may hold anything there.
std::optional<DWORD> TypeNumber(std::wstring_view digits)
{
    // Ten digits are enough for the largest DWORD, 4294967295, and keep the 64-bit sum far from
    // overflowing. 9999999999 passes here and is refused by the MAXDWORD test.
    if (digits.empty() || digits.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const wchar_t c : digits) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (number > MAXDWORD) {
        return std::nullopt;
    }
    return static_cast<DWORD>(number);
}

// Loads the records, lets `edit` change them and writes them while the file is as read.
template <class Edit>
DWORD EditRecords(const std::wstring& storePath, Edit&& edit)
{
    // Each attempt loads the file anew and runs `edit` on that copy, so `edit` must be fit to run
    // more than once. Only a file changed meanwhile leads to another attempt; any other commit
    // error is returned at once. When the last attempt also meets a changed file, the caller gets
    // ERROR_SHARING_VIOLATION.
    for (int attempt = 1; attempt <= kWriteTries; ++attempt) {
        DWORD error = 0;
        std::optional<DisabledStore> file = DisabledStore::Load(SwitchRecordPath(storePath), error);
        if (!file) {
            return error;
        }
        edit(*file);
        // An edit that changed nothing ends here without a write.
        if (!file->Changed()) {
            return 0;
        }
        const DisabledStore::CommitResult commit = file->CommitIfUnchanged();
        if (!commit.changedMeanwhile) {
            return commit.error;
        }
    }
    return ERROR_SHARING_VIOLATION;
}

// A name without a line is left alone, so callers need not ask first whether there is a record.
// The line goes whatever command it was recorded for.
void Drop(DisabledStore& file, const std::wstring& section, const std::wstring& name)
{
    if (const auto line = file.Find(section, name)) {
        (void)file.RemoveIfHolds(section, name, *line);
    }
}

} // namespace

std::wstring SwitchRecordPath(const std::wstring& storePath)
{
    return storePath + kSwitchRecordSuffix;
}

// The command stands last because it may hold colons itself. An absent value without bytes and the
// command C:\a.exe give "absent:0::C:\a.exe", which ParseRecord takes apart again at the first
// three colons.
std::wstring RecordText(const RawSwitch& value, std::wstring_view command)
{
    std::wstring text = FormWord(value);
    text += L':' + std::to_wstring(value.present ? value.type : 0) + L':';
    for (const BYTE byte : value.bytes) {
        // The high half of the byte comes first: 0x3C is written as "3C", the order FromHex reads.
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    text += L':';
    text += command;
    return text;
}

std::optional<RawSwitch> ParseRecord(std::wstring_view text, std::wstring_view command)
{
    const size_t typeAt = text.find(L':');
    // A missing colon is handed on as npos instead of searching further: npos + 1 wraps to 0, and
    // the search would start again at the beginning of the text.
    const size_t bytesAt = typeAt == std::wstring_view::npos ? typeAt : text.find(L':', typeAt + 1);
    const size_t commandAt = bytesAt == std::wstring_view::npos ? bytesAt : text.find(L':', bytesAt + 1);
    // Everything after the third colon is the command, so the one in "C:\" does no harm. The
    // comparison is exact, letter case included.
    if (commandAt == std::wstring_view::npos || text.substr(commandAt + 1) != command) {
        return std::nullopt;
    }
    const std::wstring_view form = text.substr(0, typeAt);
    const std::wstring_view type = text.substr(typeAt + 1, bytesAt - typeAt - 1);
    const auto bytes = FromHex(text.substr(bytesAt + 1, commandAt - bytesAt - 1));
    const auto typeNumber = TypeNumber(type);
    if (!bytes || !typeNumber) {
        return std::nullopt;
    }
    // Only "absent" is acted on; for any other word the type and bytes alone make the value. Both
    // had to parse before this, so even an absent record needs a number in its type field.
    if (form == L"absent") {
        return RawSwitch{};
    }
    return RawSwitch{true, *typeNumber, *bytes};
}

std::optional<SwitchRecords> SwitchRecords::Load(const std::wstring& storePath, DWORD& error)
{
    std::optional<DisabledStore> file = DisabledStore::Load(SwitchRecordPath(storePath), error);
    if (!file) {
        return std::nullopt;
    }
    return SwitchRecords(std::move(*file));
}

std::optional<RawSwitch> SwitchRecords::Of(const RegistryRow& row) const
{
    // The file is searched by section and name alone; the command is compared afterwards in
    // ParseRecord, so a record made for another command counts as none.
    const auto line = m_file.Find(locations::StoreSection(*row.location), row.name);
    return line ? ParseRecord(*line, row.command) : std::nullopt;
}

DWORD RecordSwitches(const std::wstring& storePath, const std::vector<RegistryRow>& rows)
{
    // All rows go through one edit, so the file is written once for the lot. If the edit has to
    // run again, the switches are read again too.
    return EditRecords(storePath, [&rows](DisabledStore& file) {
        for (const RegistryRow& row : rows) {
            // A location without a switch key has nothing to record.
            const auto key = locations::SwitchKeyOf(*row.location);
            if (!key) {
                continue;
            }
            const std::wstring section = locations::StoreSection(*row.location);
            const auto value = locations::ReadRawSwitch(*key, row.name);
            if (!value) {
                // An earlier record of the same name must not stay: with the same command it would
                // pass ParseRecord, and Enable would put back an outdated switch.
                Drop(file, section, row.name);
                continue;
            }
            // The name and the command passed the store's own check: the line is storable.
            (void)file.Set(section, row.name, RecordText(*value, row.command));
        }
    });
}

DWORD ForgetRecords(const std::wstring& storePath, const std::vector<RegistryRow>& rows)
{
    // When none of the rows has a record the file stays unchanged, and the result is 0 without a
    // write.
    return EditRecords(storePath, [&rows](DisabledStore& file) {
        for (const RegistryRow& row : rows) {
            Drop(file, locations::StoreSection(*row.location), row.name);
        }
    });
}

} // namespace disabled
