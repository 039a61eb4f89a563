// The console program's disable, enable and remove, run as built under Wine: entries moved as
// the dialog moves them, the rows it refuses or that need a question left where they are and
// named with exit code 1, --yes answering the questions; and, through the registry seam, an
// entry the user may not change.
#include "disabled/DisabledStore.h"
#include "folders/DisabledFiles.h"
#include "locations/Catalogue.h"
#include "locations/StartupSwitch.h"
#include "support/ConsoleProgram.h"
#include "support/FaultyRegistry.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

using namespace testing_support;

namespace {

const std::wstring kRunKey = locations::kRunKey64;
// This path and the next one lack the last backslash. The program prints locations with it, so the
// expected messages add it.
const std::wstring kEnabled = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
const std::wstring kDisabled = L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
// The store keeps its lines under the full registry path of their key. StoreLines writes this
// heading and Stored looks under it, so both have to use the same text.
const std::wstring kSection = L"HKEY_CURRENT_USER\\" + kRunKey;

std::string U8(const std::wstring& text) { return win::ToUtf8(text); }

bool Holds(const std::string& text, const std::wstring& part) { return text.find(U8(part)) != std::string::npos; }

// gtest builds a new fixture for each test. The console program meets the same state from outside,
// through the real Run key and the store file, so the helpers look at those and not at anything
// the program reports.
class ConsoleChanges : public ::testing::Test {
protected:
    // Reads the file again on each call, so it sees what a program run has changed since the last
    // one. No line gives nullopt, which is not the same as a line with empty data.
    [[nodiscard]] std::optional<std::wstring> Stored(const std::wstring& name) const
    {
        for (const auto& line : disabled::ReadDisabledSection(store.Path(), kSection)) {
            if (line.name == name) {
                return line.data;
            }
        }
        return std::nullopt;
    }
    // Compares names exactly, while the registry itself ignores case. An entry that came back
    // spelled differently would therefore count as missing.
    [[nodiscard]] std::optional<std::wstring> Live(const std::wstring& name) const
    {
        for (const auto& [valueName, data] : run.StringValues()) {
            if (valueName == name) {
                return data;
            }
        }
        return std::nullopt;
    }
    // The caller ends its own lines with a line break. An empty argument leaves a section with its
    // heading and no entries.
    void StoreLines(const std::wstring& lines) const { store.WriteText(L"[" + kSection + L"]\r\n" + lines); }

    ScratchKey run{HKEY_CURRENT_USER, kRunKey};
    ScopedStoreFile store;
};

} // namespace

TEST_F(ConsoleChanges, DisableThenEnableMovesEveryNamedEntryAndSaysWhereItIsNow)
{
    // A comma, quotes and a surrogate pair in one name: it has to survive the command line, the
    // store file and the UTF-8 output unchanged.
    const std::wstring tool = L"Tool, \"v2\" \xD83D\xDE00";
    run.SetString(tool, L"\"C:\\Tools\\tool.exe\" /a,b");
    run.SetString(L"Other", L"other.exe");
    // Not named on the command line, so it shows that a disable leaves the rest of its location
    // alone.
    run.SetString(L"Untouched", L"untouched.exe");

    const ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\Run");
    // Gives the first byte of a 12-byte value, and -1 when the value is absent or has another
    // size. No byte can be -1, so the two outcomes cannot be confused.
    const auto switchByte = [&switches](const std::wstring& name) {
        const auto value = switches.Get(name);
        return value && value->bytes.size() == 12 ? int{value->bytes[0]} : -1;
    };
    // "other" is typed in lower case but the value is "Other": names are matched without regard to
    // case, and the message below shows the registry's spelling.
    const ConsoleRun disable = RunConsoleProgram({L"disable", L"--location", kEnabled, L"--name", tool, L"--name", L"other"});
    EXPECT_EQ(disable.exitCode, 0) << disable.error;
    EXPECT_EQ(disable.error, "");
    EXPECT_EQ(disable.out, U8(L"\"" + tool + L"\": disabled, now in \"" + kDisabled + L"\\\".\n\"Other\": disabled, now in \"" +
                              kDisabled + L"\\\".\n"));
    EXPECT_FALSE(Live(tool));
    EXPECT_FALSE(Live(L"Other"));
    EXPECT_EQ(Live(L"Untouched"), L"untouched.exe");
    EXPECT_EQ(Stored(tool), L"\"C:\\Tools\\tool.exe\" /a,b");
    EXPECT_EQ(Stored(L"Other"), L"other.exe");
    EXPECT_EQ(switchByte(tool), 0x03) << "Windows' switch follows the disable, as in the dialog";

    // The location ends in a backslash this time, where the disable above had none; both forms are
    // accepted. Since the tool alone is named, "Other" must still be in the store afterwards.
    const ConsoleRun enable = RunConsoleProgram({L"enable", L"--location", kDisabled + L"\\", L"--name", tool});
    EXPECT_EQ(enable.exitCode, 0) << enable.error;
    EXPECT_EQ(enable.out, U8(L"\"" + tool + L"\": enabled, now in \"" + kEnabled + L"\\\".\n"));
    EXPECT_EQ(Live(tool), L"\"C:\\Tools\\tool.exe\" /a,b");
    EXPECT_FALSE(Stored(tool));
    EXPECT_EQ(Stored(L"Other"), L"other.exe");
    EXPECT_EQ(switchByte(tool), -1) << "no switch before Disable, none after Enable";
}

// Where the dialog would ask, the entry stays and is named; --yes answers Yes.
TEST_F(ConsoleChanges, AQuestionIsAnsweredNoUnlessYesIsGiven)
{
    // An empty string stands for "not there" in the before and after fields alike, which fits the
    // value_or(L"") in expect. A case therefore cannot describe an entry that exists with empty
    // data.
    struct Case {
        const char* what;
        const wchar_t* verb;
        std::wstring location;
        std::wstring liveBefore;    // empty: no value
        std::wstring storedBefore;  // empty: no line
        std::wstring liveAfterNo, storedAfterNo, liveAfterYes, storedAfterYes;
        const wchar_t* why;
    };
    // In the first case the registry holds new.exe and the store old.exe. Without --yes both stay;
    // with it the live value goes and the stored line becomes new.exe. The second case is the same
    // clash in the other direction.
    const Case cases[] = {
        {"disable over a stored line", L"disable", kEnabled, L"new.exe", L"old.exe", L"new.exe", L"old.exe", L"",
         L"new.exe", L"a disabled entry of that name is already stored (--yes replaces it). It stays enabled, in the registry."},
        {"enable over a live value", L"enable", kDisabled, L"live.exe", L"stored.exe", L"live.exe", L"stored.exe",
         L"stored.exe", L"", L"the registry already holds a value of that name (--yes replaces it). It stays disabled, in the store."},
        {"remove", L"remove", kEnabled, L"gone.exe", L"", L"gone.exe", L"", L"", L"",
         L"removing cannot be undone, and --yes is not given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so whatever the last one left has to go first: the first
        // case, for example, ends with new.exe in the store. The result of the delete is ignored,
        // because the value may not exist.
        const auto set = [this](const std::wstring& live, const std::wstring& stored) {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey.c_str(), L"Asked");
            if (!live.empty()) {
                run.SetString(L"Asked", live);
            }
            StoreLines(stored.empty() ? L"" : L"Asked=" + stored + L"\r\n");
        };
        const auto expect = [this](const std::wstring& live, const std::wstring& stored) {
            EXPECT_EQ(Live(L"Asked").value_or(L""), live);
            EXPECT_EQ(Stored(L"Asked").value_or(L""), stored);
        };
        set(c.liveBefore, c.storedBefore);
        // This run must change nothing, also because the --yes run below starts from what it
        // leaves, without another call of set.
        const ConsoleRun no = RunConsoleProgram({c.verb, L"--location", c.location, L"--name", L"Asked"});
        EXPECT_EQ(no.exitCode, 1);
        EXPECT_EQ(no.out, "");
        // The bare verb is enough, being the start of the word in the message: "not disable" is
        // found in "not disabled", and "not remove" in "not removed".
        EXPECT_TRUE(Holds(no.error, std::wstring(L"\"Asked\": not ") + c.verb)) << no.error;
        EXPECT_TRUE(Holds(no.error, c.why)) << no.error;
        expect(c.liveAfterNo, c.storedAfterNo);

        const ConsoleRun yes = RunConsoleProgram({c.verb, L"--location", c.location, L"--name", L"Asked", L"--yes"});
        EXPECT_EQ(yes.exitCode, 0) << yes.error;
        EXPECT_EQ(yes.error, "");
        expect(c.liveAfterYes, c.storedAfterYes);
    }
}

TEST_F(ConsoleChanges, ARefusedOrMissingEntryIsNamedWhileTheOthersAreStillMoved)
{
    // The registry allows "=" in a value name, but a store line is written as name=data, so the
    // name a=b could not be told from a name "a" whose data starts with "b=".
    run.SetString(L"a=b", L"equals.exe");
    run.SetString(L"Fine", L"fine.exe");
    // The entry that can be moved comes last, after a refused and a missing one, so it is reached
    // only if neither of them ends the run.
    const ConsoleRun result =
        RunConsoleProgram({L"disable", L"--location", kEnabled, L"--name", L"a=b", L"--name", L"Missing", L"--name", L"Fine"});
    // One failure among the named entries is enough for exit code 1, although "Fine" was moved.
    // Successes go to the standard output and failures to the error output.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.error, L"\"a=b\": not disabled: its name contains \"=\". It stays enabled, in the registry."))
        << result.error;
    EXPECT_TRUE(Holds(result.error, L"\"Missing\": not found in \"" + kEnabled + L"\\\".")) << result.error;
    EXPECT_TRUE(Holds(result.out, L"\"Fine\": disabled")) << result.out;
    EXPECT_EQ(Live(L"a=b"), L"equals.exe");
    EXPECT_FALSE(Live(L"Fine"));
    EXPECT_EQ(Stored(L"Fine"), L"fine.exe");
}

TEST(ConsoleRemove, AStartupFolderFileGoesOnlyWithYes)
{
    wchar_t folder[MAX_PATH] = {};
    // TRUE has the folder created when it is missing, as it may be in a new Wine prefix. The
    // buffer needs MAX_PATH characters, because the call is not told its size.
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE));
    const std::wstring file = std::wstring(folder) + L"\\Notes, old.txt";
    // Stops the test on failure: without the file, the last check that it is gone would pass for
    // nothing.
    ASSERT_EQ(win::Files::Real().WriteNewFile(file, "notes"), 0u);
    const std::wstring location = L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User";

    // The name is spelled in another case and --yes is missing. The file has to outlast this run,
    // as the next one removes it.
    const ConsoleRun no = RunConsoleProgram({L"remove", L"--location", location, L"--name", L"notes, OLD.txt"});
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_TRUE(win::IsExistingFile(file));
    const ConsoleRun yes = RunConsoleProgram({L"remove", L"--location", location, L"--name", L"Notes, old.txt", L"--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.error;
    EXPECT_EQ(yes.out, U8(L"\"Notes, old.txt\": removed from \"" + location + L"\\\".\n"));
    EXPECT_FALSE(win::IsExistingFile(file));
    ::DeleteFileW(file.c_str());
}

// A file moves into its folder's disabled subfolder and back; one of the same name in the way
// stays unless --yes is given.
TEST(ConsoleFolderFiles, DisableAndEnableMoveTheFileAndAFileInTheWayOnlyGoesWithYes)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE));
    const std::wstring file = std::wstring(folder) + L"\\Tool.lnk";
    // Built with the program's own function, so the test follows the subfolder's name wherever
    // that is defined.
    const std::wstring parked = folders::DisabledSubfolder(folder) + L"\\Tool.lnk";
    ASSERT_EQ(win::Files::Real().WriteNewFile(file, "tool"), 0u);
    const std::wstring live = L"Startup Entries\\Enabled Entries\\Startup Folders\\Current User";
    const std::wstring disabledHere = L"Startup Entries\\Disabled Entries\\Startup Folders\\Current User";

    const ConsoleRun disable = RunConsoleProgram({L"disable", L"--location", live, L"--name", L"Tool.lnk"});
    EXPECT_EQ(disable.exitCode, 0) << disable.error;
    EXPECT_EQ(disable.out, U8(L"\"Tool.lnk\": disabled, now in \"" + disabledHere + L"\\\".\n"));
    EXPECT_FALSE(win::IsExistingFile(file));
    EXPECT_TRUE(win::IsExistingFile(parked));

    // The disable freed the place, so a second file fits there. Its different content tells later
    // which of the two files stands under the name: "tool" is the parked one, "came back" the one
    // in the way.
    ASSERT_EQ(win::Files::Real().WriteNewFile(file, "came back"), 0u);
    const ConsoleRun kept = RunConsoleProgram({L"enable", L"--location", disabledHere, L"--name", L"Tool.lnk"});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_NE(kept.error.find("(--yes replaces it)"), std::string::npos) << kept.error;
    std::string bytes;
    ASSERT_EQ(win::ReadWholeFile(file, bytes), 0u);
    EXPECT_EQ(bytes, "came back");
    EXPECT_TRUE(win::IsExistingFile(parked));

    // With --yes the parked file takes the place of the other, so the content turns from "came
    // back" to "tool" and the subfolder no longer holds it.
    const ConsoleRun yes = RunConsoleProgram({L"enable", L"--location", disabledHere, L"--name", L"Tool.lnk", L"--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.error;
    ASSERT_EQ(win::ReadWholeFile(file, bytes), 0u);
    EXPECT_EQ(bytes, "tool");
    EXPECT_FALSE(win::IsExistingFile(parked));

    // Disabled again, it can be removed from where it is kept now.
    ASSERT_EQ(RunConsoleProgram({L"disable", L"--location", live, L"--name", L"Tool.lnk"}).exitCode, 0);
    const ConsoleRun removed = RunConsoleProgram({L"remove", L"--location", disabledHere, L"--name", L"Tool.lnk", L"--yes"});
    EXPECT_EQ(removed.exitCode, 0) << removed.error;
    // Both places are checked, since a remove that merely moved the file back to the Startup
    // folder would pass the first check.
    EXPECT_FALSE(win::IsExistingFile(parked));
    EXPECT_FALSE(win::IsExistingFile(file));
    ::DeleteFileW(file.c_str());
    ::DeleteFileW(parked.c_str());
    ::RemoveDirectoryW(folders::DisabledSubfolder(folder).c_str());
}

TEST(ConsoleChangeLocations, AChangeNamesOneLeafOfItsOwnKind)
{
    // Disable takes enabled locations and enable disabled ones. Remove is refused for the store's
    // registry entries, though it works on a disabled Startup folder, as the test above shows.
    // "Registry" is an inner node, not a leaf.
    const std::vector<std::vector<std::wstring>> lines = {
        {L"disable", L"--location", kDisabled, L"--name", L"x"},
        {L"enable", L"--location", kEnabled, L"--name", L"x"},
        {L"remove", L"--location", kDisabled, L"--name", L"x", L"--yes"},
        {L"disable", L"--location", L"Startup Entries\\Enabled Entries\\Registry", L"--name", L"x"},
        {L"enable", L"--location", L"Startup Entries\\Enabled Entries\\Startup Folders\\All Users", L"--name", L"x"},
    };
    for (const auto& line : lines) {
        const ConsoleRun result = RunConsoleProgram(line);
        // Code 2 with the usage sets a wrong location apart from a missing entry, which gives code
        // 1.
        EXPECT_EQ(result.exitCode, 2) << U8(line[0] + L" " + line[2]);
        EXPECT_NE(result.error.find("Usage:"), std::string::npos);
    }
}

// Wine grants every right: the registry seam denies the delete, in this process.
TEST_F(ConsoleChanges, AnEntryTheUserMayNotChangeIsNamedAndStaysWhereItWas)
{
    run.SetString(L"Locked", L"locked.exe");
    StoreLines(L"");
    FaultyRegistry registry;
    // The failure is tied to one operation, key and value name, so the rest of the disable meets
    // the real registry. The program has to run in this process, because a separate one would not
    // see the seam.
    registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey, L"Locked");
    const ConsoleRun result = RunConsoleInProcess({L"disable", L"--location", kEnabled, L"--name", L"Locked"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.error, L"\"Locked\": not disabled: the registry denied access. It stays enabled, in the registry."))
        << result.error;
    EXPECT_EQ(Live(L"Locked"), L"locked.exe");
    // A disable has to add the stored line and delete the value. When the delete fails the entry
    // may not end up in both places, so no line may be left in the store.
    EXPECT_FALSE(Stored(L"Locked"));
}
