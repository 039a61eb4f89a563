// The About dialog: message table, the picture and its lifetime, and the link.
#include "ui/AboutDlg.h"

#include "res/resource.h"
#include "win/Dpi.h"
#include "win/Program.h"
#include "win/Shell.h"

#include <string>
#include <vector>

namespace {

using Entry = win::MessageEntry<CAboutUs>;

const std::vector<Entry>& MessageTable()
{
    static const std::vector<Entry> table{
        win::OnNotify(IDC_SYSLINK_WEB, NM_CLICK, &CAboutUs::OnNMClickLink),
        win::OnNotify(IDC_SYSLINK_WEB, NM_RETURN, &CAboutUs::OnNMClickLink),
        win::OnMessage(WM_DESTROY, &CAboutUs::OnDestroy),
        win::OnMessage(WM_DPICHANGED, &CAboutUs::OnDpiChanged),
    };
    return table;
}

std::wstring ProgramFolder()
{
    const std::wstring path = win::ProgramPath();
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HBITMAP LoadBitmapFile(const std::wstring& path)
{
    return static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// A picture file beside the program, else below the working directory, else our own artwork
// embedded in the program. A .bmp needs no image library: the system loads it.
HBITMAP LoadAboutPicture()
{
    const std::wstring folder = ProgramFolder();
    if (!folder.empty()) {
        if (HBITMAP bitmap = LoadBitmapFile(folder + kAboutPictureFile)) {
            return bitmap;
        }
    }
    if (HBITMAP bitmap = LoadBitmapFile(kAboutPictureFile)) {
        return bitmap;
    }
    return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ABOUT_PICTURE),
                                             IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The picture is drawn for 96 DPI: at another DPI it is stretched to the same share of the dialog.
HBITMAP ScaledForDpi(HBITMAP bitmap, UINT dpi)
{
    BITMAP info{};
    if (bitmap == nullptr || dpi == win::kDefaultDpi || ::GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return bitmap;
    }
    const auto scaled = static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, win::ScaleForDpi(info.bmWidth, dpi),
                                                         win::ScaleForDpi(info.bmHeight, dpi),
                                                         LR_CREATEDIBSECTION | LR_COPYDELETEORG));
    return scaled != nullptr ? scaled : bitmap;
}

} // namespace

CAboutUs::CAboutUs(HWND owner) : win::DialogBase(IDD_ABOUT_DIALOG, owner) {}

bool CAboutUs::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    return win::DispatchTable(*this, MessageTable(), Hwnd(), message, wParam, lParam, result);
}

BOOL CAboutUs::OnInitDialog()
{
    m_pPicture.Attach(Item(IDC_PICTURE));
    ShowPicture(win::DpiOf(Hwnd()));
    CreateLink();
    return TRUE;
}

// Wine's SysLink shows no link (no click, no Enter) when it gets its text after its font, and
// the dialog manager gives every control the dialog's font when it creates it. So the link is
// made afresh with its text, then given the font, in the place and tab position of the
// template's control, which it replaces. On Windows this is the same link either way.
void CAboutUs::CreateLink()
{
    const HWND placeholder = Item(IDC_SYSLINK_WEB);
    RECT place{};
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    const std::wstring address = kAuthorWebAddress;
    const std::wstring markup = L"<a href=\"" + address + L"\">" + address + L"</a>";
    const HWND link = ::CreateWindowExW(
        static_cast<DWORD>(::GetWindowLongPtrW(placeholder, GWL_EXSTYLE)), WC_LINK, markup.c_str(),
        static_cast<DWORD>(::GetWindowLongPtrW(placeholder, GWL_STYLE)), place.left, place.top,
        place.right - place.left, place.bottom - place.top, Hwnd(), reinterpret_cast<HMENU>(IDC_SYSLINK_WEB),
        ::GetModuleHandleW(nullptr), nullptr);
    if (link == nullptr) {
        win::Window(placeholder).SetText(markup);
        return;
    }
    win::Window(link).SetFont(reinterpret_cast<HFONT>(::SendMessageW(Hwnd(), WM_GETFONT, 0, 0)), false);
    ::SetWindowPos(link, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Wine's SysLink deletes the font it holds when it is destroyed, and the placeholder holds
    // the dialog's own: every other control would then draw in a fallback font.
    win::Window(placeholder).SetFont(nullptr, false);
    ::DestroyWindow(placeholder);
}

void CAboutUs::ShowPicture(UINT dpi)
{
    win::UniqueBitmap picture(ScaledForDpi(LoadAboutPicture(), dpi));
    if (!picture) {
        return; // no picture: the dialog opens without one, as when the file is unreadable
    }
    // A bitmap the control showed before is either ours, which goes when `picture` takes its
    // place, or one it made (a copy; the template sets none), which goes now.
    if (HBITMAP previous = m_pPicture.SetBitmap(picture.get());
        previous != nullptr && previous != picture.get() && previous != m_picture.get()) {
        ::DeleteObject(previous);
    }
    m_picture = std::move(picture);
}

// The control may show a copy of our bitmap (common controls 6 copy bitmaps with alpha): taking
// the image out returns whichever it holds, which is deleted unless it is ours; ours goes last.
void CAboutUs::ReleasePicture()
{
    if (HBITMAP shown = m_pPicture.SetBitmap(nullptr); shown != nullptr && shown != m_picture.get()) {
        ::DeleteObject(shown);
    }
    m_picture.reset();
}

INT_PTR CAboutUs::OnDestroy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    ReleasePicture();
    return FALSE;
}

// Only the picture is ours to rescale; the dialog manager, where it rescales dialogs, does the
// rest (so the message goes on to it).
INT_PTR CAboutUs::OnDpiChanged(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/)
{
    ShowPicture(LOWORD(wParam));
    return FALSE;
}

LRESULT CAboutUs::OnNMClickLink(NMHDR& /*header*/)
{
    // Any click opens the one address; what the browser does is not looked at.
    win::SystemShell().Execute(Hwnd(), nullptr, kAuthorWebAddress, L"", SW_SHOWNORMAL);
    return 0;
}
