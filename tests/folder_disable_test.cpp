// Disable and Enable of Startup-folder files through the real dialog: the file moves into its
// folder's disabled subfolder and back, byte for byte with its times, the "Disabled Entries"
// node lists it, and a file of the same name in the way is never written over unless the user
// says Yes (No the default).
#include "folders/DisabledFiles.h"
#include "locations/StartupSwitch.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/RowNames.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

using namespace testing_support;

namespace {

const std::wstring kUserFolder = kStartupFolders + L"Current User\\";
const std::wstring kDisabledUserFolder = kDisabled + L"Startup Folders\\Current User\\";

FILETIME WriteTimeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << win::ToUtf8(path);
    return data.ftLastWriteTime;
}

void SetWriteTime(const std::wstring& path, FILETIME time)
{
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
    ::CloseHandle(file);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The disabled subfolder, removed with what a failed test left in it.
struct DisabledFolder {
    explicit DisabledFolder(const StartupFolderFiles& startup) : path(folders::DisabledSubfolder(startup.Folder())) {}
    ~DisabledFolder()
    {
        for (const wchar_t* name : {L"Tool.lnk", L"Note.txt"}) {
            ::DeleteFileW((path + L"\\" + name).c_str());
        }
        ::RemoveDirectoryW(path.c_str());
    }
    std::wstring In(const std::wstring& name) const { return path + L"\\" + name; }
    std::wstring path;
};

} // namespace

TEST(FolderDisableEnable, AFileGoesIntoTheDisabledSubfolderAndBackWithItsBytesAndTimes)
{
    StartupFolderFiles startup;
    startup.Add(L"Tool.lnk", "shortcut bytes");
    startup.Add(L"Note.txt", "note");
    const FILETIME written{0x12345678, 0x01D00000};
    SetWriteTime(startup.Path(L"Tool.lnk"), written);
    const DisabledFolder disabledFolder(startup);
    // The file's switch, off since a moment: out of the folder is what keeps it from starting,
    // so the switch stays as the user set it, through both moves.
    ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\StartupFolder");
    std::vector<BYTE> off(locations::kSwitchBytes, 0);
    off[0] = 0x03;
    off[4] = 0x5A;
    switches.Set(L"Tool.lnk", REG_BINARY, off.data(), static_cast<DWORD>(off.size()));
    RecordingPrompts prompts;
    MainDialogDriver driver;

    driver.SelectNode(kUserFolder);
    SelectNamed(driver.Dialog().m_listFiles, {L"Tool.lnk"});
    driver.Command(ID_EDIT_DISABLE);
    EXPECT_EQ(prompts.LastText(), L"Selected items are disabled successfully.");
    EXPECT_FALSE(Exists(startup.Path(L"Tool.lnk")));
    EXPECT_EQ(ReadFileBytes(disabledFolder.In(L"Tool.lnk")), "shortcut bytes");
    const FILETIME whileDisabled = WriteTimeOf(disabledFolder.In(L"Tool.lnk"));
    EXPECT_EQ(::CompareFileTime(&written, &whileDisabled), 0);
    EXPECT_EQ(SortedNames(driver.FileRows()), (std::vector<std::wstring>{L"Note.txt"})) << "the view is read again";

    driver.SelectNode(kDisabledUserFolder);
    EXPECT_TRUE(driver.IsShown(IDC_LIST_FILES));
    EXPECT_EQ(SortedNames(driver.FileRows()), (std::vector<std::wstring>{L"Tool.lnk"}));
    ASSERT_TRUE(switches.Get(L"Tool.lnk"));
    EXPECT_EQ(switches.Get(L"Tool.lnk")->bytes, off);
    prompts.messages.clear();
    SelectNamed(driver.Dialog().m_listFiles, {L"Tool.lnk"});
    driver.Command(ID_EDIT_ENABLE);
    EXPECT_TRUE(prompts.messages.empty()) << win::ToUtf8(prompts.AllText());
    EXPECT_EQ(ReadFileBytes(startup.Path(L"Tool.lnk")), "shortcut bytes");
    const FILETIME afterEnable = WriteTimeOf(startup.Path(L"Tool.lnk"));
    EXPECT_EQ(::CompareFileTime(&written, &afterEnable), 0);
    EXPECT_FALSE(Exists(disabledFolder.In(L"Tool.lnk")));
    EXPECT_TRUE(driver.FileRows().empty());
    ASSERT_TRUE(switches.Get(L"Tool.lnk"));
    EXPECT_EQ(switches.Get(L"Tool.lnk")->bytes, off);
}

// A file of the same name in the way, in the disabled subfolder (Disable) or come back into
// the Startup folder (Enable): asked with No the default; No keeps both as they are, Yes puts
// the moved one in its place.
TEST(FolderDisableEnable, AFileOfTheSameNameIsReplacedOnlyAfterYes)
{
    struct Case {
        const char* what;
        UINT command;
        int answer;
    };
    const Case cases[] = {
        {"Disable, No", ID_EDIT_DISABLE, IDNO},
        {"Disable, Yes", ID_EDIT_DISABLE, IDYES},
        {"Enable, No", ID_EDIT_ENABLE, IDNO},
        {"Enable, Yes", ID_EDIT_ENABLE, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool disable = c.command == ID_EDIT_DISABLE;
        StartupFolderFiles startup;
        const DisabledFolder disabledFolder(startup);
        ASSERT_TRUE(::CreateDirectoryW(disabledFolder.path.c_str(), nullptr));
        const std::wstring from = disable ? startup.Path(L"Note.txt") : disabledFolder.In(L"Note.txt");
        const std::wstring to = disable ? disabledFolder.In(L"Note.txt") : startup.Path(L"Note.txt");
        const std::wstring toFolder = disable ? disabledFolder.path : startup.Folder();
        ASSERT_EQ(win::Files::Real().WriteNewFile(from, "moved"), 0u);
        ASSERT_EQ(win::Files::Real().WriteNewFile(to, "already there"), 0u);
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        MainDialogDriver driver;
        driver.SelectNode(disable ? kUserFolder : kDisabledUserFolder);
        SelectNamed(driver.Dialog().m_listFiles, {L"Note.txt"});
        driver.Command(c.command);
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages[0].text,
                  L"A file named \"Note.txt\" is already in \"" + toFolder + L"\".\n\nReplace it with the one being moved?");
        EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
        if (c.answer == IDNO) {
            EXPECT_EQ(prompts.LastText(), std::wstring(L"Not every selected entry could be ") +
                                              (disable ? L"disabled" : L"enabled") +
                                              L":\n\"Note.txt\": you chose to keep the file of that name.");
            EXPECT_EQ(ReadFileBytes(from), "moved");
            EXPECT_EQ(ReadFileBytes(to), "already there");
        } else {
            EXPECT_EQ(prompts.messages.size(), disable ? 2u : 1u) << "Enable says nothing when all went";
            EXPECT_FALSE(Exists(from));
            EXPECT_EQ(ReadFileBytes(to), "moved");
        }
        ::DeleteFileW(startup.Path(L"Note.txt").c_str());
    }
}
