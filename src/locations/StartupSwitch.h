// Windows' own startup switch of an entry: since Windows 8 an entry of a Run key or a Startup
// folder starts at logon only while its switch (kept by Task Manager and Settings) is on.
// Plain values in, plain results out; see docs/STARTUP-SWITCH.md for the layout.
#pragma once

#include "locations/Catalogue.h"
#include "locations/RegistryWriter.h"
#include "locations/SwitchValue.h"
#include "win/Text.h"

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace locations {

inline constexpr wchar_t kStartupApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
inline constexpr DWORD kSwitchBytes = 12;

// The key that holds the switches of one location; always in the 64-bit view.
struct SwitchKey {
    HKEY hive = nullptr;
    std::wstring path;  // below the hive
    // "HKEY_CURRENT_USER\...\StartupApproved\Run", as messages name it.
    [[nodiscard]] std::wstring Text() const;
};

// Run: the subkey Run; the 32-bit view's Run: Run32; RunOnce: no switch at all.
[[nodiscard]] std::optional<SwitchKey> SwitchKeyOf(const RegistryLocation& location);
// The user's Startup folder: HKCU's StartupFolder; the all-users folder: HKLM's.
[[nodiscard]] SwitchKey SwitchKeyOf(const FolderLocation& folder);

// A value of a switch key: REG_BINARY of 12 bytes, the lowest bit of byte 0 set for off, bytes
// 4 to 11 the moment it was turned off. Anything else is Unknown.
[[nodiscard]] StartupSwitch DecodeSwitch(DWORD type, std::span<const BYTE> bytes);

// The bytes that turn a switch off (at `now`) or on, everything else of `old` kept: byte 0 gets
// its lowest bit set or cleared, bytes 4 to 11 the moment or zeros. With no old value, off is
// 03 00 00 00 and the moment, on is 02 and zeros. `old` must be empty or 12 bytes long.
[[nodiscard]] std::vector<BYTE> SwitchedBytes(std::span<const BYTE> old, bool off, const FILETIME& now);

// Every switch of a key, read in one walk, for the rows of one refresh.
class SwitchTable {
public:
    enum class KeyState { Missing, Present, Unreadable };

    SwitchTable() = default;
    explicit SwitchTable(KeyState key) : m_key(key) {}
    void Add(std::wstring_view name, const StartupSwitch& value);

    // No key: None; no value in an existing key: On (as Windows takes it); a key we cannot read: Unknown.
    [[nodiscard]] StartupSwitch Of(std::wstring_view name) const;
    // Folds the names now, as Of does at its first miss, so that several threads may ask Of at once.
    void FoldNames() const;

private:
    KeyState m_key = KeyState::Missing;
    win::TextMap<StartupSwitch> m_values;  // by name as the key holds it
    // By folded name, made when a name is first not found as it is.
    mutable std::optional<std::unordered_map<std::wstring, StartupSwitch>> m_folded;
    // Whether a name of each length is held (folding keeps the length), made with m_folded: a
    // table of a few switches answers most names of a long list without folding them.
    mutable std::vector<bool> m_lengths;
};

// The switches of the key; an empty table for no key (the location has no switch).
[[nodiscard]] SwitchTable ReadSwitches(const std::optional<SwitchKey>& key);

enum class SwitchOutcome {
    Written,
    AlreadySo,  // the switch was already as asked (or, turning on, there is none)
    Unknown,    // a value we do not understand: never written over
    Failed,     // a registry step failed; see `error`
};

struct SwitchChange {
    SwitchOutcome outcome = SwitchOutcome::Written;
    LSTATUS error = ERROR_SUCCESS;
    [[nodiscard]] bool Ok() const noexcept { return outcome == SwitchOutcome::Written || outcome == SwitchOutcome::AlreadySo; }
};

// Turns the switch off as Windows does, creating the key and the value where they are missing;
// a switch already off keeps the moment it was turned off.
[[nodiscard]] SwitchChange TurnSwitchOff(const SwitchKey& key, const std::wstring& name, const FILETIME& now);
// Turns an off switch on; never creates a key or a value, never deletes one.
[[nodiscard]] SwitchChange TurnSwitchOn(const SwitchKey& key, const std::wstring& name);

// After its entry is gone: the entry's own switch deleted, while it holds a value we understand
// (an Unknown one is left as it is). No key or no value: AlreadySo.
[[nodiscard]] SwitchChange ForgetSwitch(const SwitchKey& key, const std::wstring& name);

// A switch as the registry holds it, kept to be put back byte for byte.
struct RawSwitch {
    bool present = false;  // false: no value (or no key) of that name
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool operator==(const RawSwitch&) const = default;
};

// nullopt when the key or the value is there but cannot be read.
[[nodiscard]] std::optional<RawSwitch> ReadRawSwitch(const SwitchKey& key, const std::wstring& name);
// Puts back a switch read before: its bytes and type when it was on or off, no value when
// there was none. One we did not understand is left as it is (Unknown), and so is a value that
// is now one we do not understand.
[[nodiscard]] SwitchChange PutSwitchBack(const SwitchKey& key, const std::wstring& name, const RawSwitch& was);

// What became of the switch of one entry that was moved.
struct RowSwitch {
    std::optional<SwitchKey> key;  // nothing: Windows keeps no switch for it
    SwitchChange change;
};

// After Disable: the entry's switch off, so a program that writes its value back is still
// not started. After Enable: the switch on again.
[[nodiscard]] RowSwitch SwitchRowOff(const RegistryRow& row, const FILETIME& now);
[[nodiscard]] RowSwitch SwitchRowOn(const RegistryRow& row);
// After Enable of a row whose switch was recorded when it was disabled: that switch back.
[[nodiscard]] RowSwitch PutRowSwitchBack(const RegistryRow& row, const RawSwitch& was);

} // namespace locations
