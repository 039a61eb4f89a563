// The columns a node's rows are listed under.
#include "ui/NodeListing.h"

#include "win/Dpi.h"

#include <commctrl.h>

NodeListing ListingOf(const locations::Node& node)
{
    const std::vector<const locations::Node*> leaves = locations::LeavesUnder(node);
    bool anyEntries = false;
    bool anyFiles = false;
    // Active Setup's, the packaged apps' and the scheduled tasks' own columns where each is
    // listed alone; among other places their rows show the entries list's columns.
    bool allComponents = !leaves.empty();
    bool allTasks = !leaves.empty();
    bool allScheduledTasks = !leaves.empty();
    for (const locations::Node* leaf : leaves) {
        // The places' rows are registry values too, and are listed with them.
        anyEntries = anyEntries || leaf->registry != nullptr || leaf->place != nullptr;
        anyFiles = anyFiles || leaf->folder != nullptr;
        allComponents = allComponents && leaf->place != nullptr && leaf->place->kind == locations::PlaceKind::ActiveSetup;
        allTasks = allTasks && leaf->place != nullptr && leaf->place->kind == locations::PlaceKind::PackagedApps;
        allScheduledTasks = allScheduledTasks && leaf->place != nullptr &&
                            leaf->place->kind == locations::PlaceKind::ScheduledTasks;
    }
    return {anyEntries || !anyFiles,
            report::ListColumnsFor(leaves.size() > 1, anyEntries, anyFiles, allComponents, allTasks,
                                   allScheduledTasks)};
}

void ReplaceListColumns(const win::ListView& list, std::span<const report::ListColumn> columns, UINT dpi)
{
    // Undrawn, the list lays out its header and scroll bars once instead of once a column.
    list.SetRedraw(false);
    for (int i = list.ColumnCount() - 1; i >= 0; --i) {
        ::SendMessageW(list.Hwnd(), LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        list.InsertColumn(static_cast<int>(i), report::Heading(columns[i].id), win::ScaleForDpi(columns[i].width, dpi),
                          LVCFMT_LEFT);
    }
    list.SetRedraw(true);
}
