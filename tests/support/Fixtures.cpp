// The fixture folder, from the environment every test program is given.
#include "support/Fixtures.h"

#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace testing_support {

std::wstring FixturePath(const std::wstring& fileName)
{
    wchar_t dir[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"NOLT_FIXTURE_DIR", dir, MAX_PATH);
    EXPECT_GT(length, 0u) << "NOLT_FIXTURE_DIR is not set";
    std::wstring path(dir, std::min<DWORD>(length, MAX_PATH));
    // The build directory is a Unix path; Wine shows the Unix root as drive Z:.
    if (!path.empty() && path.front() == L'/') {
        path = L"Z:" + path;
    }
    return win::ReplaceAll(path, L"/", L"\\") + L"\\" + fileName;
}

} // namespace testing_support
