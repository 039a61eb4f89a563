// Reading and writing Windows' startup switches.
#include "locations/StartupSwitch.h"

#include "win/Clock.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <cassert>
#include <cstring>

namespace locations {

namespace {

// Reads and changes the small binary values by which Windows marks startup entries as on or off.
// Decoding and encoding work on bytes alone; the functions around them open the key, read the
// present value and write only where it is absent or understood. A whole key can be read into a
// table, which then answers by name without going back to the registry. The row functions at the
// end find the switch key for a registry row and pass the work on.
constexpr BYTE kOffBit = 0x01;
constexpr BYTE kFreshFirstByte = 0x02;  // what Windows writes for a new switch, the off bit aside
// The bytes before this offset are kept when a switch is changed; the time of switching off begins
// here.
constexpr size_t kMomentOffset = 4;

std::wstring SubkeyPath(const wchar_t* subkey)
{
    return std::wstring(kStartupApprovedKey) + L'\\' + subkey;
}

} // namespace

// For display: any hive other than HKEY_LOCAL_MACHINE is shown as the current user's.
std::wstring SwitchKey::Text() const
{
    return std::wstring(hive == HKEY_LOCAL_MACHINE ? kRootLocalMachine : kRootCurrentUser) + L'\\' + path;
}

// A location without a switch subkey has no switch, which the row functions below take as nothing
// to change.
std::optional<SwitchKey> SwitchKeyOf(const RegistryLocation& location)
{
    if (location.switchSubkey == nullptr) {
        return std::nullopt;
    }
    return SwitchKey{location.hive, SubkeyPath(location.switchSubkey)};
}

SwitchKey SwitchKeyOf(const FolderLocation& folder)
{
    return SwitchKey{folder.switchHive, SubkeyPath(L"StartupFolder")};
}

// Only the lowest bit of the first byte decides: 0x02 and 0x06 are on, 0x03 and 0x07 are off. A
// wrong type or length gives Unknown, and the writers below refuse to touch such a value.
StartupSwitch DecodeSwitch(DWORD type, std::span<const BYTE> bytes)
{
    if (type != REG_BINARY || bytes.size() != kSwitchBytes) {
        return {SwitchState::Unknown, {}};
    }
    if ((bytes[0] & kOffBit) == 0) {
        return {SwitchState::On, {}};
    }
    StartupSwitch off{SwitchState::Off, {}};
    // The low half of the time lies in bytes 4 to 7 and the high half in bytes 8 to 11. memcpy is
    // used because the bytes need not be aligned for a DWORD.
    std::memcpy(&off.offSince.dwLowDateTime, bytes.data() + kMomentOffset, sizeof(DWORD));
    std::memcpy(&off.offSince.dwHighDateTime, bytes.data() + kMomentOffset + sizeof(DWORD), sizeof(DWORD));
    return off;
}

// `old` must be empty or a whole switch. Turning off 02 00 00 00 gives 03 00 00 00 followed by
// `now`; turning that on again gives 02 00 00 00 followed by zeros.
std::vector<BYTE> SwitchedBytes(std::span<const BYTE> old, bool off, const FILETIME& now)
{
    assert(old.empty() || old.size() == kSwitchBytes);
    std::vector<BYTE> bytes(kSwitchBytes, 0);
    if (old.size() == kSwitchBytes) {
        // Keeps the other bits and bytes of the head as they were found; what follows stays zero
        // unless a time is written below.
        std::memcpy(bytes.data(), old.data(), kMomentOffset);
    } else {
        bytes[0] = kFreshFirstByte;
    }
    bytes[0] = off ? static_cast<BYTE>(bytes[0] | kOffBit) : static_cast<BYTE>(bytes[0] & ~kOffBit);
    if (off) {
        std::memcpy(bytes.data() + kMomentOffset, &now.dwLowDateTime, sizeof(DWORD));
        std::memcpy(bytes.data() + kMomentOffset + sizeof(DWORD), &now.dwHighDateTime, sizeof(DWORD));
    }
    return bytes;
}

void SwitchTable::Add(std::wstring_view name, const StartupSwitch& value)
{
    m_values[std::wstring(name)] = value;
    // The folded copy no longer matches the values, so the next lookup that needs it builds it
    // again.
    m_folded.reset();
}

// Builds the lookup without regard to case on first need, together with a record of which name
// lengths occur. Being const, it changes only cached members; two threads must not call it on one
// table at once.
void SwitchTable::FoldNames() const
{
    if (m_folded) {
        return;
    }
    m_folded.emplace();
    m_lengths.clear();
    for (const auto& [stored, value] : m_values) {
        // emplace keeps the first entry when two stored names fold to the same text.
        m_folded->emplace(win::FoldCase(stored), value);
        if (m_lengths.size() <= stored.size()) {
            // One more than the length, so that the length itself is a valid index: a name of 5
            // characters needs 6 places.
            m_lengths.resize(stored.size() + 1, false);
        }
        m_lengths[stored.size()] = true;
    }
}

StartupSwitch SwitchTable::Of(std::wstring_view name) const
{
    switch (m_key) {
    case KeyState::Missing:
        // A value can only be there with its key; the table is empty then.
        return {};
    case KeyState::Unreadable:
        // A key that could not be read must not pass for one without switches, which would show
        // entries as on.
        return {SwitchState::Unknown, {}};
    default:
        break;
    }
    // Names are mostly written alike in both keys: only a miss pays for folding the case.
    if (const auto exact = m_values.find(name); exact != m_values.end()) {
        return exact->second;
    }
    FoldNames();
    // A quick way out that saves folding the name: if no stored name has this length, none can
    // match. This relies on folding leaving the length unchanged.
    if (name.size() >= m_lengths.size() || !m_lengths[name.size()]) {
        return {SwitchState::On, {}};
    }
    const auto found = m_folded->find(win::FoldCase(name));
    // A name without a value in an existing key has never been switched off, so it counts as on.
    return found == m_folded->end() ? StartupSwitch{SwitchState::On, {}} : found->second;
}

namespace {

// The 64-bit view is always named, so 32-bit and 64-bit builds of the program reach the same
// switches. Code that creates the key must pass the same flag.
LSTATUS OpenSwitchKey(const SwitchKey& key, REGSAM rights, win::UniqueKey& opened)
{
    return win::OpenKey(key.hive, key.path, rights | KEY_WOW64_64KEY, opened);
}

} // namespace

SwitchTable ReadSwitches(const std::optional<SwitchKey>& key)
{
    if (!key) {
        return {};
    }
    win::UniqueKey opened;
    const LSTATUS status = OpenSwitchKey(*key, KEY_READ, opened);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
        return SwitchTable(SwitchTable::KeyState::Missing);
    }
    if (status != ERROR_SUCCESS) {
        return SwitchTable(SwitchTable::KeyState::Unreadable);
    }
    // A key whose values cannot all be listed says nothing of them: not "On".
    SwitchTable table(SwitchTable::KeyState::Present);
    const LSTATUS listed = win::ForEachValue(opened.get(), [&table](const win::ValueView& value) {
        table.Add(value.name, DecodeSwitch(value.type, value.bytes));
    });
    if (listed != ERROR_SUCCESS) {
        // Drops the values already added, since a name missing from a partial table would wrongly
        // answer On.
        return SwitchTable(SwitchTable::KeyState::Unreadable);
    }
    return table;
}

namespace {

SwitchChange Failed(LSTATUS error)
{
    return {SwitchOutcome::Failed, error};
}

// The value as it is now, checked before anything is written: the caller writes only over a
// value it understands, or where there is none (`old` stays empty then).
std::optional<SwitchChange> CheckBeforeWrite(HKEY key, const std::wstring& name, bool off, win::RegistryData& old)
{
    const LSTATUS read = win::ReadValue(key, name, old);
    if (read == ERROR_FILE_NOT_FOUND) {
        // SwitchedBytes tells a new switch from a changed one by empty bytes.
        old.bytes.clear();
        // Without a value the entry is already on, so only turning off has something to write.
        return off ? std::nullopt : std::optional<SwitchChange>(SwitchChange{SwitchOutcome::AlreadySo, ERROR_SUCCESS});
    }
    if (read != ERROR_SUCCESS) {
        return Failed(read);
    }
    const StartupSwitch now = DecodeSwitch(old.type, old.bytes);
    if (now.state == SwitchState::Unknown) {
        return SwitchChange{SwitchOutcome::Unknown, ERROR_SUCCESS};
    }
    // Equal means the switch already stands as wanted: Off with `off` true, or On with `off`
    // false. Not writing then also preserves the time of an earlier switching off.
    if ((now.state == SwitchState::Off) == off) {
        return SwitchChange{SwitchOutcome::AlreadySo, ERROR_SUCCESS};
    }
    return std::nullopt;
}

// Shared by both directions. The key must be open for querying and setting, because the present
// value is read first and its head carried over.
SwitchChange Write(HKEY key, const std::wstring& name, bool off, const FILETIME& now)
{
    win::RegistryData old;
    // Filled when the matter is decided without a write, be it an error, an unknown value or
    // nothing to change.
    if (auto settled = CheckBeforeWrite(key, name, off, old)) {
        return *settled;
    }
    const std::vector<BYTE> bytes = SwitchedBytes(old.bytes, off, now);
    const LSTATUS written =
        win::SystemRegistry().SetValue(key, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    return written == ERROR_SUCCESS ? SwitchChange{} : Failed(written);
}

constexpr REGSAM kChangeRights = KEY_QUERY_VALUE | KEY_SET_VALUE;

// An existing switch key opened to change a value in it; otherwise what that means for the
// change: a missing key holds no switch, so there is nothing to take away or turn on.
std::optional<SwitchChange> OpenToChange(const SwitchKey& key, win::UniqueKey& opened)
{
    const LSTATUS status = OpenSwitchKey(key, kChangeRights, opened);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
        return SwitchChange{SwitchOutcome::AlreadySo, ERROR_SUCCESS};
    }
    if (status != ERROR_SUCCESS) {
        return Failed(status);
    }
    return std::nullopt;
}

} // namespace

// Creates the key when it is missing, because an off switch has to be stored; turning on never
// needs that.
SwitchChange TurnSwitchOff(const SwitchKey& key, const std::wstring& name, const FILETIME& now)
{
    win::UniqueKey opened;
    if (const LSTATUS status = win::CreateKey(key.hive, key.path, kChangeRights | KEY_WOW64_64KEY, opened);
        status != ERROR_SUCCESS) {
        return Failed(status);
    }
    return Write(opened.get(), name, true, now);
}

// Removes the value whether it says on or off, but leaves one it cannot decode.
SwitchChange ForgetSwitch(const SwitchKey& key, const std::wstring& name)
{
    win::UniqueKey opened;
    if (const auto unopened = OpenToChange(key, opened)) {
        return *unopened;
    }
    win::RegistryData value;
    const LSTATUS read = win::ReadValue(opened.get(), name, value);
    if (read == ERROR_FILE_NOT_FOUND) {
        return {SwitchOutcome::AlreadySo, ERROR_SUCCESS};
    }
    if (read != ERROR_SUCCESS) {
        return Failed(read);
    }
    if (DecodeSwitch(value.type, value.bytes).state == SwitchState::Unknown) {
        return {SwitchOutcome::Unknown, ERROR_SUCCESS};
    }
    const LSTATUS deleted = win::DeleteValue(opened.get(), name);
    return deleted == ERROR_SUCCESS ? SwitchChange{} : Failed(deleted);
}

SwitchChange TurnSwitchOn(const SwitchKey& key, const std::wstring& name)
{
    win::UniqueKey opened;
    if (const auto unopened = OpenToChange(key, opened)) {
        return *unopened;
    }
    // The empty time is never stored, since SwitchedBytes uses it only when switching off.
    return Write(opened.get(), name, false, {});
}

// An empty optional means the read failed; a RawSwitch that is not present means there is no
// value. PutSwitchBack acts on the second by deleting, so the two must not be mixed up.
std::optional<RawSwitch> ReadRawSwitch(const SwitchKey& key, const std::wstring& name)
{
    win::UniqueKey opened;
    const LSTATUS status = OpenSwitchKey(key, KEY_QUERY_VALUE, opened);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
        return RawSwitch{};
    }
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    win::RegistryData value;
    const LSTATUS read = win::ReadValue(opened.get(), name, value);
    if (read == ERROR_FILE_NOT_FOUND) {
        return RawSwitch{};
    }
    if (read != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return RawSwitch{true, value.type, std::move(value.bytes)};
}

// Restores what ReadRawSwitch returned, byte for byte, so an old time of switching off comes back
// too instead of a new one.
SwitchChange PutSwitchBack(const SwitchKey& key, const std::wstring& name, const RawSwitch& was)
{
    if (!was.present) {
        return ForgetSwitch(key, name);
    }
    // Tested before the key is created, so a value that will not be written leaves no new key
    // behind.
    if (DecodeSwitch(was.type, was.bytes).state == SwitchState::Unknown) {
        return {SwitchOutcome::Unknown, ERROR_SUCCESS};
    }
    win::UniqueKey opened;
    if (const LSTATUS status = win::CreateKey(key.hive, key.path, kChangeRights | KEY_WOW64_64KEY, opened);
        status != ERROR_SUCCESS) {
        return Failed(status);
    }
    win::RegistryData now;
    const LSTATUS read = win::ReadValue(opened.get(), name, now);
    if (read == ERROR_SUCCESS) {
        // Compared before decoding, so an identical value is not written again.
        if (now.type == was.type && now.bytes == was.bytes) {
            return {SwitchOutcome::AlreadySo, ERROR_SUCCESS};
        }
        // Whatever stands there now in a form not understood is left alone, as in the other
        // writers.
        if (DecodeSwitch(now.type, now.bytes).state == SwitchState::Unknown) {
            return {SwitchOutcome::Unknown, ERROR_SUCCESS};
        }
    } else if (read != ERROR_FILE_NOT_FOUND) {
        return Failed(read);
    }
    const LSTATUS written = win::SystemRegistry().SetValue(opened.get(), name, was.type, was.bytes.data(),
                                                           static_cast<DWORD>(was.bytes.size()));
    return written == ERROR_SUCCESS ? SwitchChange{} : Failed(written);
}

// The row's location must not be null. The result starts as AlreadySo with the key found, if there
// is one; without a key it stays that way and the registry is not touched.
RowSwitch SwitchRowOff(const RegistryRow& row, const FILETIME& now)
{
    RowSwitch result{SwitchKeyOf(*row.location), {SwitchOutcome::AlreadySo, ERROR_SUCCESS}};
    if (result.key) {
        result.change = TurnSwitchOff(*result.key, row.name, now);
    }
    return result;
}

RowSwitch SwitchRowOn(const RegistryRow& row)
{
    RowSwitch result{SwitchKeyOf(*row.location), {SwitchOutcome::AlreadySo, ERROR_SUCCESS}};
    if (result.key) {
        result.change = TurnSwitchOn(*result.key, row.name);
    }
    return result;
}

// `was` should have been read from the same key and name, since nothing in it says where it came
// from.
RowSwitch PutRowSwitchBack(const RegistryRow& row, const RawSwitch& was)
{
    RowSwitch result{SwitchKeyOf(*row.location), {SwitchOutcome::AlreadySo, ERROR_SUCCESS}};
    if (result.key) {
        result.change = PutSwitchBack(*result.key, row.name, was);
    }
    return result;
}

} // namespace locations
