// The startup tasks of the packaged apps installed for a user, as typed rows: found through the
// user's package repository and each package's manifest, with the state Windows keeps for each.
#pragma once

#include "entries/PackagedTask.h"
#include "entries/Read.h"
#include "locations/StartupTaskState.h"

#include <windows.h>

#include <string>
#include <vector>

namespace entries {

// Said above a list of packaged apps' startup tasks.
inline constexpr wchar_t kPackagedAppsNote[] =
    L"Windows does not document where it keeps packaged apps' startup tasks: a state that does not fit what is known "
    L"of it is shown as Unknown and never written.";

// A package of the repository whose tasks cannot be listed, and why.
struct PackageProblem {
    std::wstring fullName;
    std::wstring reason;  // "its manifest C:\...\AppxManifest.xml could not be read: ..."
};

struct PackagedTasksRead {
    std::vector<PackagedTask> rows;        // package after package in the repository's order
    std::vector<PackageProblem> problems;  // the other packages are still listed
    DWORD error = 0;                       // the repository itself could not be listed
};

[[nodiscard]] PackagedTasksRead ReadPackagedTasks(HKEY currentUser = HKEY_CURRENT_USER);

// The Packaged Apps leaf's rows: a task a row, and a row for each package that could not be
// read, saying why. Read under the root's HKEY_CURRENT_USER.
[[nodiscard]] LocationRead ReadPackagedTaskRows(const locations::Node& leaf, const UserRoot& root = {});

// Disable or Enable of the task (locations::SetTaskEnabled): a task without a family name or
// task id, or a package that could not be read, is refused as a state not understood.
[[nodiscard]] locations::TaskChange SetPackagedTaskEnabled(const PackagedTask& task, bool enable,
                                                           HKEY currentUser = HKEY_CURRENT_USER);

} // namespace entries
