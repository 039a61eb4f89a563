// Reading each profile through the readers the dialog uses, under that user's roots.
#include "cli/AllUsers.h"

#include "disabled/DisabledStore.h"
#include "entries/Read.h"
#include "entries/Users.h"
#include "win/Files.h"
#include "win/Text.h"
#include "win/UserProfiles.h"

#include <algorithm>

namespace cli {

namespace {

constexpr wchar_t kDefaultStartup[] = L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
constexpr wchar_t kDefaultAppData[] = L"AppData\\Roaming";

void Read(ListingRows& rows, std::vector<std::wstring>& unreadable, const std::vector<const locations::Node*>& leaves,
          const entries::StoreSnapshot& store, const entries::UserRoot& root, const entries::UserRef& user)
{
    const std::vector<entries::LocationError> errors = entries::ReadLocationsInChunks(
        leaves, store, root, [&](entries::Rows& chunk) { rows.Take(chunk, user); });
    for (const entries::LocationError& error : errors) {
        std::wstring text = entries::ErrorText(error);
        if (user) {
            text += L" (user " + user->name + L")";
        }
        unreadable.push_back(std::move(text));
    }
}

// The user's store, only loaded: nothing is made or locked in their folder.
entries::StoreSnapshot UserStore(HKEY hive, const win::UserProfile& profile)
{
    std::wstring folder = win::UserShellFolder(hive, profile, L"AppData", kDefaultAppData);
    if (!win::IsDirectory(folder)) {
        // A user who never logged on, or whose roaming folder is elsewhere: no store to read,
        // unlike the process's own store, whose folder missing means a drive that is gone.
        return entries::StoreSnapshot::Of(std::nullopt, 0);
    }
    const std::wstring path = win::ReplaceAll(std::move(folder), L"\\", L"/") + disabled::kStoreFolderName +
                              disabled::kStoreFileName;
    DWORD error = 0;
    std::optional<disabled::DisabledStore> store = disabled::DisabledStore::Load(path, error);
    return entries::StoreSnapshot::Of(std::move(store), error);
}

void ListProfile(ListingRows& rows, std::vector<std::wstring>& unreadable, const win::UserProfile& profile,
                 const std::vector<const locations::Node*>& own)
{
    const entries::UserRef user = entries::UserOfSid(profile.sid);
    const win::UserHive hive = win::OpenUserHive(profile);
    std::vector<const locations::Node*> readable = own;
    if (!hive.Ok()) {
        unreadable.push_back(L"Could not read the registry of user " + user->name + L" (" +
                                     win::Quoted(hive.file) + L"): " +
                                     win::SystemErrorText(static_cast<DWORD>(hive.error)));
        // Their folder and store are still theirs to list; only the hive's keys are left out.
        std::erase_if(readable, [](const locations::Node* leaf) { return entries::IsInUserHive(*leaf); });
    }
    entries::UserRoot root;
    root.currentUser = hive.key.get();
    root.startupFolder = win::UserShellFolder(hive.key.get(), profile, L"Startup", kDefaultStartup);
    const entries::StoreSnapshot store = UserStore(hive.key.get(), profile);
    Read(rows, unreadable, readable, store, root, user);
}

} // namespace

std::vector<std::wstring> ListAllUsers(const std::vector<const locations::Node*>& leaves, const ChunkWriter& write)
{
    std::vector<const locations::Node*> machine;
    std::vector<const locations::Node*> own;
    for (const locations::Node* leaf : leaves) {
        (entries::IsPerUser(*leaf) ? own : machine).push_back(leaf);
    }
    ListingRows rows(write);
    std::vector<std::wstring> unreadable;
    // The machine's locations once, without any user's store: its marks are each user's own.
    Read(rows, unreadable, machine, entries::StoreSnapshot{}, entries::UserRoot{}, nullptr);
    if (!own.empty()) {
        std::vector<win::UserProfile> profiles;
        if (const LSTATUS error = win::ListUserProfiles(profiles); error != ERROR_SUCCESS) {
            unreadable.push_back(L"Could not read the list of user profiles: " +
                                 win::SystemErrorText(static_cast<DWORD>(error)));
        }
        for (const win::UserProfile& profile : profiles) {
            ListProfile(rows, unreadable, profile, own);
        }
    }
    return unreadable;
}

} // namespace cli
