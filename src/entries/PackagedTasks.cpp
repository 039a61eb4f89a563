// Listing packaged apps' startup tasks.
#include "entries/PackagedTasks.h"

#include "locations/AppManifest.h"
#include "locations/PackageRepository.h"
#include "win/Handles.h"
#include "win/Text.h"

namespace entries {

namespace {

// An empty relative path gives an empty result, so a task without a program does not get the bare
// folder as its path. "C:\App" with "bin/a.exe" gives "C:\App\bin\a.exe"; slashes inside the
// folder itself are left alone.
std::wstring InFolder(const std::wstring& folder, const std::wstring& relative)
{
    if (relative.empty()) {
        return {};
    }
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (separated ? L"" : L"\\") + win::ReplaceAll(relative, L"/", L"\\");
}

std::wstring ManifestProblem(const std::wstring& path, const locations::ManifestRead& read)
{
    // The reader's own reason comes first; the system's text for the error code is used only when
    // there is none.
    const std::wstring why = read.reason.empty() ? win::SystemErrorTextOf(read.error) : read.reason;
    return L"its manifest " + path + L" could not be read: " + why;
}

// The package must have a root folder, which is dereferenced here without a test:
// ReadPackagedTasks passes over packages that have none.
PackagedTask TaskOf(const locations::InstalledPackage& package, const locations::AppManifest& manifest,
                      const locations::DeclaredStartupTask& task, HKEY currentUser)
{
    const auto text = [&](const std::wstring& written) {
        return locations::ManifestText(written, package.fullName, manifest.identityName);
    };
    PackagedTask row;
    row.fullName = package.fullName;
    row.familyName = locations::FamilyNameOf(package.fullName).value_or(L"");
    row.packageFolder = *package.rootFolder;
    row.appId = task.appId;
    // The first name that is not empty wins: the application's, then the package's, then the
    // identity name.
    row.appName = text(!task.appDisplayName.empty() ? task.appDisplayName
                       : !manifest.displayName.empty() ? manifest.displayName
                                                       : manifest.identityName);
    row.taskId = task.taskId;
    row.taskName = text(task.displayName);
    row.executable = InFolder(row.packageFolder, task.executable);
    row.entryPoint = task.entryPoint;
    row.enabledByDefault = task.enabledByDefault;
    // The state is looked up by family name and task id together. If either is empty there is
    // nothing to look up, and the row says Unknown with an error of its own.
    if (row.familyName.empty() || row.taskId.empty()) {
        row.state.state = locations::TaskState::Unknown;
        row.state.error = ERROR_INVALID_NAME;
    } else {
        row.state = locations::ReadTaskState(row.familyName, row.taskId, currentUser);
    }
    return row;
}

} // namespace

// A package that cannot be read becomes a problem and the loop goes on, so one bad manifest does
// not hide the tasks of the others. An error of the listing itself is passed on beside whatever
// packages it returned.
PackagedTasksRead ReadPackagedTasks(HKEY currentUser)
{
    PackagedTasksRead read;
    const locations::PackageListing listing = locations::ListInstalledPackages(currentUser);
    read.error = static_cast<DWORD>(listing.error);
    // The parser is a COM object; on a thread that has COM already this only counts once more.
    const win::ComScope com;
    for (const locations::InstalledPackage& package : listing.packages) {
        if (!package.rootFolder) {
            read.problems.push_back({package.fullName, std::wstring(L"it has no ") + locations::kPackageRootValue});
            continue;
        }
        const std::wstring manifestPath = InFolder(*package.rootFolder, locations::kManifestFile);
        const locations::ManifestRead manifest = locations::ReadAppManifest(manifestPath);
        if (!manifest.manifest) {
            read.problems.push_back({package.fullName, ManifestProblem(manifestPath, manifest)});
            continue;
        }
        for (const locations::DeclaredStartupTask& task : manifest.manifest->tasks) {
            read.rows.push_back(TaskOf(package, *manifest.manifest, task, currentUser));
        }
    }
    return read;
}

namespace {

PlaceRow PlaceRowOf(const locations::Node& leaf, PackagedTask task)
{
    PlaceRow row;
    row.location = &leaf;
    row.name = task.appName;
    row.command = task.executable;
    row.details.Edit().keyPath = locations::TaskStateKey(task.familyName, task.taskId);
    // Moved last, because the name, the command and the key path above are read from it.
    row.task = std::move(task);
    return row;
}

// Stands for the package as a whole: the full name serves as its name, the key path is the
// package's own in the repository, and the command stays empty. With `problem` set, StartsAtLogon
// gives no answer for it.
PlaceRow ProblemRowOf(const locations::Node& leaf, const PackageProblem& problem)
{
    PlaceRow row;
    row.location = &leaf;
    row.name = problem.fullName;
    row.details.Edit().keyPath = std::wstring(locations::kPackageRepositoryKey) + L"\\" + problem.fullName;
    PackagedTask task;
    task.fullName = problem.fullName;
    task.familyName = locations::FamilyNameOf(problem.fullName).value_or(L"");
    task.problem = problem.reason;
    task.state.state = locations::TaskState::Unknown;
    row.task = std::move(task);
    return row;
}

} // namespace

// Task rows come first, then one row for each package with a problem. The tasks are moved out of
// the reading, which is why it is not const.
LocationRead ReadPackagedTaskRows(const locations::Node& leaf, const UserRoot& root)
{
    PackagedTasksRead tasks = ReadPackagedTasks(root.currentUser);
    LocationRead read;
    read.error = tasks.error;
    for (PackagedTask& task : tasks.rows) {
        read.rows.emplace_back(PlaceRowOf(leaf, std::move(task)));
    }
    for (const PackageProblem& problem : tasks.problems) {
        read.rows.emplace_back(ProblemRowOf(leaf, problem));
    }
    return read;
}

locations::TaskChange SetPackagedTaskEnabled(const PackagedTask& task, bool enable, HKEY currentUser)
{
    if (!task.problem.empty() || task.familyName.empty() || task.taskId.empty()) {
        // Refused before anything is written. The state goes back as the row had it, and the error
        // is ERROR_SUCCESS since no system call failed: the caller has to look at the outcome, not
        // at the error alone.
        return {locations::TaskChangeOutcome::UnknownState, task.state, ERROR_SUCCESS};
    }
    return locations::SetTaskEnabled(task.familyName, task.taskId, enable, currentUser);
}

} // namespace entries
