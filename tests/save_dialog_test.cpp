// The shell's real Save As dialog, driven from a second thread as a user would: a name typed,
// a type picked in the type box, Save pressed; what the program is given back.
#include "win/Prompts.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

struct Found {
    int id;
    const wchar_t* className;
    HWND window = nullptr;
};

BOOL CALLBACK FindChild(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<Found*>(param);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (::GetDlgCtrlID(window) == found->id && ::lstrcmpiW(className, found->className) == 0) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND Child(HWND dialog, int id, const wchar_t* className)
{
    Found found{id, className};
    ::EnumChildWindows(dialog, FindChild, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND WaitForSaveDialog()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (HWND window = ::FindWindowW(nullptr, L"Save"); window != nullptr;
             window = ::FindWindowExW(nullptr, window, nullptr, L"Save")) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == ::GetCurrentProcessId()) {
                return window;
            }
        }
        ::Sleep(50);
    }
    return nullptr;
}

// Types `name`, picks the type at `type`, presses Save; returns what was wrong, or "".
std::string Fill(const std::wstring& name, int type)
{
    const HWND dialog = WaitForSaveDialog();
    if (dialog == nullptr) {
        return "no Save dialog";
    }
    const HWND types = Child(dialog, 1136, L"ComboBox");
    const HWND edit = Child(dialog, 1152, L"Edit");
    if (types == nullptr || edit == nullptr) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return "no type box or name field";
    }
    ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
    ::SendMessageW(::GetParent(types), WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    return {};
}

} // namespace

TEST(SaveDialog, GivesThePathAndTheTypeTheBoxShows)
{
    win::FileDialogOptions options;
    options.defaultExtension = L"txt";
    options.proposedName = L"Export.txt";
    options.filters = {{L"TEXT Files (*.txt)", L"*.txt"},
                       {L"CSV Files (*.csv)", L"*.csv"},
                       {L"JSON Files (*.json)", L"*.json"},
                       {L"All Files (*.*)", L"*.*"}};
    // Wine appends the extension of the type the box shows, even after another extension; the
    // export takes a known extension first, so either way the type the user sees is the one written.
    struct Case {
        const wchar_t* typed;
        int type;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {L"rows", 1, L"rows.csv"},       {L"rows", 2, L"rows.json"}, {L"rows.csv", 0, L"rows.csv.txt"},
        {L"rows.json", 3, L"rows.json"}, {L"rows", 0, L"rows.txt"},
    };
    for (const Case& c : cases) {
        std::string problem;
        std::thread hand([&] { problem = Fill(c.typed, c.type); });
        const auto saved = win::Prompts::Real().AskSavePath(nullptr, options);
        hand.join();
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(saved.path) << win::ToUtf8(c.typed) << " " << saved.failure;
        const std::wstring& path = *saved.path;
        EXPECT_TRUE(win::EqualsNoCase(path.substr(path.find_last_of(L'\\') + 1), c.fileName)) << win::ToUtf8(path);
        EXPECT_EQ(saved.filter, static_cast<size_t>(c.type)) << win::ToUtf8(c.typed);
    }
}
