// Thin control views: the messages that need more than one line.
#include "win/Controls.h"

#include "win/GrowingBuffer.h"

#include <algorithm>
#include <vector>

namespace win {

std::wstring Window::Text() const
{
    const int length = ::GetWindowTextLengthW(m_hwnd);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

HBITMAP Static::SetBitmap(HBITMAP bitmap) const noexcept
{
    return reinterpret_cast<HBITMAP>(Send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP Static::Bitmap() const noexcept
{
    return reinterpret_cast<HBITMAP>(Send(STM_GETIMAGE, IMAGE_BITMAP));
}

int ComboBox::InsertString(int position, const std::wstring& text) const noexcept
{
    return static_cast<int>(Send(CB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str())));
}

int ComboBox::SelectString(int start, const std::wstring& text) const noexcept
{
    return static_cast<int>(Send(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text.c_str())));
}

std::wstring ComboBox::ItemText(int index) const
{
    const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR || length <= 0) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

HTREEITEM TreeView::InsertItem(HTREEITEM parent, HTREEITEM after, const std::wstring& text, LPARAM data) const noexcept
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

LPARAM TreeView::ItemData(HTREEITEM item) const noexcept
{
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = item;
    return Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) != FALSE ? read.lParam : -1;
}

bool TreeView::IsExpanded(HTREEITEM item) const noexcept
{
    return (Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

namespace {

// A control that fills every buffer it is given (a broken or hostile one) stops the growth
// here; its text is then cut, and the debug output says so.
constexpr Growth ItemTextGrowth(const wchar_t* control, size_t firstRoom)
{
    return {control, firstRoom, size_t{1} << 21, 9, 4};
}

// A control copies what fits and its zero: a text that leaves no room over may be longer.
Fit CopiedAnswer(size_t copied, size_t room)
{
    return copied + 1 < room ? Fit::Fits() : Fit::TooSmall();
}

} // namespace

// Tree labels have no length query: the buffer grows until the text fits.
std::wstring TreeView::ItemText(HTREEITEM item) const
{
    std::wstring text;
    const DWORD error = GrowUntilItFits(ItemTextGrowth(L"win::TreeView::ItemText", 256), [&](size_t room) {
        std::vector<wchar_t> buffer(room, L'\0');
        TVITEMW tvItem{};
        tvItem.mask = TVIF_TEXT;
        tvItem.hItem = item;
        tvItem.pszText = buffer.data();
        tvItem.cchTextMax = static_cast<int>(room);
        if (Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvItem)) == FALSE) {
            return Fit::Failed(ERROR_INVALID_PARAMETER);
        }
        // The control may answer with a pointer to its own text instead of a copy.
        text = tvItem.pszText;
        return CopiedAnswer(text.size(), room);
    });
    // ERROR_MORE_DATA: cut at the bound, which the debug output reports.
    return error == 0 || error == ERROR_MORE_DATA ? text : std::wstring();
}

int ListView::InsertColumn(int index, const std::wstring& heading, int width, int format) const noexcept
{
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    column.iSubItem = index;
    return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

int ListView::ColumnCount() const noexcept
{
    return static_cast<int>(::SendMessageW(Header(), HDM_GETITEMCOUNT, 0, 0));
}

std::wstring ListView::ColumnHeading(int index) const
{
    std::vector<wchar_t> buffer(512, L'\0');
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer.data();
    column.cchTextMax = static_cast<int>(buffer.size());
    if (Send(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) == FALSE) {
        return {};
    }
    return column.pszText;
}

// LVM_GETITEMTEXT returns the number of characters copied; a full buffer may mean more.
std::wstring ListView::ItemText(int item, int column) const
{
    std::wstring buffer;
    size_t copied = 0;
    static_cast<void>(GrowUntilItFits(ItemTextGrowth(L"win::ListView::ItemText", 512), [&](size_t room) {
        buffer.assign(room, L'\0');
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = buffer.data();
        cell.cchTextMax = static_cast<int>(room);
        copied = static_cast<size_t>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell)));
        return CopiedAnswer(copied, room);
    }));
    // Nothing fails here but the bound: the text is then cut, and the debug output says so.
    buffer.resize(std::min(copied, buffer.size() - 1));
    return buffer;
}

void ListView::SetSelected(int item, bool selected) const noexcept
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

int ListView::HitTest(POINT clientPoint) const noexcept
{
    LVHITTESTINFO hit{};
    hit.pt = clientPoint;
    return static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

std::optional<RECT> ListView::ItemRect(int item, int part) const noexcept
{
    RECT place{};
    place.left = part;
    if (item < 0 || Send(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&place)) == FALSE) {
        return std::nullopt;
    }
    return place;
}

void ListView::ScrollToLeft() const noexcept
{
    // In report view LVM_SCROLL moves by pixels, as the scroll bar counts.
    const int position = ::GetScrollPos(Hwnd(), SB_HORZ);
    if (position != 0) {
        Send(LVM_SCROLL, static_cast<WPARAM>(-position), 0);
    }
}

} // namespace win
