// The main dialog: its controls, columns and look at start, how it ends, and the dispatch
// that keeps it usable when a handler fails.
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingElevation.h"
#include "support/RecordingPrompts.h"
#include "win/Controls.h"
#include "win/Dialog.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <new>
#include <stdexcept>

using testing_support::MainDialogDriver;
using testing_support::RecordingElevation;
using testing_support::RecordingPrompts;

namespace {

// A short name for the driver's function. It can be called without a driver object, so it takes
// the list whose headings are wanted as its argument.
constexpr auto Headings = &testing_support::MainDialogDriver::Headings;

// The widths from column 0 on, in the same order as the headings, so that the two lists can be
// read side by side. A list without columns gives an empty vector.
std::vector<int> Widths(const win::ListView& list)
{
    std::vector<int> widths;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        widths.push_back(list.ColumnWidth(i));
    }
    return widths;
}

} // namespace

TEST(MainDialog, ListsHaveTheirColumnsStylesAndColours)
{
    // The order of the steps below matters. The wide set of columns is read before any node is
    // selected by the test, because selecting a leaf replaces the columns of the same list
    // control.
    MainDialogDriver driver;
    const auto& entries = driver.Dialog().m_listEntries;
    const auto& files = driver.Dialog().m_listFiles;

    // "Startup Entries": every location's rows, the registry's columns then the folders' others.
    EXPECT_EQ(Headings(entries),
              (std::vector<std::wstring>{L"Location", L"Entry Name", L"Entry Data (Command)", L"Root", L"Type",
                                         L"Status", L"Full Path", L"Windows Startup", L"File Path", L"Company Name",
                                         L"File Description", L"File Version", L"Internal Name", L"Legal Copyright",
                                         L"Original File Name", L"Product Name", L"Product Version", L"Comments",
                                         L"Legal Trademarks", L"Publisher", L"Seen"}));
    // The widths pair with the 21 headings above by position: Location has 250, Entry Data
    // (Command) 160, Full Path 300 and Seen 170. A column added to the dialog needs its place in
    // both lists.
    EXPECT_EQ(Widths(entries), (std::vector<int>{250, 100, 160, 150, 50, 60, 300, 150, 200, 130, 130, 130, 130, 130,
                                                 130, 130, 130, 130, 130, 200, 170}));
    // A leaf: its own columns, as they always were.
    driver.SelectNode(testing_support::kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    // The 21 columns have shrunk to 9. Location is gone, and so are the file details from File
    // Path to Legal Trademarks, while Publisher and Seen still close the row.
    EXPECT_EQ(Headings(entries), (std::vector<std::wstring>{L"Entry Name", L"Entry Data (Command)", L"Root", L"Type",
                                                             L"Status", L"Full Path", L"Windows Startup", L"Publisher",
                                                             L"Seen"}));
    EXPECT_EQ(Widths(entries), (std::vector<int>{100, 160, 150, 50, 60, 300, 150, 200, 170}));
    // The test has selected no folder, so these 15 columns must be there without one. Windows
    // Startup stands after the file details here, not before them as in the list of every entry.
    EXPECT_EQ(Headings(files),
              (std::vector<std::wstring>{L"Entry Name", L"File Path", L"Company Name", L"File Description",
                                         L"File Version", L"Internal Name", L"Legal Copyright", L"Original File Name",
                                         L"Product Name", L"Product Version", L"Comments", L"Legal Trademarks",
                                         L"Windows Startup", L"Publisher", L"Seen"}));
    EXPECT_EQ(Widths(files), (std::vector<int>{130, 200, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 150, 200, 170}));

    EXPECT_EQ(::GetWindowLongPtrW(driver.Dialog().m_treeLocations.Hwnd(), GWL_STYLE) & TVS_SHOWSELALWAYS,
              TVS_SHOWSELALWAYS);
    // The extended styles are compared whole, so an additional style fails the test as much as a
    // missing one. The files list has 0x200000 on top of what the entries list has.
    EXPECT_EQ(entries.ExtendedStyle(), 0x421u);
    EXPECT_EQ(files.ExtendedStyle(), 0x200421u);
    for (const win::ListView* list : {&entries, &files}) {
        // Both colours are needed: the first fills the list, the second lies behind the text of
        // the cells. If they differed, the texts would stand on patches of another colour.
        EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list->Hwnd(), LVM_GETBKCOLOR, 0, 0)), RGB(212, 208, 200));
        EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(list->Hwnd(), LVM_GETTEXTBKCOLOR, 0, 0)), RGB(212, 208, 200));
        EXPECT_EQ(list->ItemCount(), 0);
        const LONG_PTR style = ::GetWindowLongPtrW(list->Hwnd(), GWL_STYLE);
        // The view is a value within the bits of the mask, not a flag of its own, so the mask is
        // applied before comparing. The next line wants the single-selection bit clear, which lets
        // the user select several rows.
        EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
        EXPECT_EQ(style & LVS_SINGLESEL, 0);
        // Virtual, and the selection stays visible while a question asks about it.
        EXPECT_EQ(style & (LVS_OWNERDATA | LVS_SHOWSELALWAYS), LVS_OWNERDATA | LVS_SHOWSELALWAYS);
        // The header carries a font of its own, not the dialog's.
        const auto headerFont = reinterpret_cast<HFONT>(::SendMessageW(list->Header(), WM_GETFONT, 0, 0));
        // WM_GETFONT answers null for a control that uses the system font. Null also differs from
        // the dialog's font, so without this check a header that was given no font would pass the
        // next one.
        EXPECT_NE(headerFont, nullptr);
        EXPECT_NE(headerFont, reinterpret_cast<HFONT>(::SendMessageW(driver.Hwnd(), WM_GETFONT, 0, 0)));
    }
}

TEST(MainDialog, StartsOnEveryEntryWithEveryCommandAvailable)
{
    // This must stand before the driver, whose constructor makes the dialog, so that the dialog
    // starts as not elevated whatever rights the test itself runs with. The restart command is
    // among those expected to be available.
    const RecordingElevation notElevated(false);
    MainDialogDriver driver;
    EXPECT_TRUE(driver.IsShown(IDC_LIST_ENTRIES));
    EXPECT_FALSE(driver.IsShown(IDC_LIST_FILES));
    // GetWindowRect works for a hidden window too and gives screen coordinates, so the two lists
    // can be compared although one of them is not shown.
    RECT entries{};
    RECT files{};
    ::GetWindowRect(driver.Dialog().m_listEntries.Hwnd(), &entries);
    ::GetWindowRect(driver.Dialog().m_listFiles.Hwnd(), &files);
    EXPECT_TRUE(::EqualRect(&entries, &files)) << "the two lists share one place";

    // The test has selected no entry, and still the commands are enabled. Remove, for one, answers
    // an empty selection with a message, as a later test shows, so its menu item need not be
    // greyed.
    for (UINT id : {ID_FILE_ADDNEW, ID_FILE_RESTART_ADMIN, ID_FILE_EXIT, ID_EDIT_ENABLE, ID_EDIT_DISABLE, ID_EDIT_REMOVE, ID_EDIT_EDIT,
                    ID_TOOLS_EXECUTE, ID_TOOLS_EXPORT, ID_TOOLS_OPENLOCATION, ID_TOOLS_TURNOFF, ID_HELP_ABOUT}) {
        EXPECT_TRUE(driver.MenuItemEnabled(id)) << id;
    }
    EXPECT_TRUE(driver.IsEnabled(IDC_BTN_REMOVE));
    EXPECT_TRUE(driver.IsEnabled(IDC_BTN_ADDNEW));

    wchar_t caption[64]{};
    ::GetWindowTextW(driver.Hwnd(), caption, 64);
    EXPECT_STREQ(caption, L"Nolt Startup Manager");
    EXPECT_EQ(driver.Dialog().m_staticTitle.Text(), L"Startup");
    EXPECT_EQ(win::Window(::GetDlgItem(driver.Hwnd(), IDC_STATIC_SUBTITLE)).Text(),
              L"  These programs are set to run when your computer or browser starts");
}

TEST(MainDialog, CaptionLabelsAreWhiteOnSalmonWithTheirOwnFonts)
{
    MainDialogDriver driver;
    for (int id : {IDC_STATIC_TITLE, IDC_STATIC_SUBTITLE}) {
        const HWND label = ::GetDlgItem(driver.Hwnd(), id);
        // The label's own device context is sent with the message, as the system does before a
        // static control is painted. The handler leaves its colours in that context, so they must
        // be read back before it is released.
        HDC dc = ::GetDC(label);
        const auto brush = ::SendMessageW(driver.Hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(label));
        // The null brush paints nothing, so whatever lies behind the label stays visible around
        // its text.
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), ::GetStockObject(NULL_BRUSH));
        EXPECT_EQ(::GetTextColor(dc), RGB(255, 255, 255));
        EXPECT_EQ(::GetBkColor(dc), RGB(255, 160, 122));
        ::ReleaseDC(label, dc);

        const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
        LOGFONTW logFont{};
        // GetObjectW returns 0 for a handle that is not a font, as when the label was given none.
        // The test then stops here, before the empty LOGFONTW is compared.
        ASSERT_NE(::GetObjectW(font, sizeof(logFont), &logFont), 0);
        EXPECT_STREQ(logFont.lfFaceName, L"Arial");
        // The heights are positive, which in a LOGFONTW means the height of the whole character
        // cell. A negative number would ask for the height of the characters alone and give
        // another size.
        EXPECT_EQ(logFont.lfHeight, id == IDC_STATIC_TITLE ? 20 : 10);
    }
    // Other controls keep the standard look.
    const HWND button = driver.Dialog().m_btnRemove.Hwnd();
    // A fresh device context has black text, so white could only have come from the dialog's
    // handler. This shows that the caption colours do not spread to the buttons.
    HDC dc = ::GetDC(button);
    const auto brush = ::SendMessageW(driver.Hwnd(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(button));
    EXPECT_NE(reinterpret_cast<HGDIOBJ>(brush), ::GetStockObject(NULL_BRUSH));
    EXPECT_NE(::GetTextColor(dc), RGB(255, 255, 255));
    ::ReleaseDC(button, dc);
}

// One way to end the dialog. The action is a plain function pointer, so the lambdas given for it
// cannot capture and get the window they need as their argument.
struct EndingCase {
    const char* name;
    void (*act)(HWND dialog);
    INT_PTR result;
};

class ModalEnding : public ::testing::TestWithParam<EndingCase> {};

// The real modal dialog, ended by what the user does once it runs (Enter and Esc do not end
// it: see main_window_keys_test).
TEST_P(ModalEnding, EndsTheDialog)
{
    const EndingCase& c = GetParam();
    // The hook has to be set before DoModal, which does not return until the dialog has ended. The
    // actions post their message and do not send it, so it waits in the queue until the modal loop
    // fetches it, as real input would.
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) { c.act(dialog.Hwnd()); });
    CStartupDlg dialog;
    const INT_PTR result = dialog.DoModal();
    // The hook is shared by all dialogs and refers to locals of this test, so it is taken away
    // before they go out of scope and before a later test opens a dialog.
    win::DialogBase::SetInitHook(nullptr);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    MainDialog, ModalEnding,
    ::testing::Values(
        EndingCase{"CancelButton",
                   [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_BTN_CANCEL), BM_CLICK, 0, 0); }, IDCANCEL},
        EndingCase{"FileExit", [](HWND d) { ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(ID_FILE_EXIT, 0), 0); },
                   IDCANCEL},
        EndingCase{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        EndingCase{"AltF4", [](HWND d) { ::PostMessageW(d, WM_SYSKEYDOWN, VK_F4, 0x20000001); }, IDCANCEL}),
    [](const ::testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

namespace {

// A dialog whose one command fails, to show what the dispatch does with the failure.
class FailingDialog : public win::DialogBase {
public:
    // The main dialog's template is used just to get a real window. The commands come from the
    // table below, not from the main dialog's handlers.
    FailingDialog() : win::DialogBase(IDD_STARTUPMANAGER_DIALOG) {}
    void Fail() { throw std::invalid_argument("a row had fewer cells than expected"); }
    void Count() { ++counted; }
    int counted = 0;

protected:
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override
    {
        // The table is built at the first message and shared by all dialogs of this class. That
        // works because it holds pointers to member functions and no object; the dialog to act on
        // is passed with each call as *this.
        static const std::vector<win::MessageEntry<FailingDialog>> table{
            win::OnCommand(ID_EDIT_EDIT, &FailingDialog::Fail),
            win::OnCommand(ID_EDIT_REMOVE, &FailingDialog::Count),
        };
        return win::DispatchTable(*this, table, Hwnd(), message, wParam, lParam, result);
    }
};

} // namespace

TEST(DialogDispatch, AFailingHandlerIsReportedAndTheDialogStaysUsable)
{
    // The recorder is declared before the dialog, so it is in place before the first message and
    // outlives the window that reports to it.
    RecordingPrompts prompts;
    FailingDialog dialog;
    ASSERT_NE(dialog.Create(), nullptr);
    ::SendMessageW(dialog.Hwnd(), WM_COMMAND, ID_EDIT_EDIT, 0);
    // SendMessageW returns when the handler has finished, so the report must be there already. The
    // assertion also guards the access to messages[0] below.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, dialog.Hwnd());
    EXPECT_NE(prompts.messages[0].text.find(L"a row had fewer cells than expected"), std::wstring::npos);
    // The type can hold a choice of buttons along with the icon, so the icon is masked out before
    // it is compared.
    EXPECT_EQ(prompts.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    ::SendMessageW(dialog.Hwnd(), WM_COMMAND, ID_EDIT_REMOVE, 0);
    // Remove's entry in the same table still runs after the exception, and it runs once. A
    // dispatch that had let the exception escape or closed the window would not get here with a
    // count of 1.
    EXPECT_EQ(dialog.counted, 1);
    EXPECT_TRUE(::IsWindow(dialog.Hwnd()));
}

namespace {

// Message boxes whose first text cannot be made, as when memory has run out.
class ExhaustedPrompts : public RecordingPrompts {
public:
    int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override
    {
        // The counter is raised before it is compared, so the first call throws and the second is
        // already let through. The throw comes before the base class is reached, so the failed
        // message leaves no record.
        if (++m_calls == 1) {
            throw std::bad_alloc();
        }
        return RecordingPrompts::Message(owner, text, caption, type);
    }

private:
    int m_calls = 0;
};

} // namespace

TEST(DialogDispatch, AnErrorWhoseMessageCannotBeMadeIsToldInAFixedText)
{
    ExhaustedPrompts prompts;
    FailingDialog dialog;
    ASSERT_NE(dialog.Create(), nullptr);
    ::SendMessageW(dialog.Hwnd(), WM_COMMAND, ID_EDIT_EDIT, 0);
    // Two things fail in turn: the command throws, and then telling its message throws as well.
    // The dispatch must catch the second failure too and try again with a fixed text. That is the
    // second call to Message, which is recorded and so is the last text.
    EXPECT_EQ(prompts.LastText(), L"The command could not be completed.");
    ::SendMessageW(dialog.Hwnd(), WM_COMMAND, ID_EDIT_REMOVE, 0);
    EXPECT_EQ(dialog.counted, 1);
}

TEST(MainDialog, SameCommandFromMenuAndButtonRunsOneHandler)
{
    // Routing: each id reaches Remove's handler exactly once (its one message for an empty
    // selection) and neither ends the dialog; an unmapped id would say nothing.
    RecordingPrompts prompts;
    MainDialogDriver driver;
    // The leaf is selected but no row in it, which leads Remove to its message about an empty
    // selection and keeps it from deleting anything.
    driver.SelectNode(testing_support::kEnabledRegistry + L"CurrentUser\\Run\\64Bit");
    for (UINT id : {static_cast<UINT>(IDC_BTN_REMOVE), static_cast<UINT>(ID_EDIT_REMOVE)}) {
        SCOPED_TRACE(id);
        // The list is emptied for each id, so that the count of one below belongs to this command
        // alone and not to the one before it.
        prompts.messages.clear();
        driver.Command(id);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, L"You have selected no entry/entries to delete.");
        EXPECT_TRUE(::IsWindow(driver.Hwnd()));
        // A dialog may have been told to end while its window still exists, so the result is
        // checked along with IsWindow.
        EXPECT_FALSE(driver.Dialog().EndResult().has_value());
    }
}

// Destroying a dialog once its derived part is gone must send it nothing: such messages
// crashed in the dispatch and, after sixteen dialogs, the next one could not be created.
TEST(MainDialog, ManyDialogsComeAndGoInOneProcess)
{
    // The count of 24 goes well past the sixteen at which creation used to fail. Each driver is
    // destroyed at the end of its turn, so the dialogs follow one another and never exist
    // together.
    for (int i = 0; i < 24; ++i) {
        MainDialogDriver driver;
        ASSERT_NE(driver.Hwnd(), nullptr) << "dialog " << i;
    }
}

namespace {

// A control that says every buffer it is given is full, however large.
LRESULT CALLBACK AlwaysFullProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list view message returns the number of characters copied. For a buffer of 260 the
    // answer is 259 letters, a closing null and the result 259, which is what a text too long for
    // its buffer looks like. A caller that retries with a larger buffer meets the same answer
    // again.
    if (message == LVM_GETITEMTEXTW) {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        std::fill_n(item->pszText, item->cchTextMax - 1, L'x');
        item->pszText[item->cchTextMax - 1] = L'\0';
        return item->cchTextMax - 1;
    }
    // The tree view message returns just success and no length, so a caller has to measure the
    // text itself to see that the buffer was full.
    if (message == TVM_GETITEMW) {
        auto* item = reinterpret_cast<TVITEMW*>(lParam);
        std::fill_n(item->pszText, item->cchTextMax - 1, L'x');
        item->pszText[item->cchTextMax - 1] = L'\0';
        return TRUE;
    }
    // The other messages need the default handling; creating the window, for one, fails if
    // WM_NCCREATE is not answered with TRUE.
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

TEST(ControlTexts, AControlThatFillsEveryBufferGetsACutTextNotAnEndlessGrowth)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = AlwaysFullProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"NoltAlwaysFull";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    const HWND control = ::CreateWindowW(L"NoltAlwaysFull", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                         windowClass.hInstance, nullptr);
    ASSERT_NE(control, nullptr);
    // Both wrappers are attached to one window, which works because its procedure answers the
    // list's message as well as the tree's.
    win::ListView list;
    list.Attach(control);
    win::TreeView tree;
    tree.Attach(control);
    const std::wstring cell = list.ItemText(0, 0);
    // A null item will do here, since the procedure fills the buffer without looking at which item
    // is asked for. The same holds for row 0 of a list that has no rows.
    const std::wstring label = tree.ItemText(nullptr);
    EXPECT_FALSE(cell.empty());
    // The bound is 2^23 = 8388608 characters. Reaching this line at all shows that the growth
    // ends, and the check before it shows that the text read so far is kept and not thrown away.
    EXPECT_LT(cell.size(), size_t{1} << 23);
    EXPECT_FALSE(label.empty());
    EXPECT_LT(label.size(), size_t{1} << 23);
    ::DestroyWindow(control);
}
