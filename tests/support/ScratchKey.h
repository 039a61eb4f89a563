// A registry key for one test, through the real API (not the seam): created with its missing
// parents in the view its path gives, and left as it was found. Values added while it lives
// are deleted, and the keys it created are deleted too.
#pragma once

#include "win/Registry.h"

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class ScratchKey {
public:
    ScratchKey(HKEY hive, std::wstring path);
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    void Set(const std::wstring& name, DWORD type, const void* data, DWORD size) const;
    void SetString(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ) const;
    void SetDword(const std::wstring& name, DWORD value) const;
    // Deletes a value that is there; fails the test when it cannot.
    void DeleteValue(const std::wstring& name) const;
    // The value as stored, or nothing when it is missing.
    [[nodiscard]] std::optional<win::RegistryData> Get(const std::wstring& name) const;
    // Names and data as text in the registry's own order, read with the plain API.
    [[nodiscard]] std::vector<std::pair<std::wstring, std::wstring>> StringValues() const;

    [[nodiscard]] HKEY Hive() const { return m_hive; }
    [[nodiscard]] const std::wstring& Path() const { return m_path; }

private:
    [[nodiscard]] std::vector<std::wstring> Names() const;

    HKEY m_hive;
    std::wstring m_path;
    REGSAM m_view;
    win::UniqueKey m_key;
    std::wstring m_createdTop;  // the topmost key that did not exist, empty when none
    std::vector<std::wstring> m_namesBefore;
};

// Writes Windows' startup switch `name` into `switches` as turned off at `moment` (UTC), the way
// Windows writes it; returns the moment as a FILETIME.
FILETIME SetSwitchOffAt(const ScratchKey& switches, const std::wstring& name, const SYSTEMTIME& moment);

// Whether the key exists in the view its path gives (plain API).
[[nodiscard]] bool KeyExists(HKEY hive, const std::wstring& path);

} // namespace testing_support
