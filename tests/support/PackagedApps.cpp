// Making packaged apps for a test.
#include "support/PackagedApps.h"

#include "locations/PackageRepository.h"
#include "locations/StartupTaskState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace testing_support {

// Builds packaged apps from registry keys under HKEY_CURRENT_USER and folders on disk. The install
// methods differ in what they leave out, and all of them end in AddKey, which keeps the package's
// key in m_packages for as long as the fixture lives. SetState and State use separate keys found
// by family name and task id, and do not check that such a package was installed.
std::string ManifestXml(const std::string& name, const std::string& applications, const std::string& displayName)
{
    // The XML declaration must be the very first characters, so the literal opens with it. The
    // arguments are inserted unescaped: an ampersand in a name has to arrive as an entity.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10"
         xmlns:uap="http://schemas.microsoft.com/appx/manifest/uap/windows10"
         xmlns:uap5="http://schemas.microsoft.com/appx/manifest/uap/windows10/5"
         xmlns:desktop="http://schemas.microsoft.com/appx/manifest/desktop/windows10"
         xmlns:rescap="http://schemas.microsoft.com/appx/manifest/foundation/windows10/restrictedcapabilities"
         IgnorableNamespaces="uap uap5 desktop rescap">
  <Identity Name=")" + name + R"(" Publisher="CN=Contoso" Version="1.2.3.0" ProcessorArchitecture="x64"/>
  <Properties>
    <DisplayName>)" + displayName + R"(</DisplayName>
    <PublisherDisplayName>Contoso</PublisherDisplayName>
    <Logo>Assets\StoreLogo.png</Logo>
  </Properties>
  <Applications>
)" + applications + R"(
  </Applications>
</Package>
)";
}

PackagedApps::PackagedApps()
    : m_repository(HKEY_CURRENT_USER, locations::kPackageRepositoryKey),
      m_states(HKEY_CURRENT_USER, locations::kPackageStateKey),
      m_folders("packages")
{
}

std::wstring PackagedApps::FolderFor(const std::wstring& fullName) const
{
    const std::wstring folder = m_folders.File(fullName.c_str());
    // An existing folder is no error, so the same full name gets the same folder again.
    std::filesystem::create_directories(folder);
    return folder;
}

void PackagedApps::AddKey(const std::wstring& fullName, const std::optional<std::wstring>& folder)
{
    // Held by pointer, so growth of the vector moves pointers and leaves the key objects in place.
    auto key = std::make_unique<ScratchKey>(HKEY_CURRENT_USER, std::wstring(locations::kPackageRepositoryKey) + L"\\" + fullName);
    // Without a folder the value is absent altogether, not stored as an empty string.
    if (folder) {
        key->SetString(locations::kPackageRootValue, *folder);
    }
    key->SetString(L"PackageID", fullName);
    m_packages.push_back(std::move(key));
}

std::wstring PackagedApps::Install(const std::wstring& fullName, const std::string& manifest)
{
    const std::wstring folder = FolderFor(fullName);
    // Binary mode keeps the manifest's bytes and line ends as given. The stream closes on return,
    // so the file is to be read only after that.
    std::ofstream file(std::filesystem::path(folder) / locations::kManifestFile, std::ios::binary);
    file << manifest;
    EXPECT_TRUE(file.good()) << "cannot write the manifest";
    AddKey(fullName, folder);
    return folder;
}

void PackagedApps::InstallWithoutFolder(const std::wstring& fullName)
{
    AddKey(fullName, std::nullopt);
}

std::wstring PackagedApps::InstallWithoutManifest(const std::wstring& fullName)
{
    const std::wstring folder = FolderFor(fullName);
    AddKey(fullName, folder);
    return folder;
}

// Type and bytes are stored as passed, so a test can also record a State that is not a DWORD.
void PackagedApps::SetState(const std::wstring& familyName, const std::wstring& taskId, DWORD type,
                            const void* data, DWORD size) const
{
    win::UniqueKey key;
    // Creates the key with any missing parents, or opens it if it is there, so no earlier call is
    // needed.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, locations::TaskStateKey(familyName, taskId).c_str(), 0, nullptr,
                                0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), locations::kTaskStateValue, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

void PackagedApps::SetState(const std::wstring& familyName, const std::wstring& taskId, DWORD state) const
{
    // A state of 2 is stored as the four bytes 02 00 00 00.
    SetState(familyName, taskId, REG_DWORD, &state, sizeof(state));
}

std::optional<win::RegistryData> PackagedApps::State(const std::wstring& familyName, const std::wstring& taskId) const
{
    win::UniqueKey key;
    // A missing key and a missing value both read as nothing.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, locations::TaskStateKey(familyName, taskId).c_str(), 0, KEY_QUERY_VALUE,
                        key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer this call reports only type and size; the second call fills the bytes. An
    // empty value comes back with no bytes, which differs from nothing.
    if (::RegQueryValueExW(key.get(), locations::kTaskStateValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    win::RegistryData value{type, std::vector<BYTE>(size)};
    ::RegQueryValueExW(key.get(), locations::kTaskStateValue, nullptr, &type, value.bytes.data(), &size);
    return value;
}

} // namespace testing_support
