// A stand-in for the registry: passes every call to Wine's real registry, records the access
// each key was opened with, and fails the operations a test chose, on the key or value it chose.
#pragma once

#include "win/Registry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// EnumValue reads name and data at once: it fails with its own fault, with the EnumValueName
// fault of the key, or with the QueryValue fault of the value it read. OpenToChange fails only
// the opens and creates that ask to change the key, as a key the user may read but not change does.
enum class RegistryOp {
    Open,
    OpenToChange,
    Create,
    QueryInfo,
    EnumValueName,
    EnumValue,
    QueryValue,
    SetValue,
    DeleteValue,
};

struct RegistryFault {
    RegistryOp op;
    LSTATUS error;
    std::wstring keyPath;                  // empty: any key
    std::optional<std::wstring> valueName; // nothing: any value (or none, for key operations)
    int times = -1;                        // how many calls it fails before they succeed; -1: all
};

struct KeyOpen {
    HKEY parent;
    std::wstring path;
    REGSAM access;
};

class FaultyRegistry : public win::Registry {
public:
    FaultyRegistry() : m_scope(*this) {}

    // Makes every later `op` on that key (and value) fail with `error`.
    void Fail(RegistryOp op, LSTATUS error, std::wstring keyPath = {}, std::optional<std::wstring> valueName = {})
    {
        faults.push_back({op, error, std::move(keyPath), std::move(valueName)});
    }
    // Makes the next `times` calls fail, and the later ones succeed. ERROR_MORE_DATA, as the
    // registry itself, comes only to a QueryValue given a buffer: a value that keeps growing.
    void FailTimes(int times, RegistryOp op, LSTATUS error, std::wstring keyPath = {},
                   std::optional<std::wstring> valueName = {})
    {
        faults.push_back({op, error, std::move(keyPath), std::move(valueName), times});
    }
    int queries = 0;  // QueryValue calls, failed ones included

    LSTATUS OpenKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key) override;
    LSTATUS CreateKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key) override;
    LSTATUS QueryInfo(HKEY key, DWORD& valueCount, DWORD& maxNameLength, DWORD& maxDataBytes) override;
    LSTATUS EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength) override;
    LSTATUS EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                      DWORD& dataBytes) override;
    LSTATUS QueryValue(HKEY key, const std::wstring& name, DWORD* type, BYTE* data, DWORD& size) override;
    LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) override;
    LSTATUS DeleteValue(HKEY key, const std::wstring& name) override;

    std::vector<RegistryFault> faults;
    std::vector<KeyOpen> opens;  // every open and create asked for, in order, failed ones included

private:
    // Open or Create through the real registry, unless the test chose it to fail.
    LSTATUS Opened(RegistryOp op, HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key);
    [[nodiscard]] std::optional<LSTATUS> FaultFor(RegistryOp op, const std::wstring& keyPath,
                                                  const std::wstring* valueName, bool withBuffer = true);
    [[nodiscard]] std::wstring PathOf(HKEY key) const;

    std::map<HKEY, std::wstring> m_paths;  // open handles to the path they were opened by
    win::ScopedSeam<win::Registry> m_scope;
};

} // namespace testing_support
