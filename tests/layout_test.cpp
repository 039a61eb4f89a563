// The main window's frame, its controls after a resize, the smallest size, where every window
// opens, and what a move to a monitor of another DPI rescales (the tests send WM_DPICHANGED,
// as Wine 8 never does).
#include "res/resource.h"
#include "support/Geometry.h"
#include "support/MainDialogDriver.h"
#include "win/Dialog.h"
#include "win/Placement.h"
#include "win/Prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

using namespace testing_support;

namespace {

// The controls whose places the tests follow. The buttons below must be among them, because the
// tests look them up with at(), which throws for an identifier that Places did not put in.
constexpr std::array<int, 8> kLaidOut{IDC_STATIC_TITLE, IDC_STATIC_SUBTITLE, IDC_TREE_LOCATIONS, IDC_LIST_ENTRIES,
                                      IDC_LIST_FILES,   IDC_BTN_REMOVE,      IDC_BTN_ADDNEW,     IDC_BTN_CANCEL};
constexpr std::array<int, 3> kButtons{IDC_BTN_REMOVE, IDC_BTN_ADDNEW, IDC_BTN_CANCEL};

std::map<int, RECT> Places(HWND dialog)
{
    std::map<int, RECT> places;
    for (const int id : kLaidOut) {
        places[id] = PlaceOf(::GetDlgItem(dialog, id));
    }
    return places;
}

void Resize(HWND window, LONG width, LONG height)
{
    ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What the resize has posted is handled before the caller measures the controls.
    MainDialogDriver::PumpMessages();
}

// Moves each edge by its own amount. With (0, 0, dx, 0) a control grows to the right; with (dx /
// 2, dy, dx / 2, dy) it keeps its size and moves.
RECT Offset(RECT rect, LONG left, LONG top, LONG right, LONG bottom)
{
    return {rect.left + left, rect.top + top, rect.right + right, rect.bottom + bottom};
}

void ExpectRect(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// Takes Remove as the leftmost button and Cancel as the rightmost. A button added outside these
// two would not count.
LONG ButtonsCentreX(const std::map<int, RECT>& places)
{
    return (places.at(IDC_BTN_REMOVE).left + places.at(IDC_BTN_CANCEL).right) / 2;
}

// Within a pixel: an odd difference of sizes halves with a rest.
void ExpectCentredOn(const RECT& placed, const RECT& around, UINT what = 0)
{
    // `what` is printed when a check fails; callers that try several commands pass the command, so
    // the output tells which dialog stood wrong.
    const POINT centre = CentreOf(placed);
    const POINT expected = CentreOf(around);
    EXPECT_NEAR(centre.x, expected.x, 1) << what;
    EXPECT_NEAR(centre.y, expected.y, 1) << what;
}

// Where the dialog that `command` opens stands once it is initialised; it is cancelled then.
RECT PlaceOfDialogOpenedBy(const MainDialogDriver& driver, UINT command)
{
    RECT opened{};
    // The hook runs while the dialog is being initialised, so the cancel is posted and not sent:
    // it waits in the queue until the dialog's own message loop runs. Command comes back once the
    // dialog has closed.
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) {
        opened = WindowRectOf(dialog.Hwnd());
        ::PostMessageW(dialog.Hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    driver.Command(command);
    // The hook refers to `opened` on this stack frame, so it must be taken away before the
    // function returns.
    win::DialogBase::SetInitHook(nullptr);
    return opened;
}

// Calls `tick` with each top-level window of this thread that is shown, other than `except`,
// while `open` runs a modal box of the system's; `tick` ends the box.
void WhileSystemBoxIsOpen(HWND except, const std::function<void()>& open, const std::function<void(HWND)>& tick)
{
    struct State {
        HWND except;
        const std::function<void(HWND)>* tick;
    };
    // A timer's callback takes no pointer of the caller's, and a lambda that captures can't be
    // passed as one, so the state is reached through this static. It serves one box at a time; a
    // call made from inside `open` would overwrite it.
    static State* current = nullptr;
    State state{except, &tick};
    current = &state;
    // A timer without a window: its messages are dispatched by whichever loop the thread runs,
    // here that of the modal box. It goes off every 50 ms until it is killed, so `tick` may be
    // called again for a box that is slow to close.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                // The null test covers a timer message left in the queue after the timer was
                // killed. The main window is passed over because it stays visible behind the box.
                if (current != nullptr && window != current->except && ::IsWindowVisible(window)) {
                    (*current->tick)(window);
                    // Ends the enumeration, so one window is given to `tick` at a time.
                    return FALSE;
                }
                return TRUE;
            },
            0);
    });
    // Blocks until `tick` has ended the box; the timer must be running before this call.
    open();
    ::KillTimer(nullptr, timer);
    current = nullptr;
}

} // namespace

TEST(MainWindowLayout, HasASizingFrameMinimiseAndMaximiseBoxes)
{
    MainDialogDriver driver;
    const LONG_PTR style = ::GetWindowLongPtrW(driver.Hwnd(), GWL_STYLE);
    // Compared with the whole mask, because a test for nonzero would pass with just one of the
    // three bits set.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // The dialog paints nothing over its controls while they move.
    EXPECT_NE(style & WS_CLIPCHILDREN, 0);
}

// Pixels added to the window's size as the template gives it. The values are not negative, since
// the window refuses to become smaller than that.
struct Growth {
    LONG width;
    LONG height;
};

class ControlsFollowTheWindow : public ::testing::TestWithParam<Growth> {};

// Measures the controls, resizes the window and works out from the first places where each control
// must now stand. Then it goes back to the first size and expects the first places exactly.
TEST_P(ControlsFollowTheWindow, TreeListsBandAndButtonsTakeTheirShare)
{
    MainDialogDriver driver;
    const HWND dialog = driver.Hwnd();
    const RECT window = WindowRectOf(dialog);
    const std::map<int, RECT> before = Places(dialog);
    const auto [dx, dy] = GetParam();

    Resize(dialog, WidthOf(window) + dx, HeightOf(window) + dy);
    const std::map<int, RECT> after = Places(dialog);

    // The four numbers are the shifts of left, top, right and bottom. The titles grow in width,
    // the tree in height and the lists in both, while the edges at the window's top and left stay.
    ExpectRect(after.at(IDC_STATIC_TITLE), Offset(before.at(IDC_STATIC_TITLE), 0, 0, dx, 0), "title");
    ExpectRect(after.at(IDC_STATIC_SUBTITLE), Offset(before.at(IDC_STATIC_SUBTITLE), 0, 0, dx, 0), "subtitle");
    ExpectRect(after.at(IDC_TREE_LOCATIONS), Offset(before.at(IDC_TREE_LOCATIONS), 0, 0, 0, dy), "tree");
    ExpectRect(after.at(IDC_LIST_ENTRIES), Offset(before.at(IDC_LIST_ENTRIES), 0, 0, dx, dy), "entries list");
    ExpectRect(after.at(IDC_LIST_FILES), after.at(IDC_LIST_ENTRIES), "the lists keep one place");
    for (const int id : kButtons) {
        // Half the growth in whole pixels: 501 moves the buttons by 250 and 1 by 0. Both sides
        // move alike, so a button keeps its width.
        ExpectRect(after.at(id), Offset(before.at(id), dx / 2, dy, dx / 2, dy), "button");
    }
    // The buttons keep their place under the lists' centre.
    const LONG listsCentre = CentreOf(after.at(IDC_LIST_ENTRIES)).x;
    const LONG listsCentreBefore = CentreOf(before.at(IDC_LIST_ENTRIES)).x;
    // The lists' centre is halved as well, and from an odd sum. With a growth of 501 it moves by
    // 250 or 251 while the buttons move by 250, hence the pixel allowed.
    EXPECT_NEAR(ButtonsCentreX(after) - listsCentre, ButtonsCentreX(before) - listsCentreBefore, 1);

    // Back to the template's size: every control is where the template put it.
    Resize(dialog, WidthOf(window), HeightOf(window));
    const std::map<int, RECT> back = Places(dialog);
    // No tolerance here: a layout that moved the controls on from where they last stood would
    // carry the lost halves along, as with a growth of 501, and miss the first places.
    for (const int id : kLaidOut) {
        ExpectRect(back.at(id), before.at(id), "back at the template's size");
    }
}

// An even growth, an odd width, the smallest step there is and a growth in height alone.
INSTANTIATE_TEST_SUITE_P(Sizes, ControlsFollowTheWindow,
                         ::testing::Values(Growth{240, 130}, Growth{501, 77}, Growth{1, 1}, Growth{0, 333}));

TEST(MainWindowLayout, IsNeverSmallerThanTheTemplate)
{
    MainDialogDriver driver;
    const HWND dialog = driver.Hwnd();
    const RECT window = WindowRectOf(dialog);

    // Starts as zeros, so a dialog that leaves the limits alone does not pass.
    MINMAXINFO limits{};
    ::SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, WidthOf(window));
    EXPECT_EQ(limits.ptMinTrackSize.y, HeightOf(window));

    // Asks for less than the minimum in both directions. The limits above are what the dialog
    // says; this shows that they take effect.
    Resize(dialog, 200, 100);
    EXPECT_EQ(WidthOf(WindowRectOf(dialog)), WidthOf(window));
    EXPECT_EQ(HeightOf(WindowRectOf(dialog)), HeightOf(window));
}

TEST(Placement, CentredWithinKeepsTheWindowInsideTheArea)
{
    struct Case {
        RECT rect;
        POINT centre;
        RECT expected;
    };
    const RECT area{0, 0, 1000, 800};
    // In the second case the centre (950, 790) alone would give 850 to 1050 across and 740 to 840
    // down; 50 and 40 too far, so it moves back to 800 and 700. In the third, (10, -40) would give
    // a left and top of -90, which become 0. The last would start at (-100, -50), and a window too
    // large for the area starts at the area's corner as well.
    const Case cases[] = {
        {{0, 0, 200, 100}, {500, 400}, {400, 350, 600, 450}},       // room all round
        {{0, 0, 200, 100}, {950, 790}, {800, 700, 1000, 800}},      // pushed back from the right and bottom
        {{0, 0, 200, 100}, {10, -40}, {0, 0, 200, 100}},            // and from the left and top
        {{0, 0, 1200, 900}, {500, 400}, {0, 0, 1200, 900}},         // larger: its top-left corner shows
    };
    for (const Case& c : cases) {
        const RECT placed = win::CentredWithin(c.rect, c.centre, area);
        ExpectRect(placed, c.expected, "placed");
    }
}

TEST(Placement, MainWindowOpensCentredOnTheWorkAreaUnderTheMouse)
{
    ::SetCursorPos(300, 200);
    MainDialogDriver driver;
    // The mouse is placed before the driver opens the window, because the work area is chosen by
    // where it is at that moment.
    ExpectCentredOn(WindowRectOf(driver.Hwnd()), win::WorkAreaUnderMouse());
}

TEST(Placement, OurDialogsOpenCentredOnTheMainWindow)
{
    MainDialogDriver driver;
    ::SetWindowPos(driver.Hwnd(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Measured after the move, so the dialogs are held against where the main window is now and
    // not where it opened.
    const RECT main = WindowRectOf(driver.Hwnd());

    for (const UINT command : {ID_HELP_ABOUT, ID_FILE_ADDNEW}) {
        ExpectCentredOn(PlaceOfDialogOpenedBy(driver, command), main, command);
    }
}

TEST(Placement, ADialogOverAMinimisedMainWindowOpensOnTheMonitorUnderTheMouse)
{
    MainDialogDriver driver;
    ::ShowWindow(driver.Hwnd(), SW_SHOWMINNOACTIVE);
    // Without this the test could pass on a window that was not minimised at all.
    ASSERT_TRUE(::IsIconic(driver.Hwnd()));
    ExpectCentredOn(PlaceOfDialogOpenedBy(driver, ID_HELP_ABOUT), win::WorkAreaUnderMouse());
}

// The real boxes of the system, shown and ended by a timer that runs in their own modal loop.
TEST(Placement, MessageBoxesAndFileDialogsOpenCentredOnTheMainWindow)
{
    MainDialogDriver driver;
    ::SetCursorPos(10, 10);
    ::SetWindowPos(driver.Hwnd(), nullptr, 60, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT main = WindowRectOf(driver.Hwnd());
    // Each entry opens one real box and returns when it is closed. They are called by
    // WhileSystemBoxIsOpen, whose timer must be running first, or nothing would close them.
    const std::function<void()> boxes[] = {
        [&] { win::Prompts::Real().Message(driver.Hwnd(), L"Placed?", L"Startup Manager", MB_OK); },
        [&] { win::Prompts::Real().AskSavePath(driver.Hwnd(), win::FileDialogOptions{}); },
        [&] { win::Prompts::Real().AskOpenPath(driver.Hwnd(), win::FileDialogOptions{}); },
    };
    for (const auto& open : boxes) {
        // Stays empty if the timer found no box, which the width check after the call catches
        // before the places are compared.
        RECT shown{};
        WhileSystemBoxIsOpen(driver.Hwnd(), open, [&](HWND box) {
            // Measured before the cancel is posted, while the box still stands where it opened.
            shown = WindowRectOf(box);
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_GT(WidthOf(shown), 0) << "no box was seen";
        // Centred on the main window as far as the work area lets it (the file dialogs are
        // taller than the main window).
        const RECT expected = win::CentredWithin(shown, CentreOf(main), win::WorkAreaUnderMouse());
        EXPECT_NEAR(shown.left, expected.left, 1);
        EXPECT_NEAR(shown.top, expected.top, 1);
    }
}

namespace {

// What a change of DPI may alter, taken at one moment, so that the states before, during and after
// can be compared field by field.
struct Look {
    LONG title;
    LONG subtitle;
    LONG entriesHeader;
    LONG filesHeader;
    LONG tree;
    std::vector<int> entryWidths;
    std::vector<int> fileWidths;
    RECT window;
    RECT client;
    std::map<int, RECT> places;
    POINT minimum;
};

Look LookAt(MainDialogDriver& driver)
{
    const CStartupDlg& dialog = driver.Dialog();
    MINMAXINFO limits{};
    ::SendMessageW(driver.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT client{};
    ::GetClientRect(driver.Hwnd(), &client);
    // Filled in the order the fields are declared. The first five have one type, and so have the
    // two lists of widths, so swapping two of them compiles without a word; a new field must go to
    // the same position in both places.
    return {FontHeightOf(dialog.m_staticTitle.Hwnd()),
            FontHeightOf(dialog.Item(IDC_STATIC_SUBTITLE)),
            FontHeightOf(dialog.m_listEntries.Header()),
            FontHeightOf(dialog.m_listFiles.Header()),
            FontHeightOf(dialog.m_treeLocations.Hwnd()),
            ColumnWidthsOf(dialog.m_listEntries),
            ColumnWidthsOf(dialog.m_listFiles),
            WindowRectOf(driver.Hwnd()),
            client,
            Places(driver.Hwnd()),
            limits.ptMinTrackSize};
}

void SendDpiChanged(HWND window, int dpi, const RECT& place)
{
    // The message carries a pointer to a rectangle that is not const, so it gets a copy. The
    // system would suggest the window's new place this way; here the test chooses it.
    RECT suggested = place;
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    MainDialogDriver::PumpMessages();
}

// Keeps the top-left corner and scales width and height from 96 DPI: a width of 600 becomes 900 at
// 144 DPI.
RECT ScaledSize(const RECT& rect, int dpi)
{
    return {rect.left, rect.top, rect.left + ::MulDiv(WidthOf(rect), dpi, 96),
            rect.top + ::MulDiv(HeightOf(rect), dpi, 96)};
}

} // namespace

class DpiChange : public ::testing::TestWithParam<int> {};

TEST_P(DpiChange, RescalesFontsColumnsAndLayoutAndBackAgain)
{
    const int dpi = GetParam();
    MainDialogDriver driver;
    const Look at96 = LookAt(driver);
    // The expected heights below are worked out from 20 at 96 DPI. If the window starts otherwise,
    // they mean nothing, so the test stops here.
    ASSERT_EQ(at96.title, 20);

    SendDpiChanged(driver.Hwnd(), dpi, ScaledSize(at96.window, dpi));
    const Look scaled = LookAt(driver);

    // At 144 DPI the title is 30 high and the subtitle 15; at 192 DPI they are 40 and 20.
    EXPECT_EQ(scaled.title, ::MulDiv(20, dpi, 96));
    EXPECT_EQ(scaled.subtitle, ::MulDiv(10, dpi, 96));
    // Comes to -30 at 144 DPI and -40 at 192. The sign belongs to the font's height: a negative
    // one measures the characters, a positive one the whole cell.
    EXPECT_EQ(scaled.entriesHeader, -::MulDiv(150, dpi, 720));
    EXPECT_EQ(scaled.filesHeader, -::MulDiv(150, dpi, 720));
    EXPECT_EQ(scaled.tree, ::MulDiv(at96.tree, dpi, 96)) << "the dialog's own font";
    EXPECT_EQ(scaled.entryWidths, Scaled(at96.entryWidths, dpi));
    EXPECT_EQ(scaled.fileWidths, Scaled(at96.fileWidths, dpi));
    // As far as the screen lets it: at 192 DPI the scaled window is wider than the tests' screen,
    // and the smallest window no larger than the work area, so that a maximised one fits.
    const RECT area = win::WorkAreaOf(driver.Hwnd());
    // The size asked for, cut to the largest a window may be given by dragging, in each direction
    // by itself.
    RECT given = ScaledSize(at96.window, dpi);
    given.right = given.left + std::min(WidthOf(given), static_cast<LONG>(::GetSystemMetrics(SM_CXMAXTRACK)));
    given.bottom = given.top + std::min(HeightOf(given), static_cast<LONG>(::GetSystemMetrics(SM_CYMAXTRACK)));
    ExpectRect(scaled.window, given, "the window takes the place it is given");
    // The smaller of the scaled minimum and the work area, so the smallest size can stop growing
    // before the DPI does.
    EXPECT_EQ(scaled.minimum.x, std::min(::MulDiv(at96.minimum.x, dpi, 96), static_cast<int>(WidthOf(area))));
    EXPECT_EQ(scaled.minimum.y, std::min(::MulDiv(at96.minimum.y, dpi, 96), static_cast<int>(HeightOf(area))));
    // The template's places scaled: an edge that stays keeps its scaled distance from the
    // top-left corner, one that follows the window its scaled distance from the bottom-right.
    // (Wine does not scale the frame, so the client area gains more than the scaled template.)
    struct Follows {
        // `right` and `bottom` say that this edge moves with the window; left and top are taken to
        // stay for the controls listed.
        int id;
        bool right;
        bool bottom;
    };
    const Follows edges[] = {{IDC_STATIC_TITLE, true, false}, {IDC_STATIC_SUBTITLE, true, false},
                             {IDC_TREE_LOCATIONS, false, true}, {IDC_LIST_ENTRIES, true, true},
                             {IDC_LIST_FILES, true, true}};
    // Turns a place into four distances that should scale alike. A list whose right edge is at 590
    // in a client area 600 wide gives 10, which must be 15 at 144 DPI however wide the client area
    // has become.
    const auto edgeDistances = [](const RECT& place, const RECT& client, const Follows& follows) {
        return std::array<LONG, 4>{place.left, place.top,
                                   follows.right ? client.right - place.right : place.right,
                                   follows.bottom ? client.bottom - place.bottom : place.bottom};
    };
    for (const Follows& follows : edges) {
        const auto before = edgeDistances(at96.places.at(follows.id), at96.client, follows);
        const auto after = edgeDistances(scaled.places.at(follows.id), scaled.client, follows);
        for (size_t edge = 0; edge < before.size(); ++edge) {
            // Places are rounded to whole pixels, so a distance between two of them may be off by
            // one.
            EXPECT_NEAR(after[edge], ::MulDiv(before[edge], dpi, 96), 1) << follows.id << " edge " << edge;
        }
    }
    // The buttons follow neither side, so the edge distances above don't fit them. Their size and
    // their distance from the bottom are checked here, and their place across the window against
    // the lists' centre after the loop.
    for (const int id : kButtons) {
        const RECT& button = scaled.places.at(id);
        const RECT& button96 = at96.places.at(id);
        EXPECT_NEAR(WidthOf(button), ::MulDiv(WidthOf(button96), dpi, 96), 1);
        EXPECT_NEAR(HeightOf(button), ::MulDiv(HeightOf(button96), dpi, 96), 1);
        EXPECT_NEAR(scaled.client.bottom - button.bottom, ::MulDiv(at96.client.bottom - button96.bottom, dpi, 96), 1);
    }
    EXPECT_NEAR(ButtonsCentreX(scaled.places) - CentreOf(scaled.places.at(IDC_LIST_ENTRIES)).x,
                ::MulDiv(ButtonsCentreX(at96.places) - CentreOf(at96.places.at(IDC_LIST_ENTRIES)).x, dpi, 96), 1);

    // Compared exactly with the start. Sizes scaled back from rounded ones could end up a pixel
    // off, so the way back must lead to the first values themselves.
    SendDpiChanged(driver.Hwnd(), 96, at96.window);
    const Look back = LookAt(driver);
    EXPECT_EQ(back.title, at96.title);
    EXPECT_EQ(back.subtitle, at96.subtitle);
    EXPECT_EQ(back.entriesHeader, at96.entriesHeader);
    EXPECT_EQ(back.tree, at96.tree);
    EXPECT_EQ(back.entryWidths, at96.entryWidths);
    EXPECT_EQ(back.fileWidths, at96.fileWidths);
    for (const int id : kLaidOut) {
        ExpectRect(back.places.at(id), at96.places.at(id), "back at 96 DPI");
    }
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiChange, ::testing::Values(144, 192));

TEST(DpiChangeOf, AColumnTheUserWidenedKeepsItsShare)
{
    MainDialogDriver driver(kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\");
    const win::ListView& list = driver.Dialog().m_listEntries;
    list.SetColumnWidth(1, 333);
    SendDpiChanged(driver.Hwnd(), 144, ScaledSize(WindowRectOf(driver.Hwnd()), 144));
    // 333 * 144 / 96 is 499.5, which rounds to 500. The user's width is scaled, not put back to
    // the column's first one; the untouched column beside it goes from 100 to 150.
    EXPECT_EQ(list.ColumnWidth(1), 500);
    EXPECT_EQ(list.ColumnWidth(0), 150);
}

TEST(DpiChangeOf, AWindowThatKeepsItsSizeStillLaysItsControlsOutAnew)
{
    MainDialogDriver driver;
    const RECT window = WindowRectOf(driver.Hwnd());
    const RECT list = PlaceOf(driver.Dialog().m_listEntries.Hwnd());
    // The suggested place is the one the window already has. No change of size follows that could
    // set off a layout, so the change of DPI has to do it by itself.
    SendDpiChanged(driver.Hwnd(), 144, window);
    const RECT scaled = PlaceOf(driver.Dialog().m_listEntries.Hwnd());
    // Left and top alone are compared: the right and bottom edges follow the window, which has not
    // grown.
    EXPECT_NEAR(scaled.left, ::MulDiv(list.left, 144, 96), 1);
    EXPECT_NEAR(scaled.top, ::MulDiv(list.top, 144, 96), 1);
}

TEST(DpiChangeOf, TheAboutBoxRescalesItsPicture)
{
    MainDialogDriver driver;
    SIZE before{};
    SIZE after{};
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) {
        // Asks the control for its bitmap each time, so a new picture put in its place is the one
        // measured.
        const auto sizeOfPicture = [&] {
            BITMAP info{};
            ::GetObjectW(win::Static(dialog.Item(IDC_PICTURE)).Bitmap(), sizeof(info), &info);
            return SIZE{info.bmWidth, info.bmHeight};
        };
        before = sizeOfPicture();
        // Sent from within the hook, to the dialog itself and not to the main window. Twice 96 DPI
        // must double the picture from 120 by 180 to 240 by 360.
        SendDpiChanged(dialog.Hwnd(), 192, ScaledSize(WindowRectOf(dialog.Hwnd()), 192));
        after = sizeOfPicture();
        ::PostMessageW(dialog.Hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    driver.Command(ID_HELP_ABOUT);
    // Taken away before the sizes it writes to go out of scope. Had the hook not run, they would
    // still be zero and the checks below would fail.
    win::DialogBase::SetInitHook(nullptr);
    EXPECT_EQ(before.cx, 120);
    EXPECT_EQ(before.cy, 180);
    EXPECT_EQ(after.cx, 240);
    EXPECT_EQ(after.cy, 360);
}
