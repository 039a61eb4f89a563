// Column widths measured from the text a column shows, and the column that takes the growth.
#include "ui/ColumnWidths.h"

#include "win/Dpi.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace {

// The list view leaves room beside a cell's text, and the header beside a heading and its sort
// arrow; both measured at 96 DPI with room to spare, as the themes differ.
constexpr int kCellPadding = 14;
constexpr int kHeadingPadding = 14;
constexpr int kSortArrowRoom = 18;
// A column that gives up width keeps at least this much of it.
constexpr int kNarrowestStretch = 40;

class FontDc {
public:
    explicit FontDc(HWND window) noexcept
        : m_window(window), m_dc(::GetDC(window)),
          m_previous(::SelectObject(m_dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0))))
    {
    }
    ~FontDc()
    {
        ::SelectObject(m_dc, m_previous);
        ::ReleaseDC(m_window, m_dc);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;

    [[nodiscard]] int WidthOf(const std::wstring& text) const noexcept
    {
        SIZE size{};
        ::GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND m_window;
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The header is subclassed, not the list: every cell the list is asked for would pass through
// a list's subclass, which under Wine made reading 100,000 rows thirty times slower.
LRESULT CALLBACK FitOnDividerDoubleClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                         DWORD_PTR data)
{
    if (message == WM_LBUTTONDBLCLK) {
        HDHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::SendMessageW(window, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if ((hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0 && hit.iItem >= 0) {
            auto& list = *reinterpret_cast<win::VirtualListView*>(data);
            list.SetColumnWidth(hit.iItem, FittedColumnWidth(list, hit.iItem));
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, &FitOnDividerDoubleClick, 0);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

int FittedColumnWidth(const win::VirtualListView& list, int column)
{
    const UINT dpi = win::DpiOf(list.Hwnd());
    int widest = 0;
    {
        const FontDc cells(list.Hwnd());
        for (size_t row = 0; row < list.RowCount(); ++row) {
            widest = std::max(widest, cells.WidthOf(list.Cell(row, static_cast<size_t>(column))));
        }
    }
    widest += win::ScaleForDpi(kCellPadding, dpi);
    const FontDc headings(list.Header());
    const int heading = headings.WidthOf(list.ColumnHeading(column)) +
                        win::ScaleForDpi(kHeadingPadding + kSortArrowRoom, dpi);
    return std::max(widest, heading);
}

void FitColumnsOnDividerDoubleClick(win::VirtualListView& list)
{
    ::SetWindowSubclass(list.Header(), &FitOnDividerDoubleClick, 0, reinterpret_cast<DWORD_PTR>(&list));
}

namespace {

// The outer width: a scroll bar that comes and goes with the rows changes no column.
LONG WidthOf(const win::ListView& list) noexcept
{
    RECT rect{};
    ::GetWindowRect(list.Hwnd(), &rect);
    return rect.right - rect.left;
}

} // namespace

void StretchColumn::Rebase(const win::ListView& list) noexcept
{
    m_listWidth = WidthOf(list);
}

int StretchColumn::IndexIn(std::span<const report::ListColumn> columns) const noexcept
{
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [this](const report::ListColumn& column) { return column.id == m_id; });
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}

void StretchColumn::Follow(const win::ListView& list, std::span<const report::ListColumn> columns, UINT dpi) noexcept
{
    const LONG now = WidthOf(list);
    const int column = IndexIn(columns);
    if (m_listWidth < 0 || now == m_listWidth || column < 0) {
        m_listWidth = now;
        return;
    }
    const LONG change = now - std::exchange(m_listWidth, now);
    const int width = list.ColumnWidth(column);
    const int floor = std::min(width, win::ScaleForDpi(kNarrowestStretch, dpi));
    list.SetColumnWidth(column, std::max(floor, static_cast<int>(width + change)));
}

void StretchColumn::GiveGrowth(const win::ListView& list, std::span<const report::ListColumn> columns,
                               LONG growth) const noexcept
{
    const int column = IndexIn(columns);
    if (column >= 0 && growth > 0) {
        list.SetColumnWidth(column, list.ColumnWidth(column) + static_cast<int>(growth));
    }
}
