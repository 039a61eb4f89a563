// Listing packaged apps' startup tasks.
#include "entries/PackagedTasks.h"

#include "locations/AppManifest.h"
#include "locations/PackageRepository.h"
#include "win/Handles.h"
#include "win/Text.h"

namespace entries {

namespace {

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
    const std::wstring why = read.reason.empty() ? win::SystemErrorTextOf(read.error) : read.reason;
    return L"its manifest " + path + L" could not be read: " + why;
}

PackagedTaskRow RowOf(const locations::InstalledPackage& package, const locations::AppManifest& manifest,
                      const locations::DeclaredStartupTask& task, HKEY currentUser)
{
    const auto text = [&](const std::wstring& written) {
        return locations::ManifestText(written, package.fullName, manifest.identityName);
    };
    PackagedTaskRow row;
    row.fullName = package.fullName;
    row.familyName = locations::FamilyNameOf(package.fullName).value_or(L"");
    row.packageFolder = *package.rootFolder;
    row.appName = text(!task.appDisplayName.empty() ? task.appDisplayName
                       : !manifest.displayName.empty() ? manifest.displayName
                                                       : manifest.identityName);
    row.taskId = task.taskId;
    row.taskName = text(task.displayName);
    row.executable = InFolder(row.packageFolder, task.executable);
    row.entryPoint = task.entryPoint;
    row.enabledByDefault = task.enabledByDefault;
    if (row.familyName.empty() || row.taskId.empty()) {
        row.state.state = locations::TaskState::Unknown;
        row.state.error = ERROR_INVALID_NAME;
    } else {
        row.state = locations::ReadTaskState(row.familyName, row.taskId, currentUser);
    }
    return row;
}

} // namespace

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
            read.rows.push_back(RowOf(package, *manifest.manifest, task, currentUser));
        }
    }
    return read;
}

locations::TaskChange SetPackagedTaskEnabled(const PackagedTaskRow& row, bool enable, HKEY currentUser)
{
    if (row.familyName.empty() || row.taskId.empty()) {
        return {locations::TaskChangeOutcome::UnknownState, row.state, ERROR_SUCCESS};
    }
    return locations::SetTaskEnabled(row.familyName, row.taskId, enable, currentUser);
}

} // namespace entries
