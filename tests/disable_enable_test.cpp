// Disable Entry and Enable Entry through the real dialog, Wine's registry and the real store
// file: the round trip, the questions, what is refused, rows of another kind, and every fault
// ending with each entry in one place, or in two with the user told so.
#include "disabled/DisabledStore.h"
#include "disabled/MoveText.h"
#include "disabled/StoreLock.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "res/resource.h"
#include "support/FaultTable.h"
#include "support/FaultyFiles.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

using testing_support::FaultyFiles;
using testing_support::FaultyRegistry;
using testing_support::kDisabledRegistry;
using testing_support::kEnabledRegistry;
using testing_support::MainDialogDriver;
using testing_support::RecordingPrompts;
using testing_support::RegistryOp;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

// Finds the catalogue's entry for a root, type and view, for instance CurrentUser, "Run" and
// "64Bit", and turns a missing one into an exception so that no caller has to test for null.
const locations::RegistryLocation& Location(std::wstring_view root, std::wstring_view type, std::wstring_view view)
{
    const locations::RegistryLocation* location = locations::FindLocation(root, type, view);
    if (location == nullptr) {
        // `kUserRun64` below calls this while the program's globals are initialised. An exception
        // there ends the program before any test runs, so a wrong triple cannot pass as an empty
        // section.
        throw std::logic_error("no such location in the catalogue");
    }
    return *location;
}

// The whole text of a Disable that left nothing behind. Enable has no counterpart: when complete
// it shows no message, which the tests check by an empty prompt list.
constexpr wchar_t kSuccess[] = L"Selected items are disabled successfully.";
const std::wstring kUserRun64 = locations::StoreSection(Location(locations::kRootCurrentUser, L"Run", L"64Bit"));
// The end of a tree path. Put after `kEnabledRegistry` it selects the live entries of this
// location, after `kDisabledRegistry` the stored ones.
const std::wstring kUserRun64Leaf = L"CurrentUser\\Run\\64Bit\\";

using Lines = std::vector<std::pair<std::wstring, std::wstring>>;

// Reads the section afresh from the file, not from anything the dialog holds, and keeps the order
// of its lines. Comparing the result with a `Lines` value thus checks names, commands, count and
// order at once.
Lines StoredLines(const std::wstring& storePath, const std::wstring& section)
{
    Lines lines;
    for (const locations::NameData& line : disabled::ReadDisabledSection(storePath, section)) {
        lines.emplace_back(line.name, line.data);
    }
    return lines;
}

// Gives nullopt both when the file cannot be loaded and when the section has no such name. The
// name matches without regard to case: "Tool" finds a line written as "TOOL".
std::optional<std::wstring> StoredCommand(const ScopedStoreFile& file, const std::wstring& section,
                                          const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(file.Path(), error);
    return store ? store->Find(section, name) : std::nullopt;
}

// Adds lines to whatever the file already holds: it loads the store, sets each name and writes
// once. Setting a name that is there replaces its command and leaves the other lines, which lets a
// test edit one entry behind the dialog's back. The function returns void because the ASSERT
// macros need it, and a failed ASSERT leaves this helper only, not the test that called it.
void Store(const ScopedStoreFile& file, const std::wstring& section, const Lines& lines)
{
    DWORD error = 0;
    auto store = disabled::DisabledStore::Load(file.Path(), error);
    ASSERT_TRUE(store);
    for (const auto& [name, command] : lines) {
        ASSERT_EQ(store->Set(section, name, command), disabled::StoreRefusal::None);
    }
    ASSERT_TRUE(store->CommitIfUnchanged().Ok());
}

// The value's data as text, or nullopt when there is no such value. The type is dropped, so a test
// that cares about REG_SZ against REG_EXPAND_SZ, or about the raw bytes, asks the key itself.
std::optional<std::wstring> RegistryCommand(const ScratchKey& key, const std::wstring& name)
{
    const auto data = key.Get(name);
    return data ? std::optional<std::wstring>(locations::DataAsText(data->bytes)) : std::nullopt;
}

// Selects the rows whose Entry Name is one of `names`, and only those.
void SelectNamed(MainDialogDriver& driver, const std::vector<std::wstring>& names)
{
    const win::ListView& list = driver.Dialog().m_listEntries;
    const std::vector<testing_support::Row> rows = driver.EntryRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // Every row is set one way or the other, so an earlier selection does not linger. Cell 0
        // is the entry's name in the list of a single location; the list of all entries has it in
        // cell 1.
        list.SetSelected(i, std::find(names.begin(), names.end(), rows[i][0]) != names.end());
    }
}

// Only the texts, in the order shown. Comparing the whole vector also fails on a message too many
// or too few.
std::vector<std::wstring> Texts(const RecordingPrompts& prompts)
{
    std::vector<std::wstring> texts;
    for (const auto& message : prompts.messages) {
        texts.push_back(message.text);
    }
    return texts;
}

} // namespace

// Seven entries go from the 32-bit machine RunOnce key into the store and back. The 64-bit key of
// the same name is read before and after, since an entry written through the wrong view would turn
// up there.
TEST(DisableEnable, AnEntryGoesIntoItsLocationsSectionAndBackIntoItsOwnKeyAndView)
{
    // Spelled out instead of taken from `StoreSection`, so that a change in how sections are named
    // fails here. The 32-bit view shows as `Wow6432Node` in the name.
    const std::wstring section =
        L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    const struct {
        const wchar_t* name;
        const wchar_t* command;
        DWORD type;
        const wchar_t* stored;  // as the line holds it and the value comes back
        // The type after the round trip follows from the command's text, not from the type it had.
        // "%TEMP%\y.exe" goes in as REG_SZ and comes back as REG_EXPAND_SZ; "C:\z.exe 100%" has a
        // single percent sign, goes in as REG_EXPAND_SZ and comes back as REG_SZ.
        DWORD typeBack;
    } entries[] = {
        {L"Tool", L"C:\\tool.exe /q", REG_SZ, L"C:\\tool.exe /q", REG_SZ},
        {L"Panel", L"rundll32.exe shell32.dll,Control_RunDLL", REG_SZ, L"rundll32.exe shell32.dll,Control_RunDLL",
         REG_SZ},
        {L"", L"C:\\default.exe", REG_SZ, L"C:\\default.exe", REG_SZ},
        {L"Switch", L"C:\\a.exe /level=3", REG_SZ, L"C:\\a.exe /level=3", REG_SZ},
        {L"Expand", L"%SystemRoot%\\x.exe", REG_EXPAND_SZ, L"%SystemRoot%\\x.exe", REG_EXPAND_SZ},
        {L"Variable", L"%TEMP%\\y.exe", REG_SZ, L"%TEMP%\\y.exe", REG_EXPAND_SZ},
        {L"Percent", L"C:\\z.exe 100%", REG_EXPAND_SZ, L"C:\\z.exe 100%", REG_SZ},
    };
    ScopedStoreFile file;
    ScratchKey key(HKEY_LOCAL_MACHINE, locations::kRunOnceKey32);
    for (const auto& entry : entries) {
        key.SetString(entry.name, entry.command, entry.type);
    }
    const locations::RegistryLocation& machineRunOnce64 =
        Location(locations::kRootLocalMachine, L"RunOnce", L"64Bit");
    locations::NameDataList other;
    ASSERT_EQ(locations::ReadLocationValues(machineRunOnce64, other), ERROR_SUCCESS);
    // The check at the end of the test proves something only if the 64-bit key is empty to begin
    // with.
    ASSERT_TRUE(other.empty()) << "the 64-bit key is where nothing may go";

    RecordingPrompts prompts;
    FaultyFiles files;  // no faults: it counts the swaps
    // Made before the driver, so it is destroyed after it: the dialog never outlives the file
    // system it works through, and the swaps of both commands add up in one counter.
    win::ScopedSeam<win::Files> seam(files);
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"LocalUser\\RunOnce\\32Bit\\");
    // Taken before the command, as the list is empty afterwards. The store's lines are expected in
    // the order of these rows, which need not be the order of `entries`.
    const std::vector<testing_support::Row> shown = driver.EntryRows();
    ASSERT_EQ(shown.size(), std::size(entries));
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_DISABLE);

    EXPECT_EQ(Texts(prompts), std::vector<std::wstring>{kSuccess});
    EXPECT_EQ(prompts.messages.at(0).owner, driver.Hwnd());
    EXPECT_EQ(prompts.messages.at(0).caption, L"Startup Manager");
    EXPECT_TRUE(key.StringValues().empty());
    EXPECT_TRUE(driver.EntryRows().empty()) << "the view is rebuilt";
    Lines expected;
    for (const auto& row : shown) {
        // Cells 0 and 1 are the name and the command as shown; the default value, whose name is
        // empty, goes through the same way.
        expected.emplace_back(row[0], row[1]);
    }
    EXPECT_EQ(StoredLines(file.Path(), section), expected) << "in list order";
    EXPECT_EQ(files.swaps, 1) << "one store write for the whole command";

    // Without this the success text of Disable would still be there when the test checks that
    // Enable said nothing.
    prompts.messages.clear();
    driver.SelectNode(kDisabledRegistry + L"LocalUser\\RunOnce\\32Bit\\");
    ASSERT_EQ(driver.EntryRows().size(), std::size(entries));
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ENABLE);

    EXPECT_TRUE(prompts.messages.empty()) << "a complete Enable says nothing";
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        const auto value = key.Get(entry.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(locations::DataAsText(value->bytes), entry.stored);
        EXPECT_EQ(value->type, entry.typeBack);
    }
    EXPECT_TRUE(StoredLines(file.Path(), section).empty());
    EXPECT_TRUE(driver.EntryRows().empty());
    // One swap from Disable and one from Enable, for seven entries each time. A write per entry
    // would give 14.
    EXPECT_EQ(files.swaps, 2);
    ASSERT_EQ(locations::ReadLocationValues(machineRunOnce64, other), ERROR_SUCCESS);
    EXPECT_TRUE(other.empty());
}

// The store is first written by the platform's own profile functions, then changed through the
// dialog, then read back by the platform. This covers reading its code page, keeping it, and
// leaving the other lines and the other section alone.
TEST(DisableEnable, AStoreOfThePrivateProfileApiIsReadAndAfterAChangeStaysInItsCodePageWithTheSameEntries)
{
    const std::wstring runOnce =
        locations::StoreSection(Location(locations::kRootCurrentUser, L"RunOnce", L"64Bit"));
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    ASSERT_TRUE(::WritePrivateProfileStringW(kUserRun64.c_str(), L"Alpha", L"C:\\alpha.exe", file.Path().c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(kUserRun64.c_str(), L"Beta", L"rundll32.exe b.dll,Go", file.Path().c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(runOnce.c_str(), L"Other", L"C:\\other.exe", file.Path().c_str()));
    // FF FE is the byte order mark of UTF-16. The test is about a file without it, so it stops
    // here if the platform wrote another kind.
    ASSERT_NE(file.Bytes().substr(0, 2), "\xFF\xFE") << "the platform writes ANSI";

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kDisabledRegistry + kUserRun64Leaf);
    ASSERT_EQ(driver.EntryRows().size(), 2u);
    // Only one of the two entries goes back, so the section has a changed part and a line that
    // must survive.
    SelectNamed(driver, {L"Alpha"});
    driver.Command(ID_EDIT_ENABLE);

    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(RegistryCommand(key, L"Alpha"), L"C:\\alpha.exe");
    // Every character fits the code page it was written in: it stays so, the lines it did not
    // change byte for byte.
    EXPECT_NE(file.Bytes().substr(0, 2), "\xFF\xFE");
    // A file turned into UTF-16 without the mark would pass the check above, but its ASCII letters
    // would bring zero bytes.
    EXPECT_EQ(file.Bytes().find('\0'), std::string::npos);
    // The platform reads what is left exactly as it wrote it.
    wchar_t buffer[512] = {};
    DWORD length = ::GetPrivateProfileSectionW(kUserRun64.c_str(), buffer, 512, file.Path().c_str());
    // The function ends each line with a zero and does not count the last, extra zero.
    // "Beta=rundll32.exe b.dll,Go" has 26 characters, so 27 are compared with its own zero; a
    // second line left in the section would make the length differ.
    EXPECT_EQ(std::wstring(buffer, length), std::wstring(L"Beta=rundll32.exe b.dll,Go", 27));
    length = ::GetPrivateProfileSectionW(runOnce.c_str(), buffer, 512, file.Path().c_str());
    // 18 characters and their zero. This section was never touched by the command.
    EXPECT_EQ(std::wstring(buffer, length), std::wstring(L"Other=C:\\other.exe", 19));
    EXPECT_EQ(driver.EntryRows().size(), 1u);
}

// The registry holds "Tool" and the store holds "TOOL", so either command meets a name that is
// already taken at its destination. Yes replaces what is there and removes the source; No leaves
// both sides as they were and gives the reason in a second message.
TEST(DisableEnable, WhatAlreadyHoldsTheNameIsReplacedOnlyWhenTheUserSaysYes)
{
    const struct {
        const char* what;
        bool enable;
        int answer;
        std::optional<std::wstring> registryAfter;
        std::optional<std::wstring> storeAfter;
        // The name in the message is that of the selected row, as its own side spells it: "Tool"
        // when disabling from the registry, "TOOL" when enabling from the store.
        std::wstring told;  // after the question; empty: nothing
    } cases[] = {
        {"disable over another stored command, Yes", false, IDYES, std::nullopt, L"C:\\live.exe", kSuccess},
        {"disable over another stored command, No", false, IDNO, L"C:\\live.exe", L"C:\\stored.exe",
         L"Not every selected entry could be disabled:\n\"Tool\": you chose to keep the disabled entry of that "
         L"name. It stays enabled, in the registry."},
        {"enable over another live command, Yes", true, IDYES, L"C:\\stored.exe", std::nullopt, L""},
        {"enable over another live command, No", true, IDNO, L"C:\\live.exe", L"C:\\stored.exe",
         L"Not every selected entry could be enabled:\n\"TOOL\": you chose to keep the registry value of that "
         L"name. It stays disabled, in the store."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedStoreFile file;
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        key.SetString(L"Tool", L"C:\\live.exe");
        Store(file, kUserRun64, {{L"TOOL", L"C:\\stored.exe"}});  // names match without regard to case

        RecordingPrompts prompts;
        // The answer must be set before the command runs, because the question is asked and
        // answered inside `driver.Command`.
        prompts.answers = {c.answer};
        MainDialogDriver driver;
        driver.SelectNode((c.enable ? kDisabledRegistry : kEnabledRegistry) + kUserRun64Leaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(c.enable ? ID_EDIT_ENABLE : ID_EDIT_DISABLE);

        ASSERT_GE(prompts.messages.size(), 1u);
        const auto& question = prompts.messages[0];
        // Compared as a whole value, so another flag in the question's type, such as an icon,
        // fails here too.
        EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2)) << "No is the default";
        // The user has to see both commands to choose between them, whichever direction the move
        // takes.
        EXPECT_TRUE(win::Contains(question.text, L"C:\\live.exe") && win::Contains(question.text, L"C:\\stored.exe"))
            << win::ToUtf8(question.text);
        EXPECT_EQ(prompts.messages.size(), c.told.empty() ? 1u : 2u);
        // EXPECT does not end the test, so the count is tested again before the second message is
        // read.
        if (!c.told.empty() && prompts.messages.size() == 2) {
            EXPECT_EQ(prompts.messages[1].text, c.told);
        }
        // Enable with Yes gives "C:\stored.exe" in the registry and nothing in the store; Disable
        // with Yes gives nothing in the registry and "C:\live.exe" in the store.
        EXPECT_EQ(RegistryCommand(key, L"Tool"), c.registryAfter);
        EXPECT_EQ(StoredCommand(file, kUserRun64, L"Tool"), c.storeAfter);
    }
}

// One Disable over twelve rows, of which only "Good" can move. Each other row has one reason to
// stay, and the test checks that a refused row neither holds up the good one nor is altered
// itself.
TEST(DisableEnable, WhatTheStoreCannotHoldOrWhatChangedMeanwhileStaysEnabledAndIsNamedWithItsReason)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    // Each string has its own zero and the literal adds the last one, which gives the double zero
    // that ends a REG_MULTI_SZ. `sizeof` counts them all.
    const wchar_t multi[] = L"C:\\a.exe\0C:\\b.exe\0";
    const struct {
        const wchar_t* name;
        // Also decides what is expected of the registry: nullptr means the value must be gone
        // after the command.
        const wchar_t* told;  // nullptr: disabled
    } rows[] = {
        {L"Good", nullptr},
        {L"Number", L"its registry type is not a string type, which the store cannot bring back"},
        {L"Multi", L"its registry type is not a string type, which the store cannot bring back"},
        {L"a=b", L"its name contains \"=\""},
        {L";Comment", L"its name begins with \";\" or \"[\""},
        {L" Spaced", L"its name begins or ends with white space"},
        {L"Padded", L"its command begins or ends with white space, which the store would not keep"},
        {L"Tabbed", L"its command begins or ends with white space, which the store would not keep"},
        {L"Forged", L"its command holds a line break or a zero character"},
        {L"Hidden", L"its command holds a line break or a zero character"},
        {L"Changed", L"its registry value has changed since the list was shown"},
        {L"Gone", L"it is no longer in the registry"},
    };
    key.SetString(L"Good", L"C:\\good.exe");
    key.SetDword(L"Number", 1);
    key.Set(L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    // These five share a plain command, so only the name, or what happens to the value later, can
    // be the reason for a refusal.
    for (const wchar_t* name : {L"a=b", L";Comment", L" Spaced", L"Changed", L"Gone"}) {
        key.SetString(name, L"C:\\x.exe");
    }
    key.SetString(L"Padded", L"  C:\\spaced.exe /x  ");
    key.SetString(L"Tabbed", L"C:\\tabbed.exe\t\t");
    // Written into the store as it stands, the text after the line break would become a line of
    // its own, here the heading of another section.
    key.SetString(L"Forged", L"C:\\x.exe\r\n[HKEY_LOCAL_MACHINE\\Other]");
    // Shown as "C:\x.exe": a copy of what is shown would lose the text after the zero.
    const wchar_t hidden[] = L"C:\\x.exe\0 /more";
    // Set as raw bytes with `sizeof`, so that the text after the inner zero really reaches the
    // registry.
    key.Set(L"Hidden", REG_SZ, hidden, sizeof(hidden));

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    // The change and the deletion must come after the node is selected: the list then still shows
    // the old state, and the command has to notice the difference by itself.
    key.SetString(L"Changed", L"C:\\changed.exe");
    ASSERT_EQ(::RegDeleteKeyValueW(HKEY_CURRENT_USER, locations::kRunKey64, L"Gone"), ERROR_SUCCESS);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_DISABLE);

    // Exactly one line: nothing of a refused row, not even a trimmed or shortened form, may reach
    // the store.
    EXPECT_EQ(StoredLines(file.Path(), kUserRun64), (Lines{{L"Good", L"C:\\good.exe"}}));
    EXPECT_EQ(RegistryCommand(key, L"Padded"), L"  C:\\spaced.exe /x  ") << "left exactly as it was";
    EXPECT_EQ(RegistryCommand(key, L"Tabbed"), L"C:\\tabbed.exe\t\t");
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::wstring& told = prompts.messages[0].text;
    EXPECT_TRUE(win::StartsWith(told, L"Not every selected entry could be disabled:\n")) << win::ToUtf8(told);
    // The failures are listed by name and the successes only counted; the one here is "Good".
    EXPECT_TRUE(win::Contains(told, L"\n\n1 other entry is disabled."));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool gone = std::wstring(row.name) == L"Gone";
        // "Good" is gone because it was disabled and "Gone" because the test deleted it; the other
        // ten must still be there.
        EXPECT_EQ(key.Get(row.name).has_value(), row.told != nullptr && !gone);
        if (row.told != nullptr) {
            const std::wstring line = L"\"" + std::wstring(row.name) + L"\": " + row.told + L".";
            // "Gone" is in neither place, so its line ends after the reason, while the others go
            // on to say where the entry stays.
            EXPECT_TRUE(win::Contains(told, gone ? line + L"\n" : line + L" It stays enabled, in the registry."))
                << win::ToUtf8(told);
        }
    }
}

// First a stored line that was edited after the list was shown, next to one that can go back; then
// a stored entry whose registry key does not exist.
TEST(DisableEnable, AStoredRowThatCannotGoBackStaysDisabledAndIsNamedWithItsReason)
{
    const std::wstring machineRun32 =
        locations::StoreSection(Location(locations::kRootLocalMachine, L"Run", L"32Bit"));
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    Store(file, kUserRun64, {{L"Fine", L"C:\\fine.exe"}, {L"Edited", L"C:\\edited.exe"}});
    Store(file, machineRun32, {{L"NoKey", L"C:\\nokey.exe"}});
    // The second half needs the key to be missing, so the test stops if something else has left it
    // in the prefix.
    ASSERT_FALSE(testing_support::KeyExists(HKEY_LOCAL_MACHINE, locations::kRunKey32));

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kDisabledRegistry + kUserRun64Leaf);
    // Replaces the line of "Edited" only. The list still shows the old command, and enabling the
    // new one would start something the user has not seen.
    Store(file, kUserRun64, {{L"Edited", L"C:\\edited by hand.exe"}});
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ENABLE);

    EXPECT_EQ(RegistryCommand(key, L"Fine"), L"C:\\fine.exe");
    // The edited line is neither enabled nor lost: it stays in the store with its new text.
    EXPECT_FALSE(key.Get(L"Edited"));
    EXPECT_EQ(StoredLines(file.Path(), kUserRun64), (Lines{{L"Edited", L"C:\\edited by hand.exe"}}));
    EXPECT_EQ(Texts(prompts),
              std::vector<std::wstring>{L"Not every selected entry could be enabled:\n"
                                        L"\"Edited\": its line in the store has changed since the list was shown. "
                                        L"It stays disabled, in the store.\n\n"
                                        L"1 other entry is enabled."});

    // The registry key is missing: it is made, with the security it inherits, and the message
    // says so.
    prompts.messages.clear();
    // Selecting the node reads the other section, which holds just "NoKey".
    driver.SelectNode(kDisabledRegistry + L"LocalUser\\Run\\32Bit\\");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ENABLE);
    // Nothing failed, yet there is a message: making a key is told even when the Enable is
    // complete.
    EXPECT_EQ(Texts(prompts),
              std::vector<std::wstring>{L"The registry key "
                                        L"\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\" "
                                        L"was not there and was made, to hold the enabled entries."});
    EXPECT_EQ(StoredLines(file.Path(), machineRun32), Lines{});
    ASSERT_TRUE(testing_support::KeyExists(HKEY_LOCAL_MACHINE, locations::kRunKey32));
    {
        // In a block of its own, so that the handle is closed before the key is deleted below.
        win::UniqueKey made;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, locations::kRunKey32, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                                  made.put()),
                  ERROR_SUCCESS);
        win::RegistryData data;
        ASSERT_EQ(win::ReadValue(made.get(), L"NoKey", data), ERROR_SUCCESS);
        EXPECT_EQ(locations::DataAsText(data.bytes), L"C:\\nokey.exe");
    }
    // The test did not find this key, so it takes it away again; left in place it would break the
    // assertion above on the next run with the same prefix.
    ASSERT_EQ(::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, locations::kRunKey32, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
}

// A line removed by hand after the list was shown still lets its value be written back; when
// the store then cannot be swapped in for the other rows, that value is the entry's only copy
// and stays.
TEST(DisableEnable, AnEntryWhoseLineWentMeanwhileKeepsItsValueWhenTheStoreCannotBeWritten)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    Store(file, kUserRun64, {{L"Gone", L"C:\\gone.exe"}, {L"Fine", L"C:\\fine.exe"}});

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kDisabledRegistry + kUserRun64Leaf);
    // Rewrites the whole file without "Gone" while the list still shows both rows, so the command
    // works on one entry that has no line any more and one that has.
    file.WriteText(L"[" + kUserRun64 + L"]\r\nFine=C:\\fine.exe\r\n");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    {
        FaultyFiles files;
        // Set only around the command. The list is filled and the file rewritten without the
        // fault.
        files.swapError = ERROR_ACCESS_DENIED;
        win::ScopedSeam<win::Files> seam(files);
        driver.Command(ID_EDIT_ENABLE);
    }

    EXPECT_EQ(RegistryCommand(key, L"Gone"), L"C:\\gone.exe");
    // The two rows end differently after the same failure. "Fine" still has its line, so its value
    // must not stay in the registry as a second copy; "Gone" has no line, and removing its value
    // would lose it.
    EXPECT_EQ(RegistryCommand(key, L"Fine"), std::nullopt);
    EXPECT_EQ(StoredLines(file.Path(), kUserRun64), (Lines{{L"Fine", L"C:\\fine.exe"}}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::wstring& told = prompts.messages[0].text;
    EXPECT_TRUE(win::Contains(told, L"\"Fine\": ")) << win::ToUtf8(told);
    // "Gone" ended where the user asked for it, so it is no failure to report.
    EXPECT_FALSE(win::Contains(told, L"\"Gone\"")) << win::ToUtf8(told);
}

// The same key and store serve all the cases, which works because no case may move anything; the
// checks at the end of each one also secure the start of the next.
TEST(DisableEnable, EachCommandActsOnlyOnRowsOfItsKindAndOnlyOnTheEntriesList)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Live", L"C:\\live.exe");
    Store(file, kUserRun64, {{L"Kept", L"C:\\kept.exe"}});

    const struct {
        const char* what;
        std::vector<std::wstring> nodes;  // selected in turn
        // Selects the rows of the entries list even where a Startup folder is shown. That
        // selection must not count there: the message is the same as with nothing selected.
        bool selectAll;
        UINT command;
        // The complete list of messages. When rows of the other kind were selected, the text names
        // them as left alone.
        std::vector<std::wstring> told;
        const wchar_t* selectNamed = nullptr;  // the one row selected, by its "Entry Name" beside "Location"
    } cases[] = {
        {"disable with nothing selected", {kEnabledRegistry + kUserRun64Leaf}, false, ID_EDIT_DISABLE,
         {L"You have selected no entry/entries to disable."}},
        {"enable with nothing selected", {kDisabledRegistry + kUserRun64Leaf}, false, ID_EDIT_ENABLE,
         {L"You have selected no entry/entries to enable."}},
        {"enable on the enabled row of every entry",
         {L"Startup Entries\\"}, false, ID_EDIT_ENABLE,
         {L"You have selected no entry/entries to enable.\n\n"
          L"Left alone, as it is not a disabled registry entry: \"Live\"."},
         L"Live"},
        {"disable on the disabled row of every entry",
         {L"Startup Entries\\"}, false, ID_EDIT_DISABLE,
         {L"You have selected no entry/entries to disable.\n\n"
          L"Left alone, as it is not an enabled registry entry: \"Kept\"."},
         L"Kept"},
        // The folder list's own files move; with none of them selected, nothing does.
        {"disable on the Startup-folder list", {testing_support::kStartupFolders + L"Current User\\"}, true,
         ID_EDIT_DISABLE, {L"You have selected no entry/entries to disable."}},
        {"enable on the Startup-folder list", {testing_support::kStartupFolders + L"Current User\\"}, true,
         ID_EDIT_ENABLE, {L"You have selected no entry/entries to enable."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        MainDialogDriver driver;
        for (const std::wstring& node : c.nodes) {
            driver.SelectNode(node);
        }
        if (c.selectAll) {
            MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        }
        // Used on the list of every entry, where enabled and disabled rows stand together and the
        // row has to be found by its name.
        if (c.selectNamed != nullptr) {
            const auto rows = driver.EntryRows();
            const auto named = std::find_if(rows.begin(), rows.end(), [&c](const auto& row) {
                return row.size() > 1 && row[1] == c.selectNamed;
            });
            // Stops before the index is worked out, which would otherwise point past the last row.
            ASSERT_NE(named, rows.end());
            MainDialogDriver::SelectRows(driver.Dialog().m_listEntries, {static_cast<int>(named - rows.begin())});
        }
        driver.Command(c.command);
        EXPECT_EQ(Texts(prompts), c.told);
        EXPECT_EQ(key.StringValues(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Live", L"C:\\live.exe"}}));
        EXPECT_EQ(StoredLines(file.Path(), kUserRun64), (Lines{{L"Kept", L"C:\\kept.exe"}}));
    }
}

TEST(DisableEnable, WithoutAStoreFolderDisableRefusesAndChangesNothing)
{
    ScopedStoreFile file;
    // Asked for before any fault is set. `value()` throws if there is no folder, so the test needs
    // the real one to be known.
    const std::wstring folder = disabled::GetDisabledStoreFolder().value();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Live", L"C:\\live.exe");

    const struct {
        const char* what;
        bool noAppData;
        DWORD folderError;
        const wchar_t* told;
    } cases[] = {
        {"no application-data folder", true, 0,
         L"There is no application-data folder, so the store of disabled entries cannot be used."},
        {"the folder cannot be made", false, ERROR_ACCESS_DENIED, L"The folder \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Either the folder is removed now or it is already missing. RemoveDirectoryW takes only
        // an empty folder, so anything left inside stops the test here.
        ASSERT_TRUE(::RemoveDirectoryW(folder.c_str()) || !win::IsDirectory(folder));
        RecordingPrompts prompts;
        MainDialogDriver driver;
        driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        FaultyFiles files;
        files.noAppData = c.noAppData;
        files.folderError = c.folderError;
        // Installed after the list is shown, so only the command meets the fault.
        win::ScopedSeam<win::Files> seam(files);
        driver.Command(ID_EDIT_DISABLE);
        ASSERT_EQ(prompts.messages.size(), 1u);
        // Compared by its beginning, because the second text goes on with the folder's path.
        EXPECT_TRUE(win::StartsWith(prompts.messages[0].text, c.told)) << win::ToUtf8(prompts.messages[0].text);
        EXPECT_EQ(RegistryCommand(key, L"Live"), L"C:\\live.exe");
        EXPECT_FALSE(win::IsDirectory(folder));
    }

    // With the folder list shown and no file selected Disable moves nothing, but still makes the folder.
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(testing_support::kStartupFolders + L"Current User\\");
    driver.Command(ID_EDIT_DISABLE);
    EXPECT_EQ(Texts(prompts), std::vector<std::wstring>{L"You have selected no entry/entries to disable."});
    EXPECT_TRUE(win::IsDirectory(folder));
}

// Goes through a table in which each case names a faulty step and where both entries must be
// afterwards. The registry and the file are then read again without the faults, so the result does
// not rest on what the command reports.
TEST(DisableEnable, AFaultAtAnyStepLeavesEveryEntryInOnePlaceOrTellsTheUserWhereItIs)
{
    for (const testing_support::MoveFaultCase& c : testing_support::kMoveFaultCases) {
        SCOPED_TRACE(c.what);
        using testing_support::EntryEnd;
        const testing_support::FaultStep& step = c.step;
        ScopedStoreFile file;
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        // The fault aims at "Faulty", and "Fine" shows what it does to the rest of the same
        // command.
        const Lines entries{{L"Faulty", L"C:\\faulty.exe"}, {L"Fine", L"C:\\fine.exe"}};
        if (c.enable) {
            // The entries start on the side the command moves them away from: in the store for
            // Enable, in the registry for Disable.
            Store(file, kUserRun64, entries);
        } else {
            for (const auto& [name, command] : entries) {
                key.SetString(name, command);
            }
            if (step.folderError != 0) {
                // The folder is made only when it is missing.
                ASSERT_TRUE(::RemoveDirectoryW(disabled::GetDisabledStoreFolder().value().c_str()));
            } else {
                file.WriteText(L"; kept\r\n");  // a store to lock
            }
        }

        RecordingPrompts prompts;
        MainDialogDriver driver;
        driver.SelectNode((c.enable ? kDisabledRegistry : kEnabledRegistry) + kUserRun64Leaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        {
            // The faults live in this block only. The dialog has filled its list before them, and
            // the checks after the block read the real state.
            FaultyRegistry registry;
            if (step.registry) {
                // A fault of the whole key stays on this key, so that the other keys the command reads still answer.
                const bool wholeKey = step.everyValue || *step.registry == RegistryOp::Open;
                // A fault that is not for the whole key names no key and picks out the value
                // "Faulty", so "Fine" in the same key still works.
                registry.Fail(*step.registry, ERROR_ACCESS_DENIED, wholeKey ? locations::kRunKey64 : L"",
                              wholeKey ? std::nullopt : std::optional<std::wstring>(L"Faulty"));
            }
            FaultyFiles files;
            files.writeError = step.writeError;
            files.swapError = step.swapError;
            files.swapsBeforeFailing = step.swapsBeforeFailing;
            files.folderError = step.folderError;
            win::ScopedSeam<win::Files> seam(files);
            // A share mode of 0 keeps others from opening the file as long as this handle lives.
            // It spans the command and is closed at the end of the block, before `StoredCommand`
            // reads the store.
            const win::UniqueKernelHandle locked(
                step.lockStore ? ::CreateFileW(file.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                               : INVALID_HANDLE_VALUE);
            // A CreateFileW that failed gives an empty handle, and the case would then run without
            // its lock; this stops it.
            ASSERT_EQ(static_cast<bool>(locked), step.lockStore);
            driver.Command(c.enable ? ID_EDIT_ENABLE : ID_EDIT_DISABLE);
        }

        for (const auto& [name, end] : {std::pair{L"Faulty", c.faulty}, std::pair{L"Fine", c.other}}) {
            SCOPED_TRACE(win::ToUtf8(name));
            // `name` is a plain pointer, as the pair turns the literal into one. The
            // `std::wstring` on the other side makes this a comparison of text, not of addresses.
            const std::wstring command = name == std::wstring(L"Faulty") ? L"C:\\faulty.exe" : L"C:\\fine.exe";
            // These two lines turn one end into two expectations. `Registry` gives true and false,
            // `Store` gives false and true, and an end that is neither gives true for both: the
            // entry is in two places.
            const bool inRegistry = end != EntryEnd::Store;
            const bool inStore = end != EntryEnd::Registry;
            EXPECT_EQ(RegistryCommand(key, name), inRegistry ? std::optional(command) : std::nullopt);
            EXPECT_EQ(StoredCommand(file, kUserRun64, name), inStore ? std::optional(command) : std::nullopt);
        }
        ASSERT_EQ(prompts.messages.size(), 1u);
        const std::wstring& told = prompts.messages[0].text;
        EXPECT_TRUE(win::Contains(told, c.told)) << win::ToUtf8(told);
        // A refusal stops the command as a whole, so its message is not asked to name entries.
        if (!c.refusal) {
            EXPECT_TRUE(win::Contains(told, L"\"Faulty\": ")) << win::ToUtf8(told);
            // The other entry is named when it did not get where it was asked to go.
            EXPECT_EQ(win::Contains(told, L"\"Fine\": "), c.other != (c.enable ? EntryEnd::Registry : EntryEnd::Store))
                << win::ToUtf8(told);
        }
    }
}

// The value Enable would replace shows only up to its zero character: a question would show a
// cut text and an undo would write the cut text back. It is refused, as Disable and Edit do.
TEST(DisableEnable, EnableRefusesToReplaceAValueWithTextAfterAZero)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    const wchar_t hidden[] = L"C:\\x.exe\0 /more";
    // Set with its full size, 16 characters including both zeros; as plain text it would end after
    // "C:\x.exe".
    key.Set(L"Hidden", REG_SZ, hidden, sizeof(hidden));
    Store(file, kUserRun64, {{L"Hidden", L"C:\\new.exe"}});

    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kDisabledRegistry + kUserRun64Leaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    driver.Command(ID_EDIT_ENABLE);

    // The one message is the refusal. A question about replacing the value would have come first
    // and made it two.
    ASSERT_EQ(Texts(prompts).size(), 1u) << "no question with a cut text";
    EXPECT_TRUE(win::Contains(prompts.messages[0].text, L"\"Hidden\": the registry value of that name holds text "
                                                         L"after a zero character"))
        << win::ToUtf8(prompts.messages[0].text);
    const auto value = key.Get(L"Hidden");
    ASSERT_TRUE(value);
    // The bytes are compared, not the shown text, since a value cut at the zero would show the
    // same "C:\x.exe".
    EXPECT_EQ(value->bytes, std::vector<BYTE>(reinterpret_cast<const BYTE*>(hidden),
                                              reinterpret_cast<const BYTE*>(hidden) + sizeof(hidden)));
    EXPECT_EQ(StoredCommand(file, kUserRun64, L"Hidden"), L"C:\\new.exe");
}

// One wording per registry outcome, whichever command tells it: a value that went is not told
// as a key that is missing.
TEST(DisableEnable, ARegistryOutcomeIsToldInTheWordsEveryCommandUses)
{
    // The first two cases carry the same error code and differ only in the outcome, so the wording
    // has to follow the outcome and not the code.
    const struct {
        locations::RegistryResult result;
        const wchar_t* phrase;
    } cases[] = {
        {{locations::RegistryOutcome::NotFound, ERROR_FILE_NOT_FOUND}, L"its registry value is no longer there"},
        {{locations::RegistryOutcome::KeyNotFound, ERROR_FILE_NOT_FOUND}, L"its registry key is not there"},
        {{locations::RegistryOutcome::AccessDenied, ERROR_ACCESS_DENIED}, L"the registry denied access"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.phrase));
        disabled::MoveResult result;
        disabled::MoveFailure failure;
        failure.name = L"Tool";
        failure.problem = disabled::MoveProblem::Registry;
        // With the direction Enable, the place `Store` gives the ending "It stays disabled, in the
        // store."
        failure.place = disabled::EntryPlace::Store;
        failure.registry = c.result;
        result.failed.push_back(failure);
        EXPECT_EQ(disabled::MoveResultText(result, disabled::MoveDirection::Enable),
                  L"Not every selected entry could be enabled:\n\"Tool\": " + std::wstring(c.phrase) +
                      L". It stays disabled, in the store.");
        std::wstring sentence = locations::RegistryOutcomeSentence(c.result);
        // `front()` on an empty string is undefined, so an outcome without a sentence must stop
        // the test here.
        ASSERT_FALSE(sentence.empty());
        // The sentence starts with a capital and the phrase does not: "Its registry key is not
        // there." becomes "its registry key is not there." and can then be compared.
        sentence.front() = static_cast<wchar_t>(std::towlower(sentence.front()));
        EXPECT_EQ(sentence, std::wstring(c.phrase) + L".") << "Remove and Add/Edit say the same";
    }
}

// Another window holding the store's lock for longer than the wait, or a lock file that cannot
// be made: nothing moves, and the one message says why.
TEST(DisableEnable, WithoutTheStoresLockNothingMovesAndTheUserIsToldWhy)
{
    const struct {
        const char* what;
        bool holdLock;  // otherwise a folder takes the lock file's place
        const wchar_t* told;
    } cases[] = {
        {"another window holds the lock", true,
         L"Not every selected entry could be disabled:\n\"Live\": the store of disabled entries is busy: another "
         L"window or program is using it. It stays enabled, in the registry."},
        {"the lock file cannot be made", false,
         L"Not every selected entry could be disabled:\n\"Live\": the store of disabled entries could not be "
         L"locked ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedStoreFile file;
        ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
        key.SetString(L"Live", L"C:\\live.exe");
        const std::wstring lockPath = disabled::StoreLockPath(file.Path());
        // Declared outside the branch, so that the lock is held until after the command and its
        // checks.
        win::UniqueKernelHandle held;
        if (c.holdLock) {
            // Taken by the test itself, which stands in for the other window. A return of 0 means
            // the lock is held.
            ASSERT_EQ(win::FileSystem().OpenExclusive(lockPath, held), 0u);
        } else {
            // A folder under the lock file's name keeps a file from being made there.
            ASSERT_TRUE(::CreateDirectoryW(lockPath.c_str(), nullptr));
        }
        RecordingPrompts prompts;
        MainDialogDriver driver;
        driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_DISABLE);
        ASSERT_EQ(prompts.messages.size(), 1u);
        // Only the beginning is compared, as the second text goes on with details in the bracket.
        EXPECT_TRUE(win::StartsWith(prompts.messages[0].text, c.told)) << win::ToUtf8(prompts.messages[0].text);
        EXPECT_EQ(RegistryCommand(key, L"Live"), L"C:\\live.exe");
        EXPECT_EQ(StoredCommand(file, kUserRun64, L"Live"), std::nullopt);
        // Let go before the next case and before the store file is cleaned up. The call after it
        // removes the folder of the second case; on a plain file it does nothing.
        held.reset();
        ::RemoveDirectoryW(lockPath.c_str());
    }
}

// A line replaced by Disable whose value then cannot be deleted goes back byte for byte, as the
// user wrote it, blanks and spelling of the name included.
TEST(DisableEnable, ALineReplacedByADisableThatFailedIsPutBackAsItWasWritten)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Tool", L"C:\\new.exe");
    // A lower-case name, blanks around the equals sign and after the command, and a comment: each
    // would change if the line were written anew from its name and command.
    const std::wstring before = L"[" + kUserRun64 + L"]\r\ntool = C:\\old.exe   \r\n; mine\r\n";
    file.WriteText(before);
    // Read back after writing, so the comparison covers the file's encoding as well as its text.
    const std::string bytesBefore = file.Bytes();

    RecordingPrompts prompts;
    // "tool" and "Tool" are the same name, so Disable asks before it replaces the line. The Yes
    // takes the command on to the deletion that fails.
    prompts.answers = {IDYES};
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + kUserRun64Leaf);
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
    {
        FaultyRegistry registry;
        // Deleting is the only thing that fails. Reading the value and writing the store still
        // work, which brings the command to the point where it must go back.
        registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED);
        driver.Command(ID_EDIT_DISABLE);
    }
    EXPECT_EQ(file.Bytes(), bytesBefore);
    EXPECT_EQ(RegistryCommand(key, L"Tool"), L"C:\\new.exe");
    // The last message, since the question about replacing the line came before it.
    EXPECT_TRUE(win::Contains(prompts.LastText(), L"the registry denied access. It stays enabled, in the registry."))
        << win::ToUtf8(prompts.LastText());
}
