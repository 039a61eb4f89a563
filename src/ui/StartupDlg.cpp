// The main dialog: its message table, initialisation, look and command state.
#include "ui/StartupDlg.h"

#include "locations/LocationTree.h"
#include "res/resource.h"
#include "ui/NodeListing.h"
#include "ui/SchemeColours.h"
#include "ui/WarningColour.h"
#include "win/Dpi.h"
#include "win/Placement.h"
#include "win/Prompts.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

const std::vector<win::MessageEntry<CStartupDlg>>& CStartupDlg::MessageTable()
{
    static const std::vector<win::MessageEntry<CStartupDlg>> table{
        win::OnMessage(WM_CTLCOLORSTATIC, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_CTLCOLORBTN, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_CTLCOLOREDIT, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_CTLCOLORLISTBOX, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_CTLCOLORDLG, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_CTLCOLORSCROLLBAR, &CStartupDlg::OnCtlColor),
        win::OnMessage(WM_SIZE, &CStartupDlg::OnSize),
        win::OnMessage(WM_GETMINMAXINFO, &CStartupDlg::OnGetMinMaxInfo),
        win::OnMessage(WM_DPICHANGED, &CStartupDlg::OnDpiChanged),
        win::OnCommand(IDC_BTN_CANCEL, &CStartupDlg::OnCancelButton),
        win::OnCommand(IDOK, &CStartupDlg::OnEnterKey),
        win::OnCommand(IDCANCEL, &CStartupDlg::OnEscapeKey),
        win::OnMessage(WM_CLOSE, &CStartupDlg::OnClose),
        win::OnCommand(IDC_BTN_ADDNEW, &CStartupDlg::OnAddNewEntry),
        win::OnCommand(IDC_BTN_REMOVE, &CStartupDlg::OnRemoveEntry),
        win::OnCommand(ID_FILE_EXIT, &CStartupDlg::OnCancelButton),
        win::OnCommand(ID_FILE_ADDNEW, &CStartupDlg::OnAddNewEntry),
        win::OnCommand(ID_EDIT_DISABLE, &CStartupDlg::DisableSelectedEntries),
        win::OnCommand(ID_EDIT_REMOVE, &CStartupDlg::OnRemoveEntry),
        win::OnCommand(ID_EDIT_ENABLE, &CStartupDlg::EnableSelectedEntries),
        win::OnCommand(ID_EDIT_EDIT, &CStartupDlg::OnEditEntry),
        win::OnCommand(ID_EDIT_ALLOW, &CStartupDlg::OnAllowAtWindowsStartup),
        win::OnCommand(ID_VIEW_REFRESH, &CStartupDlg::RefreshSelectedView),
        win::OnCommand(ID_VIEW_MARKSEEN, &CStartupDlg::MarkAllAsSeen),
        win::OnNotify(IDC_LINK_SHOWREMOVED, NM_CLICK, &CStartupDlg::OnShowRemovedLink),
        win::OnNotify(IDC_LINK_SHOWREMOVED, NM_RETURN, &CStartupDlg::OnShowRemovedLink),
        win::OnMessage(kLastLookGrew, &CStartupDlg::OnLastLookGrew),
        win::OnMessage(WM_ENDSESSION, &CStartupDlg::OnEndSession),
        win::OnCommand(ID_TOOLS_EXECUTE, &CStartupDlg::OnExecuteEntry),
        win::OnCommand(ID_TOOLS_EXPORT, &CStartupDlg::OnExportToTextFile),
        win::OnCommand(ID_TOOLS_OPENLOCATION, &CStartupDlg::OnOpenEntryLocation),
        win::OnCommand(ID_TOOLS_TURNOFF, &CStartupDlg::OnTurnOffComputer),
        win::OnNotify(IDC_TREE_LOCATIONS, TVN_SELCHANGEDW, &CStartupDlg::OnTvnSelchangedTree),
        win::OnNotify(IDC_LIST_ENTRIES, NM_CUSTOMDRAW, &CStartupDlg::OnListCustomDraw),
        win::OnNotify(IDC_LIST_FILES, NM_CUSTOMDRAW, &CStartupDlg::OnListCustomDraw),
        win::OnCommand(ID_HELP_ABOUT, &CStartupDlg::OnAboutUs),
        win::OnCommand(ID_FILE_RESTART_ADMIN, &CStartupDlg::OnRestartAsAdministrator),
        win::OnMessage(WM_INITMENUPOPUP, &CStartupDlg::OnInitMenuPopup),
        win::OnNotify(IDC_TREE_LOCATIONS, TVN_KEYDOWN, &CStartupDlg::OnTreeKeyDown),
        win::OnNotify(IDC_LIST_ENTRIES, win::kAnyCode, &CStartupDlg::OnListNotify),
        win::OnNotify(IDC_LIST_FILES, win::kAnyCode, &CStartupDlg::OnListNotify),
        win::OnMessage(WM_CONTEXTMENU, &CStartupDlg::OnContextMenu),
        win::OnCommand(IDC_EDIT_SEARCH, &CStartupDlg::OnSearchChange, EN_CHANGE),
        win::OnCommand(IDC_EDIT_SEARCH, &CStartupDlg::OnSearchFocus, EN_SETFOCUS),
        win::OnMessage(WM_DESTROY, &CStartupDlg::OnDestroy),
        win::OnNotify(IDC_TREE_LOCATIONS, NM_CUSTOMDRAW, &CStartupDlg::OnTreeCustomDraw),
        win::OnMessage(WM_SYSCOLORCHANGE, &CStartupDlg::OnSchemeChange),
        win::OnMessage(WM_SETTINGCHANGE, &CStartupDlg::OnSchemeChange),
        win::OnMessage(kWatchedChangeMessage, &CStartupDlg::OnWatchedChange),
        win::OnMessage(WM_TIMER, &CStartupDlg::OnTimer),
        win::OnCommand(IDC_BTN_DISABLEAGAIN, &CStartupDlg::OnDisableAgain, BN_CLICKED),
    };
    return table;
}

namespace {

// A timer's message comes only when no other message, painting included, waits: its first
// tick follows the first drawn frame.
// The watch's timer is 1 (ui/WatchedView.cpp).
constexpr UINT_PTR kAfterFirstFrameTimer = 2;

constexpr DWORD kEntryListStyles = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
constexpr DWORD kFolderListStyles = kEntryListStyles | LVS_EX_JUSTIFYCOLUMNS;

void InsertColumns(const win::ListView& list, std::span<const report::ListColumn> columns, UINT dpi)
{
    // Without redrawing the list does not lay out its scroll bars and header anew for each column.
    list.SetRedraw(false);
    for (size_t i = 0; i < columns.size(); ++i) {
        list.InsertColumn(static_cast<int>(i), report::Heading(columns[i].id), win::ScaleForDpi(columns[i].width, dpi),
                          LVCFMT_LEFT);
    }
    list.SetRedraw(true);
}

// The widths as they are now (the user may have dragged them), from one DPI to another.
void RescaleColumns(const win::ListView& list, UINT from, UINT to)
{
    list.SetRedraw(false);
    for (int i = 0; i < list.ColumnCount(); ++i) {
        list.SetColumnWidth(i, win::Rescale(list.ColumnWidth(i), from, to));
    }
    list.SetRedraw(true);
}

HFONT CreateArialFont(int height, BYTE pitchAndFamily)
{
    return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, L"Arial");
}

// A font of `tenthsOfPoint` as it is measured at `dpi`.
HFONT CreatePointFont(int tenthsOfPoint, const wchar_t* face, UINT dpi)
{
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(static_cast<int>(dpi), tenthsOfPoint, 720);
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy_s(font.lfFaceName, LF_FACESIZE, face, _TRUNCATE);
    return ::CreateFontIndirectW(&font);
}

// Gives the control a new font that `owner` then keeps; the font it had goes only once the
// control no longer uses it.
void GiveFont(const win::Window& control, win::UniqueFont& owner, HFONT font)
{
    win::UniqueFont fresh(font);
    control.SetFont(fresh.get());
    owner = std::move(fresh);
}

void GiveHeaderFont(const win::ListView& list, win::UniqueFont& owner, UINT dpi)
{
    GiveFont(win::Window(list.Header()), owner, CreatePointFont(150, L"Arial", dpi));
    // The list sizes its header from the header's font only when its own size changes (neither
    // a changed frame nor WM_SIZE will do under Wine): a pixel less and back.
    RECT rect{};
    ::GetWindowRect(list.Hwnd(), &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    constexpr UINT kResizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    ::SetWindowPos(list.Hwnd(), nullptr, 0, 0, width, std::max(height - 1, 0), kResizeOnly);
    ::SetWindowPos(list.Hwnd(), nullptr, 0, 0, width, height, kResizeOnly);
}

// The grey background (the system's in high-contrast mode) and the extended styles of a list.
void StyleList(const win::ListView& list, DWORD extendedStyles)
{
    const TextColours colours = ListColours(IsHighContrastOn());
    list.SetBackgroundColor(colours.background);
    list.SetTextBackgroundColor(colours.background);
    ::SendMessageW(list.Hwnd(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colours.text));
    list.SetExtendedStyle(~0u, extendedStyles);
}

} // namespace

CStartupDlg::CStartupDlg(HWND owner, std::wstring treePathAtStart)
    : win::DialogBase(IDD_STARTUPMANAGER_DIALOG, owner), m_treePathAtStart(std::move(treePathAtStart))
{
}

bool CStartupDlg::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    ++m_handlerDepth;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_handlerDepth};
    return win::DispatchTable(*this, MessageTable(), Hwnd(), message, wParam, lParam, result);
}

BOOL CStartupDlg::OnInitDialog()
{
    BindControls();
    SetUpSearch();
    m_remembered = ReadRememberedLook();
    m_dpi = win::DpiOf(Hwnd());
    m_layout.Capture(Hwnd(), m_dpi, win::TemplateSizeOf(IDD_STARTUPMANAGER_DIALOG).value_or(SIZE{}));
    // The last look's line stands above the lists from the start: they take their place below it.
    m_layout.Apply(Hwnd(), m_dpi);
    m_templateFont = reinterpret_cast<HFONT>(::SendMessageW(Hwnd(), WM_GETFONT, 0, 0));
    CreateCaptionFonts();
    // Undrawn while it grows, the tree lays itself out once instead of once a node.
    m_treeLocations.SetRedraw(false);
    locations::BuildLocationTree(m_treeLocations);
    m_treeLocations.SetRedraw(true);
    InitListColumns(m_listEntries, kEntryListStyles);
    InitListColumns(m_listFiles, kFolderListStyles);
    m_paintWarningColours = WarningColours(IsHighContrastOn());
    // One cache for both lists: a program named in both is verified once.
    m_publisherCache = entries::UserPublisherCache();
    m_entryRows.ShowPublishersIn(m_listEntries.Hwnd(), m_publisherCache);
    m_fileRows.ShowPublishersIn(m_listFiles.Hwnd(), m_publisherCache);
    CreateHeaderFonts();
    FitColumnsOnDividerDoubleClick(m_listEntries);
    FitColumnsOnDividerDoubleClick(m_listFiles);
    win::TakeOverDialogDpiScaling(Hwnd());
    if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {
        ::SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    ShowElevation();
    StartLastLook();
    // Last: the selection refreshes the view, which needs the lists set up.
    if (const HTREEITEM node = locations::FindTreeNode(m_treeLocations, NodePathAtStart())) {
        m_treeLocations.Select(node);
        m_treeLocations.EnsureVisible(node);
    }
    m_shown.EndFirst();
    // The start node has made its list's columns: the remembered widths are for them.
    ApplyRememberedColumns();
    ApplyRememberedSorts();
    if (!::GetEnvironmentVariableW(L"NOLT_NOWATCH", nullptr, 0)) StartWatch();
    ::SetTimer(Hwnd(), kAfterFirstFrameTimer, USER_TIMER_MINIMUM, nullptr);
    return TRUE;
}

INT_PTR CStartupDlg::OnTimer(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam != kAfterFirstFrameTimer) {
        return OnWatchTimer(wParam) ? TRUE : FALSE;
    }
    ::KillTimer(Hwnd(), kAfterFirstFrameTimer);
    StartCom();
    return TRUE;
}

void CStartupDlg::StartCom()
{
    if (!m_com) {
        m_com.emplace();
    }
}

void CStartupDlg::BindControls()
{
    m_staticTitle.Attach(Item(IDC_STATIC_TITLE));
    m_staticSubtitle.Attach(Item(IDC_STATIC_SUBTITLE));
    m_subtitle = m_staticSubtitle.Text();
    m_treeLocations.Attach(Item(IDC_TREE_LOCATIONS));
    m_listEntries.Attach(Item(IDC_LIST_ENTRIES));
    m_listFiles.Attach(Item(IDC_LIST_FILES));
    m_btnRemove.Attach(Item(IDC_BTN_REMOVE));
    m_btnAddNew.Attach(Item(IDC_BTN_ADDNEW));
    m_staticUnreadable.Attach(Item(IDC_STATIC_UNREADABLE));
    m_staticWriteBack.Attach(Item(IDC_STATIC_WRITEBACK));
    m_btnDisableAgain.Attach(Item(IDC_BTN_DISABLEAGAIN));
    m_staticSinceLastLook.Attach(Item(IDC_STATIC_SINCELASTLOOK));
    CreateShowRemovedLink();
}

void CStartupDlg::CreateCaptionFonts()
{
    GiveFont(m_staticTitle, m_fontTitle, CreateArialFont(win::ScaleForDpi(20, m_dpi), FF_SWISS));
    GiveFont(win::Window(Item(IDC_STATIC_SUBTITLE)), m_fontSubtitle, CreateArialFont(win::ScaleForDpi(10, m_dpi), 0));
}

// After the lists' own font: a list hands the font it is given on to its header.
void CStartupDlg::CreateHeaderFonts()
{
    GiveHeaderFont(m_listEntries, m_fontEntryHeader, m_dpi);
    GiveHeaderFont(m_listFiles, m_fontFilesHeader, m_dpi);
}

// High contrast turned on or off, or the system's colours changed: the lists follow.
INT_PTR CStartupDlg::OnSchemeChange(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    StyleList(m_listEntries, kEntryListStyles);
    StyleList(m_listFiles, kFolderListStyles);
    m_paintWarningColours = WarningColours(IsHighContrastOn());
    ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return FALSE;
}

LRESULT CStartupDlg::OnTreeCustomDraw(NMHDR& header)
{
    auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // Without the focus the tree draws its selection near-white (Wine, classic themes):
        // a user reading the list cannot see which location it shows.
        const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
        if (item == nullptr || item != m_treeLocations.Selection() || ::GetFocus() == header.hwndFrom) {
            return CDRF_DODEFAULT;
        }
        COLORREF background = TreeView_GetBkColor(header.hwndFrom);
        if (background == CLR_NONE) {
            background = ::GetSysColor(COLOR_WINDOW);
        }
        const TextColours colours = UnfocusedTreeSelection(background);
        draw.clrText = colours.text;
        draw.clrTextBk = colours.background;
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// The list that shows the start node gets that node's columns at once, as showing it would
// make them: made again then, each column would cost a header item deleted and one inserted
// (about 0.3 ms apiece under Wine).
void CStartupDlg::InitListColumns(win::VirtualListView& list, DWORD extendedStyles)
{
    ListedRows& rows = RowsOf(list);
    const locations::Node* start = locations::FindNode(NodePathAtStart());
    NodeListing listing = start != nullptr ? ListingOf(*start) : NodeListing{};
    const bool shownAtStart = start != nullptr && listing.onEntriesList == (&list == &m_listEntries);
    if (shownAtStart) {
        rows.SetColumns(std::move(listing.columns));
    }
    InsertColumns(list, rows.Columns(), m_dpi);
    if (shownAtStart) {
        GiveGrowthToStretchColumn(list);
    }
    StyleList(list, extendedStyles);
}

void CStartupDlg::GiveDialogFont()
{
    win::UniqueFont scaled;
    if (m_dpi != m_layout.Dpi() && m_templateFont != nullptr) {
        LOGFONTW description{};
        ::GetObjectW(m_templateFont, sizeof(description), &description);
        description.lfHeight = win::Rescale(description.lfHeight, m_layout.Dpi(), m_dpi);
        scaled.reset(::CreateFontIndirectW(&description));
    }
    const HFONT font = scaled ? scaled.get() : m_templateFont;
    for (HWND child = ::GetWindow(Hwnd(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id != IDC_STATIC_TITLE && id != IDC_STATIC_SUBTITLE) {
            win::Window(child).SetFont(font);
        }
    }
    // The font the controls had goes only now that none of them uses it.
    m_fontDialog = std::move(scaled);
}

INT_PTR CStartupDlg::OnSize(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam != SIZE_MINIMIZED) {
        m_layout.Apply(Hwnd(), m_dpi);
        if (m_columnsFollowWindow) {
            m_entriesStretch.Follow(m_listEntries, m_entryRows.Columns(), m_dpi);
            m_filesStretch.Follow(m_listFiles, m_fileRows.Columns(), m_dpi);
        }
    }
    return FALSE;
}

void CStartupDlg::GiveGrowthToStretchColumn(const win::VirtualListView& list)
{
    const StretchColumn& stretch = &list == &m_listFiles ? m_filesStretch : m_entriesStretch;
    stretch.GiveGrowth(list, RowsOf(list).Columns(), m_layout.WidthGrowth(Hwnd(), m_dpi));
}

void CStartupDlg::FollowWindowWithColumns(bool follow)
{
    m_columnsFollowWindow = follow;
    if (follow) {
        m_entriesStretch.Rebase(m_listEntries);
        m_filesStretch.Rebase(m_listFiles);
    }
}

INT_PTR CStartupDlg::OnGetMinMaxInfo(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam)
{
    // The first ones come while the window is made, before there is a layout to ask.
    if (m_layout.IsCaptured()) {
        const SIZE smallest = m_layout.MinimumWindowSize(m_dpi);
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        // At a high DPI the template's size may pass the screen: the smallest window is then the
        // work area, or the maximised window would stand past it with its last columns.
        const RECT area = win::WorkAreaOf(Hwnd());
        limits.ptMinTrackSize = {std::min(smallest.cx, area.right - area.left), std::min(smallest.cy, area.bottom - area.top)};
    }
    return FALSE;
}

// The dialog manager leaves this dialog alone (TakeOverDialogDpiScaling); Wine 8 sends no
// such message at all. See docs/DPI.md for who rescales what.
INT_PTR CStartupDlg::OnDpiChanged(UINT /*message*/, WPARAM wParam, LPARAM lParam)
{
    const UINT dpi = LOWORD(wParam);
    if (dpi == 0 || dpi == m_dpi) {
        return TRUE;
    }
    const UINT previous = std::exchange(m_dpi, dpi);
    GiveDialogFont();
    CreateCaptionFonts();
    CreateHeaderFonts();
    RescaleColumns(m_listEntries, previous, m_dpi);
    RescaleColumns(m_listFiles, previous, m_dpi);
    FollowWindowWithColumns(false);
    RECT before{};
    ::GetClientRect(Hwnd(), &before);
    const RECT& place = *reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(Hwnd(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    ::GetClientRect(Hwnd(), &after);
    // No WM_SIZE came when the client area kept its size, yet the controls have other places.
    if (::EqualRect(&before, &after)) {
        m_layout.Apply(Hwnd(), m_dpi);
    }
    FollowWindowWithColumns(true);
    return TRUE;
}

INT_PTR CStartupDlg::OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto dc = reinterpret_cast<HDC>(wParam);
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    const bool captionBand =
        id == IDC_STATIC_TITLE || (id == IDC_STATIC_SUBTITLE && message == WM_CTLCOLORSTATIC);
    if (!captionBand) {
        return FALSE; // the dialog's default look
    }
    // Filling the dialog's client rectangle is clipped to the label: the whole label is salmon.
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    const TextColours colours = CaptionColours(IsHighContrastOn());
    ::SetBkColor(dc, colours.background);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ::SetTextColor(dc, colours.text);
    return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
}

void CStartupDlg::OnCancelButton()
{
    Finish();
}

void CStartupDlg::SetCommandState(const locations::Node& node) const
{
    HMENU menu = ::GetMenu(Hwnd());
    const bool enabledView = node.side != locations::Side::Disabled;
    const bool disabledView = node.side != locations::Side::Enabled;
    // A node whose every leaf refuses a change (the read-only places) greys it; why is said
    // above the list.
    const auto state = [&node](bool onThisSide, locations::Change change) {
        return MF_BYCOMMAND | (onThisSide && locations::AnyLeafTakes(node, change) ? MF_ENABLED : MF_GRAYED);
    };
    ::EnableMenuItem(menu, ID_EDIT_DISABLE, state(enabledView, locations::Change::Disable));
    // Packaged apps' tasks are enabled where they are listed, on the enabled side.
    ::EnableMenuItem(menu, ID_EDIT_ENABLE,
                     state(disabledView || locations::AnyLeafSwitchedInPlace(node), locations::Change::Enable));
    // Remove takes live values, stored lines and files alike.
    ::EnableMenuItem(menu, ID_EDIT_REMOVE, state(true, locations::Change::Remove));
    ::EnableMenuItem(menu, ID_EDIT_EDIT, state(enabledView, locations::Change::Edit));
    ::EnableMenuItem(menu, ID_EDIT_ALLOW, state(enabledView, locations::Change::Allow));
    m_btnRemove.Enable(locations::AnyLeafTakes(node, locations::Change::Remove));
    m_btnAddNew.Enable(enabledView);
}

const win::VirtualListView* CStartupDlg::ShownList() const
{
    if (m_listEntries.IsVisible()) {
        return &m_listEntries;
    }
    return m_listFiles.IsVisible() ? &m_listFiles : nullptr;
}

int CStartupDlg::Tell(const std::wstring& text, UINT type) const
{
    return win::UserPrompts().Message(Hwnd(), text, kMessageCaption, type);
}

ListedRows& CStartupDlg::RowsOf(const win::VirtualListView& list)
{
    return &list == &m_listFiles ? m_fileRows : m_entryRows;
}

entries::Rows CStartupDlg::SelectedRows(const win::VirtualListView& list)
{
    // A command refreshes the view while it holds these: they must not keep the text of the
    // store as it was read before the command changed it.
    return entries::WithOwnText(RowsOf(list).At(list.SelectedIndices()));
}
