// Add New and Edit Entry: the real Add/Edit dialog, modal over the real main dialog, driven
// through its messages, writing into Wine's real registry.
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/FaultyRegistry.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "ui/AddEditDlg.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace testing_support;
using locations::kRunKey32;
using locations::kRunKey64;
using locations::kRunOnceKey32;
using locations::kRunOnceKey64;

namespace {

std::wstring TextOf(HWND window)
{
    return win::Window(window).Text();
}

// An empty string stands for "nothing selected": CurSel is negative then, and ItemText is not
// asked for an item that does not exist. A list left without a selection therefore fails a
// comparison with the expected text instead of reading out of range.
std::wstring SelectedItem(HWND combo)
{
    const win::ComboBox list(combo);
    return list.CurSel() < 0 ? std::wstring() : list.ItemText(list.CurSel());
}

// The texts come in index order, the order the user sees in the opened list, so a comparison with
// an expected vector checks the order as well as the items.
std::vector<std::wstring> Items(HWND combo)
{
    const win::ComboBox list(combo);
    std::vector<std::wstring> items;
    for (int i = 0; i < list.Count(); ++i) {
        items.push_back(list.ItemText(i));
    }
    return items;
}

// What the Add/Edit dialog showed as it opened.
struct Opened {
    // The texts are copies taken while the dialog was open, because the tests compare them after
    // it has closed. The two handles are by then good for comparison alone, for instance with the
    // recorded owner of a message box; do not send them messages.
    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring name;
    std::wstring command;
    std::wstring root;
    std::wstring key;
    std::wstring view;
    std::vector<std::wstring> rootItems;
    std::vector<std::wstring> keyItems;
    std::vector<std::wstring> viewItems;
};

// Reads each field from the live controls, so it has to run before anything is typed: what it
// returns is the state the dialog opened with.
Opened Look(HWND dialog)
{
    Opened seen;
    seen.dialog = dialog;
    // GW_OWNER gives the owner window, not a parent: a modal dialog is a top-level window that its
    // owner merely owns.
    seen.owner = ::GetWindow(dialog, GW_OWNER);
    seen.caption = TextOf(dialog);
    seen.name = TextOf(::GetDlgItem(dialog, IDC_EDIT_NAME));
    seen.command = TextOf(::GetDlgItem(dialog, IDC_EDIT_COMMAND));
    seen.root = SelectedItem(::GetDlgItem(dialog, IDC_COMBO_ROOT));
    seen.key = SelectedItem(::GetDlgItem(dialog, IDC_COMBO_KEY));
    seen.view = SelectedItem(::GetDlgItem(dialog, IDC_COMBO_VIEW));
    seen.rootItems = Items(::GetDlgItem(dialog, IDC_COMBO_ROOT));
    seen.keyItems = Items(::GetDlgItem(dialog, IDC_COMBO_KEY));
    seen.viewItems = Items(::GetDlgItem(dialog, IDC_COMBO_VIEW));
    return seen;
}

using Act = DialogAct;

// Runs `open`; every dialog that opens meanwhile is looked at, then driven by `act`, whose
// posted messages end it before it is ever shown.
std::vector<Opened> WhileOpen(const std::function<void()>& open, const Act& act)
{
    // One element per dialog that opened, in the order they opened. An empty result means that
    // none did, which the tests of refused edits rely on; the others assert a size of 1 before
    // they read element 0.
    std::vector<Opened> seen;
    OnEveryDialog(open, [&](HWND dialog) {
        // The snapshot comes before act, which changes the fields and then closes the dialog.
        seen.push_back(Look(dialog));
        act(dialog);
    });
    return seen;
}

// Types the entry and points the lists at the current user's 64-bit Run key.
void EnterUserRun64(HWND dialog, const std::wstring& name, const std::wstring& command)
{
    Type(dialog, IDC_EDIT_NAME, name);
    Type(dialog, IDC_EDIT_COMMAND, command);
    // The key list is not touched here: it stays on Run because the callers open the dialog on a
    // Run location or on the defaults. A test that wants RunOnce chooses it after this call, as
    // the one for OK's result does.
    Choose(dialog, IDC_COMBO_ROOT, L"HKEY_CURRENT_USER");
    Choose(dialog, IDC_COMBO_VIEW, L"64Bit");
}

void ClickOk(HWND dialog)
{
    Click(dialog, IDOK);
}

void Cancel(HWND dialog)
{
    Click(dialog, IDCANCEL);
}

std::optional<std::wstring> StoredText(const ScratchKey& key, const std::wstring& name)
{
    // An absent value gives nullopt and a value with empty text gives an empty string, so the two
    // stay apart in a comparison. The type is not looked at here: a REG_SZ and a REG_EXPAND_SZ of
    // the same text compare equal, and StoredType tells them apart.
    const auto data = key.Get(name);
    return data ? std::optional<std::wstring>(locations::DataAsText(data->bytes)) : std::nullopt;
}

DWORD StoredType(const ScratchKey& key, const std::wstring& name)
{
    const auto data = key.Get(name);
    // A missing value reads as REG_NONE, so a test that expects REG_SZ or REG_EXPAND_SZ also fails
    // when nothing was written.
    return data ? data->type : REG_NONE;
}

// Expects the list of a single location, where the first cell is the name and the second the
// command. A list of several locations puts the location first, and there this finds nothing;
// RowOf copes with both. Both cells must match in the same row.
bool ListShows(const MainDialogDriver& driver, const std::wstring& name, const std::wstring& command)
{
    for (const Row& row : driver.EntryRows()) {
        if (row[0] == name && row[1] == command) {
            return true;
        }
    }
    return false;
}

// The row of the entries list that shows `name`; -1 when none does.
int RowOf(const MainDialogDriver& driver, const std::wstring& name)
{
    const std::vector<Row> rows = driver.EntryRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // A list of several locations names the row after its "Location".
        if (rows[i][0] == name || (rows[i].size() > 1 && rows[i][1] == name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lists the location and selects the row of `name` in it.
void SelectEntry(MainDialogDriver& driver, const std::wstring& node, const std::wstring& name)
{
    // Selecting the node fills the list, so the row is looked up after it; a row number found
    // earlier could belong to another list.
    driver.SelectNode(kEnabledRegistry + node);
    const int row = RowOf(driver, name);
    // ASSERT_GE needs a function that returns void, and it leaves just this one: after a failure
    // EditEntry still sends the Edit command, with no row selected by this call. The tests then
    // fail a second time on the number of dialogs seen.
    ASSERT_GE(row, 0) << win::ToUtf8(name) << " is not listed";
    MainDialogDriver::SelectRows(driver.Dialog().m_listEntries, {row});
}

// Edit Entry on the row of `name`, the dialog driven by `act`.
std::vector<Opened> EditEntry(MainDialogDriver& driver, const std::wstring& node, const std::wstring& name,
                              const Act& act)
{
    // The node's list is filled and the row selected before the command is sent, since Edit Entry
    // works on the selection. The act is not called at all if the edit is refused without a
    // dialog.
    SelectEntry(driver, node, name);
    return WhileOpen([&] { driver.Command(ID_EDIT_EDIT); }, act);
}

// Both begin with the comma because the quoted name goes in front: "\"Nolt Added\"" + kAdded gives
// "Nolt Added", startup entry is added successfully.
const std::wstring kAdded = L", startup entry is added successfully.";
const std::wstring kUpdated = L", startup entry is updated successfully.";

} // namespace

// A case of a table is shown by its name when it fails.
template <class Case>
    requires requires(const Case& c) { std::string(c.name); }
// GoogleTest finds this by the namespace of the case's type, so it stands outside the unnamed
// namespace, next to the case structs. The constraint asks for a member called name that makes a
// std::string; RenameCase calls its label what, does not match, and is printed GoogleTest's own
// way.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter is the command id that opens the dialog, so the button and the menu item go
// through the same checks.
class AddNew : public ::testing::TestWithParam<UINT> {};

TEST_P(AddNew, OnTheSelectedMachine32BitRunKeyWritesThere)
{
    // The key has to be there before OK is clicked, since Add reports a missing key and does not
    // create one (see AFailedAddSaysWhyAndWritesNothing). That test in turn asserts that this key
    // is absent, so no test may leave it behind. Locals are destroyed in reverse order: the main
    // dialog goes first, then the prompts, then the key it was showing.
    ScratchKey key(HKEY_LOCAL_MACHINE, kRunKey32);
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"LocalUser\\Run\\32Bit");

    const std::vector<Opened> seen = WhileOpen([&] { driver.Command(GetParam()); },
                                               [](HWND d) {
                                                   // The location lists are deliberately not touched:
                                                   // the value can land in the machine's 32-bit key
                                                   // only if the preset taken from the selected node is
                                                   // also what OK writes to.
                                                   Type(d, IDC_EDIT_NAME, L"Nolt Added");
                                                   Type(d, IDC_EDIT_COMMAND, L"C:\\Tools\\nolt.exe /start");
                                                   ClickOk(d);
                                               });

    ASSERT_EQ(seen.size(), 1u);
    const Opened& add = seen[0];
    EXPECT_EQ(add.owner, driver.Hwnd());
    EXPECT_EQ(add.caption, L"Add New Startup Entry");
    EXPECT_EQ(add.name, L"");
    EXPECT_EQ(add.command, L"");
    EXPECT_EQ(add.root, L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(add.key, L"Run");
    EXPECT_EQ(add.view, L"32Bit");
    EXPECT_EQ(add.rootItems, (std::vector<std::wstring>{L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE"}));
    // RunOnce stands before Run, and "Run" is a prefix of it: a prefix search of the list for
    // "Run" would stop at the wrong item. The lists must be set by whole text, which is why the
    // tests compare the selected text and not an index.
    EXPECT_EQ(add.keyItems, (std::vector<std::wstring>{L"RunOnce", L"Run"}));
    EXPECT_EQ(add.viewItems, (std::vector<std::wstring>{L"64Bit", L"32Bit"}));

    // Read from the registry itself, apart from the list checked below, so a view that merely
    // shows the new row does not pass for a write.
    EXPECT_EQ(StoredText(key, L"Nolt Added"), L"C:\\Tools\\nolt.exe /start");
    EXPECT_EQ(StoredType(key, L"Nolt Added"), static_cast<DWORD>(REG_SZ));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"\"Nolt Added\"" + kAdded);
    // The handle noted as the dialog opened is compared with the owner noted as the box was shown;
    // the dialog itself is closed by now.
    EXPECT_EQ(prompts.messages[0].owner, add.dialog) << "the result box belongs to the Add/Edit dialog";
    EXPECT_EQ(prompts.messages[0].caption, L"Startup Manager");
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(ListShows(driver, L"Nolt Added", L"C:\\Tools\\nolt.exe /start")) << "the view is rebuilt";
    // A modal dialog disables its owner while it runs. If the owner were left disabled, the main
    // window would no longer take input.
    EXPECT_TRUE(::IsWindowEnabled(driver.Hwnd()));
}

INSTANTIATE_TEST_SUITE_P(AddEdit, AddNew, ::testing::Values(IDC_BTN_ADDNEW, ID_FILE_ADDNEW),
                         [](const ::testing::TestParamInfo<UINT>& param) {
                             // Test names must be unique within the suite. A third id added to the
                             // values would also come out as "Menu" and clash, so it needs a name
                             // of its own here.
                             return param.param == IDC_BTN_ADDNEW ? std::string("Button") : std::string("Menu");
                         });

// Add New proposes the location the selected node names: every part its registry leaves share,
// the current user's 64-bit Run key for the rest.
TEST(AddEdit, AddOpensOnTheLocationTheSelectedNodeNames)
{
    struct NodeCase {
        // A std::wstring, because most paths are put together from the shared prefixes; the other
        // columns point to literals.
        std::wstring node;  // empty: nothing is selected
        const wchar_t* root;
        const wchar_t* key;
        const wchar_t* view;
    };
    // The leaves under LocalUser share the hive but differ in key and view, so only the hive comes
    // from the node and Run and 64Bit fill the rest. Under LocalUser\RunOnce the key is shared
    // too, and just the view is filled in. A 32Bit node is a leaf and gives all three parts. The
    // startup folders have no registry leaf beneath them, so all three are the defaults; the
    // disabled branch counts like the enabled one.
    const std::vector<NodeCase> cases{
        {L"", L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {L"Startup Entries", L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {kEnabled, L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {kEnabledRegistry, L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {kEnabledRegistry + L"LocalUser", L"HKEY_LOCAL_MACHINE", L"Run", L"64Bit"},
        {kEnabledRegistry + L"LocalUser\\RunOnce", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"64Bit"},
        {kEnabledRegistry + L"CurrentUser\\RunOnce\\32Bit", L"HKEY_CURRENT_USER", L"RunOnce", L"32Bit"},
        {kEnabledRegistry + L"LocalUser\\Run\\32Bit", L"HKEY_LOCAL_MACHINE", L"Run", L"32Bit"},
        {kDisabledRegistry + L"LocalUser\\RunOnce\\32Bit", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"32Bit"},
        {kDisabledRegistry + L"CurrentUser\\Run", L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {kStartupFolders, L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        {kStartupFolders + L"All Users", L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
    };
    RecordingPrompts prompts;
    MainDialogDriver driver;
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.node.empty() ? L"(nothing selected)" : c.node));
        // One main dialog serves all the cases, so each sets the selection it needs; "nothing
        // selected" has to be brought about explicitly, as no node path stands for it.
        if (c.node.empty()) {
            driver.ClearTreeSelection();
        } else {
            driver.SelectNode(c.node);
        }
        const std::vector<Opened> seen = WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); }, Cancel);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].root, c.root);
        EXPECT_EQ(seen[0].key, c.key);
        EXPECT_EQ(seen[0].view, c.view);
    }
    // Checked once after all the cases: neither opening the dialog nor cancelling it says
    // anything.
    EXPECT_TRUE(prompts.messages.empty());
}

// A blank name would be the key's default value: Add refuses it, and so does an Edit that blanks
// a name, and the dialog stays open; the default value that exists can still be edited.
TEST(AddEdit, ABlankNameIsRefusedAndTheDialogStaysOpen)
{
    const locations::RegistryLocation* userRun64 = locations::FindLocation(L"HKEY_CURRENT_USER", L"Run", L"64Bit");
    // A null preset is accepted by the dialog and means the defaults, so a failed lookup would go
    // unnoticed without this check.
    ASSERT_NE(userRun64, nullptr);
    struct BlankCase {
        const char* name;
        AddEditMode mode;
        const wchar_t* opened;  // the name the dialog opens with
        const wchar_t* typed;
    };
    const BlankCase cases[] = {
        {"AddEmpty", AddEditMode::Add, L"", L""},
        {"AddBlanks", AddEditMode::Add, L"", L" \t "},
        {"EditBlanked", AddEditMode::Edit, L"Kept", L"  "},
        {"EditEmptied", AddEditMode::Edit, L"Kept", L""},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh key for each case, holding nothing but "Kept", so that the comparison of all its
        // values below cannot be upset by the case before.
        ScratchKey user(HKEY_CURRENT_USER, kRunKey64);
        user.SetString(L"Kept", L"C:\\kept.exe");
        RecordingPrompts prompts;
        std::optional<AddEditChoice> choice;
        const std::vector<Opened> seen = WhileOpen(
            [&] { choice = ShowAddEditDialog(nullptr, {c.mode, userRun64, c.opened, L"C:\\kept.exe"}); },
            [&](HWND d) {
                Type(d, IDC_EDIT_NAME, c.typed);
                // The command is a good one, so the name is the only thing OK can object to.
                Type(d, IDC_EDIT_COMMAND, L"C:\\typed.exe");
                ClickOk(d);
                // A refused OK leaves the dialog open, and the modal call would not return without
                // this Cancel. It also tells the two outcomes apart: had OK been accepted, choice
                // would hold a value.
                Cancel(d);
            });
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(prompts.messages.size(), 1u) << "refused once, then cancelled";
        EXPECT_EQ(prompts.messages[0].text, L"Please enter the name of the entry: it cannot be empty or blank.");
        EXPECT_EQ(prompts.messages[0].owner, seen[0].dialog);
        EXPECT_FALSE(choice.has_value()) << "OK did not end the dialog: Cancel did";
        // The whole content of the key is compared, not one value: this catches a value written
        // under the blank name as well as a changed command of "Kept".
        EXPECT_EQ(user.StringValues(),
                  (std::vector<std::pair<std::wstring, std::wstring>>{{L"Kept", L"C:\\kept.exe"}}));
    }

    // The other half of the rule: an empty name is fine when it is the name the edited value
    // already has. The name box is not touched, so the entry keeps its place, no move is asked
    // about, and the one message is the result, with an empty pair of quotes for the name.
    ScratchKey user(HKEY_CURRENT_USER, kRunKey64);
    user.SetString(L"", L"C:\\default.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"", [](HWND d) {
        Type(d, IDC_EDIT_COMMAND, L"C:\\default2.exe");
        ClickOk(d);
    });
    EXPECT_EQ(StoredText(user, L""), L"C:\\default2.exe");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"\"\"" + kUpdated);
}

// What the dialog's children are, in the order Tab and the mnemonics follow.
struct Child {
    // The labels all share IDC_STATIC, so their text is what tells them apart. For controls with
    // an id of their own the text stays empty, which keeps the contents of a field out of the
    // comparison.
    std::wstring text;  // a control of an id is named by it instead
    int id;
};

// GW_CHILD gives the child at the top of the Z order and GW_HWNDNEXT the one below it, which is
// the order the dialog manager walks for Tab and for a label's mnemonic. Each direct child is
// taken, so a control that is added to the dialog must be added to the expected list too.
std::vector<Child> ChildrenInOrder(HWND dialog)
{
    std::vector<Child> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        children.push_back({id == static_cast<int>(IDC_STATIC) ? TextOf(child) : std::wstring(), id});
    }
    return children;
}

// Needed to compare two vectors of Child in EXPECT_EQ; the PrintTo below makes a mismatch readable
// by showing a label's text or a control's id.
bool operator==(const Child& a, const Child& b)
{
    return a.text == b.text && a.id == b.id;
}

void PrintTo(const Child& child, std::ostream* out)
{
    *out << (child.text.empty() ? std::to_string(child.id) : win::ToUtf8(child.text));
}

// How wide `text` is drawn in the font of `window`, in pixels.
LONG TextWidthIn(HWND window, const std::wstring& text)
{
    HDC dc = ::GetDC(window);
    // A device context from GetDC starts with the system's default font, not the window's, so the
    // control's font is asked for and selected before anything is measured. The former font goes
    // back in before the context is released.
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    return size.cx;
}

// Alt and the letter, as the dialog's message loop hands it on.
HWND FocusAfterMnemonic(HWND dialog, wchar_t letter)
{
    // Bit 29 of a WM_SYSCHAR's lParam says that Alt is held down. The message is given straight to
    // IsDialogMessageW, which looks for a label with that letter after its ampersand and moves the
    // focus on to the control that follows the label. That is why each label has to come just
    // before its box in the order of the children.
    MSG message{::GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(letter), LPARAM{1} << 29, 0, {}};
    ::IsDialogMessageW(dialog, &message);
    return ::GetFocus();
}

// Every field and location box has a label with a mnemonic just before it; Tab goes Name,
// Command, "...", the location boxes, OK, Cancel; Add starts in the name, Edit in the command.
TEST(AddEdit, LabelsMnemonicsTabOrderAndFirstFocus)
{
    const locations::RegistryLocation* userRun64 = locations::FindLocation(L"HKEY_CURRENT_USER", L"Run", L"64Bit");
    ASSERT_NE(userRun64, nullptr);
    for (const AddEditMode mode : {AddEditMode::Add, AddEditMode::Edit}) {
        SCOPED_TRACE(mode == AddEditMode::Add ? "Add" : "Edit");
        WhileOpen([&] { (void)ShowAddEditDialog(nullptr, {mode, userRun64, L"Name", L"C:\\a.exe"}); },
                  [&](HWND d) {
                      // Must be the first check, since the mnemonics further down move the focus.
                      EXPECT_EQ(::GetFocus(), ::GetDlgItem(d, mode == AddEditMode::Add ? IDC_EDIT_NAME : IDC_EDIT_COMMAND));
                      // "Location" has no ampersand and no box of its own: the next child is the
                      // label of the hive list. The other five labels are each followed by the
                      // control that their letter leads to.
                      const std::vector<Child> expected{
                          {L"&Name", IDC_STATIC}, {L"", IDC_EDIT_NAME},     {L"&Command", IDC_STATIC},
                          {L"", IDC_EDIT_COMMAND}, {L"", IDC_BTN_BROWSE},   {L"Location", IDC_STATIC},
                          {L"&Hive", IDC_STATIC},  {L"", IDC_COMBO_ROOT},   {L"&Key", IDC_STATIC},
                          {L"", IDC_COMBO_KEY},    {L"&View", IDC_STATIC},  {L"", IDC_COMBO_VIEW},
                          {L"", IDOK},             {L"", IDCANCEL},
                      };
                      EXPECT_EQ(ChildrenInOrder(d), expected);

                      // The name field stands at both ends, so the last of the eight pairs checks
                      // that Tab goes round from Cancel to the start. The labels are absent
                      // because Tab passes over them.
                      const int tabOrder[] = {IDC_EDIT_NAME,  IDC_EDIT_COMMAND, IDC_BTN_BROWSE, IDC_COMBO_ROOT,
                                              IDC_COMBO_KEY,  IDC_COMBO_VIEW,   IDOK,           IDCANCEL,
                                              IDC_EDIT_NAME};
                      for (size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
                          EXPECT_EQ(::GetNextDlgTabItem(d, ::GetDlgItem(d, tabOrder[i]), FALSE),
                                    ::GetDlgItem(d, tabOrder[i + 1]))
                              << "Tab after control " << tabOrder[i];
                      }

                      // The order makes each step a real move: the focus starts in the name or the
                      // command, Alt+H takes it to the hive list, and no letter leads to the
                      // control that the letter before it reached. A mnemonic that did nothing
                      // would leave the focus on the wrong control and be caught.
                      const std::pair<wchar_t, int> mnemonics[] = {{L'h', IDC_COMBO_ROOT},  {L'k', IDC_COMBO_KEY},
                                                                   {L'v', IDC_COMBO_VIEW},  {L'n', IDC_EDIT_NAME},
                                                                   {L'c', IDC_EDIT_COMMAND}};
                      for (const auto& [letter, id] : mnemonics) {
                          EXPECT_EQ(FocusAfterMnemonic(d, letter), ::GetDlgItem(d, id))
                              << "Alt+" << static_cast<char>(letter);
                      }
                      Cancel(d);
                  });
    }
}

// At 96 DPI the controls the dialog always had stay where they were, the buttons and fields
// at their sizes too; each label lies inside the dialog beside its box and covers no control.
TEST(AddEdit, TheExistingControlsKeepTheirPlacesAndTheLabelsCoverNone)
{
    struct Place {
        int id;
        // The fields right and bottom hold a width and a height, not edges. MapDialogRect still
        // converts them properly, because it scales left and right by the horizontal base unit and
        // top and bottom by the vertical one, each number by itself.
        RECT units;  // left, top, width, height in dialog units; a height of 0: only the place counts
    };
    const Place places[] = {
        {IDC_EDIT_NAME, {13, 14, 289, 14}},  {IDC_EDIT_COMMAND, {13, 50, 263, 14}}, {IDC_BTN_BROWSE, {282, 50, 20, 14}},
        {IDC_COMBO_ROOT, {13, 85, 0, 0}},    {IDC_COMBO_KEY, {13, 104, 0, 0}},      {IDC_COMBO_VIEW, {158, 104, 0, 0}},
        {IDOK, {106, 130, 50, 14}},          {IDCANCEL, {160, 130, 50, 14}},
    };
    WhileOpen([&] { (void)ShowAddEditDialog(nullptr, {}); },
              [&](HWND d) {
                  for (const Place& place : places) {
                      SCOPED_TRACE(place.id);
                      // The template's place and size are converted each on its own, as the
                      // dialog manager does.
                      RECT expected = place.units;
                      // Rounding makes the difference. If the horizontal base unit were 6, left 13
                      // would become 19.5, rounded to 20, and width 289 would become 433.5,
                      // rounded to 434. Converting the right edge 302 instead gives 453, and 453
                      // less 20 is 433, one pixel short.
                      ASSERT_TRUE(::MapDialogRect(d, &expected));
                      const RECT shown = PlaceOf(::GetDlgItem(d, place.id));
                      EXPECT_EQ(shown.left, expected.left);
                      EXPECT_EQ(shown.top, expected.top);
                      // The three lists have a height of 0 in the table, so their size is left
                      // unchecked here; whether they are wide enough is judged by their items
                      // below.
                      if (place.units.bottom != 0) {
                          EXPECT_EQ(WidthOf(shown), expected.right);
                          EXPECT_EQ(HeightOf(shown), expected.bottom);
                      }
                  }
                  // The narrowed boxes still show each item whole, and each label its text.
                  for (const int box : {IDC_COMBO_ROOT, IDC_COMBO_KEY, IDC_COMBO_VIEW}) {
                      HWND combo = ::GetDlgItem(d, box);
                      COMBOBOXINFO info{};
                      // GetComboBoxInfo fails unless the size of the structure is filled in
                      // beforehand.
                      info.cbSize = sizeof(info);
                      ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
                      for (const std::wstring& item : Items(combo)) {
                          // rcItem is the part of the box that shows the selected text, without
                          // the drop-down button, so the full width of the window would be too
                          // generous a measure.
                          EXPECT_LE(TextWidthIn(combo, item), WidthOf(info.rcItem)) << win::ToUtf8(item);
                      }
                  }
                  for (HWND child = ::GetWindow(d, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
                      // Room for 15 characters and the terminating zero. A longer class name would
                      // be cut off, which does no harm as it is only compared with "Static".
                      wchar_t className[16]{};
                      ::GetClassNameW(child, className, 16);
                      if (std::wstring(className) == L"Static") {
                          std::wstring text = TextOf(child);
                          // The ampersand marks the mnemonic and is not drawn, so it must not be
                          // measured. Each child of class Static has to contain one: without it
                          // find returns npos and erase throws std::out_of_range.
                          text.erase(text.find(L'&'), 1);
                          EXPECT_LE(TextWidthIn(child, text), WidthOf(PlaceOf(child))) << win::ToUtf8(text);
                      }
                  }
                  RECT client{};
                  ::GetClientRect(d, &client);
                  const std::pair<const wchar_t*, int> labels[] = {
                      {L"&Hive", IDC_COMBO_ROOT}, {L"&Key", IDC_COMBO_KEY}, {L"&View", IDC_COMBO_VIEW}};
                  // Goes by the text of the children, so it checks the labels it meets; that all
                  // three exist is settled by LabelsMnemonicsTabOrderAndFirstFocus.
                  for (HWND child = ::GetWindow(d, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
                      for (const auto& [text, box] : labels) {
                          if (TextOf(child) != text) {
                              continue;
                          }
                          SCOPED_TRACE(win::ToUtf8(text));
                          const RECT label = PlaceOf(child);
                          const RECT boxPlace = PlaceOf(::GetDlgItem(d, box));
                          RECT inside{};
                          // The common part of label and client area equals the label exactly when
                          // no edge of the label sticks out.
                          EXPECT_TRUE(::IntersectRect(&inside, &label, &client) && ::EqualRect(&inside, &label));
                          // The label has to start at or beyond the right edge of its box and stay
                          // between the top and bottom of that box.
                          EXPECT_EQ(label.left >= boxPlace.right && label.top >= boxPlace.top &&
                                        label.bottom <= boxPlace.bottom,
                                    true)
                              << "the label follows its box on its line";
                          for (const Place& place : places) {
                              const RECT other = PlaceOf(::GetDlgItem(d, place.id));
                              // Its own box is among the places tested. Rectangles that merely
                              // touch do not intersect, so a label that starts exactly at the
                              // right edge of its box passes.
                              EXPECT_FALSE(::IntersectRect(&inside, &label, &other)) << "covers control " << place.id;
                          }
                      }
                  }
                  Cancel(d);
              });
}

TEST(AddEdit, AddThatIsCancelledWritesNothingAndLeavesTheViewAsItWas)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
    // Written after the list was filled, so the list does not know of it. It would appear only if
    // the location were read again, which makes its absence at the end the proof that Cancel did
    // not refresh the view.
    key.SetString(L"Arrived Later", L"C:\\later.exe");

    WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); },
              [](HWND d) {
                  Type(d, IDC_EDIT_NAME, L"Never");
                  Cancel(d);
              });

    EXPECT_FALSE(key.Get(L"Never").has_value());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(RowOf(driver, L"Arrived Later"), -1) << "no refresh after Cancel";
}

TEST(AddEdit, NamesAndCommandsOfAnyLengthAreWrittenWholeAndOpenWhole)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    RecordingPrompts prompts;
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
    // The name is 304 characters long and the command 12 + 3000 + 5 = 3017, more than a buffer of
    // 260 characters can hold. Both end in "-end", so a cut anywhere loses the tail and the
    // comparison fails.
    const std::wstring name = std::wstring(300, L'n') + L"-end";
    const std::wstring command = L"C:\\tool.exe " + std::wstring(3000, L'a') + L" -end";

    WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); },
              [&](HWND d) {
                  EnterUserRun64(d, name, command);
                  ClickOk(d);
              });
    EXPECT_EQ(StoredText(key, name), command);

    // RowOf compares the whole cell, so the entry is found only if the list holds the name uncut
    // as well.
    const std::vector<Opened> seen = EditEntry(driver, L"CurrentUser\\Run\\64Bit", name, Cancel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, name);
    EXPECT_EQ(seen[0].command, command);
}

// The lists show the preset location, whichever of the catalogue's it is (Run and not RunOnce,
// 32Bit and not 64Bit); no preset shows the defaults.
TEST(AddEdit, PresetsSelectTheirLocationAndNoneSelectsTheDefaults)
{
    struct Shown {
        // Points into the catalogue itself. The loop below therefore takes each location by
        // reference: the address of a copy would be dangling by the time the cases are run.
        const locations::RegistryLocation* preset;
        const wchar_t* root;
        const wchar_t* key;
        const wchar_t* view;
    };
    // The first case has no preset; one more follows for each location in the catalogue, so a
    // location added there is tested without a change here.
    std::vector<Shown> cases{{nullptr, L"HKEY_CURRENT_USER", L"Run", L"64Bit"}};
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        cases.push_back({&location, location.rootText, location.typeText, location.viewLabel});
    }
    for (const Shown& c : cases) {
        SCOPED_TRACE(win::ToUtf8(std::wstring(c.root) + L"\\" + c.key + L"\\" + c.view));
        std::optional<AddEditChoice> choice;
        const std::vector<Opened> seen =
            WhileOpen([&] { choice = ShowAddEditDialog(nullptr, {AddEditMode::Add, c.preset, L"", L""}); }, Cancel);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].root, c.root);
        EXPECT_EQ(seen[0].key, c.key);
        EXPECT_EQ(seen[0].view, c.view);
        EXPECT_FALSE(choice.has_value()) << "Cancel chooses nothing";
    }
}

TEST(AddEdit, EditModeShowsItsCaptionAndTheFieldsAsGiven)
{
    const locations::RegistryLocation* location = locations::FindLocation(L"HKEY_CURRENT_USER", L"RunOnce", L"64Bit");
    ASSERT_NE(location, nullptr);
    // The blanks around the name and the comma in the command must arrive untouched: an edit that
    // trimmed them would turn the name into another value's name.
    const AddEditFields fields{AddEditMode::Edit, location, L" Name ", L"C:\\a.exe, b"};
    const std::vector<Opened> seen = WhileOpen([&] { (void)ShowAddEditDialog(nullptr, fields); }, Cancel);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Edit Selected Entry");
    EXPECT_EQ(seen[0].name, L" Name ");
    EXPECT_EQ(seen[0].command, L"C:\\a.exe, b");
    EXPECT_EQ(seen[0].root, L"HKEY_CURRENT_USER");
    EXPECT_EQ(seen[0].key, L"RunOnce");
    EXPECT_EQ(seen[0].view, L"64Bit");
}

// What the dialog returns is what OK wrote, where the lists pointed, and whether the registry
// took it; a refused write offers the restart, whose answer comes back too.
TEST(AddEdit, OkReturnsWhatItWroteWhereAndWhetherTheRestartWasChosen)
{
    struct Case {
        // In all three cases OK ends the dialog, unlike a refused name or command: choice holds a
        // value even when the registry denied the write, and its member written says how it went.
        // That is why no Cancel follows the click below.
        const char* what;
        LSTATUS failure;  // ERROR_SUCCESS: the write goes through
        int answer;       // to the restart offer
        bool written;
        bool restartChosen;
    };
    const Case cases[] = {
        {"written", ERROR_SUCCESS, IDNO, true, false},
        {"denied, restart refused", ERROR_ACCESS_DENIED, IDNO, false, false},
        {"denied, restart chosen", ERROR_ACCESS_DENIED, IDYES, false, true},
    };
    const locations::RegistryLocation* runOnce = locations::FindLocation(L"HKEY_CURRENT_USER", L"RunOnce", L"64Bit");
    ASSERT_NE(runOnce, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchKey key(HKEY_CURRENT_USER, kRunOnceKey64);
        RecordingPrompts prompts;
        prompts.answers = {c.answer};
        const RecordingElevation rights(false);
        FaultyRegistry registry;
        if (c.failure != ERROR_SUCCESS) {
            // Just the setting of a value fails, so the dialog gets as far as the write itself.
            registry.Fail(RegistryOp::SetValue, c.failure);
        }
        std::optional<AddEditChoice> choice;
        WhileOpen([&] { choice = ShowAddEditDialog(nullptr, {}); },
                  [](HWND d) {
                      EnterUserRun64(d, L"Chosen", L"C:\\chosen.exe");
                      // After EnterUserRun64, which leaves the key list as it is; the location
                      // chosen now differs from the default one the dialog opened on.
                      Choose(d, IDC_COMBO_KEY, L"RunOnce");
                      ClickOk(d);
                  });

        ASSERT_TRUE(choice.has_value());
        // The pointers are compared, not the texts: the choice has to refer to the catalogue's own
        // element, the same one FindLocation returns.
        EXPECT_EQ(choice->location, runOnce) << "where the lists pointed, not the preset";
        EXPECT_EQ(choice->name, L"Chosen");
        EXPECT_EQ(choice->command, L"C:\\chosen.exe");
        EXPECT_EQ(choice->written, c.written);
        EXPECT_EQ(choice->restartChosen, c.restartChosen);
        // The registry must agree with what the dialog reports: the value exists exactly when
        // written is true.
        EXPECT_EQ(StoredText(key, L"Chosen").has_value(), c.written);
        EXPECT_TRUE(rights.starts.empty()) << "the restart is the caller's";
    }
}

struct OpenCase {
    const char* name;
    HKEY hive;
    // The hive and keyPath say where the value is planted and node where the tree shows it; they
    // must name the same location, or the row is not found. The last three columns are what the
    // lists should then show.
    const wchar_t* keyPath;
    const wchar_t* node;
    const wchar_t* value;
    const wchar_t* command;
    const wchar_t* root;
    const wchar_t* key;
    const wchar_t* view;
};

class EditOpens : public ::testing::TestWithParam<OpenCase> {};

TEST_P(EditOpens, WithTheRowsCellsExactlyAsTheyAre)
{
    const OpenCase& c = GetParam();
    ScratchKey key(c.hive, c.keyPath);
    // Planted before the node is selected, because the list is read at that moment.
    key.SetString(c.value, c.command);
    RecordingPrompts prompts;
    MainDialogDriver driver;

    // The value's name serves twice, to find the row and as the text expected in the name box, so
    // the blanks around a name must survive both the list and the dialog.
    const std::vector<Opened> seen = EditEntry(driver, c.node, c.value, Cancel);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, driver.Hwnd());
    EXPECT_EQ(seen[0].caption, L"Edit Selected Entry");
    EXPECT_EQ(seen[0].name, c.value);
    EXPECT_EQ(seen[0].command, c.command);
    EXPECT_EQ(seen[0].root, c.root);
    EXPECT_EQ(seen[0].key, c.key);
    EXPECT_EQ(seen[0].view, c.view);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(StoredText(key, c.value), c.command) << "Cancel changes nothing";
    EXPECT_EQ(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries).size(), 1u)
        << "nor is the view read again, which would drop the selection";
}

// The cases cover a comma within the command, which must not be taken for a separator, blanks
// around both texts, which must not be trimmed, and the default value, whose name is empty in the
// list and in the dialog. Between them they use both hives, both keys and both views.
INSTANTIATE_TEST_SUITE_P(
    AddEdit, EditOpens,
    ::testing::Values(
        OpenCase{"User64", HKEY_CURRENT_USER, kRunKey64, L"CurrentUser\\Run\\64Bit", L"Plain", L"C:\\p.exe -q",
                 L"HKEY_CURRENT_USER", L"Run", L"64Bit"},
        OpenCase{"User32Comma", HKEY_CURRENT_USER, kRunKey32, L"CurrentUser\\Run\\32Bit", L"Panel",
                 L"rundll32.exe shell32.dll,Control_RunDLL", L"HKEY_CURRENT_USER", L"Run", L"32Bit"},
        OpenCase{"Machine32RunOnceBlanks", HKEY_LOCAL_MACHINE, kRunOnceKey32, L"LocalUser\\RunOnce\\32Bit",
                 L"  Spaced name ", L" C:\\s.exe ", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"32Bit"},
        OpenCase{"DefaultValue", HKEY_LOCAL_MACHINE, kRunOnceKey64, L"LocalUser\\RunOnce\\64Bit", L"",
                 L"C:\\default.exe", L"HKEY_LOCAL_MACHINE", L"RunOnce", L"64Bit"}),
    [](const ::testing::TestParamInfo<OpenCase>& param) { return std::string(param.param.name); });

struct ChangeCase {
    // A case with a newName or a newKey is a move, about which the dialog asks first. The test
    // answers No, so the edited value stays and a second one is written; with neither set, the
    // edited value itself is overwritten and firstKept is false.
    const char* name;
    const wchar_t* newName;     // nullptr: kept
    const wchar_t* newKey;      // nullptr: kept
    const wchar_t* newCommand;
    bool firstKept;             // the edited value still holds its command
};

class EditWrites : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(EditWrites, AtTheNameAndLocationShown)
{
    const ChangeCase& c = GetParam();
    ScratchKey run(HKEY_CURRENT_USER, kRunKey64);
    ScratchKey runOnce(HKEY_CURRENT_USER, kRunOnceKey64);
    run.SetString(L"Edited", L"C:\\old.exe");
    RecordingPrompts prompts;
    const bool moving = c.newName != nullptr || c.newKey != nullptr;
    if (moving) {
        // Prepared just for a move, as an edit of the command alone asks nothing.
        prompts.answers = {IDNO};  // keeps both: the moves themselves are tested below
    }
    MainDialogDriver driver;

    const std::vector<Opened> seen = EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Edited", [&](HWND d) {
        if (c.newName != nullptr) {
            Type(d, IDC_EDIT_NAME, c.newName);
        }
        if (c.newKey != nullptr) {
            Choose(d, IDC_COMBO_KEY, c.newKey);
        }
        Type(d, IDC_EDIT_COMMAND, c.newCommand);
        ClickOk(d);
    });

    ASSERT_EQ(seen.size(), 1u);
    const std::wstring writtenName = c.newName != nullptr ? c.newName : L"Edited";
    // Where the new text should be. When only the command changes, this is the edited value
    // itself, and the next two checks look at the same value; in a move they look at two different
    // ones.
    const ScratchKey& target = c.newKey != nullptr ? runOnce : run;
    EXPECT_EQ(StoredText(target, writtenName), c.newCommand);
    EXPECT_EQ(StoredText(run, L"Edited"), c.firstKept ? L"C:\\old.exe" : c.newCommand);
    // A move shows the question and then the result; a plain edit shows just the result.
    ASSERT_EQ(prompts.messages.size(), moving ? 2u : 1u);
    EXPECT_EQ(prompts.LastText(), L"\"" + writtenName + L"\"" + kUpdated);
    EXPECT_EQ(prompts.messages.back().owner, seen[0].dialog);
    // The list still shows the Run key. After a plain edit the row has the new command; after a
    // move that kept both, "Edited" has its old command there, and the new entry stands under
    // another name or in another key.
    EXPECT_EQ(ListShows(driver, L"Edited", c.newCommand), !c.firstKept) << "the view is rebuilt";
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, EditWrites,
    ::testing::Values(ChangeCase{"CommandOnly", nullptr, nullptr, L"C:\\new.exe /x", false},
                      ChangeCase{"Name", L"Renamed", nullptr, L"C:\\new.exe", true},
                      ChangeCase{"Key", nullptr, L"RunOnce", L"C:\\new.exe", true}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

TEST(AddEdit, AFailedAddSaysWhyAndWritesNothing)
{
    // A fresh prefix has no 32-bit Run key under HKEY_LOCAL_MACHINE, and keys are never created.
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRunKey32));
    RecordingPrompts prompts;
    MainDialogDriver driver;
    // The node can be selected even though its key does not exist, so Add can be sent to a
    // location that is not there.
    driver.SelectNode(kEnabledRegistry + L"LocalUser\\Run\\32Bit");
    WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); },
              [](HWND d) {
                  Type(d, IDC_EDIT_NAME, L"Nolt");
                  Type(d, IDC_EDIT_COMMAND, L"C:\\nolt.exe");
                  ClickOk(d);
              });
    // Checked again after the attempt: the failed Add must not have created the key on its way.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRunKey32));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              L"Something went wrong, \"Nolt\", startup entry is not added.\n\nIts registry key "
              L"\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\" is not "
              L"there.");
}

struct FailedWriteCase {
    const char* name;
    // Chooses the path through the test: Edit on the row of "Kept", or Add with that same name
    // typed in.
    bool edit;
    const wchar_t* firstLine;
};

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWrite, IsReportedWithItsReasonAndWritesNothing)
{
    const FailedWriteCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.SetString(L"Kept", L"C:\\kept.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    FaultyRegistry registry;
    registry.Fail(RegistryOp::SetValue, ERROR_ACCESS_DENIED);
    // Both paths type the same. For the edit the name and location are the entry's own, so no
    // question comes up; for the add the name is taken already, which brings the question about
    // replacing before the write is tried.
    const Act act = [](HWND d) {
        EnterUserRun64(d, L"Kept", L"C:\\changed.exe");
        ClickOk(d);
    };
    if (c.edit) {
        EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Kept", act);
    } else {
        prompts.answers = {IDYES}; // replace the entry of that name
        WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); }, act);
    }

    EXPECT_EQ(StoredText(key, L"Kept"), L"C:\\kept.exe");
    // The number of messages differs: the edit shows the report alone, the add shows its question
    // first. So the last message is compared, not the first.
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.LastText(), c.firstLine + std::wstring(L"\n\nThe registry denied access."));
    if (c.edit) {
        EXPECT_EQ(MainDialogDriver::SelectedRows(driver.Dialog().m_listEntries).size(), 1u)
            << "nothing was written, so the view is not read again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, FailedWrite,
    ::testing::Values(FailedWriteCase{"Add", false, L"Something went wrong, \"Kept\", startup entry is not added."},
                      FailedWriteCase{"Edit", true, L"\"Kept\", startup entry is not updated."}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& param) { return std::string(param.param.name); });

struct ReplaceCase {
    const char* name;
    // One answer for each question, in the order they are asked; the number of questions expected
    // is the number of answers.
    std::vector<int> answers;
    int clicks;                 // OK clicks; Cancel follows when the dialog is still open
    const wchar_t* stored;      // what "Existing" holds afterwards
    size_t questions;
};

class AddReplacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(AddReplacing, AsksFirstAndNoReturnsToTheDialogWithWhatWasTyped)
{
    const ReplaceCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.SetString(L"Existing", L"C:\\old.exe");
    RecordingPrompts prompts;
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    MainDialogDriver driver;
    driver.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");

    const std::vector<Opened> seen = WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); },
                                               [&](HWND d) {
                                                   // Names are the registry's: case does not matter.
                                                   EnterUserRun64(d, L"EXISTING", L"C:\\typed.exe");
                                                   // Nothing is typed again between the clicks. In the
                                                   // case NoThenYes the first OK is answered No, the
                                                   // second asks again and is answered Yes, and the
                                                   // stored command is then the typed one: that shows
                                                   // the fields kept their text through the refusal.
                                                   for (int i = 0; i < c.clicks; ++i) {
                                                       ClickOk(d);
                                                   }
                                                   Cancel(d);
                                               });

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(StoredText(key, L"Existing"), c.stored);
    size_t asked = 0;
    for (const ShownMessage& message : prompts.messages) {
        // The type picks out the question, so the MB_OK box with the result is not counted.
        if (message.type == static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2)) {  // No is the default
            ++asked;
            EXPECT_EQ(message.text,
                      L"A startup entry named \"EXISTING\" already exists in this location. Do you want to replace it?");
            EXPECT_EQ(message.owner, seen[0].dialog);
        }
    }
    EXPECT_EQ(asked, c.questions);
    const bool replaced = std::wstring(c.stored) == L"C:\\typed.exe";
    // Holds in both directions: the success message is the last one if the command was replaced,
    // and is not if the old one stayed.
    EXPECT_EQ(prompts.LastText() == L"\"EXISTING\"" + kAdded, replaced);
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, AddReplacing,
    ::testing::Values(ReplaceCase{"Yes", {IDYES}, 1, L"C:\\typed.exe", 1},
                      ReplaceCase{"NoThenCancel", {IDNO}, 1, L"C:\\old.exe", 1},
                      ReplaceCase{"NoThenYes", {IDNO, IDYES}, 2, L"C:\\typed.exe", 2}),
    [](const ::testing::TestParamInfo<ReplaceCase>& param) { return std::string(param.param.name); });

TEST(AddEdit, EditAsksBeforeItWritesOverAnotherEntryButNotOverItself)
{
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.SetString(L"Edited", L"C:\\edited.exe");
    key.SetString(L"Other", L"C:\\other.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;

    // Its own name in another case is still the same value: no question.
    EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Edited", [](HWND d) {
        Type(d, IDC_EDIT_NAME, L"edited");
        Type(d, IDC_EDIT_COMMAND, L"C:\\edited2.exe");
        ClickOk(d);
    });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(StoredText(key, L"Edited"), L"C:\\edited2.exe");

    // The message of the first edit is dropped so that the indexes below count from the second
    // one.
    prompts.messages.clear();
    prompts.answers = {IDNO, IDNO};  // keep both, then do not replace "Other"
    // The row is still called "Edited", though "edited" was typed before: writing to an existing
    // value under another spelling keeps the name it has, and RowOf compares with case.
    EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Edited", [](HWND d) {
        Type(d, IDC_EDIT_NAME, L"Other");
        ClickOk(d);
        Cancel(d);
    });
    // Two questions and no result: the first asks whether to move, and No keeps both entries;
    // since the new name belongs to another entry, the second asks whether to replace that one. No
    // there returns to the dialog, which is then cancelled.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(StoredText(key, L"Other"), L"C:\\other.exe");
}

// ---- An Edit that renames or moves ----

struct RenameCase {
    // The columns oldStays and newWritten are independent. Yes leaves the new entry alone, No
    // leaves both, Cancel leaves just the old one, and a Yes whose delete is denied leaves both
    // and says so.
    const char* what;
    std::vector<int> answers;
    const wchar_t* newKey;      // nullptr: the same Run key
    bool deleteDenied = false;  // the old value cannot be deleted
    bool oldStays;
    bool newWritten;
    const wchar_t* told;        // the last message; nullptr: only the question was asked
};

// The key of the on and off switches for the entries of Run. A switch is a binary value that bears
// the name of its entry, so a renamed entry loses its switch unless the switch is moved along with
// it.
const std::wstring kSwitchRun = std::wstring(locations::kStartupApprovedKey) + L"\\Run";
// Off since a moment, as Windows' settings leave it.
const std::vector<BYTE> kOffSwitch{0x07, 0x11, 0x22, 0x33, 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};

class EditRenames : public ::testing::TestWithParam<RenameCase> {};

TEST_P(EditRenames, AsksToMoveAndDoesWhatTheAnswerSays)
{
    const RenameCase& c = GetParam();
    ScratchKey run(HKEY_CURRENT_USER, kRunKey64);
    ScratchKey runOnce(HKEY_CURRENT_USER, kRunOnceKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kSwitchRun);
    run.SetString(L"Spotify", L"C:\\spotify.exe /min");
    // The switch is set before the edit, so each case starts with an entry that is switched off
    // and can show where that state ends up.
    switches.Set(L"Spotify", REG_BINARY, kOffSwitch.data(), static_cast<DWORD>(kOffSwitch.size()));
    RecordingPrompts prompts;
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    MainDialogDriver driver;
    bool stayedOpen = false;
    FaultyRegistry registry;
    if (c.deleteDenied) {
        // Limited to this one value of the Run key: the deletion of anything else still goes
        // through, so the failure concerns the old entry and nothing more.
        registry.Fail(RegistryOp::DeleteValue, ERROR_ACCESS_DENIED, kRunKey64, L"Spotify");
    }

    EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Spotify", [&](HWND d) {
        Type(d, IDC_EDIT_NAME, L"Spotify Renamed");
        if (c.newKey != nullptr) {
            Choose(d, IDC_COMBO_KEY, c.newKey);
        }
        ClickOk(d);
        stayedOpen = ::IsWindow(d) != FALSE;
        if (stayedOpen) {
            Cancel(d);
        }
    });

    ASSERT_GE(prompts.messages.size(), 1u);
    // Within one key the question gives the two names; when the key changes too it gives the full
    // paths, since the names alone would not show where the entry goes.
    const std::wstring question =
        c.newKey == nullptr
            ? std::wstring(L"Move \"Spotify\" to \"Spotify Renamed\"? Choose No to keep both entries.")
            : L"Move \"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Spotify\" to "
              L"\"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Spotify Renamed\"? "
              L"Choose No to keep both entries.";
    EXPECT_EQ(prompts.messages[0].text, question);
    EXPECT_EQ(prompts.messages[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_DEFBUTTON1)) << "Yes is the default";
    if (c.told == nullptr) {
        EXPECT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(stayedOpen) << "Cancel returns to the dialog";
    } else {
        EXPECT_EQ(prompts.LastText(), c.told);
    }

    const ScratchKey& target = c.newKey != nullptr ? runOnce : run;
    EXPECT_EQ(StoredText(run, L"Spotify"), c.oldStays ? std::optional<std::wstring>(L"C:\\spotify.exe /min") : std::nullopt);
    EXPECT_EQ(StoredText(target, L"Spotify Renamed"),
              c.newWritten ? std::optional<std::wstring>(L"C:\\spotify.exe /min") : std::nullopt);

    // Both are looked up under the switches of Run. For a move to RunOnce this checks that no
    // switch of the new name is left there.
    const auto oldSwitch = switches.Get(L"Spotify");
    const auto newSwitch = switches.Get(L"Spotify Renamed");
    if (c.oldStays) {
        ASSERT_TRUE(oldSwitch) << "the entry that stays keeps its switch";
        EXPECT_EQ(oldSwitch->bytes, kOffSwitch);
    } else {
        EXPECT_FALSE(oldSwitch) << "the old switch goes with its entry";
    }
    // The switch follows the entry when the user said Yes, the new entry was written and it is
    // still in Run. With No the new entry is a second one and starts without a switch. If the old
    // value could not be deleted, the entry is in both places and so is the switch: the old one is
    // checked above, the new one here. Each case has at least one answer, which front() needs.
    const bool carried = c.newWritten && c.newKey == nullptr && c.answers.front() == IDYES;
    if (carried) {
        ASSERT_TRUE(newSwitch) << "the moved entry keeps the switch the user set";
        EXPECT_EQ(newSwitch->type, static_cast<DWORD>(REG_BINARY));
        EXPECT_EQ(newSwitch->bytes, kOffSwitch);
    } else {
        EXPECT_FALSE(newSwitch);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, EditRenames,
    ::testing::Values(
        RenameCase{"Yes", {IDYES}, nullptr, false, false, true, L"\"Spotify Renamed\", startup entry is updated successfully."},
        RenameCase{"No", {IDNO}, nullptr, false, true, true, L"\"Spotify Renamed\", startup entry is updated successfully."},
        RenameCase{"Cancel", {IDCANCEL}, nullptr, false, true, false, nullptr},
        RenameCase{"YesToAnotherKey", {IDYES}, L"RunOnce", false, false, true,
                   L"\"Spotify Renamed\", startup entry is updated successfully."},
        RenameCase{"YesButTheOldCannotBeDeleted", {IDYES}, nullptr, true, true, true,
                   L"\"Spotify Renamed\", startup entry is updated successfully.\n\n\"Spotify\" could not be removed from "
                   L"its old place: the registry denied access. The entry is now in both places."}),
    [](const ::testing::TestParamInfo<RenameCase>& param) { return std::string(param.param.what); });

struct UnnamedLocationCase {
    const char* name;
    // The id of the list that is emptied; the other two keep their defaults, so each case lacks
    // exactly one part of the location.
    int unselected;  // the list left with no selection
    const wchar_t* message;
};

class UnnamedLocation : public ::testing::TestWithParam<UnnamedLocationCase> {};

TEST_P(UnnamedLocation, IsRefusedAndNothingIsOpened)
{
    const UnnamedLocationCase& c = GetParam();
    RecordingPrompts prompts;
    FaultyRegistry registry; // records every key opened
    std::optional<AddEditChoice> choice;
    WhileOpen([&] { choice = ShowAddEditDialog(nullptr, {}); },
              [&](HWND d) {
                  // An index of -1 clears the selection. Windows sends no CBN_SELCHANGE for a
                  // selection set by message, so the dialog gets no notice of it and the lists
                  // have to be read when OK is clicked.
                  win::ComboBox(::GetDlgItem(d, c.unselected)).SetCurSel(-1);
                  // Name and command are filled in so that the location is the only thing left to
                  // refuse.
                  Type(d, IDC_EDIT_NAME, L"Nowhere");
                  Type(d, IDC_EDIT_COMMAND, L"C:\\nowhere.exe");
                  ClickOk(d);
                  Cancel(d);
              });

    EXPECT_FALSE(choice.has_value()) << "the dialog stayed open and was cancelled after";
    // The refusal has to come before any registry access: with no key named, an open would be
    // aimed at the hive itself.
    EXPECT_TRUE(registry.opens.empty()) << "no key is opened, the hive's root least of all";
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, UnnamedLocation,
    ::testing::Values(
        UnnamedLocationCase{"NoKey", IDC_COMBO_KEY,
                            L"Please choose the key (Run or RunOnce) and the view (32Bit or 64Bit) of the entry's "
                            L"location."},
        UnnamedLocationCase{"NoView", IDC_COMBO_VIEW,
                            L"Please choose the key (Run or RunOnce) and the view (32Bit or 64Bit) of the entry's "
                            L"location."},
        // A root the selectors do not offer names no location either.
        UnnamedLocationCase{"NoRoot", IDC_COMBO_ROOT,
                            L"Please choose the key (Run or RunOnce) and the view (32Bit or 64Bit) of the entry's "
                            L"location."}),
    [](const ::testing::TestParamInfo<UnnamedLocationCase>& param) { return std::string(param.param.name); });

struct TypeCase {
    const char* name;
    // Also decides how the value is written: REG_NONE goes through Add, any other type is planted
    // first and then edited.
    DWORD before;            // REG_NONE: no such value yet, written by Add
    const wchar_t* command;  // written
    DWORD after;
};

class WrittenType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WrittenType, StaysExpandableWhereTheSystemExpands)
{
    const TypeCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    RecordingPrompts prompts;
    MainDialogDriver driver;
    const Act act = [&](HWND d) {
        EnterUserRun64(d, L"Typed", c.command);
        ClickOk(d);
    };
    if (c.before == REG_NONE) {
        WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); }, act);
    } else {
        // The old text holds a reference even where the type is REG_SZ. The expected type must
        // therefore come from the old type and the new command; in PlainStaysPlain the old
        // reference must not make the value expandable.
        key.SetString(L"Typed", L"%SystemRoot%\\old.exe", c.before);
        EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Typed", act);
    }
    EXPECT_EQ(StoredText(key, L"Typed"), c.command);
    EXPECT_EQ(StoredType(key, L"Typed"), c.after);
}

// An expandable value stays so even when its new command has nothing to expand; a plain or new one
// becomes expandable when the command has a reference such as %ProgramFiles%. In the last case the
// text between the first two percent signs is " done.exe 50", which does not count as a variable's
// name, so the value stays REG_SZ.
INSTANTIATE_TEST_SUITE_P(
    AddEdit, WrittenType,
    ::testing::Values(TypeCase{"ExpandableStays", REG_EXPAND_SZ, L"C:\\plain.exe", REG_EXPAND_SZ},
                      TypeCase{"ReferenceMakesExpandable", REG_SZ, L"%ProgramFiles%\\App\\app.exe", REG_EXPAND_SZ},
                      TypeCase{"PlainStaysPlain", REG_SZ, L"C:\\plain.exe", REG_SZ},
                      TypeCase{"NewWithReference", REG_NONE, L"\"%LOCALAPPDATA%\\App\\app.exe\" -q", REG_EXPAND_SZ},
                      TypeCase{"NewPlain", REG_NONE, L"C:\\plain.exe", REG_SZ},
                      TypeCase{"PercentSignsAreNoReference", REG_NONE, L"C:\\100% done.exe 50% %", REG_SZ}),
    [](const ::testing::TestParamInfo<TypeCase>& param) { return std::string(param.param.name); });

struct NotTextCase {
    const char* name;
    DWORD type;
    // Given as raw bytes, two for each character with the low byte first. The contents would all
    // pass for text, the DWORD for instance as "A", so the refusal must rest on the type or, for
    // the REG_SZ, on what follows its first zero.
    std::vector<BYTE> bytes;
    const wchar_t* why = L"its registry value is not text (REG_SZ or REG_EXPAND_SZ).";
};

class EditNotText : public ::testing::TestWithParam<NotTextCase> {};

TEST_P(EditNotText, IsRefusedWithAMessageAndNoDialog)
{
    const NotTextCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.Set(L"Binary", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    RecordingPrompts prompts;
    MainDialogDriver driver;

    // ClickOk is the act so that a dialog that opened by mistake would go on to write: the
    // unchanged type and bytes below then mean something.
    const std::vector<Opened> seen = EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Binary", ClickOk);

    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, std::wstring(L"\"Binary\" cannot be edited here: ") + c.why);
    // There is no Add/Edit dialog to own the message, so it belongs to the main window.
    EXPECT_EQ(prompts.messages[0].owner, driver.Hwnd());
    const auto stored = key.Get(L"Binary");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, c.type);
    EXPECT_EQ(stored->bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, EditNotText,
    ::testing::Values(NotTextCase{"Dword", REG_DWORD, {'A', 0, 0, 0}},
                      NotTextCase{"MultiString", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
                      NotTextCase{"Binary", REG_BINARY, {'C', 0, ':', 0}},
                      NotTextCase{"TextAfterZero", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0},
                                  L"its registry value holds text after a zero character, which the list does not "
                                  L"show and an edit would lose."}),
    [](const ::testing::TestParamInfo<NotTextCase>& param) { return std::string(param.param.name); });

struct BrowseCase {
    const char* name;
    // nullopt is a file dialog that the user cancelled. The case that fails has a path as well,
    // which must then not reach the command box.
    std::optional<std::wstring> chosen;
    const wchar_t* command;
    HRESULT failure = S_OK;  // the Open dialog fails with it
};

class Browse : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(Browse, PutsThePathInTheCommandBoxQuotedWhenItHoldsABlank)
{
    const BrowseCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    RecordingPrompts prompts;
    prompts.openPath = c.chosen;
    prompts.fileDialogFailure = c.failure;
    // No check for null is needed: without a preset the dialog opens on this same location.
    const AddEditFields fields{AddEditMode::Add, locations::FindLocation(L"HKEY_CURRENT_USER", L"Run", L"64Bit"),
                               L"Browsed", L"C:\\before.exe"};
    const std::vector<Opened> seen = WhileOpen([&] { (void)ShowAddEditDialog(nullptr, fields); },
                                               [](HWND d) {
                                                   Click(d, IDC_BTN_BROWSE);
                                                   // The result of Browse is read by way of the
                                                   // registry: OK writes whatever the command box
                                                   // holds. After a cancelled or failed file dialog
                                                   // that is still the command the dialog was opened
                                                   // with.
                                                   ClickOk(d);
                                               });

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(StoredText(key, L"Browsed"), c.command) << "the name box is left as it was";
    if (c.failure != S_OK) {
        ASSERT_FALSE(prompts.messages.empty());
        // The first message is the failure of the file dialog; the result of OK comes after it, as
        // the Add/Edit dialog carries on with the old command.
        EXPECT_EQ(prompts.messages[0].text, L"The Open dialog could not be shown: " + win::SystemErrorTextOf(c.failure));
        EXPECT_EQ(prompts.messages[0].owner, seen[0].dialog);
    }
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogOwners[0], seen[0].dialog);
    const win::FileDialogOptions& asked = prompts.fileDialogs[0];
    EXPECT_EQ(asked.defaultExtension, L"exe");
    EXPECT_EQ(asked.proposedName, L"*.exe");
    EXPECT_TRUE(asked.mustExist);
    // An assertion, because the filters are read by index just below.
    ASSERT_EQ(asked.filters.size(), 4u);
    EXPECT_EQ(asked.filters[0].name, L"Executable Files (*.exe)");
    EXPECT_EQ(asked.filters[0].pattern, L"*.exe");
    EXPECT_EQ(asked.filters[2].name, L"Script Files (*.vbs; *.js; *.wsf)");
    EXPECT_EQ(asked.filters[3].pattern, L"*.*");
}

// A path with a blank needs the quotes, as a command line is otherwise split at the blank:
// C:\Program Files\App\app.exe would read as C:\Program with arguments. A path without one is put
// in as it is.
INSTANTIATE_TEST_SUITE_P(
    AddEdit, Browse,
    ::testing::Values(BrowseCase{"Blank", L"C:\\Program Files\\App\\app.exe", L"\"C:\\Program Files\\App\\app.exe\""},
                      BrowseCase{"NoBlank", L"C:\\Tools\\app.exe", L"C:\\Tools\\app.exe"},
                      BrowseCase{"Cancelled", std::nullopt, L"C:\\before.exe"},
                      BrowseCase{"Failed", L"C:\\Tools\\app.exe", L"C:\\before.exe", E_OUTOFMEMORY}),
    [](const ::testing::TestParamInfo<BrowseCase>& param) { return std::string(param.param.name); });

struct SelectionCase {
    const char* name;
    // A function and not a list of rows, since the row numbers are known only once the live dialog
    // has listed its node.
    std::function<void(MainDialogDriver&)> select;
    const wchar_t* message;  // nullptr: nothing is said
    bool reread;             // the listed location is read again afterwards: only after a change
};

class EditSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(EditSelection, OpensNoDialogAndChangesNothingUnlessOneEnabledEntryIsSelected)
{
    const SelectionCase& c = GetParam();
    ScratchKey key(HKEY_CURRENT_USER, kRunKey64);
    key.SetString(L"One", L"C:\\one.exe");
    key.SetString(L"Two", L"C:\\two.exe");
    ScopedStoreFile store;
    // Puts one disabled entry, "Parked", beside the enabled ones. It is written before the main
    // dialog is made, so the entry is there when a case lists its node.
    store.WriteText(L"[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\nParked=C:\\p.exe\r\n");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    c.select(driver);
    // Added behind the back of the filled list, so it shows up only if the location is read again.
    key.SetString(L"Three", L"C:\\three.exe");

    // ClickOk would carry out the edit if a dialog did open after all.
    const std::vector<Opened> seen = WhileOpen([&] { driver.Command(ID_EDIT_EDIT); }, ClickOk);

    EXPECT_TRUE(seen.empty());
    if (c.message == nullptr) {
        EXPECT_TRUE(prompts.messages.empty());
    } else {
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, c.message);
        EXPECT_EQ(prompts.messages[0].owner, driver.Hwnd());
        EXPECT_EQ(prompts.messages[0].caption, L"Startup Manager");
    }
    EXPECT_EQ(RowOf(driver, L"Three") >= 0, c.reread) << "the view is rebuilt";
}

INSTANTIATE_TEST_SUITE_P(
    AddEdit, EditSelection,
    ::testing::Values(
        SelectionCase{"None",
                      [](MainDialogDriver& d) { d.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit"); },
                      L"You have selected no entry/entries to edit.", false},
        SelectionCase{"Two",
                      [](MainDialogDriver& d) {
                          d.SelectNode(kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
                          // The rows are looked up after SelectNode has filled the list, as the
                          // numbers depend on it.
                          MainDialogDriver::SelectRows(d.Dialog().m_listEntries, {RowOf(d, L"One"), RowOf(d, L"Two")});
                      },
                      L"Please select only one entry at a time to edit.", false},
        SelectionCase{"DisabledRow",
                      [](MainDialogDriver& d) {
                          d.SelectNode(L"Startup Entries"); // every entry, the disabled ones too
                          // This node lists several locations, so the first cell is the location
                          // and RowOf finds "Parked" in the second.
                          MainDialogDriver::SelectRows(d.Dialog().m_listEntries, {RowOf(d, L"Parked")});
                      },
                      L"You have selected no entry/entries to edit.\n\nLeft alone, as it is not an enabled registry "
                      L"entry: \"Parked\".",
                      false},
        SelectionCase{"FolderList",
                      [](MainDialogDriver& d) { d.SelectNode(kStartupFolders + L"Current User"); }, nullptr,
                      false}),
    [](const ::testing::TestParamInfo<SelectionCase>& param) { return std::string(param.param.name); });

// Add opens in the name field, so Enter on the untouched dialog reaches OK with nothing typed
// and is refused for its name; OK refuses a command that is empty or blank, in Add and in Edit,
// and the dialog stays open.
struct BlankCommandCase {
    const char* name;
    bool edit;
    const wchar_t* command;  // typed; nullptr: nothing is typed and Enter is pressed in the focus
};

class BlankCommand : public ::testing::TestWithParam<BlankCommandCase> {};

TEST_P(BlankCommand, IsRefusedAndTheDialogStaysOpen)
{
    const BlankCommandCase& c = GetParam();
    // Left empty on purpose: a blank entry that slipped through into the machine's key would show
    // in the check at the end.
    ScratchKey machine(HKEY_LOCAL_MACHINE, kRunKey32);
    ScratchKey user(HKEY_CURRENT_USER, kRunKey64);
    user.SetString(L"Kept", L"C:\\kept.exe");
    RecordingPrompts prompts;
    MainDialogDriver driver;
    HWND focusAtOpen = nullptr;
    HWND nameField = nullptr;
    const Act act = [&](HWND d) {
        // Read before anything is typed, while the focus is still where the dialog put it.
        focusAtOpen = ::GetFocus();
        nameField = ::GetDlgItem(d, IDC_EDIT_NAME);
        // Enter is posted to the focused control so that it passes through the dialog's message
        // loop, which turns it into a click on the default button. Sent directly, it would reach
        // just the control and never press OK.
        if (c.command == nullptr) {
            ::PostMessageW(focusAtOpen, WM_KEYDOWN, VK_RETURN, 1);
        } else {
            // An add needs a name here, or it would be refused for that instead of for its
            // command; an edit already has "Kept" in the box.
            if (!c.edit) {
                Type(d, IDC_EDIT_NAME, L"Named");
            }
            Type(d, IDC_EDIT_COMMAND, c.command);
            ClickOk(d);
        }
        Cancel(d);
    };
    const std::vector<Opened> seen = c.edit ? EditEntry(driver, L"CurrentUser\\Run\\64Bit", L"Kept", act)
                                            : WhileOpen([&] { driver.Command(IDC_BTN_ADDNEW); }, act);

    ASSERT_EQ(seen.size(), 1u);
    if (!c.edit) {
        EXPECT_EQ(focusAtOpen, nameField) << "Add opens in the name field";
    }
    ASSERT_EQ(prompts.messages.size(), 1u) << "refused once, then cancelled";
    // On the untouched dialog both fields are empty and the message is about the name, so the name
    // is checked before the command.
    EXPECT_EQ(prompts.messages[0].text, c.command == nullptr
                                            ? L"Please enter the name of the entry: it cannot be empty or blank."
                                            : L"Please enter the command of the entry: it cannot be empty.");
    EXPECT_EQ(prompts.messages[0].owner, seen[0].dialog);
    EXPECT_TRUE(machine.StringValues().empty()) << "nothing is written into the machine's key";
    EXPECT_EQ(user.StringValues(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Kept", L"C:\\kept.exe"}}));
}

INSTANTIATE_TEST_SUITE_P(AddEdit, BlankCommand,
                         ::testing::Values(BlankCommandCase{"EnterOnAnUntouchedAdd", false, nullptr},
                                           BlankCommandCase{"AddWithBlanksOnly", false, L" \t "},
                                           BlankCommandCase{"EditEmptied", true, L""},
                                           BlankCommandCase{"EditWithBlanksOnly", true, L"   "}),
                         [](const ::testing::TestParamInfo<BlankCommandCase>& param) {
                             return std::string(param.param.name);
                         });
