// Packaged apps installed the way Windows records them for the user, for a test: the package
// repository's keys naming folders that hold a manifest the test wrote, and the State values of
// their startup tasks. Everything is removed when it ends.
#pragma once

#include "support/ScratchKey.h"
#include "support/TempFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A Windows 10 manifest of package `name` (publisher "CN=Contoso") declaring `applications`,
// the XML of its <Application> elements with every namespace prefix of the schema bound.
[[nodiscard]] std::string ManifestXml(const std::string& name, const std::string& applications,
                                      const std::string& displayName = "Contoso Package");

class PackagedApps {
public:
    PackagedApps();
    PackagedApps(const PackagedApps&) = delete;
    PackagedApps& operator=(const PackagedApps&) = delete;

    // The package's folder, holding `manifest` as AppxManifest.xml (as UTF-8 bytes), and its
    // repository key naming the folder. Returns the folder.
    std::wstring Install(const std::wstring& fullName, const std::string& manifest);
    // A repository key with no PackageRootFolder.
    void InstallWithoutFolder(const std::wstring& fullName);
    // A repository key naming a folder that holds no manifest. Returns the folder.
    std::wstring InstallWithoutManifest(const std::wstring& fullName);

    void SetState(const std::wstring& familyName, const std::wstring& taskId, DWORD type, const void* data,
                  DWORD size) const;
    void SetState(const std::wstring& familyName, const std::wstring& taskId, DWORD state) const;
    // The State value as stored, or nothing.
    [[nodiscard]] std::optional<win::RegistryData> State(const std::wstring& familyName,
                                                         const std::wstring& taskId) const;

private:
    std::wstring FolderFor(const std::wstring& fullName) const;
    void AddKey(const std::wstring& fullName, const std::optional<std::wstring>& folder);

    // The two keys first: the packages' keys below them go before them, and the state keys the
    // test or the program makes go with theirs.
    ScratchKey m_repository;
    ScratchKey m_states;
    TempFolder m_folders;
    std::vector<std::unique_ptr<ScratchKey>> m_packages;
};

} // namespace testing_support
