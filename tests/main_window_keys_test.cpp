// Enter and Esc in the real modal main window, posted as the keyboard posts them: Enter does
// what a double-click on the focused row does, Esc does nothing, and neither ends the window,
// which stays until it is closed.
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/FolderSelectingShell.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StartupFolderFiles.h"
#include "support/StoreFile.h"
#include "ui/StartupDlg.h"
#include "win/Shell.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;

namespace {

enum class Focus { Tree, Entries, Files };

struct KeyCase {
    const char* name;
    std::wstring node;
    Focus focus;
    WPARAM key;
    bool rowSelected = true;  // the focused row is selected too
    std::optional<std::wstring> edited;    // the Add/Edit dialog opened on this name
    std::optional<std::wstring> revealed;  // the shell was asked to show this file of the folder
};

// What one run saw; reached from the timer, which cannot capture.
struct KeyRun {
    const KeyCase* scenario = nullptr;
    CStartupDlg* dialog = nullptr;
    int step = 0;
    bool openAfterKey = false;
    LRESULT rowsInList = 0;  // in the focused list when the key was pressed
    std::vector<std::wstring> editedNames;
};
KeyRun* g_run = nullptr;

constexpr UINT_PTR kStepTimer = 1;

HWND FocusTarget(CStartupDlg& dialog, Focus focus)
{
    switch (focus) {
    case Focus::Entries:
        return dialog.m_listEntries.Hwnd();
    case Focus::Files:
        return dialog.m_listFiles.Hwnd();
    default:
        return dialog.m_treeLocations.Hwnd();
    }
}

// Once the modal loop runs: select the node, focus the control, press the key; at the next
// tick, note that the window is still there and close it with the close box.
void CALLBACK Step(HWND hwnd, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/)
{
    KeyRun& run = *g_run;
    if (run.step++ == 0) {
        CStartupDlg& dialog = *run.dialog;
        dialog.m_treeLocations.Select(locations::FindTreeNode(dialog.m_treeLocations, run.scenario->node));
        const HWND target = FocusTarget(dialog, run.scenario->focus);
        ::SetFocus(target);
        if (run.scenario->focus != Focus::Tree) {
            LVITEMW state{};
            state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
            state.state = LVIS_FOCUSED | (run.scenario->rowSelected ? LVIS_SELECTED : 0);
            ::SendMessageW(target, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            run.rowsInList = ::SendMessageW(target, LVM_GETITEMCOUNT, 0, 0);
        }
        ::PostMessageW(target, WM_KEYDOWN, run.scenario->key, 1);
        ::PostMessageW(target, WM_KEYUP, run.scenario->key, 0xC0000001);
        return;
    }
    ::KillTimer(hwnd, kStepTimer);
    run.openAfterKey = ::IsWindow(hwnd) && !run.dialog->EndResult().has_value();
    ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

class Keys : public ::testing::TestWithParam<KeyCase> {
protected:
    Keys()
    {
        run.SetString(L"Keyed", L"C:\\windows\\notepad.exe");
        folder.Add(L"keyed.txt", "x");
        store.WriteText(L"[HKEY_CURRENT_USER\\" + std::wstring(locations::kRunKey64) + L"]\r\nParked=C:\\p.exe\r\n");
    }

    ScratchKey run{HKEY_CURRENT_USER, locations::kRunKey64};
    StartupFolderFiles folder;
    ScopedStoreFile store;
    RecordingPrompts prompts;
    FolderSelectingShell shell;
};

TEST_P(Keys, DoWhatADoubleClickDoesAndNeverEndTheWindow)
{
    const KeyCase& c = GetParam();
    KeyRun seen;
    seen.scenario = &c;
    g_run = &seen;
    INT_PTR result = 0;
    OnEveryDialog(
        [&] {
            CStartupDlg dialog;
            seen.dialog = &dialog;
            result = dialog.DoModal();
        },
        [&](HWND opened) {
            if (opened == seen.dialog->Hwnd()) {
                ::SetTimer(opened, kStepTimer, 50, Step);
                return;
            }
            wchar_t name[256]{};
            ::GetDlgItemTextW(opened, IDC_EDIT_NAME, name, 256);
            seen.editedNames.emplace_back(name);
            Click(opened, IDCANCEL);
        });
    g_run = nullptr;

    EXPECT_TRUE(seen.openAfterKey) << "the key ended the window";
    if (c.focus != Focus::Tree) {
        EXPECT_EQ(seen.rowsInList, 1) << "the key met no row";
    }
    EXPECT_EQ(result, IDCANCEL) << "ended otherwise than by the close box";
    EXPECT_EQ(seen.editedNames, c.edited ? std::vector<std::wstring>{*c.edited} : std::vector<std::wstring>{});
    EXPECT_EQ(shell.selected, c.revealed ? std::vector<std::wstring>{folder.Path(*c.revealed)} : std::vector<std::wstring>{});
    EXPECT_TRUE(prompts.messages.empty()) << win::ToUtf8(prompts.AllText());
}

const std::wstring kRunLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
const std::wstring kUserFolder = kStartupFolders + L"Current User\\";

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Keys,
    ::testing::Values(
        KeyCase{"EnterOnAnEntryEditsIt", kRunLeaf, Focus::Entries, VK_RETURN, true, L"Keyed", std::nullopt},
        KeyCase{"EnterOnAFileShowsItInItsFolder", kUserFolder, Focus::Files, VK_RETURN, true, std::nullopt,
                L"keyed.txt"},
        KeyCase{"EnterOnAStoredEntryDoesNothing", kDisabledRegistry + L"CurrentUser\\Run\\64Bit\\", Focus::Entries,
                VK_RETURN, true, {}, {}},
        KeyCase{"EnterOnAFocusedRowNotSelected", kRunLeaf, Focus::Entries, VK_RETURN, false, {}, {}},
        KeyCase{"EnterOnTheTree", kRunLeaf, Focus::Tree, VK_RETURN, true, {}, {}},
        KeyCase{"EscapeInTheList", kRunLeaf, Focus::Entries, VK_ESCAPE, true, {}, {}},
        KeyCase{"EscapeOnTheTree", kRunLeaf, Focus::Tree, VK_ESCAPE, true, {}, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

} // namespace
