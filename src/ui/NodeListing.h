// Which of the dialog's lists shows a node, and with which columns: a node lists every row of
// the leaves below it.
#pragma once

#include "locations/Nodes.h"
#include "report/Columns.h"
#include "win/Controls.h"

#include <span>
#include <vector>

struct NodeListing {
    bool onEntriesList = true;  // any registry leaf below; else the folder list
    std::vector<report::ListColumn> columns;
};

[[nodiscard]] NodeListing ListingOf(const locations::Node& node);

// The list's columns made `columns`, at their widths at `dpi`.
void ReplaceListColumns(const win::ListView& list, std::span<const report::ListColumn> columns, UINT dpi);
