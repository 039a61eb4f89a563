// The user's application-data folder, where the store lives, as the user's "User Shell
// Folders" key places it (redirected, or on a share), read without the shell.
#include "disabled/DisabledStore.h"
#include "support/ScratchKey.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>

using namespace testing_support;

namespace {

constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring Expanded(const std::wstring& text)
{
    std::wstring expanded(32768, L'\0');
    expanded.resize(::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), 32768) - 1);
    return expanded;
}

} // namespace

TEST(KnownFolders, TheStoreFollowsTheUsersShellFolders)
{
    const ScratchKey folders(HKEY_CURRENT_USER, kUserShellFolders);
    folders.SetString(L"AppData", L"%USERPROFILE%\\Redirected Roaming", REG_EXPAND_SZ);
    EXPECT_EQ(win::KnownFolderPath(FOLDERID_RoamingAppData), Expanded(L"%USERPROFILE%\\Redirected Roaming"));
    std::wstring storeFolder = Expanded(L"%USERPROFILE%\\Redirected Roaming");
    for (wchar_t& c : storeFolder) {
        c = c == L'\\' ? L'/' : c;
    }
    EXPECT_EQ(disabled::GetDisabledStoreFolder(), storeFolder + disabled::kStoreFolderName);

    folders.SetString(L"AppData", L"\\\\server\\share\\roaming");
    EXPECT_EQ(win::KnownFolderPath(FOLDERID_RoamingAppData), L"\\\\server\\share\\roaming");
}
