// The user's record of the last look for one test: none when the test starts, and none again
// when it ends, so that no test sees another's look.
#pragma once

#include "entries/LastSeen.h"
#include "support/Bytes.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <string_view>

namespace testing_support {

class ScopedLastSeenFile {
public:
    ScopedLastSeenFile() : m_path(entries::UserLastSeenFile().value_or(L""))
    {
        EXPECT_FALSE(m_path.empty()) << "no application-data folder";
        Remove();
    }
    ~ScopedLastSeenFile() { Remove(); }
    ScopedLastSeenFile(const ScopedLastSeenFile&) = delete;
    ScopedLastSeenFile& operator=(const ScopedLastSeenFile&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    void WriteBytes(std::string_view bytes) const { EXPECT_EQ(win::Files::Real().WriteNewFile(m_path, bytes), 0u); }
    [[nodiscard]] std::string Bytes() const { return ReadFileBytes(m_path); }
    [[nodiscard]] std::optional<entries::SeenRecord> Read() const { return entries::ReadSeenRecord(m_path); }
    void Remove() const
    {
        ::DeleteFileW(m_path.c_str());
        ::DeleteFileW((m_path + win::kReplacementSuffix).c_str());
    }

private:
    std::wstring m_path;
};

// Whether the record holds an entry of that name.
inline bool Holds(const entries::SeenRecord& record, const std::wstring& name)
{
    for (const entries::SeenEntry& entry : record.entries) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

} // namespace testing_support
