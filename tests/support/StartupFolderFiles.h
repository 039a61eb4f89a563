// Files a test puts into a real Startup folder of the prefix (the current user's or all users'),
// removed again, the newest first, when it ends.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class StartupFolderFiles {
public:
    // FOLDERID_Startup or FOLDERID_CommonStartup. A folder the prefix lacks is made, and removed
    // again at the end; a folder the test finds stays.
    explicit StartupFolderFiles(const KNOWNFOLDERID& folder = FOLDERID_Startup);
    ~StartupFolderFiles();
    StartupFolderFiles(const StartupFolderFiles&) = delete;
    StartupFolderFiles& operator=(const StartupFolderFiles&) = delete;

    [[nodiscard]] const std::wstring& Folder() const { return m_folder; }
    [[nodiscard]] std::wstring Path(const std::wstring& name) const { return m_folder + L"\\" + name; }
    // The path as the folder list's File Path cell shows it: "/" between the folders.
    [[nodiscard]] std::wstring Shown(const std::wstring& name) const;

    // Each returns the path it made and fails the test when it cannot make it, or when something
    // of that name is there already (the test would then list what it did not put there).
    // A name may reach into a subfolder made before: "Sub\\inner.txt".
    std::wstring Add(const std::wstring& name, std::string_view bytes = {});
    std::wstring CopyFixture(const std::wstring& fixture, const std::wstring& name);
    std::wstring Shortcut(const std::wstring& name, const std::wstring& target, const std::wstring& arguments = {});
    std::wstring Subfolder(const std::wstring& name);

    // The files (not subfolders) the test put there so far, by the names it gave.
    [[nodiscard]] const std::set<std::wstring>& Names() const { return m_names; }

private:
    struct Created {
        std::wstring path;
        bool folder;
    };

    std::wstring m_folder;
    std::vector<Created> m_created;  // in the order made; the Startup folder itself first, if made
    std::set<std::wstring> m_names;
};

} // namespace testing_support
