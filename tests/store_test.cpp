// The store of disabled entries: where it lives, reading it in every encoding the platform
// reads, editing it without losing a line, replacing it atomically, what it refuses, and the
// disabled view that shows it.
#include "disabled/DisabledStore.h"
#include "disabled/StoreText.h"
#include "res/resource.h"
#include "support/FaultyFiles.h"
#include "support/MainDialogDriver.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <tuple>

using disabled::DisabledStore;
using disabled::RemoveOutcome;
using disabled::StoreRefusal;
using testing_support::ScopedStoreFile;

namespace {

constexpr wchar_t kRun64[] = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Apart from Wow6432Node this key equals the 64-bit RunOnce key below, so a test that uses both
// shows that the two registry views are kept as separate sections.
constexpr wchar_t kRunOnce32Machine[] =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kRunOnce64Machine[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

using Pair = std::tuple<std::wstring, std::wstring, DWORD>;

// Flattens the entries into tuples that gtest can compare in one go. The order of the list counts
// as well, so a wrong name, command, registry type or position fails the comparison.
std::vector<Pair> Pairs(const locations::NameDataList& list)
{
    std::vector<Pair> pairs;
    for (const auto& entry : list) {
        pairs.emplace_back(entry.name, entry.data, entry.type);
    }
    return pairs;
}

// Encodes in two passes: the first measures, the second fills. The length is passed explicitly, so
// no terminating null is counted or stored, and an empty text gives an empty string.
std::string Ansi(std::wstring_view text)
{
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string Utf8WithMark(std::wstring_view text)
{
    // The three mark bytes are what sets this case apart from the ANSI one, where the same text is
    // written with no mark at all.
    return "\xEF\xBB\xBF" + win::ToUtf8(text);
}

// Loads a store the test needs in order to go on. The expectation only records the error code and
// lets the code run on; it is the value() call below that ends the test when nothing was loaded.
DisabledStore LoadStore(const std::wstring& path)
{
    DWORD error = 0;
    auto store = DisabledStore::Load(path, error);
    EXPECT_EQ(error, 0u) << "the store could not be loaded";
    return std::move(store).value(); // throws, failing the test, when it could not
}

// Asks the platform directly, so a replaced win::Files has no influence on the answer. A folder
// counts as existing too, and a failed query reads as absent.
bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The platform's own reading of a section: its lines, as GetPrivateProfileSectionW returns them.
std::vector<std::wstring> PlatformSectionLines(const std::wstring& path, const std::wstring& section)
{
    // Room for 65,536 characters. The API cuts a longer section short, so this helper suits small
    // sections only.
    std::vector<wchar_t> buffer(1 << 16);
    const DWORD length = ::GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     path.c_str());
    std::vector<std::wstring> lines;
    // The buffer holds null-terminated lines end to end, and each step skips a line and its null.
    // For a section holding just k=v, "at" goes from 0 to 4 and the loop ends.
    for (size_t at = 0; at < length;) {
        const std::wstring line(buffer.data() + at);
        lines.push_back(line);
        at += line.size() + 1;
    }
    return lines;
}

// Joins each entry back into the name=command form the platform returns, so that both readings of
// one section can be compared line by line. The registry type has no place in that form and is
// left out.
std::vector<std::wstring> AsLines(const locations::NameDataList& list)
{
    std::vector<std::wstring> lines;
    for (const auto& entry : list) {
        lines.push_back(entry.name + L"=" + entry.data);
    }
    return lines;
}

using FailingFiles = testing_support::FaultyFiles;

} // namespace

TEST(StoreLocation, IsTheRoamingApplicationDataFolderWithForwardSlashesAndIsMadeOnlyOnRequest)
{
    wchar_t appData[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
    // The expected folder is built from the shell's own answer, not from the code under test. It
    // ends with a slash, which is why the file name can be appended to it directly.
    const std::wstring folder = win::ReplaceAll(appData, L"\\", L"/") + L"/NoltStartupManager/";
    EXPECT_EQ(disabled::GetDisabledStoreFolder(), folder);
    EXPECT_EQ(disabled::GetDisabledStorePath(), folder + L"DisabledEntries_Reg.ini");
    EXPECT_EQ(win::Contains(*disabled::GetDisabledStorePath(), L"\\"), false);

    // Finding the path creates nothing; reading a store that is not there gives nothing.
    ASSERT_FALSE(win::IsDirectory(folder));
    // The folder must be absent at this point, or the check after this read could not tell whether
    // reading had created it.
    EXPECT_TRUE(disabled::ReadDisabledSection(*disabled::GetDisabledStorePath(), kRun64).empty());
    EXPECT_FALSE(win::IsDirectory(folder));

    // The same fault is used twice. While the folder is missing, the error must come back to the
    // caller; once the folder exists, the call must succeed despite the fault, which shows that no
    // creation is attempted.
    FailingFiles failing;
    failing.folderError = ERROR_ACCESS_DENIED;
    {
        win::ScopedSeam<win::Files> seam(failing);
        EXPECT_EQ(disabled::EnsureDisabledStoreFolder(folder), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // Runs outside the seam's block, so this call reaches the real file system and makes the
    // folder that the following checks rely on.
    EXPECT_EQ(disabled::EnsureDisabledStoreFolder(folder), 0u);
    EXPECT_TRUE(win::IsDirectory(folder));
    EXPECT_EQ(disabled::EnsureDisabledStoreFolder(folder), 0u) << "a folder that is there is fine";
    {
        win::ScopedSeam<win::Files> seam(failing);
        EXPECT_EQ(disabled::EnsureDisabledStoreFolder(folder), 0u) << "nothing to create";
    }
    ::RemoveDirectoryW(folder.c_str());

    // Without an application data folder both lookups give an empty optional, not a path built on
    // an empty prefix. The seam stays in place until the test ends, so the real folder is removed
    // before it.
    failing.noAppData = true;
    win::ScopedSeam<win::Files> seam(failing);
    EXPECT_EQ(disabled::GetDisabledStoreFolder(), std::nullopt);
    EXPECT_EQ(disabled::GetDisabledStorePath(), std::nullopt);
}

TEST(StoreReading, EveryEncodingReadsTheSameEntriesAndNothingIsLost)
{
    // Each line stands for one reading rule. A line splits at its first equals sign, so "/level=3
    // /mode==fast" stays in the command. Blanks around name and command are dropped, and comments
    // and lines without an equals sign give no entry. The lone line feed and the missing last line
    // end must not matter.
    const std::wstring text =
        L"; a comment=not an entry\r\n"
        L"[Other Section]\r\n"
        L"a=from another section\r\n"
        L"[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
        L"Tool=C:\\Tools\\tool.exe /level=3 /mode==fast\r\n"
        L"Empty=\r\n"
        L"no equals sign here\r\n"
        L"  Spaced  =   C:\\a b\\c.exe  \n"
        L"tool=C:\\second line of the same name.exe\r\n"
        L"=C:\\default value.exe\r\n"
        L"Caf\u00e9=C:\\Caf\u00e9\\run.exe\r\n"
        L"Expand=%SystemRoot%\\system32\\cmd.exe /c echo 50%\r\n"
        L"[hkey_current_user\\software\\microsoft\\windows\\currentversion\\run]\r\n"
        L"Later=C:\\later.exe";
    // "tool" is absent because the first line of a name wins, regardless of case. "Later" is
    // present because a second header of the same section, in other letter case, continues it. The
    // entry with the empty name is kept. Only "Expand" is expandable: it names %SystemRoot%, while
    // its trailing 50% alone would not be enough.
    const std::vector<Pair> expected{
        {L"Tool", L"C:\\Tools\\tool.exe /level=3 /mode==fast", REG_SZ},
        {L"Empty", L"", REG_SZ},
        {L"Spaced", L"C:\\a b\\c.exe", REG_SZ},
        {L"", L"C:\\default value.exe", REG_SZ},
        {L"Caf\u00e9", L"C:\\Caf\u00e9\\run.exe", REG_SZ},
        {L"Expand", L"%SystemRoot%\\system32\\cmd.exe /c echo 50%", REG_EXPAND_SZ},
        {L"Later", L"C:\\later.exe", REG_SZ},
    };
    // The same text in three byte forms, compared with one expected list. The ANSI form can return
    // the accented name only where the machine's code page has that letter.
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"ANSI", Ansi(text)},
        {"UTF-8 with a byte-order mark", Utf8WithMark(text)},
        {"UTF-16LE with a byte-order mark", disabled::EncodeStoreText(text)},
    };
    ScopedStoreFile store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        store.WriteBytes(c.bytes);
        EXPECT_EQ(Pairs(disabled::ReadDisabledSection(store.Path(), kRun64)), expected);
        // The section is asked for in lower case while its header has capitals, and it must give
        // its own single line, with nothing from the Run section that follows.
        EXPECT_EQ(Pairs(disabled::ReadDisabledSection(store.Path(), L"other section")),
                  (std::vector<Pair>{{L"a", L"from another section", REG_SZ}}));
        EXPECT_TRUE(disabled::ReadDisabledSection(store.Path(), kRunOnce32Machine).empty());
    }
}

TEST(StoreReading, ASectionOfAnySizeReadsWhole)
{
    ScopedStoreFile file;
    DisabledStore store = LoadStore(file.Path());
    std::vector<Pair> expected;
    // Each line takes at least 55 characters without its line end, so 5000 of them exceed 275,000.
    // A reader with a fixed buffer of 65,536 characters would cut the section short.
    for (int i = 0; i < 5000; ++i) {
        // The zero-padded number makes each name distinct, so each Set adds a line instead of
        // replacing an earlier one, and the order of adding is the order expected back.
        const std::wstring name = win::Format(L"Entry %04d", i);
        const std::wstring command = win::Format(L"\"C:\\Program Files\\Vendor %d\\app.exe\" /start=%d", i, i);
        ASSERT_EQ(store.Set(kRun64, name, command), StoreRefusal::None);
        expected.emplace_back(name, command, REG_SZ);
    }
    // One commit writes all 5000 lines; until then they exist only in the loaded store.
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    EXPECT_EQ(Pairs(disabled::ReadDisabledSection(file.Path(), kRun64)), expected);
}

// Load tells two cases apart: a file it cannot open gives no store and an error, while a missing
// file gives an empty store and no error. If a locked file looked empty as well, a later commit
// could replace its entries with the new ones alone.
TEST(StoreReading, AStoreThatIsThereButCannotBeReadIsNeverWrittenOver)
{
    ScopedStoreFile file;
    file.WriteText(L"[S]\r\nKeep=C:\\keep.exe\r\n");
    const std::string before = file.Bytes();
    {
        // Another program holds the store open without sharing it.
        const win::UniqueKernelHandle locked(::CreateFileW(file.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(locked);
        DWORD error = 0;
        EXPECT_FALSE(DisabledStore::Load(file.Path(), error).has_value());
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // The plain read has no way to report the error and gives an empty list, so a caller that
        // means to edit has to go through Load.
        EXPECT_TRUE(disabled::ReadDisabledSection(file.Path(), L"S").empty());
    }
    // Read only after the block has closed the handle, since the exclusive open would keep this
    // read out too.
    EXPECT_EQ(file.Bytes(), before);

    // A missing file, or a missing folder, is an empty store.
    for (const std::wstring& path : {file.Path() + L".missing", std::wstring(L"C:/no such folder/store.ini")}) {
        // Starts at 1 so that the zero checked below must have been written by Load and cannot be
        // left over from here.
        DWORD error = 1;
        const auto empty = DisabledStore::Load(path, error);
        ASSERT_TRUE(empty.has_value());
        EXPECT_EQ(error, 0u);
        EXPECT_TRUE(empty->ReadSection(L"S").empty());
    }
}

TEST(StoreEditing, ChangesOnlyTheLinesItEditsAndKeepsEveryOtherByteForByte)
{
    const std::wstring before =
        L"; kept by hand\r\n"
        L"\r\n"
        L"[Unknown]\r\n"
        L"x=1\n"
        L"junk without equals\r\n"
        L"\r\n"
        L"[S]\r\n"
        L"Keep=C:\\keep.exe\r\n"
        L"Change = C:\\old.exe\r\n"
        L"; a note inside S\r\n"
        L"change=C:\\second line of the name.exe\r\n"
        L"\r\n"
        L"[Last]\r\n"
        L"y=2";
    // What the four accepted edits must give. "Change" keeps its stored spelling though it is set
    // as "CHANGE", and loses the blanks around its equals sign. "Added" goes after the last filled
    // line of S, ahead of the blank line. "y=2" gains the line end it lacked before "z=3" follows
    // it, and the new section is set off by a blank line.
    const std::wstring after =
        L"; kept by hand\r\n"
        L"\r\n"
        L"[Unknown]\r\n"
        L"x=1\n"
        L"junk without equals\r\n"
        L"\r\n"
        L"[S]\r\n"
        L"Keep=C:\\keep.exe\r\n"
        L"Change=C:\\new.exe /x=1\r\n"
        L"; a note inside S\r\n"
        L"change=C:\\second line of the name.exe\r\n"
        L"Added=C:\\\u0418\u043c\u044f\\added.exe\r\n"
        L"\r\n"
        L"[Last]\r\n"
        L"y=2\r\n"
        L"z=3\r\n"
        L"\r\n"
        L"[New Section]\r\n"
        L"n=v\r\n";
    ScopedStoreFile file;
    file.WriteText(before);
    DisabledStore store = LoadStore(file.Path());
    EXPECT_FALSE(store.Changed());
    // Names and sections are matched without regard to case; a command with blanks around it
    // is refused, not trimmed.
    ASSERT_EQ(store.Set(L"s", L"CHANGE", L"  C:\\new.exe /x=1 \t"), StoreRefusal::CommandHasOuterWhiteSpace);
    // A refused command must leave no trace: the store still counts as unchanged and the later
    // edits start from the loaded text.
    EXPECT_FALSE(store.Changed());
    ASSERT_EQ(store.Set(L"s", L"CHANGE", L"C:\\new.exe /x=1"), StoreRefusal::None);
    ASSERT_EQ(store.Set(L"S", L"Added", L"C:\\\u0418\u043c\u044f\\added.exe"), StoreRefusal::None);
    ASSERT_EQ(store.Set(L"Last", L"z", L"3"), StoreRefusal::None);
    ASSERT_EQ(store.Set(L"New Section", L"n", L"v"), StoreRefusal::None);
    EXPECT_TRUE(store.Changed());
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());

    // Compares the whole file as bytes, in the encoding the store writes, so a changed blank line,
    // comment or lone line feed would show up here.
    EXPECT_EQ(file.Bytes(), disabled::EncodeStoreText(after));
    // The new text is first written beside the store under this name and then swapped in, so
    // nothing may remain there after a successful commit.
    EXPECT_FALSE(FileExists(file.Path() + L".new"));
    // The second "change" line is still in the file, yet reading gives only the first, which is
    // also the one that Set edited.
    EXPECT_EQ(Pairs(disabled::ReadDisabledSection(file.Path(), L"S")),
              (std::vector<Pair>{{L"Keep", L"C:\\keep.exe", REG_SZ},
                                 {L"Change", L"C:\\new.exe /x=1", REG_SZ},
                                 {L"Added", L"C:\\\u0418\u043c\u044f\\added.exe", REG_SZ}}));
}

TEST(StoreEditing, RemovesALineOnlyWhileItHoldsTheCommandAndPutsEntriesBackAsLoaded)
{
    const std::wstring before = L"[S]\r\nKeep=C:\\keep.exe\r\nChanged=C:\\old.exe\r\nGone=C:\\gone.exe\r\n";
    ScopedStoreFile file;
    file.WriteText(before);
    DisabledStore store = LoadStore(file.Path());

    // The rows run in order on one store and build on each other: the third finds "Gone" missing
    // only because the second removed it. Names match regardless of case, but the command must
    // match exactly, so blanks around it are enough to keep the line.
    const struct {
        const wchar_t* name;
        const wchar_t* command;
        RemoveOutcome outcome;
    } removals[] = {
        {L"gone", L" C:\\gone.exe ", RemoveOutcome::HoldsOtherCommand},
        {L"gone", L"C:\\gone.exe", RemoveOutcome::Removed},
        {L"Gone", L"C:\\gone.exe", RemoveOutcome::Missing},
        {L"Keep", L"C:\\other.exe", RemoveOutcome::HoldsOtherCommand},
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(store.RemoveIfHolds(L"S", r.name, r.command), r.outcome);
    }
    EXPECT_EQ(store.Find(L"S", L"Keep"), L"C:\\keep.exe");
    EXPECT_EQ(store.Find(L"S", L"Gone"), std::nullopt);

    // Entries put back one by one: a replaced line gets its old command, an added one goes,
    // a removed one returns.
    ASSERT_EQ(store.Set(L"S", L"CHANGED", L"C:\\new.exe"), StoreRefusal::None);
    ASSERT_EQ(store.Set(L"S", L"New", L"C:\\new.exe"), StoreRefusal::None);
    // The store is passed as its own source, so each entry returns to what it was when loaded.
    // "Changed" gets its old command back and "New", which was not loaded, disappears.
    for (const wchar_t* name : {L"changed", L"New"}) {
        store.RestoreEntry(L"S", name, store);
    }
    EXPECT_EQ(Pairs(store.ReadSection(L"S")),
              (std::vector<Pair>{{L"Keep", L"C:\\keep.exe", REG_SZ}, {L"Changed", L"C:\\old.exe", REG_SZ}}));
    // "Gone" must return to its old place as the last line of the section, because the check after
    // the commit compares the whole file byte for byte.
    store.RestoreEntry(L"S", L"Gone", store);
    EXPECT_EQ(store.Find(L"S", L"Gone"), L"C:\\gone.exe");
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    EXPECT_EQ(file.Bytes(), disabled::EncodeStoreText(before)) << "everything back as it was";

    // An entry back as loaded, after a commit of it.
    ASSERT_EQ(store.Set(L"S", L"Other", L"C:\\other.exe"), StoreRefusal::None);
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    // "Other" is already in the file by now, yet restoring removes it: a commit does not move the
    // loaded state that RestoreEntry goes back to.
    store.RestoreEntry(L"S", L"Other", store);
    EXPECT_EQ(store.Find(L"S", L"Other"), std::nullopt) << "not there when loaded";
    // This is the third commit through one store object. It can succeed only if the store takes
    // its own earlier commits as the known state and not as a change made by someone else.
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    EXPECT_EQ(file.Bytes(), disabled::EncodeStoreText(before));
}

TEST(StorePlatform, AStoreOfThePrivateProfileApiIsReadAndRewrittenAsUtf16ThatTheApiReadsAlike)
{
    ScopedStoreFile file;
    // The values hold what is common in real commands: quotes, blanks, a comma, and an accented
    // letter that survives the platform's writing only if the ANSI code page has it.
    const std::vector<std::pair<std::wstring, std::wstring>> written{
        {L"Updater", L"\"C:\\Program Files (x86)\\Up\\up.exe\" /silent"},
        {L"Caf\u00e9", L"C:\\Caf\u00e9\\run.exe"},
        {L"Panel", L"rundll32.exe shell32.dll,Control_RunDLL"},
    };
    for (const auto& [name, command] : written) {
        ASSERT_TRUE(::WritePrivateProfileStringW(kRunOnce32Machine, name.c_str(), command.c_str(), file.Path().c_str()));
    }
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Other", L"k", L"v", file.Path().c_str()));
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.Path().c_str());
    // Guards the premise of the test. If the file already began with the UTF-16 mark, the check
    // after the commit would not prove that the store converts it.
    ASSERT_NE(file.Bytes().substr(0, 2), std::string("\xFF\xFE")) << "the platform writes ANSI";

    std::vector<Pair> expected;
    for (const auto& [name, command] : written) {
        expected.emplace_back(name, command, REG_SZ);
    }
    EXPECT_EQ(Pairs(disabled::ReadDisabledSection(file.Path(), kRunOnce32Machine)), expected);

    // A name outside the ANSI code page, which the platform's own writing would turn into "???".
    DisabledStore store = LoadStore(file.Path());
    const std::wstring foreign = L"\u0418\u043c\u044f";
    ASSERT_EQ(store.Set(kRunOnce32Machine, foreign, L"C:\\" + foreign + L".exe"), StoreRefusal::None);
    ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    expected.emplace_back(foreign, L"C:\\" + foreign + L".exe", REG_SZ);

    // One edit turns the whole file into UTF-16, including the lines that the platform wrote as
    // ANSI.
    EXPECT_EQ(file.Bytes().substr(0, 2), std::string("\xFF\xFE"));
    const locations::NameDataList ours = disabled::ReadDisabledSection(file.Path(), kRunOnce32Machine);
    EXPECT_EQ(Pairs(ours), expected);
    // Compares two independent readers on the same file: the platform must return the same lines
    // in the same order as the store's own reading, including the name outside the code page.
    EXPECT_EQ(PlatformSectionLines(file.Path(), kRunOnce32Machine), AsLines(ours));
    // A section that was never edited must come through the change of encoding as well.
    EXPECT_EQ(PlatformSectionLines(file.Path(), L"Other"), (std::vector<std::wstring>{L"k=v"}));
}

TEST(StoreRefusals, WhatTheStoreCannotHoldIsRefusedWithItsReasonAndNothingChanges)
{
    using namespace std::string_literals;
    // Some rows fix which reason wins when several apply: with blanks around both, the name is
    // reported before the command, and a trailing line feed counts as a line break, not as outer
    // white space. The s suffix keeps the characters after an embedded null; without it, "To\0ol"
    // would shrink to "To" and be accepted. A line break is refused because the rest of the text
    // would be read back as lines of its own, even as a new section.
    const struct {
        std::wstring name;
        std::wstring command;
        DWORD type;
        StoreRefusal refusal;
    } cases[] = {
        {L"Tool", L"C:\\tool.exe /a=b;[c]", REG_SZ, StoreRefusal::None},
        {L"", L"C:\\default value.exe", REG_SZ, StoreRefusal::None},
        {L"Tool", L"  %SystemRoot%\\tool.exe  ", REG_EXPAND_SZ, StoreRefusal::CommandHasOuterWhiteSpace},
        {L"Tool", L"C:\\tool.exe /x\t", REG_SZ, StoreRefusal::CommandHasOuterWhiteSpace},
        {L"Tool", L" C:\\tool.exe", REG_SZ, StoreRefusal::CommandHasOuterWhiteSpace},
        {L" Tool", L" C:\\tool.exe", REG_SZ, StoreRefusal::NameHasOuterWhiteSpace},
        {L"Tool", L"C:\\a b\\tool.exe /x", REG_SZ, StoreRefusal::None},
        {L"Mid;dle [x]", L"", REG_SZ, StoreRefusal::None},
        {L"Tool", L"1", REG_DWORD, StoreRefusal::NotAString},
        {L"Tool", L"1", REG_QWORD, StoreRefusal::NotAString},
        {L"Tool", L"ab", REG_BINARY, StoreRefusal::NotAString},
        {L"Tool", L"a", REG_MULTI_SZ, StoreRefusal::NotAString},
        {L"Tool", L"a", REG_NONE, StoreRefusal::NotAString},
        {L"To\r\nol", L"C:\\t.exe", REG_SZ, StoreRefusal::NameHoldsLineBreakOrZero},
        {L"To\0ol"s, L"C:\\t.exe", REG_SZ, StoreRefusal::NameHoldsLineBreakOrZero},
        {L"Tool", L"C:\\t.exe\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\nEvil=x",
         REG_SZ, StoreRefusal::CommandHoldsLineBreakOrZero},
        {L"Tool", L"C:\\t.exe\n", REG_SZ, StoreRefusal::CommandHoldsLineBreakOrZero},
        {L"Tool", L"C:\\t.exe\0/x"s, REG_SZ, StoreRefusal::CommandHoldsLineBreakOrZero},
        {L"a=b", L"C:\\t.exe", REG_SZ, StoreRefusal::NameHoldsEquals},
        {L";Tool", L"C:\\t.exe", REG_SZ, StoreRefusal::NameBeginsWithCommentOrSection},
        {L"[Tool]", L"C:\\t.exe", REG_SZ, StoreRefusal::NameBeginsWithCommentOrSection},
        {L" Tool", L"C:\\t.exe", REG_SZ, StoreRefusal::NameHasOuterWhiteSpace},
        {L"Tool\t", L"C:\\t.exe", REG_SZ, StoreRefusal::NameHasOuterWhiteSpace},
    };
    ScopedStoreFile file;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name) + " " + testing::PrintToString(c.command));
        EXPECT_EQ(disabled::CheckStorable(c.name, c.command, c.type), c.refusal);
        // Nothing is committed in this loop, so each case starts from an empty store, and
        // Changed() speaks for that case alone.
        DisabledStore store = LoadStore(file.Path());
        if (c.type != REG_SZ && c.type != REG_EXPAND_SZ) {
            continue; // the store takes strings only; the type is the caller's to check
        }
        EXPECT_EQ(store.Set(kRun64, c.name, c.command), c.refusal);
        if (c.refusal == StoreRefusal::None) {
            // Find must return a present value even for an empty command, as in the "Mid;dle [x]"
            // row; a missing entry would compare unequal to the empty string.
            EXPECT_EQ(store.Find(kRun64, c.name), c.command) << "stored exactly";
        } else {
            EXPECT_FALSE(store.Changed());
            EXPECT_FALSE(std::wstring(disabled::RefusalReason(c.refusal)).empty());
        }
    }
    // Pins the exact wording of one reason. Making one side a std::wstring lets the comparison go
    // by the characters.
    EXPECT_EQ(disabled::RefusalReason(StoreRefusal::NameHoldsEquals), std::wstring(L"its name contains \"=\""));
    EXPECT_NE(std::wstring(disabled::RefusalReason(StoreRefusal::NameHoldsLineBreakOrZero)),
              disabled::RefusalReason(StoreRefusal::CommandHoldsLineBreakOrZero));
}

TEST(StoreTypes, AStoredCommandGoesBackAsExpandableOnlyWhenItNamesAVariable)
{
    // It takes a name between two percent signs. "50%" has a single sign and "%%" has nothing
    // between the two, so both stay plain strings.
    const struct {
        const wchar_t* command;
        DWORD type;
    } cases[] = {
        {L"", REG_SZ},
        {L"C:\\tool.exe", REG_SZ},
        {L"%SystemRoot%\\system32\\tool.exe", REG_EXPAND_SZ},
        {L"\"C:\\a b\\t.exe\" /dir=%APPDATA%", REG_EXPAND_SZ},
        {L"tool.exe /load=50%", REG_SZ},
        {L"tool.exe /a %% /b", REG_SZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.command)));
        EXPECT_EQ(disabled::RegistryTypeForStoredCommand(c.command), c.type);
    }
}

TEST(StoreCommit, AFailedWriteOrSwapLeavesTheOldStoreAndIsReported)
{
    // Each row sets one of the two errors and leaves the other at 0, so their sum below is the one
    // error the commit must report.
    const struct {
        const char* fault;
        DWORD writeError;
        DWORD swapError;
    } cases[] = {
        {"the new file cannot be written", ERROR_DISK_FULL, 0},
        {"the new file cannot be swapped in", 0, ERROR_ACCESS_DENIED},
    };
    ScopedStoreFile file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        for (const bool storeExists : {true, false}) {
            SCOPED_TRACE(storeExists ? "over a store" : "no store yet");
            // Clears what the previous pass left, so the case without a store really starts with
            // no file.
            file.Remove();
            if (storeExists) {
                file.WriteBytes(Ansi(L"; the old store\r\n[S]\r\nKeep=C:\\keep.exe\r\n"));
            }
            const std::string before = storeExists ? file.Bytes() : std::string();
            DisabledStore store = LoadStore(file.Path());
            ASSERT_EQ(store.Set(L"S", L"New", L"C:\\new.exe"), StoreRefusal::None);

            FailingFiles failing;
            failing.writeError = c.writeError;
            failing.swapError = c.swapError;
            // The faults begin only here, after the old store has been written, loaded and edited
            // through the working functions, so the commit alone meets them.
            win::ScopedSeam<win::Files> seam(failing);
            EXPECT_EQ(store.CommitIfUnchanged().error, c.writeError + c.swapError);
            // A failed commit must neither remove an existing store nor create one where there was
            // none.
            EXPECT_EQ(file.Exists(), storeExists);
            if (storeExists) {
                EXPECT_EQ(file.Bytes(), before);
            }
            EXPECT_FALSE(FileExists(file.Path() + L".new")) << "no half-written file is left behind";
        }
    }
}

TEST(DisabledView, ListsTheStoredLinesOfTheSelectedLocationAsDisabled)
{
    using testing_support::kDisabledRegistry;
    using Rows = std::vector<testing_support::Row>;
    // The key path without its root, as the view shows it in a column of its own; the root appears
    // separately as HKEY_LOCAL_MACHINE.
    const std::wstring runOnce32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    const std::wstring runOnce64 = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    ScopedStoreFile file;
    {
        // The inner block fills and commits the store before the dialog exists. The driver is
        // given no path: the view finds the entries in the file by itself.
        DisabledStore store = LoadStore(file.Path());
        ASSERT_EQ(store.Set(kRunOnce32Machine, L"Updater", L"C:\\up.exe /level=3"), StoreRefusal::None);
        ASSERT_EQ(store.Set(kRunOnce32Machine, L"", L"C:\\default.exe"), StoreRefusal::None);
        ASSERT_EQ(store.Set(kRunOnce64Machine, L"Other", L"C:\\other.exe"), StoreRefusal::None);
        ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    }
    testing_support::MainDialogDriver driver;
    // The LocalUser node lists the sections of HKEY_LOCAL_MACHINE. The 32Bit branch must show both
    // lines of its section in stored order, with the empty name left empty, and not the line of
    // the 64-bit section.
    driver.SelectNode(kDisabledRegistry + L"LocalUser\\RunOnce\\32Bit\\");
    // RunOnce keeps no Windows switch; the programs named are not on the disk.
    const std::wstring notFound = L"program not found";
    EXPECT_EQ(driver.EntryRows(), (Rows{{L"Updater", L"C:\\up.exe /level=3", L"HKEY_LOCAL_MACHINE", L"RunOnce",
                                         L"Disabled", runOnce32, notFound, L""},
                                        {L"", L"C:\\default.exe", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"Disabled",
                                         runOnce32, notFound, L""}}));
    EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_FALSE(driver.IsShown(IDC_LIST_FILES));

    driver.SelectNode(kDisabledRegistry + L"LocalUser\\RunOnce\\64Bit\\");
    EXPECT_EQ(driver.EntryRows(),
              (Rows{{L"Other", L"C:\\other.exe", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"Disabled", runOnce64, notFound, L""}}));

    driver.SelectNode(kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    EXPECT_TRUE(driver.EntryRows().empty()) << "a section that is not there";

    // Deleting the file and selecting the node again shows that the view reads the store at each
    // selection: rows kept from the first visit would still be listed.
    file.Remove();
    driver.SelectNode(kDisabledRegistry + L"LocalUser\\RunOnce\\32Bit\\");
    EXPECT_TRUE(driver.EntryRows().empty()) << "no store at all";
    // An empty result must not switch the view over: the list of entries stays visible and the
    // list of files stays hidden.
    EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_FALSE(driver.IsShown(IDC_LIST_FILES));
}

TEST(DisabledView, ShowsNothingWithoutAnApplicationDataFolder)
{
    ScopedStoreFile file;
    {
        DisabledStore store = LoadStore(file.Path());
        ASSERT_EQ(store.Set(kRun64, L"Tool", L"C:\\tool.exe"), StoreRefusal::None);
        ASSERT_TRUE(store.CommitIfUnchanged().Ok());
    }
    testing_support::MainDialogDriver driver;
    driver.SelectNode(testing_support::kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    // Proves that the entry is listed while the folder can be found; otherwise the empty list at
    // the end would show nothing.
    ASSERT_EQ(driver.EntryRows().size(), 1u);

    FailingFiles failing;
    failing.noAppData = true;
    win::ScopedSeam<win::Files> seam(failing);
    // The 64Bit node is already selected, so the test moves away and back to make the view fill
    // its list again under the fault.
    driver.SelectNode(testing_support::kDisabledRegistry + L"CurrentUser\\Run\\32Bit\\");
    driver.SelectNode(testing_support::kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    EXPECT_TRUE(driver.EntryRows().empty());
}

// Edits keep their lookups up to date instead of scanning the file: after any run of edits,
// the text must be what the same edits give on a freshly read copy of the text before each.
std::wstring SectionText(const disabled::StoreText& text, std::wstring_view section)
{
    std::wstring lines;
    for (const locations::NameData& pair : text.ReadSection(section)) {
        lines += pair.name + L"=" + pair.data + L"\n";
    }
    return lines;
}

TEST(StoreEditing, ManyEditsInARowGiveWhatEachEditGivesOnAFreshlyReadText)
{
    // Packs in the awkward shapes: section A in two pieces with different case, x and X in one
    // section, runs of blank lines, a comment between sections, and a last header with neither
    // lines nor a line end. "New" is in the list of sections but not in the text, so it has to be
    // created.
    const std::wstring start = L"; kept\r\n[A]\r\na=1\r\n\r\n; note\r\n[b]\r\nx=1\r\nX=2\r\n\r\n\r\n[a]\r\nc=3\r\n\r\n[C]";
    const std::vector<std::wstring> sections{L"A", L"b", L"c", L"New"};
    const std::vector<std::wstring> names{L"a", L"C", L"x", L"y", L"z"};
    const disabled::StoreText original = disabled::StoreText::Parse(start);
    disabled::StoreText edited = original;
    // The fixed seed gives the same edits on each run, so a failure comes back at the same step.
    unsigned seed = 12345;
    auto next = [&seed](size_t bound) {
        // Unsigned arithmetic wraps, which this generator relies on. The upper 16 bits are used
        // because the low bits of such a generator repeat quickly. The first draw turns 12345 into
        // 3554416254, whose upper half is 54236; modulo four sections that gives 0, section A.
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>((seed >> 16) % bound);
    };
    for (int step = 0; step < 400; ++step) {
        const std::wstring& section = sections[next(sections.size())];
        const std::wstring& name = names[next(names.size())];
        // Parsed from the text as it stands before the edit, so this copy carries no lookups from
        // earlier steps. A later difference between the two therefore points to lookups that an
        // edit left out of date.
        disabled::StoreText fresh = disabled::StoreText::Parse(edited.Text());
        const size_t kind = next(3);
        SCOPED_TRACE(::testing::Message() << "step " << step << " kind " << kind);
        // Both texts get the identical edit. The step number serves as the value, so a Set never
        // repeats one written by an earlier step, and Restore always draws on the unedited
        // original.
        auto apply = [&](disabled::StoreText& text) {
            if (kind == 0) {
                text.Set(section, name, std::to_wstring(step));
            } else if (kind == 1) {
                text.Remove(section, name);
            } else {
                text.Restore(original, section, name);
            }
        };
        // A section read before an edit must not be answered from what was sorted out then.
        (void)edited.ReadSection(section);
        apply(edited);
        apply(fresh);
        ASSERT_EQ(edited.Text(), fresh.Text());
        ASSERT_EQ(edited.Find(section, name), fresh.Find(section, name));
        // Checks all four sections, not just the edited one, since inserting or removing a line
        // can shift the position of the sections after it.
        for (const std::wstring& read : sections) {
            ASSERT_EQ(SectionText(edited, read), SectionText(fresh, read)) << "section " << read;
        }
    }
}

// The store is written through this loop: a write that reports success but writes nothing must
// end it with an error instead of asking again for ever.
TEST(StoreCommit, AWriteThatWritesNothingEndsTheWriteWithAnError)
{
    const std::string bytes(1000, 'x');
    std::string received;
    const auto halves = [&received](const char* data, DWORD size, DWORD& written) -> DWORD {
        // Takes half of what is offered, so 1000 bytes need many calls, the first taking 500. A
        // single last byte is taken whole: half of 1 rounds down to 0, which would count as a
        // write that wrote nothing.
        written = size > 1 ? size / 2 : size;
        received.append(data, written);
        return 0;
    };
    EXPECT_EQ(win::WriteAll(bytes, halves), 0u);
    EXPECT_EQ(received, bytes) << "short writes are carried on";

    int calls = 0;
    const auto nothing = [&calls](const char*, DWORD, DWORD& written) -> DWORD {
        ++calls;
        written = 0;
        return 0;
    };
    // The callback reported success, so this error comes from WriteAll itself. The count of one
    // call shows that it gives up at once instead of retrying.
    EXPECT_EQ(win::WriteAll(bytes, nothing), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(calls, 1);
    // An error from the callback must come back unchanged, not replaced by the general write
    // fault.
    const auto denied = [](const char*, DWORD, DWORD&) -> DWORD { return ERROR_ACCESS_DENIED; };
    EXPECT_EQ(win::WriteAll(bytes, denied), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}
