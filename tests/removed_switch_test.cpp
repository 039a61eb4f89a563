// Remove takes Windows' startup switch of each removed entry with it, after the entry is gone:
// only the entry's own value, and only one we understand; one left behind is named.
#include "locations/Catalogue.h"
#include "locations/StartupSwitch.h"
#include "res/resource.h"
#include "support/ConsoleProgram.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

using testing_support::MainDialogDriver;
using testing_support::ScratchKey;

namespace {

// Removes startup entries through the console program and then through the main dialog, and looks
// at what is left in the registry and on disk. Both tests fill a Run key and the matching switch
// key by hand, run the remove command, then check the keys and the exact message. The console test
// mixes entries with a readable switch, an unreadable one and none; the dialog test removes a
// registry value first and a Startup folder file second.
const std::wstring kEnabledLeaf = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
const std::wstring kRunSwitches = std::wstring(locations::kStartupApprovedKey) + L"\\Run";
// SYSTEMTIME puts the day of the week third: 5 is Friday, and 25 is the day of the month.
const SYSTEMTIME kMoment{2026, 12, 5, 25, 8, 30, 0, 0};

} // namespace

TEST(RemovedSwitches, TheConsolesRemoveDeletesTheSwitchesItUnderstandsAndNamesTheOthers)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kRunSwitches);
    run.SetString(L"Off", L"C:\\off.exe");
    run.SetString(L"Odd", L"C:\\odd.exe");
    run.SetString(L"Bare", L"C:\\bare.exe");
    run.SetString(L"Kept", L"C:\\kept.exe");
    testing_support::SetSwitchOffAt(switches, L"Off", kMoment);
    // A DWORD is a kind of value the program does not interpret: the entry still goes, its switch
    // stays, and the exit code becomes 1.
    switches.SetDword(L"Odd", 1);
    testing_support::SetSwitchOffAt(switches, L"Kept", kMoment);
    testing_support::SetSwitchOffAt(switches, L"Orphan", kMoment);

    const auto run1 = testing_support::RunConsoleProgram(
        {L"remove", L"--location", kEnabledLeaf, L"--name", L"Off", L"--name", L"Odd", L"--name", L"Bare", L"--yes"});
    EXPECT_EQ(run1.exitCode, 1) << "a switch left behind is named";
    // The whole error output is compared, so "Off", whose switch was deleted, and "Bare", which
    // had none, must add no line.
    EXPECT_EQ(win::FromUtf8(run1.error),
              L"\"Odd\": removed, but its Windows startup switch \"Odd\" in "
              L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"
              L" holds a value of a kind we do not know, so it was left as it was.\n");
    EXPECT_FALSE(run.Get(L"Off"));
    EXPECT_FALSE(run.Get(L"Odd"));
    EXPECT_FALSE(switches.Get(L"Off")) << "gone with its entry";
    EXPECT_TRUE(switches.Get(L"Odd")) << "a value we do not know is left";
    EXPECT_TRUE(switches.Get(L"Kept")) << "the switch of an entry not removed";
    EXPECT_TRUE(switches.Get(L"Orphan")) << "nobody's but the removed entries' own switches";
}

TEST(RemovedSwitches, TheDialogsRemoveDeletesTheSwitchOfARegistryEntryAndOfAStartupFile)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kRunSwitches);
    run.SetString(L"Off", L"C:\\off.exe");
    testing_support::SetSwitchOffAt(switches, L"Off", kMoment);
    testing_support::RecordingPrompts prompts;
    // Two answers per Remove, yes to the question and OK to the result; the file's Remove below
    // needs the second pair.
    prompts.answers = {IDYES, IDOK, IDYES, IDOK};
    MainDialogDriver driver;
    driver.SelectNode(kEnabledLeaf + L"\\");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_REMOVE);
    EXPECT_FALSE(run.Get(L"Off"));
    EXPECT_FALSE(switches.Get(L"Off"));
    EXPECT_EQ(prompts.LastText(), L"1 entry deleted successfully: \"Off\".");

    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, FALSE));
    const std::wstring file = std::wstring(folder) + L"\\Removed.bat";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog lists the folder.
    std::ofstream(std::filesystem::path(file)) << "@echo off\r\n";
    ScratchKey fileSwitches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\StartupFolder");
    // A file's switch is named by its file name with the extension, not by its path, and lies
    // under StartupFolder instead of Run.
    testing_support::SetSwitchOffAt(fileSwitches, L"Removed.bat", kMoment);
    driver.SelectNode(L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User\\");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listFiles);
    prompts.messages.clear();
    driver.Command(ID_EDIT_REMOVE);
    EXPECT_EQ(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(fileSwitches.Get(L"Removed.bat"));
    EXPECT_EQ(prompts.LastText(), L"1 of 1 entry deleted successfully.");
}
