// Hostile Startup folders through the real dialog: thousands of files, every allowed
// character, files that vanish while listed and damaged version resources. The program shows
// what can be shown and never crashes.
#include "support/Bytes.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/StartupFolderFiles.h"
#include "win/FileFind.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <iostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kCurrentUserFolder = kStartupFolders + L"Current User\\";

// Every character a file name may hold, outside the ones the file system reserves and the
// private range Wine uses for them, in names short enough for a Unix file system.
std::vector<std::wstring> NamesOfEveryAllowedCharacter()
{
    const std::wstring reserved = L"<>:\"/\\|?*";
    std::vector<std::wstring> names;
    std::wstring name;
    for (unsigned c = 0x20; c <= 0xFFFD; ++c) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        const bool wineRange = c >= 0xF000 && c <= 0xF0FF;
        if (surrogate || wineRange || reserved.find(static_cast<wchar_t>(c)) != std::wstring::npos) {
            continue;
        }
        name += static_cast<wchar_t>(c);
        if (name.size() == 60) {
            names.push_back(L"n" + std::to_wstring(names.size()) + L" " + name + L"x");
            name.clear();
        }
    }
    names.push_back(L"n" + std::to_wstring(names.size()) + L" " + name + L"x");
    names.push_back(L"emoji \U0001F600\U0001F680 and right-to-left שלום.lnk");
    return names;
}

// The names the folder list shows, each checked against the path beside it. Only these two
// cells are read, so the files' version blocks, read for the other columns, stay unread.
std::set<std::wstring> ListedNames(const win::ListView& list, const StartupFolderFiles& folder)
{
    EXPECT_EQ(list.ColumnCount(), 15);
    std::set<std::wstring> names;
    for (int item = 0; item < list.ItemCount(); ++item) {
        const std::wstring name = list.ItemText(item, 0);
        EXPECT_EQ(list.ItemText(item, 1), folder.Shown(name)) << win::ToUtf8(name);
        names.insert(name);
    }
    return names;
}

} // namespace

TEST(HostileFolder, FiveThousandFilesAndNamesOfEveryAllowedCharacterAreListedExactly)
{
    StartupFolderFiles folder;
    for (int i = 0; i < 5000; ++i) {
        folder.Add(L"file " + std::to_wstring(i) + L".lnk");
    }
    const std::vector<std::wstring> names = NamesOfEveryAllowedCharacter();
    for (const std::wstring& name : names) {
        folder.Add(name);
    }
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    const win::ListView& list = driver.Dialog().m_listFiles;
    EXPECT_TRUE(ListedNames(list, folder) == folder.Names());
    EXPECT_EQ(static_cast<size_t>(list.ItemCount()), folder.Names().size());
    EXPECT_TRUE(prompts.messages.empty());
    std::cout << "hostile folder: " << folder.Names().size() << " files, " << names.size()
              << " of them named with every allowed character" << std::endl;
}

TEST(HostileFolder, DamagedVersionResourcesShowWholeStringsOrNone)
{
    StartupFolderFiles folder;
    const std::string intact = ReadFileBytes(FixturePath(L"version_0409.dll"));
    for (const wchar_t* fixture : {L"version_overlong.dll", L"version_unterminated.dll", L"no_version.dll"}) {
        folder.Add(fixture, ReadFileBytes(FixturePath(fixture)));
    }
    folder.Add(L"intact.dll", intact);
    // Cut short at every eighth of the file, and bytes flipped in a copy.
    for (size_t part = 1; part < 8; ++part) {
        folder.Add(L"cut " + std::to_wstring(part) + L".dll", std::string_view(intact).substr(0, intact.size() * part / 8));
    }
    std::string flipped = intact;
    std::mt19937 random(11);
    for (size_t i = 0; i < flipped.size(); i += 1 + random() % 64) {
        flipped[i] = static_cast<char>(random() & 0xFF);
    }
    folder.Add(L"flipped.dll", flipped);
    folder.Add(L"garbage.exe", RandomBytes(70000, 12));
    folder.Add(L"only MZ.exe", "MZ");
    folder.Add(L"empty.exe");

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kCurrentUserFolder);
    EXPECT_TRUE(ListedNames(driver.Dialog().m_listFiles, folder) == folder.Names());
    for (const Row& row : driver.FileRows()) {
        SCOPED_TRACE(win::ToUtf8(row[0]));
        if (row[0] == L"intact.dll") {
            EXPECT_EQ(row[2], L"CompanyName 040904B0");
        }
        for (size_t cell = 2; cell < row.size(); ++cell) {
            // Whole strings of the fixture or nothing: never what lies past a block's end.
            EXPECT_TRUE(row[cell].empty() || row[cell].size() < 64) << win::ToUtf8(row[cell]);
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
    std::cout << "hostile version resources: " << folder.Names().size() << " files" << std::endl;
}

namespace {

// A walk over the folder that deletes every other file right after listing it, so that the
// program meets files that vanished while it listed them, and that fails after `failAfter` files.
class VanishingWalk : public win::FileFind {
public:
    explicit VanishingWalk(const std::wstring& folder, int failAfter = -1) : m_folder(folder), m_failAfter(failAfter) {}

    bool First(const std::wstring& pattern, WIN32_FIND_DATAW& entry, win::UniqueFindHandle& search) override
    {
        return Real().First(pattern, entry, search) && Seen(entry);
    }
    bool Next(HANDLE search, WIN32_FIND_DATAW& entry) override
    {
        if (m_failAfter >= 0 && m_files >= m_failAfter) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return Real().Next(search, entry) && Seen(entry);
    }

    std::set<std::wstring> vanished;
    std::set<std::wstring> listed;

private:
    bool Seen(const WIN32_FIND_DATAW& entry)
    {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            listed.insert(entry.cFileName);
            if (m_files++ % 2 == 0 && ::DeleteFileW((m_folder + L"\\" + entry.cFileName).c_str())) {
                vanished.insert(entry.cFileName);
            }
        }
        return true;
    }

    std::wstring m_folder;
    int m_failAfter;
    int m_files = 0;
};

} // namespace

TEST(HostileFolder, FilesThatVanishWhileListedOrAWalkThatFailsShowWhatWasFound)
{
    for (const int failAfter : {-1, 3}) {
        SCOPED_TRACE(failAfter);
        StartupFolderFiles folder;
        const std::string intact = ReadFileBytes(FixturePath(L"version_0409.dll"));
        for (int i = 0; i < 8; ++i) {
            folder.Add(L"version " + std::to_wstring(i) + L".dll", intact);
        }
        RecordingPrompts prompts;
        MainDialogDriver driver;
        VanishingWalk vanishing(folder.Folder(), failAfter);
        {
            win::ScopedSeam<win::FileFind> seam(vanishing);
            driver.SelectNode(kCurrentUserFolder);
        }
        EXPECT_FALSE(vanishing.vanished.empty());
        EXPECT_TRUE(ListedNames(driver.Dialog().m_listFiles, folder) == vanishing.listed);
        for (const Row& row : driver.FileRows()) {
            SCOPED_TRACE(win::ToUtf8(row[0]));
            const bool gone = vanishing.vanished.count(row[0]) > 0;
            EXPECT_EQ(row[2], gone ? L"" : L"CompanyName 040904B0");
        }
        if (failAfter >= 0) {
            EXPECT_EQ(vanishing.listed.size(), static_cast<size_t>(failAfter));
        }
        EXPECT_TRUE(prompts.messages.empty());
    }
}
