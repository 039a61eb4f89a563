// The scratch key of a test, made and removed with the plain registry API.
#include "support/ScratchKey.h"

#include "win/Text.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

namespace testing_support {

namespace {

// A path that holds "Wow6432Node", spelled exactly so, is opened in the 32-bit view; without it,
// the 64-bit view. The flag is always explicit, so the bitness of the test program does not decide
// which key a path means.
REGSAM ViewOf(const std::wstring& path)
{
    return path.find(L"Wow6432Node") != std::wstring::npos ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

} // namespace

bool KeyExists(HKEY hive, const std::wstring& path)
{
    win::UniqueKey key;
    // Success is the only answer that counts as existing: a key that is there but cannot be opened
    // for reading is reported as missing too.
    return ::RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | ViewOf(path), key.put()) == ERROR_SUCCESS;
}

// The view is worked out from m_path, not from the parameter, which has been moved from by then.
// This relies on m_path being declared before m_view in the class.
ScratchKey::ScratchKey(HKEY hive, std::wstring path) : m_hive(hive), m_path(std::move(path)), m_view(ViewOf(m_path))
{
    // The topmost missing key is what the cleanup removes, with everything below it.
    for (size_t end = m_path.find(L'\\');; end = m_path.find(L'\\', end + 1)) {
        // For "Software\Vendor\App" the prefixes are "Software", "Software\Vendor" and the whole
        // path, since substr with npos takes everything. If "Software\Vendor" is the first one
        // missing, it becomes m_createdTop.
        const std::wstring prefix = m_path.substr(0, end);
        if (!KeyExists(m_hive, prefix)) {
            m_createdTop = prefix;
            break;
        }
        // The whole path was just found, so m_createdTop stays empty and the destructor deletes
        // values only. Without this break, npos + 1 would wrap to 0 and the search would start
        // again.
        if (end == std::wstring::npos) {
            break;
        }
    }
    // Creates the missing parents as well, or opens the key when it exists. It has to follow the
    // search above, which would otherwise find nothing missing.
    const LSTATUS status = ::RegCreateKeyExW(m_hive, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | m_view, nullptr,
                                             m_key.put(), nullptr);
    EXPECT_EQ(status, ERROR_SUCCESS) << "cannot create the test key";
    m_namesBefore = Names();
}

ScratchKey::~ScratchKey()
{
    if (!m_createdTop.empty()) {
        // Found missing and removed through the same view, so a redirected parent cannot
        // make the path mean another key.
        m_key.reset();
        win::UniqueKey top;
        ::RegOpenKeyExW(m_hive, m_createdTop.c_str(), 0, KEY_ALL_ACCESS | m_view, top.put());
        // With no subkey name this empties the open key but leaves the key itself, so
        // RegDeleteKeyExW, which refuses a key that still has subkeys, can remove it afterwards.
        EXPECT_EQ(::RegDeleteTreeW(top.get(), nullptr), ERROR_SUCCESS);
        top.reset();
        EXPECT_EQ(::RegDeleteKeyExW(m_hive, m_createdTop.c_str(), m_view, 0), ERROR_SUCCESS);
        return;
    }
    // Names() has finished its list before the first deletion, so deleting cannot shift the
    // indexes of a running enumeration.
    for (const std::wstring& name : Names()) {
        if (std::find(m_namesBefore.begin(), m_namesBefore.end(), name) == m_namesBefore.end()) {
            ::RegDeleteValueW(m_key.get(), name.c_str());
        }
    }
}

void ScratchKey::Set(const std::wstring& name, DWORD type, const void* data, DWORD size) const
{
    ASSERT_EQ(::RegSetValueExW(m_key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

void ScratchKey::SetString(const std::wstring& name, const std::wstring& text, DWORD type) const
{
    // The size is in bytes and includes the terminating null: "ab" is stored as (2 + 1) * 2 = 6
    // bytes.
    Set(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void ScratchKey::DeleteValue(const std::wstring& name) const
{
    EXPECT_EQ(::RegDeleteValueW(m_key.get(), name.c_str()), ERROR_SUCCESS) << win::ToUtf8(name);
}

void ScratchKey::SetDword(const std::wstring& name, DWORD value) const
{
    Set(name, REG_DWORD, &value, sizeof(value));
}

std::optional<win::RegistryData> ScratchKey::Get(const std::wstring& name) const
{
    win::RegistryData data;
    DWORD size = 0;
    // The first call, without a buffer, asks only for the type and the size; the second fills a
    // buffer of that size.
    if (::RegQueryValueExW(m_key.get(), name.c_str(), nullptr, &data.type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    data.bytes.resize(size);
    if (::RegQueryValueExW(m_key.get(), name.c_str(), nullptr, &data.type, data.bytes.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::wstring> ScratchKey::Names() const
{
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        // Value names are limited to 16,383 characters, so the buffer holds any of them. The
        // length goes in as the capacity and comes back as the characters written without the
        // null, so it is set anew for each index.
        std::vector<wchar_t> name(32768);
        DWORD length = static_cast<DWORD>(name.size());
        if (::RegEnumValueW(m_key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(name.data(), length);
    }
}

std::vector<std::pair<std::wstring, std::wstring>> ScratchKey::StringValues() const
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (const std::wstring& name : Names()) {
        const auto data = Get(name);
        // Two bytes make one character and an odd last byte is dropped: 7 bytes give 3 characters.
        // A value that Get cannot read is still listed, with empty text.
        std::wstring text(data ? data->bytes.size() / 2 : 0, L'\0');
        if (!text.empty()) {
            std::copy_n(data->bytes.data(), text.size() * 2, reinterpret_cast<BYTE*>(text.data()));
        }
        // Cuts at the first null, so the 6 bytes of "ab" become 3 characters and then 2. Without a
        // null, find returns npos and min keeps the whole text.
        text.resize(std::min(text.size(), text.find(L'\0')));
        values.emplace_back(name, text);
    }
    return values;
}

FILETIME SetSwitchOffAt(const ScratchKey& switches, const std::wstring& name, const SYSTEMTIME& moment)
{
    FILETIME off{};
    EXPECT_TRUE(::SystemTimeToFileTime(&moment, &off));
    BYTE bytes[12] = {0x03};
    // The eight bytes of the FILETIME fill offsets 4 to 11; offsets 1 to 3 stay zero from the
    // initialiser.
    std::memcpy(bytes + 4, &off, sizeof(off));
    switches.Set(name, REG_BINARY, bytes, sizeof(bytes));
    return off;
}

} // namespace testing_support
