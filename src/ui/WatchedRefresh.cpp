// Keeping a list's selection, focus and scroll across a refresh the user did not ask for.
#include "ui/WatchedRefresh.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// What a reader gives a row, without what is looked up late.
bool SameAsRead(const entries::Row& a, const entries::Row& b)
{
    // The time counts as well as the state: an item switched on and off again between two readings
    // is a difference.
    const auto sameSwitch = [](const locations::StartupSwitch& x, const locations::StartupSwitch& y) {
        return x.state == y.state && ::CompareFileTime(&x.offSince, &y.offSince) == 0;
    };
    // Location and name are not compared, because SameRows has already paired the two rows by
    // them. A row of another kind under the same identity gives a null `other` and counts as
    // changed.
    if (const auto* entry = std::get_if<entries::EntryRow>(&a)) {
        const auto* other = std::get_if<entries::EntryRow>(&b);
        return other != nullptr && std::tie(entry->command, entry->type, entry->alsoOnOtherSide) ==
                                       std::tie(other->command, other->type, other->alsoOnOtherSide) &&
               sameSwitch(entry->startupSwitch, other->startupSwitch);
    }
    const auto& file = std::get<entries::FileRow>(a);
    const auto* other = std::get_if<entries::FileRow>(&b);
    return other != nullptr && file.path == other->path && sameSwitch(file.startupSwitch, other->startupSwitch);
}

std::map<RowIdentity, int> ShownPlaces(const ListedRows& rows)
{
    std::map<RowIdentity, int> places;
    for (size_t row = 0; row < rows.RowCount(); ++row) {
        // Should two rows share an identity, emplace keeps the first, so the upper one is found.
        places.emplace(IdentityOf(rows.ShownAsRead(row)), static_cast<int>(row));
    }
    return places;
}

int HorizontalScroll(HWND list)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    return ::GetScrollInfo(list, SB_HORZ, &info) ? info.nPos : 0;
}

} // namespace

// The location counts by address, so rows of two readings match only when both refer to the same
// location object. The name is copied and outlives the row.
RowIdentity IdentityOf(const entries::Row& row)
{
    return {&entries::LocationOf(row), std::wstring(entries::NameOf(row))};
}

// Must run before the rows are replaced. It keeps identities rather than indexes, because a new
// reading can move rows; the top index is kept too, in case the top row itself disappears.
ListStand StandOf(const win::VirtualListView& list, const ListedRows& rows)
{
    ListStand stand;
    for (const size_t row : list.SelectedIndices()) {
        if (row < rows.RowCount()) {
            stand.selected.push_back(IdentityOf(rows.ShownAsRead(row)));
        }
    }
    if (const int focused = list.FocusedIndex(); focused >= 0 && static_cast<size_t>(focused) < rows.RowCount()) {
        stand.focused = IdentityOf(rows.ShownAsRead(static_cast<size_t>(focused)));
    }
    stand.topIndex = static_cast<int>(::SendMessageW(list.Hwnd(), LVM_GETTOPINDEX, 0, 0));
    if (stand.topIndex >= 0 && static_cast<size_t>(stand.topIndex) < rows.RowCount()) {
        stand.top = IdentityOf(rows.ShownAsRead(static_cast<size_t>(stand.topIndex)));
    }
    stand.scrollX = HorizontalScroll(list.Hwnd());
    return stand;
}

// Expects the list to show the new rows already. Rows that are gone are skipped, and selection is
// only added, never cleared.
void Restore(const win::VirtualListView& list, const ListedRows& rows, const ListStand& stand)
{
    const std::map<RowIdentity, int> places = ShownPlaces(rows);
    const auto placeOf = [&places](const std::optional<RowIdentity>& identity) {
        const auto found = identity ? places.find(*identity) : places.end();
        return found == places.end() ? -1 : found->second;
    };
    for (const RowIdentity& identity : stand.selected) {
        if (const int place = placeOf(identity); place >= 0) {
            list.SetSelected(place, true);
        }
    }
    if (const int focused = placeOf(stand.focused); focused >= 0) {
        // With LVIS_FOCUSED as the mask too, the row's selection stays as it is.
        ListView_SetItemState(list.Hwnd(), focused, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    int top = placeOf(stand.top);
    if (top < 0) {
        // The top row is gone, so the same index is used, held to the last row: 40 with 30 rows
        // left gives 29. An empty list gives -1 and no vertical scroll.
        top = std::min(stand.topIndex, static_cast<int>(rows.RowCount()) - 1);
    }
    const std::optional<RECT> first = list.ItemRect(0, LVIR_BOUNDS);
    const int nowTop = static_cast<int>(::SendMessageW(list.Hwnd(), LVM_GETTOPINDEX, 0, 0));
    // LVM_SCROLL takes a distance in pixels, not a row: from top row 10 to 12 at 17 pixels a row
    // is 34.
    const int dy = top >= 0 && first ? (top - nowTop) * static_cast<int>(first->bottom - first->top) : 0;
    const int dx = stand.scrollX - HorizontalScroll(list.Hwnd());
    if (dx != 0 || dy != 0) {
        ::SendMessageW(list.Hwnd(), LVM_SCROLL, static_cast<WPARAM>(dx), static_cast<LPARAM>(dy));
    }
}

// Compares by identity, so a different order of the same rows still counts as the same.
bool SameRows(const entries::Rows& shown, const entries::Rows& read)
{
    if (shown.size() != read.size()) {
        return false;
    }
    std::map<RowIdentity, const entries::Row*> byIdentity;
    for (const entries::Row& row : shown) {
        byIdentity.emplace(IdentityOf(row), &row);
    }
    for (const entries::Row& row : read) {
        const auto found = byIdentity.find(IdentityOf(row));
        if (found == byIdentity.end() || !SameAsRead(*found->second, row)) {
            return false;
        }
    }
    // Fewer identities than rows means `shown` held duplicates; two rows sharing one identity give
    // 1 against 2, and the answer is false.
    return byIdentity.size() == shown.size();
}
