// The fixture folder, from the environment every test program is given; shortcuts through the shell.
#include "support/Fixtures.h"

#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>

namespace testing_support {

std::wstring PathFromEnvironment(const wchar_t* variable)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(variable, value, MAX_PATH);
    EXPECT_GT(length, 0u) << win::ToUtf8(variable) << " is not set";
    std::wstring path(value, std::min<DWORD>(length, MAX_PATH));
    // The build directory is a Unix path; Wine shows the Unix root as drive Z:.
    if (!path.empty() && path.front() == L'/') {
        path = L"Z:" + path;
    }
    return win::ReplaceAll(path, L"/", L"\\");
}

std::wstring FixturePath(const std::wstring& fileName)
{
    return PathFromEnvironment(L"NOLT_FIXTURE_DIR") + L"\\" + fileName;
}

void CreateShortcut(const std::wstring& shortcut, const std::wstring& target, const std::wstring& arguments)
{
    IShellLinkW* link = nullptr;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                reinterpret_cast<void**>(&link)));
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    IPersistFile* file = nullptr;
    HRESULT saved = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(saved)) {
        saved = file->Save(shortcut.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    ASSERT_HRESULT_SUCCEEDED(saved);
}

} // namespace testing_support
