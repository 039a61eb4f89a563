// The program as it is shipped, in a process of its own: its manifest, its start-up and its
// imports (the shell, path and version libraries load on first use, not at start). It is
// driven from outside, as a user would, through the tree and list messages.
#include "support/Fixtures.h"
#include "support/Geometry.h"
#include "support/ScratchKey.h"

#include "locations/Catalogue.h"
#include "res/resource.h"
#include "win/Handles.h"
#include "win/Placement.h"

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

HWND MainWindowOf(const Running& running)
{
    ::WaitForInputIdle(running.process.get(), 30000);
    for (int attempt = 0; attempt < 300; ++attempt) {
        for (HWND window = ::FindWindowW(nullptr, L"Nolt Startup Manager"); window != nullptr;
             window = ::FindWindowExW(nullptr, window, nullptr, L"Nolt Startup Manager")) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == running.id) {
                return window;
            }
        }
        ::Sleep(100);
    }
    return nullptr;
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

// A file put in the user's Startup folder for one test.
class StartupFile {
public:
    StartupFile(const std::wstring& fixture, const std::wstring& name)
    {
        wchar_t folder[MAX_PATH] = {};
        ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE);
        m_path = std::wstring(folder) + L"\\" + name;
        EXPECT_TRUE(::CopyFileW(FixturePath(fixture).c_str(), m_path.c_str(), TRUE));
    }
    ~StartupFile() { ::DeleteFileW(m_path.c_str()); }
    StartupFile(const StartupFile&) = delete;
    StartupFile& operator=(const StartupFile&) = delete;

private:
    std::wstring m_path;
};

} // namespace

TEST(Program, StartsListsAKeyAndAStartupFolderAndEndsOnCancel)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Probe Entry", L"C:\\Probe\\probe.exe /quiet");
    StartupFile tool(L"version_0409.dll", L"Probe Tool.exe");

    const Running program = Start(PathFromEnvironment(L"NOLT_PROGRAM"));
    ASSERT_TRUE(program.process) << "the program did not start";
    const HWND dialog = MainWindowOf(program);
    ASSERT_NE(dialog, nullptr) << "no main window";
    const HWND tree = ::GetDlgItem(dialog, IDC_TREE_LOCATIONS);
    const HWND entries = ::GetDlgItem(dialog, IDC_LIST_ENTRIES);
    const HWND files = ::GetDlgItem(dialog, IDC_LIST_FILES);
    // Start-up spares the shell library until a location asks for it; a shell function the
    // program calls but cmake/delayload/shell32.def does not name brings it back.
    EXPECT_FALSE(HasLoaded(program, L"shell32.dll")) << "the shell library was loaded at start";

    // Enabled Entries > Startup Folders > Current User: the shell finds the folder, the version
    // library reads the file's strings.
    SelectByPosition(tree, {TVGN_CHILD, TVGN_CHILD, TVGN_NEXT, TVGN_CHILD, TVGN_NEXT});
    ASSERT_EQ(RowCount(files), 1);
    EXPECT_TRUE(HasLoaded(program, L"shell32.dll"));
    EXPECT_EQ(RemoteCell(program, files, 0, 0), L"Probe Tool.exe");
    EXPECT_EQ(RemoteCell(program, files, 0, 2), L"CompanyName 040904B0");

    // Enabled Entries > Registry > CurrentUser > Run > 64Bit.
    SelectByPosition(tree, {TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_CHILD, TVGN_NEXT});
    ASSERT_EQ(RowCount(entries), 1);
    EXPECT_EQ(RemoteCell(program, entries, 0, 0), L"Probe Entry");
    EXPECT_EQ(RemoteCell(program, entries, 0, 1), L"C:\\Probe\\probe.exe /quiet");

    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
    ASSERT_EQ(::WaitForSingleObject(program.process.get(), 30000), WAIT_OBJECT_0) << "the program did not end";
    DWORD exitCode = 1;
    ::GetExitCodeProcess(program.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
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
