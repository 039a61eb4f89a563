// The About dialog: opened from the Help menu over the main dialog, its picture (ours, or a
// res\Nolt.bmp beside the program or below the working directory), texts, link, and closing.
#include "res/resource.h"
#include "support/MainDialogDriver.h"
#include "ui/AboutDlg.h"
#include "win/Shell.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using testing_support::MainDialogDriver;

namespace fs = std::filesystem;

namespace {

// What one opening of the About dialog showed, read once its initialisation has run.
struct Seen {
    HWND owner = nullptr;
    HWND dialog = nullptr;
    std::wstring caption;
    std::vector<std::wstring> texts;  // the static texts, in z-order
    std::wstring linkText;
    std::wstring linkUrl;
    // Only the handle's value is kept: the test asks after closing whether the bitmap still
    // exists.
    HBITMAP picture = nullptr;
    // Stays 0 by 0 when there is no picture or the handle is no bitmap.
    SIZE pictureSize{};
    std::wstring okText;
    int controlsWithoutDialogFont = 0;  // texts and OK drawn in another font, or in a deleted one
};

std::wstring TextOf(HWND window)
{
    return win::Window(window).Text();
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64]{};
    ::GetClassNameW(window, name, 64);
    // The buffer starts zeroed, so a failed call gives an empty name, which matches no class.
    return name;
}

// Copies out everything the tests compare, because the windows are gone by the time WhileOpen
// returns.
Seen Look(HWND dialog)
{
    Seen seen;
    seen.dialog = dialog;
    seen.owner = ::GetWindow(dialog, GW_OWNER);
    seen.caption = TextOf(dialog);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The fixed texts share the id IDC_STATIC, so they are told apart by their order. The
        // picture has an id of its own and stays out.
        if (ClassOf(child) == L"Static" && ::GetDlgCtrlID(child) == IDC_STATIC) {
            seen.texts.push_back(TextOf(child));
        }
    }
    const HWND link = ::GetDlgItem(dialog, IDC_SYSLINK_WEB);
    seen.linkText = TextOf(link);
    LITEM item{};
    // Asks for the address of the first link in the control. If the control does not answer,
    // linkUrl stays empty and the comparison with the expected address fails.
    item.mask = LIF_ITEMINDEX | LIF_URL;
    item.iLink = 0;
    if (::SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) {
        seen.linkUrl = item.szUrl;
    }
    seen.picture = win::Static(::GetDlgItem(dialog, IDC_PICTURE)).Bitmap();
    BITMAP info{};
    if (seen.picture != nullptr && ::GetObjectW(seen.picture, sizeof(info), &info) != 0) {
        seen.pictureSize = {info.bmWidth, info.bmHeight};
    }
    seen.okText = TextOf(::GetDlgItem(dialog, IDOK));
    const auto dialogFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Controls other than the texts and OK are left out of the font count.
        if (::GetDlgCtrlID(child) != IDC_STATIC && ::GetDlgCtrlID(child) != IDOK) {
            continue;
        }
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        // Equal handles are not enough: the dialog's font may itself have been deleted while the
        // controls still refer to it. GetObjectType gives 0 for such a handle.
        if (font != dialogFont || ::GetObjectType(font) != OBJ_FONT) {
            ++seen.controlsWithoutDialogFont;
        }
    }
    return seen;
}

// Runs `open` while every dialog that opens is looked at, then acted on by `act` (which ends it).
std::vector<Seen> WhileOpen(const std::function<void()>& open, const std::function<void(HWND)>& act)
{
    std::vector<Seen> seen;
    // The hook runs inside `open`, while the dialog is up. The look comes before `act`, so what is
    // recorded is the dialog before anything was done to it.
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) {
        seen.push_back(Look(dialog.Hwnd()));
        act(dialog.Hwnd());
    });
    open();
    // The hook refers to this function's locals and must not outlive the call.
    win::DialogBase::SetInitHook(nullptr);
    return seen;
}

// Posted, not sent: the hook runs before the dialog handles its queue, so the click waits there
// until the dialog takes messages.
void ClickOk(HWND dialog)
{
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// A 24-bit bitmap file of the given size, all one colour.
void WriteBitmapFile(const fs::path& path, int width, int height)
{
    // Bitmap rows are padded to a multiple of 4 bytes: 30 pixels take 90 bytes and a stride of 92,
    // while 40 pixels take 120 and need no padding.
    const int stride = ((width * 3 + 3) / 4) * 4;
    const DWORD pixels = static_cast<DWORD>(stride * height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + pixels;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = pixels;
    // Makes the "res" folder when it is missing, so PictureFile has to check for it beforehand.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    // One byte value throughout, padding included, so the order of rows and colours does not
    // matter.
    out << std::string(pixels, '\x7f');
}

// A "res" folder with a picture, removed afterwards (only what the test made).
class PictureFile {
public:
    PictureFile(const fs::path& base, int width, int height) : m_folder(base / "res")
    {
        // Asked before the file is written, since writing creates the folder.
        m_madeFolder = !fs::exists(m_folder);
        WriteBitmapFile(m_folder / "Nolt.bmp", width, height);
    }
    ~PictureFile()
    {
        std::error_code ignored;
        // The error_code overloads keep a failed removal from throwing out of the destructor.
        fs::remove(m_folder / "Nolt.bmp", ignored);
        if (m_madeFolder) {
            // Removes the folder only when it is empty, so a file something else put there stays.
            fs::remove(m_folder, ignored);
        }
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

private:
    fs::path m_folder;
    bool m_madeFolder = false;
};

fs::path ProgramFolder()
{
    // With a null module the path is that of the running test program.
    wchar_t path[MAX_PATH]{};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

// A working directory of its own for the test.
class WorkingDirectory {
public:
    // The old directory is remembered before the body changes it.
    WorkingDirectory() : m_previous(fs::current_path())
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        m_path = fs::temp_directory_path() / ("nolt-about-" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(m_path);
        fs::current_path(m_path);
    }
    ~WorkingDirectory()
    {
        // Goes back first: Windows does not remove a directory that is a process's current one.
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    [[nodiscard]] const fs::path& Path() const { return m_path; }

private:
    fs::path m_previous;
    fs::path m_path;
};

// The shell stand-in: records what would be opened.
class RecordingShell : public win::Shell {
public:
    RecordingShell() : m_scope(*this) {}
    DWORD Execute(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters,
                  int show) override
    {
        // A null verb means the default action to the shell, so only whether it was null is kept.
        calls.push_back({owner, verb == nullptr, file, parameters, show});
        return 0;
    }
    struct Call {
        HWND owner;
        bool defaultVerb;
        std::wstring file;
        std::wstring parameters;
        int show;
    };
    // Declared before m_scope, so it is built earlier and destroyed later than the scope that
    // refers to this object.
    std::vector<Call> calls;

private:
    win::ScopedSeam<win::Shell> m_scope;
};

// Differs from both picture sizes written by the tests (30 by 20 and 40 by 10), so the size shown
// tells which picture was used.
constexpr SIZE kEmbeddedSize{120, 180};

} // namespace

TEST(AboutDialog, OpensFromTheHelpMenuOverTheMainDialogTwiceWithThePicture)
{
    WorkingDirectory elsewhere; // no res folder here: the embedded picture is shown
    MainDialogDriver driver;
    const std::vector<Seen> seen = WhileOpen(
        [&] {
            driver.Command(ID_HELP_ABOUT);
            driver.Command(ID_HELP_ABOUT);
        },
        ClickOk);

    // Stops here on a wrong count: over an empty vector the loop below would check nothing and
    // pass.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& about : seen) {
        EXPECT_EQ(about.owner, driver.Hwnd());
        EXPECT_EQ(about.caption, L"About Nolt Startup Manager");
        ASSERT_EQ(about.texts.size(), 2u);
        EXPECT_EQ(about.texts[0], L"Nolt Startup Manager, Version 1.0");
        // The wording of the second text is left open; it only has to be there.
        EXPECT_FALSE(about.texts[1].empty());
        EXPECT_TRUE(win::Contains(about.linkText, kAuthorWebAddress)) << win::ToUtf8(about.linkText);
        EXPECT_EQ(about.linkUrl, kAuthorWebAddress);
        EXPECT_EQ(about.okText, L"OK");
        EXPECT_EQ(about.controlsWithoutDialogFont, 0) << "texts cut in a fallback font";
        // Must stop the test on null: GetObjectType also gives 0 for a null handle, so the release
        // check below would pass without a picture.
        ASSERT_NE(about.picture, nullptr);
        EXPECT_EQ(about.pictureSize.cx, kEmbeddedSize.cx);
        EXPECT_EQ(about.pictureSize.cy, kEmbeddedSize.cy);
        // The bitmap is released when the dialog ends.
        EXPECT_EQ(::GetObjectType(about.picture), 0u);
    }
    // The main dialog is usable again once About has closed.
    EXPECT_TRUE(::IsWindowEnabled(driver.Hwnd()));
}

TEST(AboutDialog, APictureFileBesideTheProgramOrBelowTheWorkingDirectoryIsShownInstead)
{
    WorkingDirectory working;
    const auto shownSize = [] {
        const std::vector<Seen> seen = WhileOpen([] { CAboutUs(nullptr).DoModal(); }, ClickOk);
        // Unless exactly one dialog opened, the size is 0 by 0, which equals none of the expected
        // ones.
        return seen.size() == 1 ? seen[0].pictureSize : SIZE{};
    };
    {
        // The block ends the life of both files, so neither is left for the last case.
        PictureFile inWorking(working.Path(), 30, 20);
        EXPECT_EQ(shownSize().cx, 30);
        // Both files exist from here on, so a width of 40 shows which folder wins and not merely
        // that a file was found.
        PictureFile besideProgram(ProgramFolder(), 40, 10);
        EXPECT_EQ(shownSize().cx, 40) << "the program's folder comes first";
    }
    // A file that is no picture is passed over.
    fs::create_directories(working.Path() / "res");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the dialog opens. The working directory's own clean-up removes it.
    std::ofstream(working.Path() / "res" / "Nolt.bmp") << "not a bitmap";
    EXPECT_EQ(shownSize().cx, kEmbeddedSize.cx);
}

// One way of closing the dialog and the value DoModal must return for it.
struct ClosingCase {
    const char* name;
    void (*act)(HWND dialog);
    INT_PTR result;
};

class AboutClosing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(AboutClosing, EndsTheDialog)
{
    const ClosingCase& c = GetParam();
    // Neither IDOK nor IDCANCEL, so a result that was not assigned fails the comparison.
    INT_PTR result = 0;
    WhileOpen([&] { result = CAboutUs(nullptr).DoModal(); }, c.act);
    EXPECT_EQ(result, c.result);
}

// The last argument names each case, and googletest allows only letters, digits and underscores
// there, hence "CloseBox" in one word.
INSTANTIATE_TEST_SUITE_P(
    AboutDialog, AboutClosing,
    ::testing::Values(
        ClosingCase{"OK", ClickOk, IDOK},
        ClosingCase{"Escape",
                    [](HWND d) {
                        // The keys go to the OK button, as if it had the focus; the dialog's
                        // message handling turns Escape into IDCANCEL.
                        const HWND ok = ::GetDlgItem(d, IDOK);
                        ::PostMessageW(ok, WM_KEYDOWN, VK_ESCAPE, 1);
                        ::PostMessageW(ok, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                    },
                    IDCANCEL},
        ClosingCase{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL}),
    [](const ::testing::TestParamInfo<ClosingCase>& param) { return std::string(param.param.name); });

struct LinkCase {
    const char* name;
    void (*use)(HWND link);
};

class AboutLink : public ::testing::TestWithParam<LinkCase> {};

// Used twice, the link opens its address twice, through the shell with the default action.
TEST_P(AboutLink, OpensTheAddressThroughTheShellEachTime)
{
    // In place before the dialog opens, so that following the link starts no browser.
    RecordingShell shell;
    // Kept for comparing the owner afterwards, when the window no longer exists.
    HWND about = nullptr;
    WhileOpen([] { CAboutUs(nullptr).DoModal(); },
              [&](HWND d) {
                  about = d;
                  // Posted messages are handled in the order they were posted, so both uses of the
                  // link are done before the click on OK closes the dialog.
                  for (int use = 0; use < 2; ++use) {
                      GetParam().use(::GetDlgItem(d, IDC_SYSLINK_WEB));
                  }
                  ClickOk(d);
              });

    ASSERT_EQ(shell.calls.size(), 2u);
    for (const RecordingShell::Call& call : shell.calls) {
        EXPECT_EQ(call.owner, about);
        EXPECT_TRUE(call.defaultVerb);
        EXPECT_EQ(call.file, kAuthorWebAddress);
        EXPECT_EQ(call.parameters, L"");
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }
}

// The mouse case clicks 4 pixels in from the control's top left corner and so relies on the linked
// words being there. The keyboard case first moves the focus to the link, because Enter follows a
// link only when it has the focus.
INSTANTIATE_TEST_SUITE_P(
    AboutDialog, AboutLink,
    ::testing::Values(LinkCase{"Click",
                               [](HWND link) {
                                   ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
                                   ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
                               }},
                      LinkCase{"Enter",
                               [](HWND link) {
                                   // After the dialog's own first focus, which goes to OK.
                                   ::PostMessageW(::GetParent(link), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(link), TRUE);
                                   ::PostMessageW(link, WM_KEYDOWN, VK_RETURN, 1);
                                   ::PostMessageW(link, WM_KEYUP, VK_RETURN, 0xC0000001);
                               }}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });
