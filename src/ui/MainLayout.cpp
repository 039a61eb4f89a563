// The main dialog's layout: a table of which edges of each control follow the window's growth.
#include "ui/MainLayout.h"

#include "res/resource.h"
#include "win/Dpi.h"

#include <algorithm>
#include <array>

namespace {

using Anchor = MainLayout::Anchor;
using Share = MainLayout::Share;
using enum MainLayout::Share;

// The caption band stretches; the tree grows in height; the lists take the width and height
// that the window gains; the buttons move down with the bottom edge and sideways by half the
// gain, which keeps them where they are under the lists' centre.
constexpr std::array<Anchor, 15> kAnchors{{
    {IDC_STATIC_TITLE, Stays, Whole, Stays, Stays},
    {IDC_STATIC_SUBTITLE, Stays, Whole, Stays, Stays},
    {IDC_TREE_LOCATIONS, Stays, Stays, Stays, Whole},
    {IDC_LIST_ENTRIES, Stays, Whole, Stays, Whole},
    {IDC_LIST_FILES, Stays, Whole, Stays, Whole},
    {IDC_STATIC_UNREADABLE, Stays, Whole, Stays, Whole},
    {IDC_EDIT_SEARCH, Stays, Whole, Stays, Stays},
    {IDC_STATIC_SEARCHCOUNT, Whole, Whole, Stays, Stays},
    {IDC_STATIC_SINCELASTLOOK, Stays, Whole, Stays, Stays},
    {IDC_LINK_SHOWREMOVED, Whole, Whole, Stays, Stays},
    {IDC_STATIC_WRITEBACK, Stays, Whole, Stays, Stays},
    {IDC_BTN_DISABLEAGAIN, Whole, Whole, Stays, Stays},
    {IDC_BTN_REMOVE, Half, Half, Whole, Whole},
    {IDC_BTN_ADDNEW, Half, Half, Whole, Whole},
    {IDC_BTN_CANCEL, Half, Half, Whole, Whole},
}};

// Lines that stand above the lists only while they have something to say, in the order they
// stack: the template places each at the lists' top, and each one shown moves the lines after
// it and the lists' tops down by its height.
constexpr std::array<std::array<int, 2>, 2> kLinesAboveLists{{
    {IDC_STATIC_SINCELASTLOOK, IDC_LINK_SHOWREMOVED},
    {IDC_STATIC_WRITEBACK, IDC_BTN_DISABLEAGAIN},
}};
// What the lines push down: the lists and what stands in their place.
constexpr std::array<int, 3> kBelowLines{IDC_LIST_ENTRIES, IDC_LIST_FILES, IDC_STATIC_UNREADABLE};
constexpr int kLineGap = 3;  // pixels at 96 DPI between a line and what follows it

bool IsShownStyle(HWND dialog, int id) noexcept
{
    return (::GetWindowLongW(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

LONG Moved(LONG edge, Share share, LONG growth) noexcept
{
    return edge + growth * share / 2;
}

SIZE SizeOf(const RECT& rect) noexcept
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

void MainLayout::Capture(HWND dialog, UINT dpi, SIZE templateSize)
{
    m_places.clear();
    for (const Anchor& anchor : kAnchors) {
        const HWND control = ::GetDlgItem(dialog, anchor.id);
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_places.push_back({&anchor, rect});
    }
    RECT client{};
    ::GetClientRect(dialog, &client);
    RECT full{0, 0, templateSize.cx, templateSize.cy};
    ::MapDialogRect(dialog, &full);
    m_client = {std::max(client.right, full.right), std::max(client.bottom, full.bottom)};
    RECT window{};
    ::GetWindowRect(dialog, &window);
    m_window = {SizeOf(window).cx + m_client.cx - client.right, SizeOf(window).cy + m_client.cy - client.bottom};
    m_dpi = dpi;
}

RECT MainLayout::ScaledRect(const RECT& rect, UINT dpi) const noexcept
{
    return {win::Rescale(rect.left, m_dpi, dpi), win::Rescale(rect.top, m_dpi, dpi),
            win::Rescale(rect.right, m_dpi, dpi), win::Rescale(rect.bottom, m_dpi, dpi)};
}

void MainLayout::Apply(HWND dialog, UINT dpi) const
{
    if (!IsCaptured()) {
        return;
    }
    RECT client{};
    ::GetClientRect(dialog, &client);
    const LONG growX = client.right - win::Rescale(m_client.cx, m_dpi, dpi);
    const LONG growY = client.bottom - win::Rescale(m_client.cy, m_dpi, dpi);

    const LinesDown down = LinesShown(dialog, dpi);
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(m_places.size()));
    for (const Place& place : m_places) {
        if (moves == nullptr) {
            break;
        }
        const Anchor& anchor = *place.anchor;
        const RECT base = ScaledRect(place.rect, dpi);
        RECT rect{Moved(base.left, anchor.left, growX), Moved(base.top, anchor.top, growY),
                  Moved(base.right, anchor.right, growX), Moved(base.bottom, anchor.bottom, growY)};
        if (const auto line = down.lines.find(anchor.id); line != down.lines.end()) {
            ::OffsetRect(&rect, 0, line->second);
        } else if (std::find(kBelowLines.begin(), kBelowLines.end(), anchor.id) != kBelowLines.end()) {
            rect.top = std::min(rect.top + down.lists, rect.bottom);
        }
        // Copied bits would keep what a button drew at its old place; it draws itself anew.
        moves = ::DeferWindowPos(moves, ::GetDlgItem(dialog, anchor.id), nullptr, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    if (moves != nullptr) {
        ::EndDeferWindowPos(moves);
    }
    // A centred label draws its text anew only where it grew: redraw all of the band. A list
    // that narrows leaves its border beside the header as the header drew it (Wine): redraw
    // its frame and header too.
    for (const int id : {IDC_STATIC_TITLE, IDC_STATIC_SUBTITLE, IDC_LIST_ENTRIES, IDC_LIST_FILES}) {
        ::RedrawWindow(::GetDlgItem(dialog, id), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

MainLayout::LinesDown MainLayout::LinesShown(HWND dialog, UINT dpi) const
{
    LinesDown down;
    const auto placeOf = [this](int id) {
        return std::find_if(m_places.begin(), m_places.end(), [id](const Place& place) { return place.anchor->id == id; });
    };
    const LONG listsTop = ScaledRect(placeOf(IDC_LIST_ENTRIES)->rect, dpi).top;
    for (const auto& line : kLinesAboveLists) {
        LONG bottom = listsTop;
        for (const int id : line) {
            down.lines[id] = down.lists;
            bottom = std::max(bottom, ScaledRect(placeOf(id)->rect, dpi).bottom);
        }
        if (IsShownStyle(dialog, line.front())) {
            down.lists += bottom - listsTop + win::ScaleForDpi(kLineGap, dpi);
        }
    }
    return down;
}

LONG MainLayout::WidthGrowth(HWND dialog, UINT dpi) const noexcept
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    return IsCaptured() ? client.right - win::Rescale(m_client.cx, m_dpi, dpi) : 0;
}

SIZE MainLayout::MinimumWindowSize(UINT dpi) const noexcept
{
    return {win::Rescale(m_window.cx, m_dpi, dpi), win::Rescale(m_window.cy, m_dpi, dpi)};
}
