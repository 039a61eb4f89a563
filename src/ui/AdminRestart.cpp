// The restart with administrator rights: offered where the system denied a change, and at any
// time from the File menu.
#include "ui/AdminRestart.h"

#include "Product.h"
#include "locations/Nodes.h"
#include "res/resource.h"
#include "ui/CommandContext.h"
#include "ui/StartupDlg.h"
#include "win/Dpi.h"
#include "win/Elevation.h"
#include "win/MenuBitmap.h"
#include "win/Program.h"
#include "win/Prompts.h"
#include "win/Text.h"

namespace {

// A small icon's side at 96 DPI.
constexpr int kSmallIconSize = 16;

int WidthOf(HBITMAP bitmap)
{
    BITMAP info{};
    return bitmap != nullptr && ::GetObjectW(bitmap, sizeof(info), &info) == sizeof(info) ? info.bmWidth : 0;
}

} // namespace

std::wstring RestartParameters(const std::wstring& treePath)
{
    std::wstring path = treePath;
    // CommandLineToArgvW reads \" as a quotation mark that belongs to the argument.
    if (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path.empty() ? std::wstring() : L"/select " + win::Quoted(path);
}

bool TellOfferingRestart(win::Prompts& prompts, HWND owner, const std::wstring& message, bool accessDenied)
{
    if (!accessDenied || win::ProcessElevation().IsElevated()) {
        prompts.Message(owner, message, kMessageCaption, MB_OK);
        return false;
    }
    return prompts.Message(owner, win::WithParagraph(message, kRestartQuestion), kMessageCaption, MB_YESNO) == IDYES;
}

void CStartupDlg::ShowElevation()
{
    HMENU menu = ::GetMenu(Hwnd());
    const bool elevated = win::ProcessElevation().IsElevated();
    ::EnableMenuItem(menu, ID_FILE_RESTART_ADMIN, MF_BYCOMMAND | (elevated ? MF_GRAYED : MF_ENABLED));
    if (elevated) {
        win::Window(Hwnd()).SetText(kElevatedCaption);
    }
}

INT_PTR CStartupDlg::OnInitMenuPopup(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Made when a menu opens, not at start (loading the system's shield takes about 15 ms under
    // Wine), and made again after a move to another DPI.
    const HMENU menuBar = ::GetMenu(Hwnd());
    const int size = win::ScaleForDpi(kSmallIconSize, m_dpi);
    const bool greyed = (::GetMenuState(menuBar, ID_FILE_RESTART_ADMIN, MF_BYCOMMAND) & MF_GRAYED) != 0;
    if (WidthOf(m_bitmapShield.get()) != size || greyed != m_shieldGreyed) {
        m_bitmapShield = win::MenuBitmapFromIcon(win::ShieldIcon(size), size, size);
        if (greyed) {
            (void)win::GreyMenuBitmap(m_bitmapShield.get());
        }
        m_shieldGreyed = greyed;
        win::SetMenuItemBitmap(menuBar, ID_FILE_RESTART_ADMIN, m_bitmapShield.get());
    }
    return FALSE;
}

void CStartupDlg::OnRestartAsAdministrator()
{
    StartCom();  // the shell's "runas"
    const locations::Node* node = SelectedNode();
    const std::wstring parameters = RestartParameters(node != nullptr ? node->path : std::wstring());
    // Recorded before the new program starts, so that it reads what this window showed.
    static_cast<void>(RecordLastLook());
    const DWORD error = win::StartElevated(Hwnd(), win::ProgramPath(), parameters);
    if (error == 0) {
        End(IDCANCEL);
    } else if (error != ERROR_CANCELLED) {
        Tell(L"" NOLT_PRODUCT_NAME L" could not be started as administrator: " + win::SystemErrorText(error));
    }
}
