// What a refresh of its own (after a change the window watched) keeps of a list: the rows the
// user selected and focused, by which entry they are, not by their place, and the scroll.
#pragma once

#include "entries/Rows.h"
#include "ui/ListedRows.h"
#include "win/VirtualList.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// An entry or file, whatever its place in the list: its location and its name.
using RowIdentity = std::pair<const locations::Node*, std::wstring>;
[[nodiscard]] RowIdentity IdentityOf(const entries::Row& row);

struct ListStand {
    std::vector<RowIdentity> selected;
    std::optional<RowIdentity> focused;
    std::optional<RowIdentity> top;  // the first row in view
    int topIndex = 0;                // its place, kept when the row itself is gone
    int scrollX = 0;                 // pixels
};

[[nodiscard]] ListStand StandOf(const win::VirtualListView& list, const ListedRows& rows);
// After the rows were read again: the same entries selected and focused, the same row on top.
void Restore(const win::VirtualListView& list, const ListedRows& rows, const ListStand& stand);

// Whether a reading holds exactly the rows shown, cell for cell as read: then a refresh would
// change nothing the user sees (a change the program made itself and already showed).
[[nodiscard]] bool SameRows(const entries::Rows& shown, const entries::Rows& read);
