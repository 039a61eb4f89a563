// The store against what is thrown at it from outside: output aimed at the program's own files,
// commands with blanks around them, store files saved without a byte-order mark, a Run key
// that is gone, the order of the steps that keep a value through a power cut, a store that
// cannot be read, and command lines that say one thing twice.
#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/StoreText.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "res/resource.h"
#include "support/ConsoleProgram.h"
#include "support/FaultyFiles.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "support/TempFolder.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>

using testing_support::ConsoleRun;
using testing_support::MainDialogDriver;
using testing_support::RunConsoleInProcess;
using testing_support::TempFolder;
using testing_support::RunConsoleProgram;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

namespace fs = std::filesystem;

// The same key as locations::kRunKey64 under HKEY_CURRENT_USER, in the full spelling of a section
// header. StoredLines looks lines up under this name, so the two must stay in step: otherwise a
// value disabled from the ScratchKey would land in a section these tests do not read.
const std::wstring kSection = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kHeader = L"[" + kSection + L"]\r\n";
// Both leaves go without a trailing backslash, as the tests give them to --location. The dialog's
// SelectNode and the program's messages use the form with one, so the tests add it where they need
// it.
const std::wstring kEnabledLeaf = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
const std::wstring kDisabledLeaf = L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit";

std::wstring Text(const std::string& utf8)
{
    return win::FromUtf8(utf8);
}

std::string Narrow(const std::wstring& text)
{
    return win::ToUtf8(text);
}

// An empty optional means the value is gone, which differs from a value that holds empty text.
// Only the text is compared here. A test that cares about REG_SZ against REG_EXPAND_SZ has to read
// the type itself.
std::optional<std::wstring> RegistryCommand(const ScratchKey& key, const std::wstring& name)
{
    const auto data = key.Get(name);
    if (!data) {
        return std::nullopt;
    }
    return locations::DataAsText(data->bytes);
}

// The store's lines of the section as the program reads them.
std::vector<std::pair<std::wstring, std::wstring>> StoredLines(const std::wstring& path)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(path, error);
    // EXPECT and not ASSERT, because the function returns a value: a store that cannot be read is
    // reported as a failure and the caller goes on with an empty list.
    EXPECT_TRUE(store) << "the store cannot be read: " << error;
    std::vector<std::pair<std::wstring, std::wstring>> lines;
    if (store) {
        for (const auto& line : store->ReadSection(kSection)) {
            lines.emplace_back(line.name, line.data);
        }
    }
    return lines;
}

// The path with backslashes only, so that the tests can append a leaf or a "\\..\\" and know
// exactly how the result is spelled.
std::wstring StoreFolder()
{
    return win::ReplaceAll(disabled::GetDisabledStoreFolder().value(), L"/", L"\\");
}

} // namespace

// ---- Output onto the program's own files ----

TEST(OwnFiles, ListingOutOntoAnyOfThemIsRefusedWhateverItsSpellingAndNothingIsWritten)
{
    ScopedStoreFile store;
    store.WriteText(kHeader + L"Kept=C:\\kept.exe\r\n");
    // Raw bytes and not lines, so that a refusal which still rewrote the file with the same
    // entries in another encoding or with other line ends would show.
    const std::string before = store.Bytes();
    const std::wstring folder = StoreFolder();
    TempFolder temp("nolt-store-");
    const std::wstring link = temp.File(L"link-to-store.ini");
    // A hard link is a second directory entry for the same file, so no comparison of path text can
    // tell that the link leads to the store; the file itself has to be identified. Hard links
    // cannot cross volumes, so the temporary folder must be on the store's volume, or the test
    // stops here.
    ASSERT_TRUE(::CreateHardLinkW(link.c_str(), store.Path().c_str(), nullptr)) << ::GetLastError();
    std::wstring shortFolder(MAX_PATH, L'\0');
    // On success the call returns the length without the terminating null, so the resize cuts the
    // MAX_PATH buffer down to the path alone. Left at full length, the string would carry nulls
    // between the folder and the leaf appended to it below.
    shortFolder.resize(::GetShortPathNameW(folder.c_str(), shortFolder.data(), MAX_PATH));
    wchar_t previousDirectory[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previousDirectory);
    // The current directory belongs to the whole process. It is moved so that the bare name
    // "disabledentries_reg.ini" means the store, which the console code run in this process then
    // sees too. The loop below uses EXPECT alone, so a failing case still reaches the line that
    // puts the directory back.
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));

    const std::wstring storeRole = L"the store of disabled entries";
    // The first seven targets all reach the store: by its own path, other slashes, other case, a
    // step up and down again, the short folder name, a bare name and the link. The step through
    // ".." works only while the store's folder is called NoltStartupManager. The last three name
    // the lock, the temporary file and a record file, and the checks after the loop expect none of
    // these to exist, so the refusal cannot depend on finding a file there.
    const struct {
        std::wstring target;
        std::wstring role;
        const wchar_t* format;
    } cases[] = {
        {store.Path(), storeRole, L"csv"},
        {win::ReplaceAll(store.Path(), L"/", L"\\"), storeRole, L"json"},
        {win::ToLower(folder) + L"\\DISABLEDENTRIES_REG.INI", storeRole, L"text"},
        {folder + L"\\..\\NoltStartupManager\\.\\DisabledEntries_Reg.ini", storeRole, L"csv"},
        {shortFolder + L"\\DisabledEntries_Reg.ini", storeRole, L"csv"},
        {L"disabledentries_reg.ini", storeRole, L"csv"},
        {link, storeRole, L"csv"},
        {folder + L"\\DisabledEntries_Reg.ini.lock", L"the lock of the store of disabled entries", L"csv"},
        {folder + L"/DisabledEntries_Reg.ini.new", L"the temporary file of the store of disabled entries", L"json"},
        {folder + L"\\startup-history.log", L"a record file in the folder of the store of disabled entries", L"text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.target));
        const ConsoleRun run = RunConsoleInProcess({L"list", L"--format", c.format, L"--out", c.target});
        EXPECT_EQ(run.exitCode, 1);
        // The message repeats the target exactly as it was typed, not the path it resolves to, so
        // each case expects its own spelling back along with the role.
        EXPECT_EQ(Text(run.error), win::Quoted(c.target) + L" is not written: it is " + c.role +
                                       L", one of this program's own files. Choose another file.\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(store.Bytes(), before) << "the store is as it was";
    }
    ::SetCurrentDirectoryW(previousDirectory);
    for (const wchar_t* left : {L"DisabledEntries_Reg.ini.lock", L"DisabledEntries_Reg.ini.new", L"startup-history.log"}) {
        EXPECT_FALSE(win::IsExistingFile(folder + L"\\" + left)) << Narrow(left) << " was made";
    }

    // The program as a script starts it, and a file that is none of them.
    const ConsoleRun real = RunConsoleProgram({L"list", L"--format", L"csv", L"--out", win::ReplaceAll(store.Path(), L"/", L"\\")});
    EXPECT_EQ(real.exitCode, 1);
    EXPECT_EQ(store.Bytes(), before);
    // The same file name in another folder is allowed, so it is the place that is protected and
    // not the name. Without this case, a check that refused every DisabledEntries_Reg.ini would
    // pass the test.
    const std::wstring elsewhere = temp.File(L"DisabledEntries_Reg.ini");
    const ConsoleRun allowed = RunConsoleProgram({L"list", L"--format", L"csv", L"--out", elsewhere});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.error;
    EXPECT_TRUE(win::IsExistingFile(elsewhere));
}

TEST(OwnFiles, TheDialogsExportOntoThemIsRefusedWithTheirRole)
{
    ScopedStoreFile store;
    store.WriteText(kHeader + L"Kept=C:\\kept.exe\r\n");
    const std::string before = store.Bytes();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Shown", L"C:\\shown.exe");
    testing_support::RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabledLeaf + L"\\");
    MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);

    // Text would be appended to it, CSV and JSON would replace it: each is refused first.
    const std::wstring upper = win::ReplaceAll(store.Path(), L"/", L"\\");
    // Each index chooses another entry of the save dialog's type box, and so another way of
    // writing. The messages are cleared first, so the count of one below belongs to this round
    // alone.
    for (size_t typeBox : {0u, 1u, 2u}) {
        prompts.messages.clear();
        prompts.savePath = upper;
        prompts.saveFilter = typeBox;
        driver.Command(ID_TOOLS_EXPORT);
        ASSERT_EQ(prompts.messages.size(), 1u) << "no question about replacing it either";
        // The same sentence as the console prints, but without the line feed at its end.
        EXPECT_EQ(prompts.messages[0].text,
                  win::Quoted(upper) + L" is not written: it is the store of disabled entries, one of this "
                                       L"program's own files. Choose another file.");
        EXPECT_EQ(store.Bytes(), before);
    }
}

// ---- Commands with blanks around them ----

TEST(CommandsWithBlanks, StayInTheRegistryExactlyAndAreNamedWithTheirReason)
{
    ScopedStoreFile store;
    store.Remove();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    // Blanks on both sides, tabs at the end, a tab at the start, and blanks inside only. The first
    // three must be refused: store lines may be written with blanks around name and command, as in
    // " y = 3 ", so blanks at the ends could not be told from such spacing. The fourth must move.
    key.SetString(L"Padded", L"  C:\\spaced.exe /x  ");
    key.SetString(L"Tabbed", L"C:\\tabbed.exe\t\t");
    key.SetString(L"Led", L"\tC:\\led.exe");
    key.SetString(L"Inner", L"C:\\a b\\inner.exe  /x");

    const ConsoleRun run = RunConsoleProgram(
        {L"disable", L"--location", kEnabledLeaf, L"--name", L"Padded", L"--name", L"Tabbed", L"--name", L"Led",
         L"--name", L"Inner"});
    // One refused entry is enough for exit code 1, although "Inner" is moved in the same run. A
    // refusal does not stop the entries named after it.
    EXPECT_EQ(run.exitCode, 1);
    const std::wstring reason =
        L": not disabled: its command begins or ends with white space, which the store would not keep. It stays "
        L"enabled, in the registry.\n";
    EXPECT_EQ(Text(run.error), L"\"Padded\"" + reason + L"\"Tabbed\"" + reason + L"\"Led\"" + reason);
    EXPECT_EQ(RegistryCommand(key, L"Padded"), L"  C:\\spaced.exe /x  ");
    EXPECT_EQ(RegistryCommand(key, L"Tabbed"), L"C:\\tabbed.exe\t\t");
    EXPECT_EQ(RegistryCommand(key, L"Led"), L"\tC:\\led.exe");
    EXPECT_FALSE(RegistryCommand(key, L"Inner")) << "blanks inside a command are kept: it moves";
    EXPECT_EQ(StoredLines(store.Path()), (std::vector<std::pair<std::wstring, std::wstring>>{
                                             {L"Inner", L"C:\\a b\\inner.exe  /x"}}));

    const ConsoleRun back = RunConsoleProgram({L"enable", L"--location", kDisabledLeaf, L"--name", L"Inner"});
    EXPECT_EQ(back.exitCode, 0) << back.error;
    EXPECT_EQ(RegistryCommand(key, L"Inner"), L"C:\\a b\\inner.exe  /x") << "exactly as it was";
}

// ---- Encodings without a byte-order mark ----

namespace {

std::string InCodePage(std::wstring_view text, UINT codePage)
{
    const int size = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

bool FitsAnsi(std::wstring_view text)
{
    BOOL usedDefault = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                          nullptr, &usedDefault);
    return !usedDefault;
}

std::string InUtf16(std::wstring_view text, bool bigEndian)
{
    std::string bytes;
    for (const wchar_t c : text) {
        const auto unit = static_cast<unsigned>(c);
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

bool IsAscii(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 128; });
}

enum class Kind { Ansi, Utf8, Utf16Le, Utf16Be };

struct Encoding {
    const char* name;
    Kind kind;
    // The raw bytes put in front of the encoded text, empty for a file saved without a mark. They
    // are joined on after encoding and never pass through the code page.
    std::string mark;
};

std::string Encode(const Encoding& encoding, std::wstring_view text)
{
    switch (encoding.kind) {
    case Kind::Ansi:
        return encoding.mark + InCodePage(text, CP_ACP);
    case Kind::Utf8:
        return encoding.mark + InCodePage(text, CP_UTF8);
    case Kind::Utf16Le:
        return encoding.mark + InUtf16(text, false);
    // Stands for Utf16Be, the one kind without a case of its own. A kind added to the enum would
    // end up here too and be written big-endian.
    default:
        return encoding.mark + InUtf16(text, true);
    }
}

// One edit of a store: "enabled" leaves it for the registry and "disabled" comes in from the
// registry. So "after" is "lines" without the line of "enabled" and with that of "disabled" at the
// end. In the last row, A with LF and B with CR LF become B with CR LF and Z with CR LF.
struct Content {
    const char* name;
    std::wstring lines;         // below the header
    std::wstring enabled;       // the name enabled, and its command
    std::wstring enabledCommand;
    std::wstring disabled;      // the name disabled from the registry, and its command
    std::wstring disabledCommand;
    std::wstring after;         // the lines below the header afterwards
};

} // namespace

TEST(StoreEncodings, EachIsReadThenWrittenBackInItsOwnFormUnlessANewLineDoesNotFit)
{
    const Encoding encodings[] = {
        {"ANSI", Kind::Ansi, ""},
        {"UTF-8 without a mark", Kind::Utf8, ""},
        {"UTF-8 with a mark", Kind::Utf8, "\xEF\xBB\xBF"},
        {"UTF-16LE without a mark", Kind::Utf16Le, ""},
        {"UTF-16LE with a mark", Kind::Utf16Le, "\xFF\xFE"},
        {"UTF-16BE without a mark", Kind::Utf16Be, ""},
        {"UTF-16BE with a mark", Kind::Utf16Be, "\xFE\xFF"},
    };
    const Content contents[] = {
        {"umlauts in names and commands, CR LF",
         L"Umlaut=C:\\Programme\\M\u00fcller\\app.exe\r\nStra\u00dfe=C:\\Stra\u00dfe\\b.exe /\u00e4\r\n",
         L"Umlaut", L"C:\\Programme\\M\u00fcller\\app.exe", L"Gr\u00f6\u00dfe", L"C:\\Gr\u00f6\u00dfe\\neu.exe",
         L"Stra\u00dfe=C:\\Stra\u00dfe\\b.exe /\u00e4\r\nGr\u00f6\u00dfe=C:\\Gr\u00f6\u00dfe\\neu.exe\r\n"},
        {"Cyrillic and Greek, LF",
         L"\u0418\u043c\u044f=C:\\\u041f\u0440\u043e\u0433\\\u0438\u043c\u044f.exe\nPlain=C:\\plain.exe\n",
         L"\u0418\u043c\u044f", L"C:\\\u041f\u0440\u043e\u0433\\\u0438\u043c\u044f.exe", L"\u03a9mega",
         L"C:\\\u03a9\\o.exe", L"Plain=C:\\plain.exe\n\u03a9mega=C:\\\u03a9\\o.exe\r\n"},
        {"plain text, mixed line ends, a line added that plain text cannot hold",
         L"A=C:\\a.exe\r\nB=C:\\b.exe\n; a comment\r\nC=C:\\c.exe\n", L"B", L"C:\\b.exe", L"\u0416uk",
         L"C:\\\u0416\\zh.exe", L"A=C:\\a.exe\r\n; a comment\r\nC=C:\\c.exe\n\u0416uk=C:\\\u0416\\zh.exe\r\n"},
        {"plain text, mixed line ends, a plain line added", L"A=C:\\a.exe\nB=C:\\b.exe\r\n", L"A", L"C:\\a.exe",
         L"Z", L"C:\\z.exe", L"B=C:\\b.exe\r\nZ=C:\\z.exe\r\n"},
    };
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    for (const Encoding& encoding : encodings) {
        for (const Content& content : contents) {
            const std::wstring before = kHeader + content.lines;
            // Only the text before the edit is tested. Where just the text afterwards fails to
            // fit, the case must run, since that is the one in which the file changes its
            // encoding. On code page 1252 the Cyrillic content is skipped for ANSI and runs for
            // the other six encodings.
            if (encoding.kind == Kind::Ansi && !FitsAnsi(before)) {
                continue;  // such a file cannot be saved in the code page
            }
            SCOPED_TRACE(std::string(encoding.name) + ", " + content.name);
            store.WriteBytes(Encode(encoding, before));
            const auto lines = StoredLines(store.Path());
            EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(content.enabled, content.enabledCommand)),
                      lines.end())
                << "read as written";

            // The new entry is disabled before the old one is enabled, so the file is rewritten
            // twice. The second run therefore has to read what the first one wrote, including a
            // store just converted to UTF-16LE.
            key.SetString(content.disabled, content.disabledCommand);
            const ConsoleRun disable =
                RunConsoleInProcess({L"disable", L"--location", kEnabledLeaf, L"--name", content.disabled});
            EXPECT_EQ(disable.exitCode, 0) << disable.error;
            const ConsoleRun enable =
                RunConsoleInProcess({L"enable", L"--location", kDisabledLeaf, L"--name", content.enabled});
            EXPECT_EQ(enable.exitCode, 0) << enable.error;
            EXPECT_EQ(RegistryCommand(key, content.enabled), content.enabledCommand) << "back exactly";

            // Plain ASCII without a mark is read as the code page, whatever saved it.
            const bool readAsAnsi = encoding.kind == Kind::Ansi || (encoding.kind == Kind::Utf8 &&
                                                                    encoding.mark.empty() && IsAscii(before));
            const std::wstring after = kHeader + content.after;
            const bool fits = !readAsAnsi || FitsAnsi(after);
            const std::string expected =
                fits ? Encode(readAsAnsi ? Encoding{"", Kind::Ansi, ""} : encoding, after)
                     : "\xFF\xFE" + InUtf16(after, false);
            EXPECT_EQ(store.Bytes(), expected) << (fits ? "kept in its own form" : "converted once to UTF-16LE");

            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, locations::kRunKey64, content.enabled.c_str());
        }
    }
}

// ---- A Run or RunOnce key that is gone ----

TEST(EnableIntoAMissingKey, MakesTheKeyAndSaysSo)
{
    const std::wstring machineRun32 = L"HKEY_LOCAL_MACHINE\\" + std::wstring(locations::kRunKey32);
    const std::wstring userRunOnce32 = L"HKEY_CURRENT_USER\\" + std::wstring(locations::kRunOnceKey32);
    // Both keys must be absent at the start, or nothing would be made and the message would
    // differ. The test also deletes them at its end, so stopping here keeps it from removing keys
    // it did not make. For the user, the parent Wow6432Node is checked, because the whole of that
    // tree is deleted.
    ASSERT_FALSE(testing_support::KeyExists(HKEY_LOCAL_MACHINE, locations::kRunKey32));
    ASSERT_FALSE(testing_support::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Wow6432Node"));
    ScopedStoreFile store;
    store.WriteText(L"[" + machineRun32 + L"]\r\nNoKey=C:\\nokey.exe\r\n[" + userRunOnce32 +
                    L"]\r\nOnce=%TEMP%\\once.exe\r\n");

    const struct {
        const wchar_t* leaf;
        const wchar_t* name;
        HKEY hive;
        const wchar_t* keyPath;
        std::wstring key;
        const wchar_t* command;
        // A line in the store is only a name and a command, so the type has to be worked out again
        // from the text: the command with %TEMP% must come back as REG_EXPAND_SZ, or Windows would
        // not expand it, and the plain path as REG_SZ.
        DWORD type;
    } cases[] = {
        {L"LocalUser\\Run\\32Bit", L"NoKey", HKEY_LOCAL_MACHINE, locations::kRunKey32, machineRun32,
         L"C:\\nokey.exe", REG_SZ},
        {L"CurrentUser\\RunOnce\\32Bit", L"Once", HKEY_CURRENT_USER, locations::kRunOnceKey32, userRunOnce32,
         L"%TEMP%\\once.exe", REG_EXPAND_SZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.leaf));
        const ConsoleRun run = RunConsoleProgram(
            {L"enable", L"--location", L"Startup Entries\\Disabled Entries\\Registry\\" + std::wstring(c.leaf),
             L"--name", c.name});
        EXPECT_EQ(run.exitCode, 0) << run.error;
        EXPECT_EQ(Text(run.out), win::Quoted(c.name) + L": enabled, now in \"Startup Entries\\Enabled Entries\\Registry\\" +
                                     c.leaf + L"\\\".\nThe registry key " + win::Quoted(c.key) +
                                     L" was not there and was made, to hold the enabled entries.\n");
        // Declared inside the loop so that the handle is closed after each case, before the keys
        // are deleted below. The key is read back through the 32-bit view, and the value's type is
        // checked as well as its text.
        win::UniqueKey made;
        ASSERT_EQ(::RegOpenKeyExW(c.hive, c.keyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, made.put()), ERROR_SUCCESS);
        win::RegistryData data;
        ASSERT_EQ(win::ReadValue(made.get(), c.name, data), ERROR_SUCCESS);
        EXPECT_EQ(locations::DataAsText(data.bytes), c.command);
        EXPECT_EQ(data.type, c.type);
    }
    // Text decodes UTF-8, but an equals sign is the byte 3D there and 3D 00 in UTF-16LE, so this
    // search finds one in either form. The headers contain none, so a hit would be an entry left
    // behind. The substr throws if the store holds fewer than two bytes.
    EXPECT_TRUE(Text(store.Bytes().substr(2)).find(L"=") == std::wstring::npos) << "both lines are gone";
    EXPECT_EQ(::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, locations::kRunKey32, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
    EXPECT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Wow6432Node"), ERROR_SUCCESS);
}

// ---- The order that keeps an entry through a power cut ----

namespace {

// Every step that changes the registry or the store's files, in the order taken, by key path
// and value name or by file name.
class StepLog {
public:
    std::vector<std::wstring> steps;
    // Gives the index of the first matching step, or steps.size() when there is none. A step that
    // was never taken therefore compares as later than every step that was: EXPECT_LT fails with
    // it on the left but passes with it on the right. That is why the tests also compare some
    // steps with steps.size().
    [[nodiscard]] size_t At(const std::wstring& step) const
    {
        return static_cast<size_t>(std::find(steps.begin(), steps.end(), step) - steps.begin());
    }
};

// Logs the changing calls and passes them on to the real registry, so the entries really move. The
// members are built in the order they are declared: m_scope comes last, so that the log and the
// path map are ready before this object is put in place, and it is the first to go.
class RecordingRegistry : public win::Registry {
public:
    explicit RecordingRegistry(StepLog& log) : m_log(log), m_scope(*this) {}
    // When set, FlushKey returns this instead of flushing. The step is still logged.
    LSTATUS flushError = ERROR_SUCCESS;

    LSTATUS OpenKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key) override
    {
        const LSTATUS status = Registry::OpenKey(parent, path, access, key);
        // The later calls get only a handle, so its path is remembered here. Handle values can be
        // used again after a key is closed, and the newest path then replaces the old one. The
        // path is relative to the parent, so the log does not tell the same path in two hives
        // apart. A handle not opened through here would be logged with an empty path.
        m_paths[key.get()] = path;
        return status;
    }
    LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) override
    {
        // Logged before the call is made, so an attempt that fails is in the log too.
        m_log.steps.push_back(L"set " + m_paths[key] + L"\\" + name);
        return Registry::SetValue(key, name, type, data, size);
    }
    LSTATUS DeleteValue(HKEY key, const std::wstring& name) override
    {
        m_log.steps.push_back(L"delete " + m_paths[key] + L"\\" + name);
        return Registry::DeleteValue(key, name);
    }
    LSTATUS FlushKey(HKEY key) override
    {
        m_log.steps.push_back(L"flush " + m_paths[key]);
        return flushError != ERROR_SUCCESS ? flushError : Registry::FlushKey(key);
    }

private:
    StepLog& m_log;
    std::map<HKEY, std::wstring> m_paths;
    win::ScopedSeam<win::Registry> m_scope;
};

class RecordingFiles : public win::Files {
public:
    explicit RecordingFiles(StepLog& log) : m_log(log), m_scope(*this) {}
    DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) override
    {
        // Keeps the file name only, so the expected steps do not depend on the user's folder.
        // Without any separator, find_last_of gives npos, npos + 1 wraps to 0 and the whole path
        // is kept.
        m_log.steps.push_back(L"write " + path.substr(path.find_last_of(L"\\/") + 1));
        return Files::WriteNewFile(path, bytes);
    }
    DWORD WriteNewFileInPieces(const std::wstring& path, const win::WritePieces& pieces) override
    {
        // Logged in the same words as WriteNewFile, so the checks on order hold whichever of the
        // two the store is written with.
        m_log.steps.push_back(L"write " + path.substr(path.find_last_of(L"\\/") + 1));
        return Files::WriteNewFileInPieces(path, pieces);
    }
    DWORD SwapIn(const std::wstring& replacement, const std::wstring& target) override
    {
        // Named by the file being replaced and not by the one moved over it: the step reads "swap
        // DisabledEntries_Reg.ini", without ".new".
        m_log.steps.push_back(L"swap " + target.substr(target.find_last_of(L"\\/") + 1));
        return Files::SwapIn(replacement, target);
    }

private:
    StepLog& m_log;
    win::ScopedSeam<win::Files> m_scope;
};

// Returns a reference because the rows keep the location's address. The path is compared as a
// std::wstring, by its characters; two wchar_t pointers would compare by address. A missing
// location throws, so a test ends instead of running with a wrong one.
const locations::RegistryLocation& UserRun64()
{
    for (const auto& location : locations::RegistryLocations()) {
        if (location.hive == HKEY_CURRENT_USER && std::wstring(location.keyPath) == locations::kRunKey64) {
            return location;
        }
    }
    throw std::logic_error("no such location");
}

} // namespace

TEST(Durability, EnableFlushesTheValuesBeforeTheStoreChangesAndDisableWritesTheStoreBeforeTheValueGoes)
{
    ScopedStoreFile store;
    store.Remove();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"One", L"C:\\one.exe");
    key.SetString(L"Two", L"C:\\two.exe");
    const std::wstring run = std::wstring(locations::kRunKey64) + L"\\";
    const auto rows = [] {
        return std::vector<locations::RegistryRow>{{&UserRun64(), L"One", L"C:\\one.exe"},
                                                   {&UserRun64(), L"Two", L"C:\\two.exe"}};
    };
    // Declines any replacement. No question is expected, since each name is in only one of the two
    // places when it is moved.
    const auto never = [](const disabled::ReplaceQuestion&) { return false; };

    StepLog disableLog;
    {
        RecordingRegistry registry(disableLog);
        RecordingFiles files(disableLog);
        const disabled::MoveResult result = disabled::DisableEntries(rows(), store.Path(), never);
        EXPECT_TRUE(result.failed.empty());
    }
    // The swap is the moment the store on disk holds the new lines. Until then the registry value
    // is the only lasting copy, so the order must be: write the temporary file, swap it in, and
    // only then delete. With a delete before the swap, a power cut between the two would lose the
    // entry.
    const size_t swapped = disableLog.At(L"swap DisabledEntries_Reg.ini");
    EXPECT_LT(disableLog.At(L"write DisabledEntries_Reg.ini.new"), swapped);
    EXPECT_LT(swapped, disableLog.At(L"delete " + run + L"One"));
    EXPECT_LT(swapped, disableLog.At(L"delete " + run + L"Two"));
    // A delete that never happened would be placed at steps.size() and pass the comparison just
    // above; this line shows that it did happen.
    EXPECT_LT(disableLog.At(L"delete " + run + L"Two"), disableLog.steps.size());

    StepLog enableLog;
    {
        RecordingRegistry registry(enableLog);
        RecordingFiles files(enableLog);
        const disabled::MoveResult result = disabled::EnableEntries(rows(), store.Path(), never);
        EXPECT_TRUE(result.failed.empty());
    }
    // Enabling runs the other way round: the store's line is the lasting copy until the registry
    // is flushed. Both values are set, one flush covers them, and only then is the store rewritten
    // without the lines. If the store changed first, a power cut could take values that had not
    // reached the disk.
    const size_t flushed = enableLog.At(L"flush " + std::wstring(locations::kRunKey64));
    EXPECT_LT(enableLog.At(L"set " + run + L"One"), flushed);
    EXPECT_LT(enableLog.At(L"set " + run + L"Two"), flushed);
    EXPECT_LT(flushed, enableLog.At(L"write DisabledEntries_Reg.ini.new"));
    EXPECT_LT(enableLog.At(L"write DisabledEntries_Reg.ini.new"), enableLog.At(L"swap DisabledEntries_Reg.ini"));
    EXPECT_LT(enableLog.At(L"swap DisabledEntries_Reg.ini"), enableLog.steps.size());
    EXPECT_EQ(std::count(enableLog.steps.begin(), enableLog.steps.end(), L"flush " + std::wstring(locations::kRunKey64)), 1)
        << "one flush for the key";

    // A value that cannot be made sure of is taken back; its line stays its only copy.
    ASSERT_EQ(disabled::DisableEntries(rows(), store.Path(), never).failed.size(), 0u);
    StepLog failedLog;
    RecordingRegistry registry(failedLog);
    registry.flushError = ERROR_WRITE_FAULT;
    const disabled::MoveResult result = disabled::EnableEntries(rows(), store.Path(), never);
    ASSERT_EQ(result.failed.size(), 2u);
    EXPECT_EQ(result.failed[0].problem, disabled::MoveProblem::Registry);
    // "place" tells where the entry is after the failure. Both lines must still be in the store
    // and neither value in the registry, so no entry is lost or present twice.
    EXPECT_EQ(result.failed[0].place, disabled::EntryPlace::Store);
    EXPECT_FALSE(RegistryCommand(key, L"One"));
    EXPECT_FALSE(RegistryCommand(key, L"Two"));
    EXPECT_EQ(StoredLines(store.Path()).size(), 2u);
}

// ---- A store that cannot be read, and command lines that say a thing twice ----

namespace {

class FilesElsewhere : public win::Files {
public:
    explicit FilesElsewhere(std::wstring appData) : m_appData(std::move(appData)), m_scope(*this) {}
    // Gives the same path for any folder asked for. The other file calls are not overridden, so
    // they go to the real disk and fail there on their own.
    std::optional<std::wstring> KnownFolder(const KNOWNFOLDERID&) override { return m_appData; }

private:
    std::wstring m_appData;
    win::ScopedSeam<win::Files> m_scope;
};

} // namespace

TEST(UnreadableStore, IsNamedAndTheListingEndsWithOne)
{
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Live", L"C:\\live.exe");
    const std::wstring disabledUser = L"\"" + kDisabledLeaf + L"\\\"";
    {
        SCOPED_TRACE("the application-data folder on a drive that is gone");
        // The test relies on there being no drive Q:. A missing drive has to count as an error,
        // unlike the last block, where the store simply has not been made yet and the listing ends
        // with 0. Taking both for an empty store would hide the disabled entries without a word.
        FilesElsewhere gone(L"Q:\\Users\\nobody\\AppData\\Roaming");
        const ConsoleRun run = RunConsoleInProcess({L"list", L"--format", L"csv"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(Text(run.error).find(L"Could not read " + disabledUser + L": "), std::wstring::npos) << run.error;
        EXPECT_NE(run.out.find("C:\\live.exe"), std::string::npos) << "the rest is listed";
    }
    {
        SCOPED_TRACE("no application-data folder");
        testing_support::FaultyFiles none;
        none.noAppData = true;
        win::ScopedSeam<win::Files> scope(none);
        const ConsoleRun run = RunConsoleInProcess({L"list"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(Text(run.error).find(L"Could not read " + disabledUser), std::wstring::npos) << run.error;
    }
    {
        SCOPED_TRACE("a folder in the store's place");
        ScopedStoreFile store;
        store.Remove();
        // The path exists but cannot be opened as a file, so this is neither a missing store nor a
        // missing folder.
        ASSERT_TRUE(::CreateDirectoryW(store.Path().c_str(), nullptr));
        const ConsoleRun run = RunConsoleInProcess({L"list"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(Text(run.error).find(L"Could not read " + disabledUser), std::wstring::npos) << run.error;
        const ConsoleRun disable = RunConsoleInProcess({L"disable", L"--location", kEnabledLeaf, L"--name", L"Live"});
        EXPECT_EQ(disable.exitCode, 1);
        // The search stops at the opening bracket, because what follows is the reason for the
        // failure, which is not fixed here. The value must still be in the registry afterwards:
        // with the store unreadable, there is nowhere to put the entry.
        EXPECT_NE(Text(disable.error).find(L"\"Live\": not disabled: the store of disabled entries could not be read ("),
                  std::wstring::npos)
            << disable.error;
        EXPECT_EQ(RegistryCommand(key, L"Live"), L"C:\\live.exe");
        EXPECT_TRUE(::RemoveDirectoryW(store.Path().c_str()));
    }
    {
        SCOPED_TRACE("a store folder not made yet is no trouble");
        ScopedStoreFile store;
        store.Remove();
        const ConsoleRun run = RunConsoleInProcess({L"list"});
        EXPECT_EQ(run.exitCode, 0) << run.error;
    }
}

TEST(ConsoleOptions, AnOptionOfOneValueGivenTwiceIsRefusedAndADeviceIsWrittenToDirectly)
{
    // Covers the option written with a blank and with "=", in another case, with two different
    // values, with the same value again, and with another option in between. Repeating an equal
    // value is refused as well, so the rule counts options and does not compare values.
    const std::vector<std::wstring> twice[] = {
        {L"list", L"--format", L"csv", L"--format", L"json"},
        {L"list", L"--format=csv", L"--FORMAT=csv"},
        {L"list", L"--out", L"a.csv", L"--out=b.csv"},
        {L"list", L"--location", kEnabledLeaf, L"--location=" + kEnabledLeaf},
        {L"disable", L"--location", kEnabledLeaf, L"--name", L"x", L"--location", kEnabledLeaf},
    };
    for (const auto& arguments : twice) {
        SCOPED_TRACE(Narrow(win::Join(arguments, L" ")));
        const ConsoleRun run = RunConsoleInProcess(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.error.find(" is given twice."), std::string::npos) << run.error;
    }
    // No entry called x or y is set up, so the exit code is not fixed; it only must not be 2, the
    // code for a command line that is refused.
    const ConsoleRun both = RunConsoleInProcess({L"disable", L"--location", kEnabledLeaf, L"--name", L"x",
                                                 L"--name", L"y", L"--yes"});
    EXPECT_NE(both.exitCode, 2) << "--name may be given more than once";

    TempFolder temp("nolt-store-");
    ASSERT_TRUE(::SetCurrentDirectoryW(temp.File(L"").c_str()));
    for (const wchar_t* device : {L"NUL", L"nul", L"\\\\.\\NUL"}) {
        SCOPED_TRACE(Narrow(device));
        const ConsoleRun run = RunConsoleProgram({L"list", L"--format", L"json", L"--out", device});
        EXPECT_EQ(run.exitCode, 0) << run.error;
        EXPECT_TRUE(run.error.empty()) << run.error;
    }
    EXPECT_TRUE(fs::is_empty(temp.File(L""))) << "nothing is left beside it";
    ::SetCurrentDirectoryW(L"C:\\");
}

// The loaded store is not kept twice in memory; what a failed delete puts back is still the
// line as it was loaded, byte for byte.
TEST(Durability, ADeleteThatFailsPutsTheLineBackAsItWasLoaded)
{
    ScopedStoreFile store;
    // The blanks around the first "=" and the lone LF at the end are deliberate: a line rebuilt
    // from its name and command would read "Replaced=C:\\old.exe" and the bytes would differ. Only
    // the line as it was loaded gives the same file.
    const std::wstring before = L"; by hand\r\n" + kHeader + L"Replaced = C:\\old.exe\r\nOther=C:\\other.exe\n";
    store.WriteText(before);
    const std::string bytes = store.Bytes();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Replaced", L"C:\\new.exe");
    key.SetString(L"Added", L"C:\\added.exe");
    testing_support::FaultyRegistry registry;
    // The store is changed before the value is deleted, so a failing delete leaves two things to
    // undo: "Replaced" must get its old line back in place of the one with new.exe, and the line
    // for "Added" must go again.
    registry.Fail(testing_support::RegistryOp::DeleteValue, ERROR_ACCESS_DENIED);
    const auto yes = [](const disabled::ReplaceQuestion&) { return true; };
    const disabled::MoveResult result = disabled::DisableEntries(
        {{&UserRun64(), L"Replaced", L"C:\\new.exe"}, {&UserRun64(), L"Added", L"C:\\added.exe"}}, store.Path(), yes);
    ASSERT_EQ(result.failed.size(), 2u);
    EXPECT_EQ(result.failed[0].place, disabled::EntryPlace::Registry);
    EXPECT_FALSE(result.failed[0].undoFailed);
    EXPECT_EQ(store.Bytes(), bytes) << "both lines back as they were: the old one, and none";
    EXPECT_EQ(RegistryCommand(key, L"Replaced"), L"C:\\new.exe");
}

// The store's index, the "(also disabled here)" marks and the console's names fold alike: a
// name one of them holds equal to another, every other does.
TEST(CaseFolding, TheFoldedKeyOfEveryCharacterIsEqualToItWithoutRegardToCase)
{
    int mismatches = 0;
    // The counter is wider than wchar_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // never reach the end. The surrogates are left out, since half of a pair is not a character.
    for (unsigned code = 1; code < 0x10000; ++code) {
        if (code >= 0xD800 && code < 0xE000) {
            continue;
        }
        const std::wstring one(1, static_cast<wchar_t>(code));
        const std::wstring folded = win::FoldCase(one);
        // Two rules: a character equals its folded form without regard to case, and folding again
        // changes nothing. If the second failed, a key folded twice would no longer match one
        // folded once. Reporting stops at five mismatches, so a broken table does not flood the
        // output.
        if (!win::EqualsNoCase(one, folded) || win::FoldCase(folded) != folded) {
            ADD_FAILURE() << "U+" << std::hex << code << " folds to U+" << static_cast<unsigned>(folded[0]);
            if (++mismatches == 5) {
                break;
            }
        }
    }
    EXPECT_EQ(win::FoldCase(L"\u00e4rger \u0436uk"), L"\u00c4RGER \u0416UK");
    EXPECT_TRUE(win::EqualsNoCase(L"\u00e4rger", L"\u00c4RGER"));
}

// A store read a piece at a time for a few names finds what the store held whole finds, wherever
// its pieces end: inside a "\r\n", a name, a header.
TEST(StoreLookups, AScanOfPiecesFindsTheLinesTheWholeTextHas)
{
    // Odd shapes on purpose: a line before any header, a section that comes twice, lone CR and
    // lone LF, an unclosed header, doubled brackets, an empty name, and a last line without an
    // end. The test does not say what each should mean; it requires the scan to agree with the
    // parsed text.
    const std::wstring texts[] = {
        L"x=0\r\n[A]\r\nx=1\r\nX=2\n\n[b]\r\n y = 3 \n[a]\r\nz=4\r\n[C]\r\nw=5",
        L"[a]\rq=1\r\n[a\r\nr=2\r\n;s=3\r\n[[a]]\r\nt=4\r\n[ A ]\r\nu=5\r\n[a]\r\nv=6\r",
        L"\r\n\r\n[a]\r\n=7\r\nno equals\r\n  [a]  trailing\r\nw=8\r\n",
    };
    const std::vector<std::wstring_view> names{L"x", L"Y", L"z", L"w", L"q", L"r", L"s", L"t", L"u", L"v", L"", L"none"};
    for (const std::wstring& text : texts) {
        for (const wchar_t* section : {L"a", L"B", L"c", L"[a]", L"a\rq=1"}) {
            const std::vector<bool> whole = disabled::StoreText::Parse(text).HasLines(section, names);
            // Size 1 ends a piece after every character, and text.size() gives the whole in one.
            // With 2, the first text arrives as "x=", "0\\r", "\\n[", "A]", which splits both a
            // line end and a header. The scan has to carry the unfinished part over from one Add
            // to the next.
            for (const size_t pieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, text.size()}) {
                SCOPED_TRACE(Narrow(std::wstring(section)) + " in pieces of " + std::to_string(pieceSize));
                // A fresh scan for every piece size, since End closes the last line and gives the
                // answers, one for each name in the order of "names".
                disabled::SectionNamesScan scan(section, names);
                for (size_t at = 0; at < text.size(); at += pieceSize) {
                    scan.Add(std::wstring_view(text).substr(at, pieceSize));
                }
                EXPECT_EQ(scan.End(), whole);
            }
        }
    }
}

// A store asked about a few times scans its lines; one asked about often builds an index. Both
// must find, add and remove the same lines.
TEST(StoreLookups, ScanningAndTheIndexEditAlike)
{
    const std::wstring text = L"; head\r\n[A]\r\nx=1\r\nX=2\r\n\r\n[b]\r\n y = 3 \n[a]\r\nz=4\r\n\r\n\r\n[C]\r\nw=5";
    disabled::StoreText scanned = disabled::StoreText::Parse(text);
    disabled::StoreText indexed = disabled::StoreText::Parse(text);
    // The name is not there, so these lookups leave the text as it was. The count has to stay
    // above the number of scans StoreText makes before it builds its index; otherwise the two
    // objects would start out alike.
    for (int i = 0; i < 9; ++i) {
        (void)indexed.Find(L"A", L"none");  // past the scans: it builds its index
    }
    // The whole text is compared after each edit, so the first one that differs is the one
    // reported, before later edits build on it.
    const auto both = [&](const auto& edit) {
        edit(scanned);
        edit(indexed);
        EXPECT_EQ(scanned.Text(), indexed.Text());
    };
    const wchar_t* names[] = {L"x", L"X", L"y", L"Z", L"w", L"new", L"none"};
    for (const wchar_t* section : {L"a", L"B", L"c", L"D"}) {
        for (const wchar_t* name : names) {
            SCOPED_TRACE(Narrow(std::wstring(section) + L"/" + name));
            EXPECT_EQ(scanned.Find(section, name), indexed.Find(section, name));
        }
    }
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"a", L"added", L"6")); });
    // Set returns whether the text changed. The name matches "x=1", the first of the two equal
    // names, which already holds 1, so "X=2" further down stays as it is.
    both([](disabled::StoreText& t) { EXPECT_FALSE(t.Set(L"A", L"X", L"1")) << "the first x holds 1 already"; });
    // The line " y = 3 " becomes "y=7": the stored spelling of the name and the LF at its end are
    // kept, while the blanks are not.
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"b", L"Y", L"7")); });
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Remove(L"a", L"z")); });
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"a", L"after", L"8")); });
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"c", L"v", L"9")); });
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"New", L"n", L"10")); });
    // Removing its only line leaves the header [New] in place. The next Set for "new" then finds
    // that section and adds to it, so the result has one header, in its first spelling.
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Remove(L"new", L"N")); });
    both([](disabled::StoreText& t) { EXPECT_TRUE(t.Set(L"new", L"m", L"11")); });
    both([](disabled::StoreText& t) { EXPECT_FALSE(t.Remove(L"b", L"none")); });
    // New lines for "a" go into its second section, after the last entry and before the blank
    // lines that follow. "w=5" had no line end and gets one before "v=9" is added, and the new
    // section is set off by a blank line.
    EXPECT_EQ(scanned.Text(), L"; head\r\n[A]\r\nx=1\r\nX=2\r\n\r\n[b]\r\ny=7\n[a]\r\nadded=6\r\nafter=8\r\n\r\n\r\n"
                              L"[C]\r\nw=5\r\nv=9\r\n\r\n[New]\r\nm=11\r\n");
}

// A refusal of rights on the store offers the restart as administrator, as one on the registry
// does; a store that another program holds is busy and offers nothing.
TEST(StoreRights, AStoreThatDeniesAccessOffersTheRestartAndABusyOneDoesNot)
{
    ScopedStoreFile store;
    store.Remove();
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    key.SetString(L"Live", L"C:\\live.exe");
    testing_support::RecordingElevation elevation(false);
    testing_support::RecordingPrompts prompts;
    prompts.answers = {IDNO, IDNO};
    MainDialogDriver driver;
    const struct {
        DWORD swapError;
        bool offered;
    } cases[] = {{ERROR_ACCESS_DENIED, true}, {ERROR_SHARING_VIOLATION, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swapError);
        testing_support::FaultyFiles files;
        // The error strikes at the swap, before any value is deleted, so "Live" must still be in
        // the registry in both cases. Only the error code differs between them, and the offer to
        // restart must depend on that alone.
        files.swapError = c.swapError;
        win::ScopedSeam<win::Files> scope(files);
        prompts.messages.clear();
        driver.SelectNode(kEnabledLeaf + L"\\");
        MainDialogDriver::SelectAllRows(driver.Dialog().m_listEntries);
        driver.Command(ID_EDIT_DISABLE);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(win::Contains(prompts.messages[0].text, L"as administrator"), c.offered) << Narrow(prompts.messages[0].text);
        EXPECT_EQ(RegistryCommand(key, L"Live"), L"C:\\live.exe");
    }
    EXPECT_TRUE(elevation.starts.empty()) << "No was the answer";
}
