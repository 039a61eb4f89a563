// The program as it is shipped, in a process of its own: its manifest, its start-up and its
// imports (the shell, path and version libraries load on first use, not at start). It is
// driven from outside, as a user would, through the tree and list messages.
#include "support/Fixtures.h"
#include "support/Geometry.h"
#include "support/PackagedApps.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"

#include "disabled/DisabledStore.h"

#include "locations/Catalogue.h"
#include "res/resource.h"
#include "ui/AdminRestart.h"
#include "win/Controls.h"
#include "win/Elevation.h"
#include "win/Handles.h"
#include "win/Placement.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct Running {
    win::UniqueKernelHandle process;
    DWORD id = 0;
};

Running Start(const std::wstring& program)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + program + L"\"";
    Running running;
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &info)) {
        running.process.reset(info.hProcess);
        running.id = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
    return running;
}

// The program's main window has one caption or the other, as its rights are (under Wine: elevated).
constexpr const wchar_t* kCaptions[] = {L"Nolt Startup Manager (Administrator)", L"Nolt Startup Manager"};

// The main window of the process `processId`, or of any process but this one when it is 0.
HWND FindMainWindow(DWORD processId)
{
    for (const wchar_t* caption : kCaptions) {
        for (HWND window = ::FindWindowW(nullptr, caption); window != nullptr;
             window = ::FindWindowExW(nullptr, window, nullptr, caption)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (processId != 0 ? owner == processId : owner != ::GetCurrentProcessId()) {
                return window;
            }
        }
    }
    return nullptr;
}

HWND WaitForMainWindow(DWORD processId)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (const HWND window = FindMainWindow(processId)) {
            return window;
        }
        ::Sleep(100);
    }
    return nullptr;
}

// Whether `window` comes to have `caption` within 30 s: a window is found by either caption
// before its WM_INITDIALOG has given it the one of its rights.
bool WaitForCaption(HWND window, const std::wstring& caption)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (win::Window(window).Text() == caption) {
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

HWND MainWindowOf(const Running& running)
{
    ::WaitForInputIdle(running.process.get(), 30000);
    return WaitForMainWindow(running.id);
}

// The program that owns `window`, opened to be read and waited for.
Running ProgramOf(HWND window)
{
    Running running;
    ::GetWindowThreadProcessId(window, &running.id);
    running.process.reset(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, running.id));
    return running;
}

void CloseAndExpectExitCodeZero(const Running& program, HWND dialog)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
    ASSERT_EQ(::WaitForSingleObject(program.process.get(), 30000), WAIT_OBJECT_0) << "the program did not end";
    DWORD exitCode = 1;
    ::GetExitCodeProcess(program.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// Tree items are walked by relation: their handles mean the same in both processes.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void SelectByPosition(HWND tree, const std::vector<UINT>& relations)
{
    HTREEITEM item = Next(tree, nullptr, TVGN_ROOT);
    for (const UINT relation : relations) {
        item = Next(tree, item, relation);
        ASSERT_NE(item, nullptr);
    }
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// A cell of a list in the program's process: read through a buffer in that process.
std::wstring RemoteCell(const Running& running, HWND list, int row, int column)
{
    constexpr size_t kChars = 512;
    const HANDLE process = running.process.get();
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t),
                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) {
        return L"(no memory in the program)";
    }
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<BYTE*>(remote) + sizeof(LVITEMW));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = kChars;
    std::wstring text(kChars, L'\0');
    if (::WriteProcessMemory(process, remote, &item, sizeof(item), nullptr)) {
        const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
        ::ReadProcessMemory(process, remoteText, text.data(), kChars * sizeof(wchar_t), nullptr);
        text.resize(static_cast<size_t>(length));
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

bool HasLoaded(const Running& running, const std::wstring& moduleName)
{
    std::vector<HMODULE> modules(512);
    DWORD bytes = 0;
    if (!::EnumProcessModules(running.process.get(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                              &bytes)) {
        ADD_FAILURE() << "the program's modules cannot be listed";
        return false;
    }
    modules.resize(bytes / sizeof(HMODULE));
    for (const HMODULE module : modules) {
        wchar_t name[MAX_PATH] = {};
        if (::GetModuleBaseNameW(running.process.get(), module, name, MAX_PATH) > 0 &&
            ::lstrcmpiW(name, moduleName.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

int RowCount(HWND list)
{
    return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// Selects the one row of the program's list whose first cell is `name`.
void SelectRemoteRow(const Running& running, HWND list, const std::wstring& name)
{
    void* remote = ::VirtualAllocEx(running.process.get(), nullptr, sizeof(LVITEMW), MEM_COMMIT | MEM_RESERVE,
                                    PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    bool found = false;
    for (int row = 0; row < RowCount(list); ++row) {
        const bool wanted = RemoteCell(running, list, row, 0) == name;
        found = found || wanted;
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = wanted ? LVIS_SELECTED : 0;
        ASSERT_TRUE(::WriteProcessMemory(running.process.get(), remote, &item, sizeof(item), nullptr));
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
    }
    ::VirtualFreeEx(running.process.get(), remote, 0, MEM_RELEASE);
    EXPECT_TRUE(found) << "no row " << name.size();
}

// The program's message box that is up now, or nullptr after some seconds.
HWND WaitForMessageBox(const Running& running, HWND except = nullptr)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (HWND box = ::FindWindowW(L"#32770", L"Startup Manager"); box != nullptr;
             box = ::FindWindowExW(nullptr, box, L"#32770", L"Startup Manager")) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(box, &owner);
            if (owner == running.id && box != except && ::IsWindowVisible(box)) {
                return box;
            }
        }
        ::Sleep(50);
    }
    return nullptr;
}

std::wstring BoxText(HWND box)
{
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return text;
}

void Press(HWND box, int button)
{
    ::PostMessageW(::GetDlgItem(box, button), BM_CLICK, 0, 0);
}

void SelectUserRun64(HWND dialog)
{
    SelectByPosition(::GetDlgItem(dialog, IDC_TREE_LOCATIONS),
                     {TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_NEXT});
}

void Close(const Running& running, HWND dialog)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
    EXPECT_EQ(::WaitForSingleObject(running.process.get(), 30000), WAIT_OBJECT_0) << "the program did not end";
}

// A visible window of the program with this caption, or nullptr after some seconds.
HWND WaitForWindowOf(const Running& running, const wchar_t* caption)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (HWND window = ::FindWindowW(nullptr, caption); window != nullptr;
             window = ::FindWindowExW(nullptr, window, nullptr, caption)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == running.id && ::IsWindowVisible(window)) {
                return window;
            }
        }
        ::Sleep(50);
    }
    return nullptr;
}

} // namespace

TEST(Program, StartsListsAKeyAndAStartupFolderAndEndsOnCancel)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Probe Entry", L"C:\\Probe\\probe.exe /quiet");
    StartupFolderFiles folder;
    folder.CopyFixture(L"version_0409.dll", L"Probe Tool.exe");

    const Running program = Start(PathFromEnvironment(L"NOLT_PROGRAM"));
    ASSERT_TRUE(program.process) << "the program did not start";
    const HWND dialog = MainWindowOf(program);
    ASSERT_NE(dialog, nullptr) << "no main window";
    const HWND tree = ::GetDlgItem(dialog, IDC_TREE_LOCATIONS);
    const HWND entries = ::GetDlgItem(dialog, IDC_LIST_ENTRIES);
    const HWND files = ::GetDlgItem(dialog, IDC_LIST_FILES);
    // It starts on "Startup Entries": the key's value and the folder's file in one list, which
    // takes the shell library to find the folder.
    EXPECT_EQ(RowCount(entries), 2);
    EXPECT_TRUE(HasLoaded(program, L"shell32.dll"));

    // Enabled Entries > Startup Folders > Current User: the shell finds the folder, the version
    // library reads the file's strings.
    SelectByPosition(tree, {TVGN_CHILD, TVGN_CHILD, TVGN_NEXT, TVGN_CHILD, TVGN_NEXT});
    ASSERT_EQ(RowCount(files), 1);
    EXPECT_EQ(RemoteCell(program, files, 0, 0), L"Probe Tool.exe");
    EXPECT_EQ(RemoteCell(program, files, 0, 2), L"CompanyName 040904B0");

    // Enabled Entries > Registry > CurrentUser > Run > 64Bit.
    SelectByPosition(tree, {TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_NEXT});
    ASSERT_EQ(RowCount(entries), 1);
    EXPECT_EQ(RemoteCell(program, entries, 0, 0), L"Probe Entry");
    EXPECT_EQ(RemoteCell(program, entries, 0, 1), L"C:\\Probe\\probe.exe /quiet");

    CloseAndExpectExitCodeZero(program, dialog);
}

// A packaged app's task read as built: the parser's automation library loads on first use.
TEST(Program, ListsAPackagedAppsStartupTaskFromItsManifest)
{
    PackagedApps apps;
    apps.Install(L"Contoso.Probe_1.0.0.0_x64__8wekyb3d8bbwe",
                 ManifestXml("Contoso.Probe", R"(<Application Id="Probe" Executable="Probe.exe" EntryPoint="Windows.FullTrustApplication">
      <Extensions><uap5:Extension Category="windows.startupTask">
        <uap5:StartupTask TaskId="ProbeTask" Enabled="true" DisplayName="Probe at logon"/>
      </uap5:Extension></Extensions></Application>)", "Contoso Probe"));

    const Running program = Start(PathFromEnvironment(L"NOLT_PROGRAM"));
    ASSERT_TRUE(program.process) << "the program did not start";
    const HWND dialog = MainWindowOf(program);
    ASSERT_NE(dialog, nullptr) << "no main window";
    // "Startup Entries" (the earlier tests leave another node remembered) lists it among every
    // place: "Location", then its name.
    SelectByPosition(::GetDlgItem(dialog, IDC_TREE_LOCATIONS), {});
    const HWND entries = ::GetDlgItem(dialog, IDC_LIST_ENTRIES);
    EXPECT_EQ(RowCount(entries), 1);
    if (RowCount(entries) == 1) {
        EXPECT_EQ(RemoteCell(program, entries, 0, 1), L"Contoso Probe");
    }
    EXPECT_TRUE(HasLoaded(program, L"oleaut32.dll"));
    CloseAndExpectExitCodeZero(program, dialog);
}

// The restart as it really runs: the shell's "runas" (which Wine starts without asking) with
// the command line the restart composes; the new program shows the node, with its real rights.
TEST(Program, RestartedAsAdministratorReopensTheNodeItWasOn)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Probe Entry", L"C:\\Probe\\probe.exe /quiet");
    const std::wstring node = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";

    ASSERT_EQ(win::StartElevated(nullptr, PathFromEnvironment(L"NOLT_PROGRAM"), RestartParameters(node)), 0u);
    const HWND dialog = WaitForMainWindow(0);
    ASSERT_NE(dialog, nullptr) << "no main window";
    const Running program = ProgramOf(dialog);
    ASSERT_TRUE(program.process);
    // Its window shows before it has taken its rights into the caption and selected the node.
    EXPECT_TRUE(WaitForCaption(dialog, L"Nolt Startup Manager (Administrator)"))
        << "Wine's token is elevated; the caption is " << win::ToUtf8(win::Window(dialog).Text());
    ::WaitForInputIdle(program.process.get(), 30000);

    const HWND entries = ::GetDlgItem(dialog, IDC_LIST_ENTRIES);
    EXPECT_TRUE(win::Window(entries).IsVisible());
    EXPECT_FALSE(win::Window(::GetDlgItem(dialog, IDC_LIST_FILES)).IsVisible());
    ASSERT_EQ(RowCount(entries), 1);
    EXPECT_EQ(RemoteCell(program, entries, 0, 0), L"Probe Entry");
    CloseAndExpectExitCodeZero(program, dialog);
}

// Window A asks whether to replace a stored entry and waits; meanwhile window B disables
// another entry. A, answered, must keep B's line: each entry ends in the store alone.
TEST(Program, TwoRunningWindowsDisablingAtOnceKeepEachOthersLines)
{
    testing_support::ScopedStoreFile file;
    const std::wstring section =
        locations::StoreSection(*locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit"));
    file.WriteText(L"[" + section + L"]\r\nAsk=C:\\old-ask.exe\r\n");
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Ask", L"C:\\ask.exe");
    run.SetString(L"Y", L"C:\\y.exe");
    const std::wstring program = PathFromEnvironment(L"NOLT_PROGRAM");

    const Running a = Start(program);
    const HWND dialogA = MainWindowOf(a);
    ASSERT_NE(dialogA, nullptr);
    SelectUserRun64(dialogA);
    SelectRemoteRow(a, ::GetDlgItem(dialogA, IDC_LIST_ENTRIES), L"Ask");
    ::PostMessageW(dialogA, WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0);
    const HWND question = WaitForMessageBox(a);
    ASSERT_NE(question, nullptr) << "A asked nothing";
    EXPECT_NE(BoxText(question).find(L"C:\\old-ask.exe"), std::wstring::npos);

    const Running b = Start(program);
    const HWND dialogB = MainWindowOf(b);
    ASSERT_NE(dialogB, nullptr);
    SelectUserRun64(dialogB);
    SelectRemoteRow(b, ::GetDlgItem(dialogB, IDC_LIST_ENTRIES), L"Y");
    ::PostMessageW(dialogB, WM_COMMAND, MAKEWPARAM(ID_EDIT_DISABLE, 0), 0);
    const HWND doneB = WaitForMessageBox(b);
    ASSERT_NE(doneB, nullptr);
    EXPECT_EQ(BoxText(doneB), L"Selected items are disabled successfully.");
    Press(doneB, IDOK);
    EXPECT_FALSE(run.Get(L"Y").has_value());

    Press(question, IDYES);
    const HWND doneA = WaitForMessageBox(a, question);
    ASSERT_NE(doneA, nullptr);
    EXPECT_EQ(BoxText(doneA), L"Selected items are disabled successfully.");
    Press(doneA, IDOK);

    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(file.Path(), error);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Find(section, L"Y"), L"C:\\y.exe") << "B's line was written over";
    EXPECT_EQ(store->Find(section, L"Ask"), L"C:\\ask.exe");
    EXPECT_FALSE(run.Get(L"Ask").has_value());
    EXPECT_FALSE(run.Get(L"Y").has_value());
    Close(a, dialogA);
    Close(b, dialogB);
}

// The program's own modal window: where it opens, and that it takes a new size from outside as
// a user's drag would give it.
TEST(Program, OpensCentredUnderTheMouseAndItsListsTakeTheRoomItGains)
{
    ::SetCursorPos(200, 150);
    const Running program = Start(PathFromEnvironment(L"NOLT_PROGRAM"));
    ASSERT_TRUE(program.process) << "the program did not start";
    const HWND dialog = MainWindowOf(program);
    ASSERT_NE(dialog, nullptr) << "no main window";

    const RECT window = testing_support::WindowRectOf(dialog);
    const POINT centre = testing_support::CentreOf(window);
    const POINT expected = testing_support::CentreOf(win::WorkAreaUnderMouse());
    EXPECT_NEAR(centre.x, expected.x, 1);
    EXPECT_NEAR(centre.y, expected.y, 1);

    const HWND entries = ::GetDlgItem(dialog, IDC_LIST_ENTRIES);
    const RECT before = testing_support::PlaceOf(entries);
    ::SetWindowPos(dialog, nullptr, 0, 0, testing_support::WidthOf(window) + 120,
                   testing_support::HeightOf(window) + 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT after = testing_support::PlaceOf(entries);
    EXPECT_EQ(testing_support::WidthOf(after), testing_support::WidthOf(before) + 120);
    EXPECT_EQ(testing_support::HeightOf(after), testing_support::HeightOf(before) + 80);

    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
    ASSERT_EQ(::WaitForSingleObject(program.process.get(), 30000), WAIT_OBJECT_0) << "the program did not end";
}

// The program starts COM once its window is drawn; a command posted as soon as the window is up
// starts it first. Export's Save As dialog (a COM object) opens in the program as built. Under
// Wine it opens without COM too, so this does not tell when COM starts, only that the command
// works from the first moment.
TEST(Program, ExportOpensTheSaveAsDialogAsSoonAsTheWindowIsUp)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Probe Entry", L"C:\\Probe\\probe.exe /quiet");
    const Running program = Start(PathFromEnvironment(L"NOLT_PROGRAM"));
    ASSERT_TRUE(program.process) << "the program did not start";
    const HWND dialog = MainWindowOf(program);
    ASSERT_NE(dialog, nullptr) << "no main window";
    SelectUserRun64(dialog);
    SelectRemoteRow(program, ::GetDlgItem(dialog, IDC_LIST_ENTRIES), L"Probe Entry");

    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(ID_TOOLS_EXPORT, 0), 0);
    const HWND save = WaitForWindowOf(program, L"Save");
    if (save == nullptr) {
        const HWND box = WaitForMessageBox(program);
        ADD_FAILURE() << "no Save As dialog; the program said: " << (box ? win::ToUtf8(BoxText(box)) : "nothing");
        if (box != nullptr) {
            Press(box, IDOK);
        }
    } else {
        ::PostMessageW(save, WM_CLOSE, 0, 0);
    }
    CloseAndExpectExitCodeZero(program, dialog);
}
