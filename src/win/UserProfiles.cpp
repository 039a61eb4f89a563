// The profile list, the users' hives and their shell folders.
#include "win/UserProfiles.h"

#include "win/CommandLine.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <array>

namespace win {

namespace {

// Real users' SIDs: local and domain accounts, and Entra ID (Azure AD) accounts.
constexpr std::array<const wchar_t*, 2> kUserSidPrefixes{L"S-1-5-21-", L"S-1-12-1-"};

constexpr wchar_t kUserShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// A profile-list key named "<SID>.bak" is the old profile Windows set aside when it gave the user
// a temporary one: the SID's own key is the user's.
bool IsUserSid(std::wstring_view sid)
{
    for (const wchar_t* prefix : kUserSidPrefixes) {
        if (StartsWithNoCase(sid, prefix)) {
            return sid.find_first_not_of(L"0123456789-", std::wstring_view(prefix).size()) == std::wstring_view::npos;
        }
    }
    return false;
}

// Every %USERPROFILE%, in any case, as `folder`.
std::wstring WithProfileFolder(std::wstring text, const std::wstring& folder)
{
    static constexpr std::wstring_view kVariable = L"%USERPROFILE%";
    for (size_t at = FoldCase(text).find(kVariable); at != std::wstring::npos;
         at = FoldCase(text).find(kVariable, at + folder.size())) {
        text.replace(at, kVariable.size(), folder);
    }
    return text;
}

// A string value's text up to its first zero; empty when it is not there or not a string.
std::wstring StringValue(HKEY key, const std::wstring& name)
{
    RegistryData data;
    if (ReadValue(key, name, data) != ERROR_SUCCESS || (data.type != REG_SZ && data.type != REG_EXPAND_SZ)) {
        return {};
    }
    std::wstring text(data.bytes.size() / sizeof(wchar_t), L'\0');
    std::copy(data.bytes.begin(), data.bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
              reinterpret_cast<BYTE*>(text.data()));
    return text.substr(0, text.find(L'\0'));
}

std::wstring Expanded(const std::wstring& text)
{
    std::wstring expanded;
    return ExpandEnvironment(text, expanded) == 0 ? expanded : text;
}

} // namespace

LSTATUS ListUserProfiles(std::vector<UserProfile>& profiles)
{
    UniqueKey list;
    if (const LSTATUS opened = OpenKey(HKEY_LOCAL_MACHINE, kProfileListKey, KEY_READ | KEY_WOW64_64KEY, list);
        opened != ERROR_SUCCESS) {
        return opened;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};  // a key name is at most 255 characters
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS status = ::RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            return ERROR_SUCCESS;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (!IsUserSid(name)) {
            continue;
        }
        UniqueKey profile;
        if (OpenKey(list.get(), name, KEY_QUERY_VALUE, profile) != ERROR_SUCCESS) {
            continue;  // a profile gone while the list is read
        }
        const std::wstring folder = StringValue(profile.get(), L"ProfileImagePath");
        if (!folder.empty()) {
            profiles.push_back({name, Expanded(folder)});
        }
    }
}

UserHive OpenUserHive(const UserProfile& profile)
{
    UserHive hive;
    if (OpenKey(HKEY_USERS, profile.sid, KEY_READ, hive.key) == ERROR_SUCCESS) {
        return hive;
    }
    hive.file = profile.folder + L"\\NTUSER.DAT";
    // A private load of the hive: no name under HKEY_USERS, unloaded with the last handle, and
    // opened KEY_READ, so nothing is written into the user's hive.
    HKEY key = nullptr;
    hive.error = ::RegLoadAppKeyW(hive.file.c_str(), &key, KEY_READ, REG_PROCESS_APPKEY, 0);
    if (hive.error != ERROR_SUCCESS) {
        return hive;
    }
    hive.key.reset(key);
    // Asked once before any location is read, so a hive that opened but cannot be read is
    // named once as the user's, not as each of their keys (Wine answers a private load with
    // a handle that is no key: see docs/WINE.md).
    hive.error = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
    if (hive.error != ERROR_SUCCESS) {
        hive.key.reset();
    }
    return hive;
}

std::wstring UserShellFolder(HKEY hive, const UserProfile& profile, const wchar_t* name, const wchar_t* fallback)
{
    UniqueKey folders;
    std::wstring folder;
    if (hive != nullptr && OpenKey(hive, kUserShellFoldersKey, KEY_QUERY_VALUE, folders) == ERROR_SUCCESS) {
        folder = StringValue(folders.get(), name);
    }
    if (folder.empty()) {
        return profile.folder + L'\\' + fallback;
    }
    // The value is written for the user's own environment: their profile, not this process's.
    return Expanded(WithProfileFolder(std::move(folder), profile.folder));
}

} // namespace win
