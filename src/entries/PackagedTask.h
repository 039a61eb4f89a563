// One startup task of a packaged app as a row carries it: the app, the program, and the state
// Windows keeps for it (see docs/PACKAGED-APPS.md).
#pragma once

#include "locations/StartupTaskState.h"

#include <optional>
#include <string>

namespace entries {

struct PackagedTask {
    std::wstring fullName;       // the package's, as its repository key is named
    std::wstring familyName;     // derived from the full name; empty when it does not have the form of one
    std::wstring packageFolder;  // PackageRootFolder
    std::wstring appId;          // its application's Id in the manifest
    std::wstring appName;        // its application's display name, resolved; else the package's
    std::wstring taskId;
    std::wstring taskName;       // the task's display name, resolved
    std::wstring executable;     // the full path of the program the task starts
    std::wstring entryPoint;
    bool enabledByDefault = false;   // the manifest's Enabled
    locations::TaskStateRead state;  // Unknown when there is no family name or task id to find it by
    // Why the package's tasks could not be listed; the row then stands for the package itself.
    std::wstring problem;

    // Whether Windows starts it at logon; nothing when the state is not understood.
    [[nodiscard]] std::optional<bool> StartsAtLogon() const noexcept
    {
        return problem.empty() ? locations::StartsAtLogon(state.state, enabledByDefault) : std::nullopt;
    }
};

} // namespace entries
