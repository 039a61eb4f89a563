// Export To Text File: the blocks written for the rows of either list, appending, the Save As
// dialog's arguments, and what the user is told when nothing is selected or the file fails.
#include "entries/Rows.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "support/Bytes.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/CsvReader.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/TempFolder.h"
#include "locations/StartupSwitch.h"
#include "win/Clock.h"
#include "win/FileAppend.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

using testing_support::kDisabledRegistry;
using testing_support::kEnabledRegistry;
using testing_support::kStartupFolders;
using testing_support::MainDialogDriver;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::RecordingPrompts;
using locations::Side;
using locations::SwitchState;

namespace fs = std::filesystem;

namespace {

// Each block starts and ends with this line, so two blocks in a row meet with two of them. It
// carries its own line end and therefore counts as a line: a registry block has 2 of these plus 8
// labelled lines, 10 in all.
const std::string kSeparator = "=============================================================\r\n";
const std::wstring kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Binary mode keeps the bytes as given, with no line end translation. An existing file is
// truncated, and the temporary stream is closed when the statement ends, so the export that
// follows finds the file closed.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream(fs::path(path), std::ios::binary) << bytes;
}

// The block of one row of the HKEY_CURRENT_USER Run key, spelled out; name and command as written.
std::string RegistryBlock(const std::string& name, const std::string& command, const std::string& status = "Enabled")
{
    // The name follows its label after one space, the other cells after two, and the comparisons
    // are byte for byte. The Windows Startup and Publisher cells are blank here, so the helper
    // fits rows with the default switch and a program that was found.
    return kSeparator + "Entry Name: " + name + "\r\nEntry Data (Command):  " + command +
           "\r\nRoot:  HKEY_CURRENT_USER\r\nType:  Run\r\nStatus:  " + status +
           "\r\nFull Path:  SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\nWindows Startup:  \r\nPublisher:  \r\n" + kSeparator;
}

size_t LineCount(const std::string& text)
{
    size_t lines = 0;
    // Stepping by 2 jumps over the pair just found. Text after the last line end is not counted,
    // nor is a lone line feed: "a\r\nb" gives 1.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

// A row the entries list is given as the readers would have made it: its program already
// looked up, so the block shows exactly the switch words asked for.
struct Listed {
    std::wstring name;
    std::wstring command;
    // Left at its default, the switch gives a blank Windows Startup cell, which is what
    // RegistryBlock expects.
    locations::StartupSwitch startupSwitch{};
    entries::Program program = entries::Program::Found;
};

// Rows of HKEY_CURRENT_USER's 64-bit Run key, live or stored, put into the dialog's entries list
// as a refresh puts them: the same rows behind the same list.
void ShowRegistryRows(CStartupDlg& dialog, const std::vector<Listed>& listed, Side side = Side::Enabled)
{
    // The result is dereferenced unchecked, so this root, key and view must stay in the table of
    // locations.
    const locations::RegistryLocation& run =
        *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
    entries::Rows rows;
    for (const Listed& value : listed) {
        entries::EntryRow row;
        // The leaf, not the dialog's selected node, decides the block's Status: Side::Disabled
        // gives "Disabled". The row keeps just an address, so the leaf has to outlive it.
        row.location = &locations::LeafOf(run, side);
        row.name = value.name;
        row.command = value.command;
        row.startupSwitch = value.startupSwitch;
        row.program = value.program;
        rows.emplace_back(std::move(row));
    }
    // The rows move into the dialog's own member before the list is pointed at it. The list then
    // reads from something that lives as long as the dialog, not from the local vector, which ends
    // with this function.
    dialog.m_entryRows.Replace(std::move(rows));
    dialog.m_listEntries.SetSource(dialog.m_entryRows);
}

// Drives the main dialog through its export command and compares what comes out: the bytes of the
// file, the file dialogs asked for and the messages shown. A test fills a list, selects rows and
// calls Run, which plants the user's answer to the Save As dialog and sends the command. The
// prompts object records both kinds of request, so no window waits for a person.
class Export : public ::testing::Test {
protected:
    void Run(const std::wstring& path, size_t typeBox = 0)
    {
        // The answers must be in place before the command is sent, because the dialog is asked for
        // while the command runs. The path is set on each call, so a cancel cannot be played
        // through Run.
        prompts.savePath = path;
        prompts.saveFilter = typeBox;
        driver.Command(ID_TOOLS_EXPORT);
    }
    [[nodiscard]] std::wstring Success(const std::wstring& path) const
    {
        return L"Selected items are exported to the file \"" + path + L"\" successfully.";
    }

    MainDialogDriver driver;
    RecordingPrompts prompts;
    TempFolder folder{"nolt-export-"};
    // These references are bound to lists inside the driver's dialog. Members are initialised in
    // the order they are declared, so the driver has to stay above them.
    win::VirtualListView& entries = driver.Dialog().m_listEntries;
    const win::VirtualListView& files = driver.Dialog().m_listFiles;
};

} // namespace

TEST_F(Export, TwoRegistryRowsGiveTwentyLinesAndAgainAreAppended)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"C:\\Foo\\foo.exe -q", {SwitchState::On, {}}, entries::Program::Missing},
                                       {L"Other", L"x.exe"},
                                       {L"Bar", L"bar.exe /min", {SwitchState::Unknown, {}}}});
    // The rows are named in reverse, yet Foo is expected before Bar: blocks follow the order of
    // the list, not the order of selection. Row 1 lies between them and must stay out.
    MainDialogDriver::SelectRows(entries, {2, 0});
    const std::wstring path = folder.File(L"Export.txt");
    Run(path);

    // Written out in full instead of built with RegistryBlock, so the layout is checked once
    // against plain text. The three escaped bytes are the UTF-8 form of the dash.
    const std::string expected = kSeparator +
                                 "Entry Name: Foo\r\n"
                                 "Entry Data (Command):  C:\\Foo\\foo.exe -q\r\n"
                                 "Root:  HKEY_CURRENT_USER\r\n"
                                 "Type:  Run\r\n"
                                 "Status:  Enabled\r\n"
                                 "Full Path:  SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"
                                 "Windows Startup:  On \xE2\x80\x94 program not found\r\n"
                                 "Publisher:  \r\n" +
                                 kSeparator + kSeparator +
                                 "Entry Name: Bar\r\n"
                                 "Entry Data (Command):  bar.exe /min\r\n"
                                 "Root:  HKEY_CURRENT_USER\r\n"
                                 "Type:  Run\r\n"
                                 "Status:  Enabled\r\n"
                                 "Full Path:  SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"
                                 "Windows Startup:  Unknown\r\n"
                                 "Publisher:  \r\n" +
                                 kSeparator;
    const std::string first = ReadFileBytes(path);
    EXPECT_EQ(first, expected);
    // Two blocks of 2 separators and 8 labelled lines: 2 * (2 + 8) = 20.
    EXPECT_EQ(LineCount(first), 20u);

    // The Save As dialog: owned by the main dialog, proposing Export.txt with the three types
    // and all files.
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogOwners[0], driver.Hwnd());
    const win::FileDialogOptions& asked = prompts.fileDialogs[0];
    EXPECT_EQ(asked.defaultExtension, L"txt");
    EXPECT_EQ(asked.proposedName, L"Export.txt");
    // The order matters as well as the content: the type box's answer is a zero-based index into
    // these, so 1 means CSV and 3 means all files.
    const std::vector<std::pair<std::wstring, std::wstring>> filters{
        {L"TEXT Files (*.txt)", L"*.txt"},
        {L"CSV Files (*.csv)", L"*.csv"},
        {L"JSON Files (*.json)", L"*.json"},
        {L"All Files (*.*)", L"*.*"},
    };
    ASSERT_EQ(asked.filters.size(), filters.size());
    for (size_t i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(asked.filters[i].name, filters[i].first);
        EXPECT_EQ(asked.filters[i].pattern, filters[i].second);
    }
    // The user may type the name of a file that is yet to be created.
    EXPECT_FALSE(asked.mustExist);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, driver.Hwnd());
    EXPECT_EQ(prompts.messages[0].caption, L"Startup Manager");
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(prompts.messages[0].text, Success(path));

    // A second export to the same file keeps the first blocks at its start.
    MainDialogDriver::SelectRows(entries, {1});
    Run(path);
    const std::string both = ReadFileBytes(path);
    // An export that overwrote the file would fail here, as the earlier bytes have to come first
    // and unchanged. The rest must be exactly one block, which also shows that selecting row 1
    // dropped rows 0 and 2.
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_EQ(both.substr(first.size()), RegistryBlock("Other", "x.exe"));
    EXPECT_EQ(prompts.LastText(), Success(path));
}

TEST_F(Export, AStartupFolderShortcutGivesSixteenLinesEndingInBlanks)
{
    // A real shortcut in the all-users Startup folder, listed as the program lists it.
    const std::wstring startup = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
    testing_support::CreateShortcut(startup + L"\\Notes.lnk", L"C:\\windows\\notepad.exe");
    // Selecting the node reads the folder, so the shortcut has to exist by now. It is deleted
    // straight afterwards, before an assertion can leave the test and strand it in a folder shared
    // by all users. The export then works from the row already listed.
    driver.SelectNode(kStartupFolders + L"All Users\\");
    ::DeleteFileW((startup + L"\\Notes.lnk").c_str());
    ASSERT_FALSE(entries.IsVisible());
    ASSERT_TRUE(files.IsVisible());
    // This needs a Startup folder with nothing else in it to list; another item there would stop
    // the test here.
    ASSERT_EQ(files.ItemCount(), 1);
    // Column 1 holds the path, shown with forward slashes although the shortcut was created with
    // backslashes. The export is expected to write the cell as shown.
    const std::wstring link = files.ItemText(0, 1);
    EXPECT_EQ(link, L"C:/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp/Notes.lnk");
    MainDialogDriver::SelectAllRows(files);
    const std::wstring path = folder.File(L"folder.txt");
    Run(path);

    const std::string expected = kSeparator + "Entry Name: Notes.lnk\r\n" + "File Path:  " + win::ToUtf8(link) +
                                 "\r\n"
                                 "Company Name:  \r\n"
                                 "File Description:  \r\n"
                                 "File Version:  \r\n"
                                 "Internal Name:  \r\n"
                                 "Legal Copyright:  \r\n"
                                 "Original File Name:  \r\n"
                                 "Product Name:  \r\n"
                                 "Product Version:  \r\n"
                                 "Comments:  \r\n"
                                 "Legal Trademarks:  \r\n"
                                 "Windows Startup:  \r\n"
                                 "Publisher:  \r\n" +
                                 kSeparator;
    const std::string written = ReadFileBytes(path);
    EXPECT_EQ(written, expected);
    // 2 separators and 14 labelled lines make 16.
    EXPECT_EQ(LineCount(written), 16u);
    EXPECT_EQ(prompts.LastText(), Success(path));
}

TEST_F(Export, TheDisabledViewUsesTheRegistryLabelForm)
{
    driver.SelectNode(kDisabledRegistry + L"CurrentUser\\Run\\64Bit");
    ASSERT_TRUE(entries.IsVisible());
    ASSERT_FALSE(files.IsVisible());
    // The rows go in after the node is selected, because selecting a node fills the list itself
    // and would replace them.
    ShowRegistryRows(driver.Dialog(), {{L"Old", L"old.exe"}}, Side::Disabled);
    MainDialogDriver::SelectAllRows(entries);
    const std::wstring path = folder.File(L"disabled.txt");
    Run(path);

    // Apart from the Status word the block equals that of an enabled row: root, type and full path
    // are the same.
    EXPECT_EQ(ReadFileBytes(path), RegistryBlock("Old", "old.exe", "Disabled"));
}

struct CellCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::wstring entryName;
    std::wstring command;
    std::string writtenName;     // UTF-8
    std::string writtenCommand;  // UTF-8
};

class ExportCells : public Export, public ::testing::WithParamInterface<CellCase> {};

// Every cell stays under its own label, whatever it holds; the text is UTF-8 without a BOM.
TEST_P(ExportCells, StayUnderTheirLabels)
{
    const CellCase& c = GetParam();
    driver.SelectNode(kEnabledRegistry);
    ShowRegistryRows(driver.Dialog(), {{c.entryName, c.command}});
    MainDialogDriver::SelectAllRows(entries);
    const std::wstring path = folder.File(L"cells.txt");
    Run(path);

    // The whole file is compared, so a byte order mark, or quotes put around a cell with a comma,
    // would fail the case.
    EXPECT_EQ(ReadFileBytes(path), RegistryBlock(c.writtenName, c.writtenCommand));
    EXPECT_EQ(prompts.LastText(), Success(path));
}

INSTANTIATE_TEST_SUITE_P(
    Export, ExportCells,
    ::testing::Values(
        CellCase{"CommaInTheCommand", L"Panel", L"rundll32.exe shell32.dll,Control_RunDLL", "Panel",
                 "rundll32.exe shell32.dll,Control_RunDLL"},
        CellCase{"CommaInTheName", L"a,b", L"ab.exe", "a,b", "ab.exe"},
        CellCase{"EmptyName", L"", L"default.exe", "", "default.exe"},
        CellCase{"NonAnsiText", L"\u0418\u043c\u044f \u540d\u524d", L"C:\\\u00dcbung\\\u0444.exe",
                 "\xD0\x98\xD0\xBC\xD1\x8F \xE5\x90\x8D\xE5\x89\x8D", "C:\\\xC3\x9C" "bung\\\xD1\x84.exe"}),
    [](const ::testing::TestParamInfo<CellCase>& param) { return std::string(param.param.name); });

TEST_F(Export, NothingSelectedAsksForNoFile)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    // A path is offered all the same, so an export that went on without a selection would leave a
    // file for the last check to find.
    Run(folder.File(L"none.txt"));

    EXPECT_TRUE(prompts.fileDialogs.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"You have selected no entry/entries to export.");
    EXPECT_EQ(prompts.messages[0].caption, L"Startup Manager");
    EXPECT_FALSE(fs::exists(folder.File(L"none.txt")));
}

TEST_F(Export, CancellingTheSaveAsDialogOrShowingNoListDoesNothing)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    // An empty path is how a cancelled dialog looks. The command is sent directly because Run
    // would fill the path again.
    prompts.savePath.reset();
    driver.Command(ID_TOOLS_EXPORT);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());

    // The row is still selected, but with both lists hidden there is none to export from. That
    // ends silently, unlike a visible list with nothing selected, which gives a message.
    entries.Show(false);
    files.Show(false);
    Run(folder.File(L"hidden.txt"));
    // Still 1, from the cancelled dialog above: the second command did not get as far as asking.
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(fs::exists(folder.File(L"hidden.txt")));
}

TEST_F(Export, AFolderAsTheFileIsReportedWithItsPathAndNoSuccess)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    // The folder exists, so it cannot be opened as a file to write.
    Run(folder.Path());

    ASSERT_EQ(prompts.messages.size(), 1u);
    // Just the start is compared, up to the colon; the reason after it is the system's text, which
    // this test does not fix.
    EXPECT_TRUE(win::StartsWith(prompts.messages[0].text,
                                L"Selected items could not be exported to the file \"" + folder.Path() + L"\": "))
        << win::ToUtf8(prompts.messages[0].text);
    EXPECT_TRUE(fs::is_directory(folder.Path()));
}

namespace {

// A disk that fills up halfway through the write.
class HalfWrites : public win::FileWrites {
public:
    // The scope member puts this object in place of the real writes, and that lasts as long as the
    // object does. Creating one is enough; nothing has to be passed to the export.
    HalfWrites() : m_scope(*this) {}
    DWORD Write(HANDLE file, const void* data, DWORD size, DWORD& written) override
    {
        // Half of the bytes really reach the file, so that there is something to take back: of 600
        // bytes asked for, 300 are written before the error is returned.
        Real().Write(file, data, size / 2, written);
        return ERROR_DISK_FULL;
    }

private:
    win::ScopedSeam<win::FileWrites> m_scope;
};

} // namespace

TEST_F(Export, AFailedWriteLeavesTheFileAsItWasAndIsReported)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}, {L"Bar", L"bar.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    const std::wstring path = folder.File(L"full.txt");
    const std::string earlier = RegistryBlock("Earlier", "earlier.exe");
    WriteBytes(path, earlier);
    {
        // The inner block ends the simulated full disk as soon as the export is over.
        HalfWrites full;
        Run(path);
    }
    // The bytes from before must be all there is: the half that was written is gone again, and the
    // old content has survived.
    EXPECT_EQ(ReadFileBytes(path), earlier);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Here the reason is known, since the fake chose the error code, so the message is compared
    // whole.
    EXPECT_EQ(prompts.messages[0].text,
              L"Selected items could not be exported to the file \"" + path + L"\": " + win::SystemErrorText(ERROR_DISK_FULL));
}

namespace {

enum class Written { Text, Csv, Json };

// What the bytes of an export are, read as each form would be.
Written WrittenForm(const std::string& bytes)
{
    // The byte order mark is tested first, then the bracket that opens a JSON array; anything else
    // counts as text, an empty file included. Taking substr from 0 does not throw on short input,
    // it just yields fewer bytes.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return Written::Csv;
    }
    return bytes.substr(0, 1) == "[" ? Written::Json : Written::Text;
}

// The path of the leaf in the dialog's tree, with the closing backslash that the Location cell
// carries.
const std::string kRun64Leaf = "Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";

} // namespace

TEST_F(Export, TheTypeComesFromTheNamesExtensionOrElseFromTheTypeBox)
{
    struct Case {
        const wchar_t* name;
        size_t typeBox;  // 0 Text, 1 CSV, 2 JSON, 3 all files
        Written written;
    };
    // A known extension wins over the type box, whatever its case: "b.JSON" with box 0 is JSON,
    // and "f.txt" with box 2 is text. With no extension or an unknown one the box decides, so
    // "d.dat" with box 2 is JSON, and all files falls back to text. Each name is new to the
    // folder, so no question about replacing a file comes up.
    const Case cases[] = {
        {L"a.csv", 0, Written::Csv},    {L"b.JSON", 0, Written::Json}, {L"c", 1, Written::Csv},
        {L"d.dat", 2, Written::Json},   {L"e.dat", 3, Written::Text},  {L"f.txt", 2, Written::Text},
        {L"g.Csv", 3, Written::Csv},
    };
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    for (const Case& c : cases) {
        const std::wstring path = folder.File(c.name);
        Run(path, c.typeBox);
        EXPECT_EQ(WrittenForm(ReadFileBytes(path)), c.written) << win::ToUtf8(c.name);
        EXPECT_EQ(prompts.LastText(), Success(path));
    }
}

// After an intermediate node the list still shows the rows of the leaf before it: the rows
// name their own location, not the node selected now.
TEST_F(Export, CsvAndJsonGiveBackEveryCellUnderTheRowsOwnLocation)
{
    // Comma, quotes and a line break are the characters a CSV field has to be quoted for, so
    // reading the file back shows whether the quoting holds.
    const std::wstring name = L"Tool, \"quoted\"";
    const std::wstring command = L"tool.exe /a,b\r\nnext";
    const testing_support::ScratchKey run(HKEY_CURRENT_USER, kRunKey);
    // The value is written before the node is selected, because the list is read at that moment.
    run.SetString(name, command);
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
    driver.SelectNode(kEnabledRegistry);
    MainDialogDriver::SelectAllRows(entries);

    const std::wstring csvPath = folder.File(L"rows.csv");
    Run(csvPath);
    const std::string csv = ReadFileBytes(csvPath);
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const auto read = testing_support::ReadCsv(csv.substr(3));
    ASSERT_FALSE(read.error) << *read.error;
    // The header and one row. The Run key must hold no other value, or there would be more
    // records.
    ASSERT_EQ(read.records.size(), 2u);
    const std::vector<std::string> row{kRun64Leaf, win::ToUtf8(name), win::ToUtf8(command), "HKEY_CURRENT_USER",
                                       "Run", "Enabled", win::ToUtf8(kRunKey)};
    // The first seven columns are compared; those after them are left out.
    EXPECT_EQ(std::vector<std::string>(read.records[1].begin(), read.records[1].begin() + 7), row);

    const std::wstring jsonPath = folder.File(L"rows.json");
    Run(jsonPath);
    const auto json = nlohmann::json::parse(ReadFileBytes(jsonPath));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["Location"], kRun64Leaf);
    EXPECT_EQ(json[0]["Entry Name"], win::ToUtf8(name));
    EXPECT_EQ(json[0]["Entry Data (Command)"], win::ToUtf8(command));
    // JSON rows have the same keys for both lists, and a cell that the row's kind lacks is an
    // empty string, not a missing key.
    EXPECT_EQ(json[0]["File Path"], "");
}

TEST_F(Export, AFolderRowNamesItsStartupFolderAsItsLocation)
{
    const std::wstring startup = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
    testing_support::CreateShortcut(startup + L"\\Notes.lnk", L"C:\\windows\\notepad.exe");
    driver.SelectNode(kStartupFolders + L"All Users\\");
    ::DeleteFileW((startup + L"\\Notes.lnk").c_str());
    MainDialogDriver::SelectAllRows(files);
    const std::wstring path = folder.File(L"folder.json");
    Run(path);

    const auto json = nlohmann::json::parse(ReadFileBytes(path));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["Location"], "Startup Entries\\Enabled Entries\\Startup Folders\\All Users\\");
    EXPECT_EQ(json[0]["Entry Name"], "Notes.lnk");
    EXPECT_EQ(json[0]["File Path"], "C:/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp/Notes.lnk");
    // The counterpart of the registry row's empty File Path: a folder row has no registry root.
    EXPECT_EQ(json[0]["Root"], "");
}

// The question comes after the Save As dialog, once the type says the file is replaced; a text
// export appends and asks nothing.
TEST_F(Export, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    for (const wchar_t* name : {L"kept.csv", L"kept.json"}) {
        const std::wstring path = folder.File(name);
        WriteBytes(path, "earlier");
        // Clears the success message left by the previous file, so that the count below covers
        // this export alone.
        prompts.messages.clear();
        prompts.answers = {IDNO};
        Run(path);
        EXPECT_EQ(ReadFileBytes(path), "earlier");
        // The one message is the question itself; after No there is neither a success nor a
        // failure to report.
        ASSERT_EQ(prompts.messages.size(), 1u) << "no success after No";
        EXPECT_EQ(prompts.messages[0].text, L"\"" + path + L"\" already exists.\nDo you want to replace it?");
        EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2)) << "No is the default";
        EXPECT_EQ(prompts.messages[0].owner, driver.Hwnd());

        prompts.answers = {IDYES};
        Run(path);
        EXPECT_NE(ReadFileBytes(path), "earlier");
        EXPECT_EQ(prompts.LastText(), Success(path));
        // No file with the added ending may be left beside the finished one.
        EXPECT_FALSE(fs::exists(path + L".new"));
    }
    const std::wstring text = folder.File(L"appended.txt");
    WriteBytes(text, "earlier");
    prompts.messages.clear();
    Run(text);
    // One message, the success, means that no question was asked although the file exists.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, Success(text));
    EXPECT_EQ(ReadFileBytes(text), "earlier" + RegistryBlock("Foo", "foo.exe"));
}

// A Save As dialog that fails is not a cancel: the user is told why, with the system's text, and
// nothing is written. The dialog asks nothing about an existing file: a text export appends,
// and before a CSV or JSON file is replaced the program asks once the type is known.
TEST_F(Export, ASaveAsDialogThatFailsIsToldAndAnExistingFileIsChosenWithoutAQuestion)
{
    ShowRegistryRows(driver.Dialog(), {{L"Foo", L"foo.exe"}});
    MainDialogDriver::SelectAllRows(entries);
    // Run still supplies a path, so the missing file below shows that the failure outweighs it.
    prompts.fileDialogFailure = E_OUTOFMEMORY;
    Run(folder.File(L"failed.txt"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              L"The Save As dialog could not be shown: " + win::SystemErrorTextOf(E_OUTOFMEMORY));
    EXPECT_FALSE(fs::exists(folder.File(L"failed.txt")));
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_FALSE(prompts.fileDialogs[0].askBeforeOverwriting);
}

// The real dialogs on a thread where COM was never started: CoCreateInstance fails there, and
// that failure comes back with its code instead of looking like a cancel.
TEST(FileDialogs, ADialogThatCannotBeMadeSaysWhyInsteadOfLookingCancelled)
{
    std::optional<win::FileChoice> save;
    std::optional<win::FileChoice> open;
    // COM is started per thread, so a fresh thread has none whatever the test's own thread has
    // done. The join comes before the results are read.
    std::thread([&] {
        save = win::Prompts::Real().AskSavePath(nullptr, {});
        open = win::Prompts::Real().AskOpenPath(nullptr, {});
    }).join();
    for (const auto& choice : {save, open}) {
        // Holds a value once the call has returned; the path inside is a separate optional, empty
        // for a cancel and a failure alike. The failure code is what tells the two apart.
        ASSERT_TRUE(choice);
        EXPECT_FALSE(choice->path);
        EXPECT_EQ(choice->failure, CO_E_NOTINITIALIZED);
    }
}

// The list shows when a switch went off in local time; the CSV and JSON of the same row give
// the moment in UTC, the same on every machine, and the text keeps the local form.
TEST_F(Export, CsvAndJsonWriteTheMomentASwitchWentOffInUtc)
{
    const testing_support::ScratchKey run(HKEY_CURRENT_USER, kRunKey);
    run.SetString(L"Switched", L"C:\\windows\\notepad.exe");
    const testing_support::ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\Run");
    // The fields run year, month, day of the week, day, hour: 4 is Thursday and 24 the day, so
    // this is 24 December 2026, 05:00 in UTC. The returned file time is kept for the local form
    // below.
    const FILETIME off = testing_support::SetSwitchOffAt(switches, L"Switched", {2026, 12, 4, 24, 5, 0, 0, 0});
    // Both the value and its switch have to be in the registry before this, as the row is made
    // from the two when the node is selected.
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
    MainDialogDriver::SelectAllRows(entries);

    const std::wstring jsonPath = folder.File(L"switch.json");
    Run(jsonPath);
    // Without this flag the loop would pass when the row is absent, since the check inside would
    // never run.
    bool found = false;
    for (const auto& row : nlohmann::json::parse(ReadFileBytes(jsonPath))) {
        if (row["Entry Name"] == "Switched") {
            found = true;
            EXPECT_EQ(row["Windows Startup"], "Off since 2026-12-24T05:00:00Z");
        }
    }
    EXPECT_TRUE(found);
    const std::wstring textPath = folder.File(L"switch.txt");
    Run(textPath);
    // The expected text is computed from the same moment on the machine running the test, so it
    // holds in any time zone.
    EXPECT_NE(ReadFileBytes(textPath).find("Windows Startup:  Off since " + win::ToUtf8(win::LocalShortDateTime(off)) + "\r\n"),
              std::string::npos);
}
