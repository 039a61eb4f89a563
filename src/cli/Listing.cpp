// Reading each location as its view does: the registry key in its view, the store section,
// the Startup folder with every file's version strings.
#include "cli/Listing.h"

#include "disabled/DisabledStore.h"
#include "folders/StartupFolder.h"
#include "locations/RegistryReader.h"
#include "report/StartupColumn.h"
#include "win/Files.h"
#include "win/Text.h"

#include <optional>

namespace cli {

namespace {

std::wstring Unreadable(const locations::Leaf& leaf, unsigned long error)
{
    return L"Could not read " + win::Quoted(leaf.path) + L": " + win::SystemErrorText(error);
}

void AddEntryRows(Listing& listing, const locations::Leaf& leaf, const locations::NameDataList& values,
                  const wchar_t* status, const std::vector<locations::WindowsStartupCell>& startup)
{
    const locations::RegistryLocation& location = *leaf.registry;
    for (size_t i = 0; i < values.size(); ++i) {
        const locations::WindowsStartupCell cell = i < startup.size() ? startup[i] : locations::WindowsStartupCell{};
        listing.rows.push_back({leaf.path, report::RowForm::Registry,
                                locations::EntryRowCells(values[i], location.rootText, location.typeText, status,
                                                         location.keyPath, cell.text),
                                cell.portableText});
    }
}

void ListRegistry(Listing& listing, const locations::Leaf& leaf)
{
    locations::NameDataList values;
    if (const LSTATUS error = locations::ReadLocationValues(*leaf.registry, values); error != ERROR_SUCCESS) {
        listing.unreadable.push_back(Unreadable(leaf, static_cast<unsigned long>(error)));
        return;
    }
    AddEntryRows(listing, leaf, values, locations::kStatusEnabled, report::LiveStartupCells(*leaf.registry, values));
}

// The store is read once for all its sections; without an application-data folder there is no
// store, so nothing is disabled.
class StoreReader {
public:
    void List(Listing& listing, const locations::Leaf& leaf)
    {
        if (!m_loaded) {
            Load();
        }
        if (m_error != 0) {
            listing.unreadable.push_back(Unreadable(leaf, m_error));
            return;
        }
        if (m_store) {
            const locations::NameDataList stored = m_store->ReadSection(locations::StoreSection(*leaf.registry));
            AddEntryRows(listing, leaf, stored, locations::kStatusDisabled,
                         report::StoredStartupCells(*leaf.registry, stored));
        }
    }

private:
    void Load()
    {
        m_loaded = true;
        if (const auto path = disabled::GetDisabledStorePath()) {
            m_store = disabled::DisabledStore::Load(*path, m_error);
        }
    }

    bool m_loaded = false;
    DWORD m_error = 0;
    std::optional<disabled::DisabledStore> m_store;
};

void ListFolder(Listing& listing, const locations::Leaf& leaf)
{
    const auto folder = win::SpecialFolderPath(leaf.folder->csidl);
    if (!folder) {
        return;
    }
    std::vector<std::wstring> files;
    if (const DWORD error = folders::ListStartupFolder(files, *folder); error != 0 && !win::IsMissingFileError(error)) {
        listing.unreadable.push_back(Unreadable(leaf, error));
        return;
    }
    const std::vector<locations::WindowsStartupCell> startup = report::FolderFileStartupCells(*leaf.folder, files);
    for (size_t i = 0; i < files.size(); ++i) {
        folders::FolderRow cells = folders::FolderRowCells(files[i]);
        std::optional<std::wstring> portable;
        if (i < startup.size()) {
            cells[folders::kFolderColumnWindowsStartup] = startup[i].text;
            portable = startup[i].portableText;
        }
        listing.rows.push_back({leaf.path, report::RowForm::Folder, {cells.begin(), cells.end()}, portable});
    }
}

} // namespace

Listing ListLocations(const std::vector<const locations::Leaf*>& leaves)
{
    Listing listing;
    StoreReader store;
    for (const locations::Leaf* leaf : leaves) {
        if (leaf->folder != nullptr) {
            ListFolder(listing, *leaf);
        } else if (leaf->side == locations::Side::Disabled) {
            store.List(listing, *leaf);
        } else {
            ListRegistry(listing, *leaf);
        }
    }
    return listing;
}

} // namespace cli
