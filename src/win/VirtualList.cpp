// The virtual list: rows in one vector, cells handed to the control on request, sorting.
#include "win/VirtualList.h"

#include "win/Text.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <numeric>

namespace win {

namespace {

// A list view draws a cell's text this far from either edge of the cell.
constexpr int kCellTextMargin = 6;

void SetItemState(HWND list, int item, UINT mask, UINT state) noexcept
{
    LVITEMW change{};
    change.stateMask = mask;
    change.state = state;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

// The order of the rows sorted by one column, as indices of the rows before the sort.
std::vector<size_t> SortedOrder(ListSource& rows, size_t column, bool ascending)
{
    std::vector<std::string> keys;
    keys.reserve(rows.RowCount());
    for (size_t row = 0; row < rows.RowCount(); ++row) {
        keys.push_back(LogicalSortKey(rows.CellText(row, column)));
    }
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](size_t a, size_t b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return order;
}

} // namespace

void VirtualListView::SetSource(ListSource& source)
{
    m_source = &source;
    // Emptying drops the selection at once, where unselecting costs a round of notifications
    // a row; without a selection it would only lay the list out once more.
    if (Send(LVM_GETSELECTEDCOUNT) > 0) {
        Send(LVM_DELETEALLITEMS);
    } else if (const int focused = FocusedIndex(); focused >= 0) {
        SetItemState(Hwnd(), focused, LVIS_FOCUSED, 0);
    }
    // The count alone fills the list: no row is inserted, whatever their number.
    Send(LVM_SETITEMCOUNT, m_source->RowCount(), 0);
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

std::wstring VirtualListView::Cell(size_t row, size_t column) const
{
    return row < RowCount() ? m_source->CellText(row, column) : std::wstring();
}

std::uint32_t VirtualListView::Flags(size_t row) const
{
    return row < RowCount() ? m_source->RowFlags(row) : 0;
}

std::vector<size_t> VirtualListView::SelectedIndices() const
{
    std::vector<size_t> selected;
    for (int item = NextSelected(-1); item >= 0; item = NextSelected(item)) {
        selected.push_back(static_cast<size_t>(item));
    }
    return selected;
}

int VirtualListView::FocusedIndex() const noexcept
{
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void VirtualListView::SelectAll() const noexcept
{
    SetItemState(Hwnd(), -1, LVIS_SELECTED, LVIS_SELECTED);
}

void VirtualListView::SelectOnly(int row) const noexcept
{
    SetItemState(Hwnd(), -1, LVIS_SELECTED, 0);
    SetItemState(Hwnd(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void VirtualListView::SortBy(int column, bool ascending)
{
    if (column < 0 || m_source == nullptr) {
        return;
    }
    const std::vector<size_t> order = SortedOrder(*m_source, static_cast<size_t>(column), ascending);
    std::vector<size_t> newIndexOf(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        newIndexOf[order[position]] = position;
    }
    m_source->Reorder(order);

    const std::vector<size_t> selectedBefore = SelectedIndices();
    std::vector<size_t> selectedAfter;
    selectedAfter.reserve(selectedBefore.size());
    for (size_t old : selectedBefore) {
        if (old < newIndexOf.size()) {
            selectedAfter.push_back(newIndexOf[old]);
        }
    }
    std::sort(selectedAfter.begin(), selectedAfter.end());
    const int focused = FocusedIndex();
    std::optional<size_t> focusedAfter;
    if (focused >= 0 && static_cast<size_t>(focused) < newIndexOf.size()) {
        focusedAfter = newIndexOf[static_cast<size_t>(focused)];
    }
    RestoreSelection(selectedBefore, selectedAfter, focusedAfter);
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

// Only the rows whose state changes are told, and none is drawn on its own: under Wine every
// state set costs a round of notifications and drawing, and a whole selection that stays
// selected costs nothing.
void VirtualListView::RestoreSelection(const std::vector<size_t>& selectedBefore,
                                       const std::vector<size_t>& selectedAfter,
                                       std::optional<size_t> focusedAfter) const noexcept
{
    SetRedraw(false);
    std::vector<size_t> leaving;
    std::set_difference(selectedBefore.begin(), selectedBefore.end(), selectedAfter.begin(), selectedAfter.end(),
                        std::back_inserter(leaving));
    std::vector<size_t> coming;
    std::set_difference(selectedAfter.begin(), selectedAfter.end(), selectedBefore.begin(), selectedBefore.end(),
                        std::back_inserter(coming));
    for (size_t row : leaving) {
        SetItemState(Hwnd(), static_cast<int>(row), LVIS_SELECTED, 0);
    }
    for (size_t row : coming) {
        SetItemState(Hwnd(), static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
    }
    if (focusedAfter) {
        SetItemState(Hwnd(), static_cast<int>(*focusedAfter), LVIS_FOCUSED, LVIS_FOCUSED);
        Send(LVM_ENSUREVISIBLE, *focusedAfter, FALSE);
    }
    SetRedraw(true);
}

void VirtualListView::ShowSortArrow(int column, bool ascending) const noexcept
{
    const HWND header = Header();
    const int columns = ColumnCount();
    for (int i = 0; i < columns; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const int before = item.fmt;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column) {
            item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        }
        // Under Wine each item set lays the header out and draws it again: only changes are told.
        if (item.fmt != before) {
            ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
    }
}

std::optional<VirtualListView::SortArrow> VirtualListView::ShownSortArrow() const noexcept
{
    const int columns = ColumnCount();
    for (int i = 0; i < columns; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if ((item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0) {
            return SortArrow{i, (item.fmt & HDF_SORTUP) != 0};
        }
    }
    return std::nullopt;
}

bool VirtualListView::AnswerDataRequest(NMHDR& header, LRESULT& answer) const
{
    answer = 0;
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header).item);
        return true;
    case LVN_ODFINDITEMW:
        answer = FindByPrefix(reinterpret_cast<NMLVFINDITEMW&>(header));
        return true;
    case LVN_GETINFOTIPW:
        AnswerInfoTip(reinterpret_cast<NMLVGETINFOTIPW&>(header));
        return true;
    case LVN_DELETEALLITEMS:
        answer = TRUE; // the rows hold nothing to free: no notification a row
        return true;
    default:
        return false;
    }
}

void VirtualListView::FillDisplayInfo(LVITEMW& item) const
{
    if (item.iItem < 0) {
        return;
    }
    const auto row = static_cast<size_t>(item.iItem);
    if ((item.mask & LVIF_PARAM) != 0) {
        item.lParam = static_cast<LPARAM>(Flags(row));
    }
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    const std::wstring text = Cell(row, static_cast<size_t>(item.iSubItem));
    wcsncpy_s(item.pszText, static_cast<size_t>(item.cchTextMax), text.c_str(), _TRUNCATE);
}

// Type-ahead: Wine asks with LVFI_PARTIAL alone, without LVFI_STRING, so any request with a
// text is a search for the first row, from the start row on, whose name begins with it.
int VirtualListView::FindByPrefix(const NMLVFINDITEMW& find) const
{
    const LVFINDINFOW& what = find.lvfi;
    if ((what.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || what.psz == nullptr || RowCount() == 0) {
        return -1;
    }
    const std::wstring_view text(what.psz);
    const bool partial = (what.flags & LVFI_PARTIAL) != 0;
    const size_t count = RowCount();
    const size_t start = find.iStart >= 0 && static_cast<size_t>(find.iStart) < count ? static_cast<size_t>(find.iStart) : 0;
    const size_t tries = (what.flags & LVFI_WRAP) != 0 || start == 0 ? count : count - start;
    for (size_t step = 0; step < tries; ++step) {
        const size_t row = (start + step) % count;
        const std::wstring name = Cell(row, 0);
        if (partial ? StartsWithNoCase(name, text) : EqualsNoCase(name, text)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

std::optional<std::wstring> VirtualListView::CutCellTextAt(POINT clientPoint) const
{
    LVHITTESTINFO hit{};
    hit.pt = clientPoint;
    Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem < 0 || hit.iSubItem < 0) {
        return std::nullopt;
    }
    const std::wstring text = Cell(static_cast<size_t>(hit.iItem), static_cast<size_t>(hit.iSubItem));
    if (text.empty()) {
        return std::nullopt;
    }
    RECT cell{};
    cell.top = hit.iSubItem;
    cell.left = LVIR_LABEL;
    if (Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&cell)) == FALSE) {
        return std::nullopt;
    }
    const int textWidth = static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (textWidth + 2 * kCellTextMargin <= cell.right - cell.left) {
        return std::nullopt;
    }
    return text;
}

// The notification names no cell (its sub-item is always 0): the cell is the one under the
// cursor. A cell shown whole gets no tip.
void VirtualListView::AnswerInfoTip(NMLVGETINFOTIPW& tip) const
{
    if (tip.pszText == nullptr || tip.cchTextMax <= 0) {
        return;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(Hwnd(), &cursor);
    const std::optional<std::wstring> text = CutCellTextAt(cursor);
    wcsncpy_s(tip.pszText, static_cast<size_t>(tip.cchTextMax), text ? text->c_str() : L"", _TRUNCATE);
}

} // namespace win
