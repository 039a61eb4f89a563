// The registry stand-in: real calls, recorded opens, chosen faults.
#include "support/FaultyRegistry.h"

namespace testing_support {

// Decides for each registry call whether a chosen fault answers it or the real registry does.
// Calls name keys by handle but faults name them by path, so Opened stores the path of each handle
// it hands out and PathOf looks it up for later calls. FaultFor picks the first matching fault in
// the order they were added and uses up one of its times. A key must therefore be opened through
// this object before a fault tied to its path can strike.
std::optional<LSTATUS> FaultyRegistry::FaultFor(RegistryOp op, const std::wstring& keyPath,
                                                const std::wstring* valueName, bool withBuffer)
{
    for (RegistryFault& fault : faults) {
        const bool keyMatches = fault.keyPath.empty() || fault.keyPath == keyPath;
        const bool valueMatches = !fault.valueName || (valueName != nullptr && *fault.valueName == *valueName);
        // ERROR_MORE_DATA is passed over when the caller only asks for the size, so that query
        // still reaches the real registry and uses up none of the fault's times.
        const bool applies = withBuffer || fault.error != ERROR_MORE_DATA;
        if (fault.op == op && keyMatches && valueMatches && applies && fault.times != 0) {
            // A limited fault counts down to 0 and then no longer matches: 2 fails two calls and
            // lets the third through. The negative default is never lowered, so it fails them all.
            if (fault.times > 0) {
                --fault.times;
            }
            return fault.error;
        }
    }
    return std::nullopt;
}

std::wstring FaultyRegistry::PathOf(HKEY key) const
{
    const auto found = m_paths.find(key);
    // A handle not opened here gives an empty path, which only a fault without a key path can
    // match.
    return found == m_paths.end() ? std::wstring() : found->second;
}

LSTATUS FaultyRegistry::Opened(RegistryOp op, HKEY parent, const std::wstring& path, REGSAM access,
                               win::UniqueKey& key)
{
    opens.push_back({parent, path, access});
    std::optional<LSTATUS> error = FaultFor(op, path, nullptr);
    // The fault for the operation itself goes first; OpenToChange is consulted only if that one
    // did not strike. A create counts as a change whatever access it asks for.
    if (!error && (op == RegistryOp::Create || (access & KEY_SET_VALUE) != 0)) {
        error = FaultFor(RegistryOp::OpenToChange, path, nullptr);
    }
    if (error) {
        // Drops whatever handle the caller passed in, so a failed open leaves no key to use by
        // mistake.
        key.reset();
        return *error;
    }
    const LSTATUS status = op == RegistryOp::Create ? Real().CreateKey(parent, path, access, key)
                                                    : Real().OpenKey(parent, path, access, key);
    if (status == ERROR_SUCCESS) {
        // Closing a key is not seen here. When Windows reuses a handle value, this assignment
        // replaces the old path. The parent is not part of the path, so equal paths under
        // different parents share their faults.
        m_paths[key.get()] = path;
    }
    return status;
}

LSTATUS FaultyRegistry::OpenKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key)
{
    return Opened(RegistryOp::Open, parent, path, access, key);
}

LSTATUS FaultyRegistry::CreateKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key)
{
    return Opened(RegistryOp::Create, parent, path, access, key);
}

LSTATUS FaultyRegistry::QueryInfo(HKEY key, DWORD& valueCount, DWORD& maxNameLength, DWORD& maxDataBytes)
{
    if (const auto error = FaultFor(RegistryOp::QueryInfo, PathOf(key), nullptr)) {
        return *error;
    }
    return Real().QueryInfo(key, valueCount, maxNameLength, maxDataBytes);
}

LSTATUS FaultyRegistry::EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength)
{
    if (const auto error = FaultFor(RegistryOp::EnumValueName, PathOf(key), nullptr)) {
        return *error;
    }
    return Real().EnumValueName(key, index, name, nameLength);
}

LSTATUS FaultyRegistry::EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                                  DWORD& dataBytes)
{
    const std::wstring path = PathOf(key);
    for (const RegistryOp op : {RegistryOp::EnumValue, RegistryOp::EnumValueName}) {
        if (const auto error = FaultFor(op, path, nullptr)) {
            return *error;
        }
    }
    // The real read comes first because a QueryValue fault is matched by value name, known only
    // afterwards. When it strikes, the caller's buffers are already filled despite the error.
    const LSTATUS status = Real().EnumValue(key, index, name, nameLength, type, data, dataBytes);
    if (status == ERROR_SUCCESS) {
        const std::wstring read(name, nameLength);
        if (const auto error = FaultFor(RegistryOp::QueryValue, path, &read)) {
            return *error;
        }
    }
    return status;
}

LSTATUS FaultyRegistry::QueryValue(HKEY key, const std::wstring& name, DWORD* type, BYTE* data, DWORD& size)
{
    ++queries;
    // A null `data` marks a size query, which FaultFor treats differently for ERROR_MORE_DATA.
    if (const auto error = FaultFor(RegistryOp::QueryValue, PathOf(key), &name, data != nullptr)) {
        return *error;
    }
    return Real().QueryValue(key, name, type, data, size);
}

LSTATUS FaultyRegistry::SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size)
{
    // The fault is returned before the real call, so a failed write leaves the registry unchanged.
    if (const auto error = FaultFor(RegistryOp::SetValue, PathOf(key), &name)) {
        return *error;
    }
    return Real().SetValue(key, name, type, data, size);
}

LSTATUS FaultyRegistry::DeleteValue(HKEY key, const std::wstring& name)
{
    if (const auto error = FaultFor(RegistryOp::DeleteValue, PathOf(key), &name)) {
        return *error;
    }
    return Real().DeleteValue(key, name);
}

} // namespace testing_support
