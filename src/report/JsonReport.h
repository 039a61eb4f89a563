// Rows as JSON: one array of objects, one per row, keyed by ReportColumns().
#pragma once

#include "entries/Rows.h"

#include <string>
#include <vector>

namespace report {

// UTF-8 without a byte-order mark; the keys in column order; every cell a string.
[[nodiscard]] std::string FormatJson(const entries::Rows& rows);

} // namespace report
