// The startup tasks of the packaged apps installed for a user, as typed rows: found through the
// user's package repository and each package's manifest, with the state Windows keeps for each.
#pragma once

#include "entries/Rows.h"
#include "locations/StartupTaskState.h"

#include <windows.h>

#include <string>
#include <vector>

namespace entries {

struct PackagedTaskRow {
    const locations::Node* location = nullptr;
    std::wstring fullName;       // the package's, as its repository key is named
    std::wstring familyName;     // derived from the full name; empty when it does not have the form of one
    std::wstring packageFolder;  // PackageRootFolder
    std::wstring appName;        // its application's display name, resolved; else the package's
    std::wstring taskId;
    std::wstring taskName;       // the task's display name, resolved
    std::wstring executable;     // the full path of the program the task starts
    std::wstring entryPoint;
    bool enabledByDefault = false;     // the manifest's Enabled
    locations::TaskStateRead state;    // Unknown when there is no family name to find it by
    UserRef user;

    // Whether Windows starts it at logon; nothing when the state is not understood.
    [[nodiscard]] std::optional<bool> StartsAtLogon() const noexcept
    {
        return locations::StartsAtLogon(state.state, enabledByDefault);
    }
};

// A package of the repository whose tasks cannot be listed, and why.
struct PackageProblem {
    std::wstring fullName;
    std::wstring reason;  // "its manifest C:\...\AppxManifest.xml could not be read: ..."
};

struct PackagedTasksRead {
    std::vector<PackagedTaskRow> rows;     // package after package in the repository's order
    std::vector<PackageProblem> problems;  // the other packages are still listed
    DWORD error = 0;                       // the repository itself could not be listed
};

[[nodiscard]] PackagedTasksRead ReadPackagedTasks(HKEY currentUser = HKEY_CURRENT_USER);

// Disable or Enable of the row's task (locations::SetTaskEnabled): a row without a family name
// is refused as a state not understood.
[[nodiscard]] locations::TaskChange SetPackagedTaskEnabled(const PackagedTaskRow& row, bool enable,
                                                           HKEY currentUser = HKEY_CURRENT_USER);

} // namespace entries
